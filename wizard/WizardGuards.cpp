// Guard rails of the walk and the save: a year that would move the books
// backward or by more than a year ahead is asked before "&Finalizar" writes
// it, and a period that ends before it starts is refused on its page.
#include "controls/FieldNote.h"
#include "controls/TarvoDateEdit.h"
#include "controls/TarvoNumberEdit.h"
#include "store/Messages.h"
#include "store/moduledata/ModuleDescription.h"
#include "store/moduledata/ModuleSettings.h"
#include "wizard/WizardPages.h"
#include "wizard/q7UpdateModulo.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <exception>

TTarvoNumberEdit *Tq7UpdateModuloForm::YearField() const {
  switch (ModulePage) {
    case kPageContabilidad: return EAnoPeriodo;
    case kPageNomina: return EAnoNomina;
    default: return nullptr;
  }
}

std::optional<q7::YearMove> Tq7UpdateModuloForm::StoredYear(int year) const {
  if (!Module || !YearField()) return std::nullopt;
  const q7::TableFiles files = Module->module->SaveTables(DataFolder, CompanyCode());
  try {
    return ModulePage == kPageContabilidad ? q7::AccountingYearMove(files, year) : q7::PayrollYearMove(files, year);
  } catch (const std::exception &) {
    // A table that cannot be read is named by the save, which reads it too.
    return std::nullopt;
  }
}

void Tq7UpdateModuloForm::ShowStoredYear() {
  QLabel *label = ModulePage == kPageContabilidad ? LEjercicioActual : ModulePage == kPageNomina ? LAnoNominaActual : nullptr;
  if (!label) return;
  const std::optional<q7::YearMove> stored = StoredYear(0);
  const QString caption = ModulePage == kPageContabilidad ? QStringLiteral("Ejercicio actual: ") : QStringLiteral("Año actual: ");
  label->setText(caption + (stored && stored->from != 0 ? QString::number(stored->from) : QStringLiteral("sin año")));
}

std::optional<q7::YearMove> Tq7UpdateModuloForm::YearMoveToConfirm() const {
  const TTarvoNumberEdit *field = YearField();
  if (!field) return std::nullopt;
  const std::optional<q7::YearMove> move = StoredYear(field->AsInteger());
  if (!move || !q7::YearMoveNeedsConfirmation(*move, TodayYear)) return std::nullopt;
  return move;
}

bool Tq7UpdateModuloForm::ConfirmYearMove() {
  const std::optional<q7::YearMove> move = YearMoveToConfirm();
  if (!move || ConfirmedYearMove == move) return true;
  if (q7::ShowMessage(q7::MsgType::Confirmation, q7::MbYes | q7::MbNo, q7::YearMoveQuestion(*move)) == q7::MbYes) {
    ConfirmedYearMove = move;
    return true;
  }
  // Back to the year field, nothing written.
  QTabWidget *pages = ModulePage == kPageContabilidad ? PageControContabilidad : nullptr;
  while (pages && pages->currentIndex() > 0 && BAnterior032->isEnabled()) BAnterior032Click();
  FocusWithHint(YearField());
  return false;
}

Tq7UpdateModuloForm::PeriodFields Tq7UpdateModuloForm::TypedPeriod() const {
  switch (ModulePage) {
    case kPageAdministrativo: return {EFechaInicio, EFechaFinal, PageControlAdministrativo, kAdminPeriodPage};
    case kPageFood: return {EFechaIniFood, EFechaFinalFood, PageControlFood, 0};
    case kPageHotel: return {EFechaIniHotel, EFechaHastaHotel, PageControlHotel, 0};
    default: return {};
  }
}

QString Tq7UpdateModuloForm::ReversedPeriodNote() const {
  const PeriodFields period = TypedPeriod();
  if (!period.start) return {};
  const int start = period.start->Date();
  const int end = period.end->Date();
  if (start == 0 || end == 0 || start <= end) return {};
  return QStringLiteral("La fecha final debe ser igual o posterior a la inicial (%1)").arg(q7::DateText(start));
}

bool Tq7UpdateModuloForm::PeriodAccepted() {
  const QString note = ReversedPeriodNote();
  if (note.isEmpty() || PControlModulos->currentIndex() != ModulePage) return true;
  const PeriodFields period = TypedPeriod();
  while (period.pages->currentIndex() > period.page && BAnterior032->isEnabled()) BAnterior032Click();
  FocusWithHint(period.end);
  q7::ShowFieldNote(period.end, note);
  return false;
}

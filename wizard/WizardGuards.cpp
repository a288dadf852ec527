// Guard rails of the walk and the save: a year that would move the books
// backward or by more than a year ahead is asked before "&Finalizar" writes
// it, and a period that ends before it starts is refused on its page.
#include "controls/FieldNote.h"
#include "controls/TarvoDateEdit.h"
#include "controls/TarvoNumberEdit.h"
#include "store/Checks.h"
#include "store/Messages.h"
#include "modules/Registry.h"
#include "store/moduledata/ModuleSettings.h"
#include "wizard/q7UpdateModulo.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <exception>

// Null when the module has no year row or its control is not a number field.
TTarvoNumberEdit *Tq7UpdateModuloForm::YearField() const { return FieldWith<TTarvoNumberEdit>(q7::FieldRule::Year); }

// Returns nothing when there is no module, the module has no year-move function, or there is no
// year field. A read failure is swallowed the same way, so the check never blocks the save on its
// own.
std::optional<q7::YearMove> Tq7UpdateModuloForm::StoredYear(int year) const {
  const q7::ModuleDescription *module = Description();
  if (!module || !module->yearMove || !YearField()) return std::nullopt;
  const q7::TableFiles files = module->WrittenTables(DataFolder, CompanyCode());
  try {
    return module->yearMove(files, year);
  } catch (const std::exception &) {
    // A table that cannot be read is named by the save, which reads it too.
    return std::nullopt;
  }
}

// A year of 0 is passed only to learn the stored year. The label gets "sin año" when nothing is
// stored or the stored year is 0; a stored 2023 gives the caption followed by 2023.
void Tq7UpdateModuloForm::ShowStoredYear() {
  const q7::ModuleDescription *module = Description();
  QLabel *label =
      module && module->storedYearLabel ? findChild<QLabel *>(QLatin1String(module->storedYearLabel)) : nullptr;
  if (!label) return;
  const std::optional<q7::YearMove> stored = StoredYear(0);
  const QString caption = QString::fromUtf8(module->storedYearCaption);
  label->setText(caption + (stored && stored->from != 0 ? QString::number(stored->from) : QStringLiteral("sin año")));
}

// Checks the year typed in the field; a move that needs no confirmation counts as none.
std::optional<q7::YearMove> Tq7UpdateModuloForm::YearMoveToConfirm() const {
  const TTarvoNumberEdit *field = YearField();
  if (!field) return std::nullopt;
  const std::optional<q7::YearMove> move = StoredYear(field->AsInteger());
  if (!move || !q7::YearMoveNeedsConfirmation(*move, TodayYear)) return std::nullopt;
  return move;
}

// An accepted move is remembered, so pressing finish again with the same move does not ask twice,
// while a different year asks anew.
bool Tq7UpdateModuloForm::ConfirmYearMove() {
  const std::optional<q7::YearMove> move = YearMoveToConfirm();
  if (!move || ConfirmedYearMove == move) return true;
  if (q7::ShowMessage(q7::MsgType::Confirmation, q7::MbYes | q7::MbNo, q7::YearMoveQuestion(*move)) == q7::MbYes) {
    ConfirmedYearMove = move;
    return true;
  }
  // Back to the year field's page, nothing written.
  QTabWidget *pages = InnerPageControl(ModulePage);
  const int page = RowWith(q7::FieldRule::Year)->page;
  while (pages && pages->currentIndex() > page && BAnterior032->isEnabled()) BAnterior032Click();
  FocusWithHint(YearField());
  return false;
}

// Returns an empty struct when either period row is missing, so callers test start before using
// anything else.
Tq7UpdateModuloForm::PeriodFields Tq7UpdateModuloForm::TypedPeriod() const {
  const q7::FieldRow *start = RowWith(q7::FieldRule::PeriodStart);
  const q7::FieldRow *end = RowWith(q7::FieldRule::PeriodEnd);
  if (!start || !end) return {};
  return {Field<TTarvoDateEdit>(start->name), Field<TTarvoDateEdit>(end->name), InnerPageControl(ModulePage),
          start->page};
}

QString Tq7UpdateModuloForm::FieldDateText(int serial) { return q7::DateText(serial); }

// An empty note means the period is in order or the module has no period rows.
QString Tq7UpdateModuloForm::ReversedPeriodNote() const {
  const PeriodFields period = TypedPeriod();
  if (!period.start) return {};
  return q7::ReversedPeriodRefusal(period.start->Date(), period.end->Date(), FieldDateText);
}

// Refuses only while the module page is showing; from any other page the period passes. On refusal
// it walks back to the start field's page, focuses the end date and shows the note there.
bool Tq7UpdateModuloForm::PeriodAccepted() {
  const QString note = ReversedPeriodNote();
  if (note.isEmpty() || PControlModulos->currentIndex() != ModulePage) return true;
  const PeriodFields period = TypedPeriod();
  while (period.pages->currentIndex() > period.page && BAnterior032->isEnabled()) BAnterior032Click();
  FocusWithHint(period.end);
  q7::ShowFieldNote(period.end, note);
  return false;
}

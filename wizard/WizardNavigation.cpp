// Walking the pages of a module: "&Siguiente", "&Anterior", "&Cancelar", the
// current-date check of Hotelería, the drop-down boxes that take no typing,
// and the date helpers of the default period.
#include "controls/FieldNote.h"
#include "controls/ProgramEnd.h"
#include "controls/MemoTarvo.h"
#include "controls/TarvoDateEdit.h"
#include "controls/TarvoEdit.h"
#include "controls/TarvoNumberEdit.h"
#include "store/Checks.h"
#include "store/Messages.h"
#include "store/moduledata/ModuleSettings.h"
#include "modules/Registry.h"
#include "wizard/q7UpdateModulo.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>

int Tq7UpdateModuloForm::DaysInMonth(std::uint16_t month, std::uint16_t year) { return q7::DaysInMonth(month, year); }

QString Tq7UpdateModuloForm::MonthNames(int month) { return q7::MonthNames(month); }

void Tq7UpdateModuloForm::EnableUnlessAt(std::uint8_t index, std::uint8_t limit, QAbstractButton *button) {
  if (button) button->setEnabled(index != limit);
}

QTabWidget *Tq7UpdateModuloForm::InnerPageControl(int modulePage) const {
  for (const q7::ModuleDescription *module : q7::Modules())
    if (module->Page() == modulePage) return findChild<QTabWidget *>(QLatin1String(module->innerPages));
  return nullptr;
}

// Moves the module's inner pages by one and enables "&Siguiente" unless the
// new page is the module's last and "&Anterior" unless it is its first page
// in use. Returns the new index, or -1 when the page has nothing to move.
int Tq7UpdateModuloForm::StepInnerPage(int outer, int delta) {
  QTabWidget *pages = InnerPageControl(outer);
  const q7::ModuleDescription *module = Description();
  if (!pages || !module || outer != module->Page() || module->pageCount < 2) return -1;
  const int index = pages->currentIndex() + delta;
  pages->setCurrentIndex(index);
  const auto at = static_cast<std::uint8_t>(index);
  EnableUnlessAt(at, static_cast<std::uint8_t>(module->pageCount - 1), BSiguiente033);
  EnableUnlessAt(at, FirstAdminPage, BAnterior032);
  return index;
}

void Tq7UpdateModuloForm::BSiguiente033Click() {
  const int outer = PControlModulos->currentIndex();
  if (outer == q7::CountryPage()) {
    SelectCountry();
    return;
  }

  // A period that ends before it starts never leaves its page, nor does a
  // date outside the hotel's period or a number its field refuses.
  const PeriodFields period = TypedPeriod();
  if (period.pages && period.pages->currentIndex() == period.page && !PeriodAccepted()) return;
  if (!HotelCurrentDateAccepted()) return;
  if (!TTarvoNumberEdit::AcceptAll(PControlModulos->currentWidget())) return;

  // The page entered takes the focus in its first field; the price-index
  // page shows its year first.
  const int index = StepInnerPage(outer, +1);
  if (index >= 0 && index == Description()->priceIndexPage)
    EnterPriceIndexPage();
  else if (QWidget *first = index >= 0 ? FirstFieldOfPage(index) : nullptr)
    FocusWithHint(first);

  if (!BSiguiente033->isEnabled()) BGrabar001->show();
}

void Tq7UpdateModuloForm::BAnterior032Click() {
  // The months typed into a price-index year go with the year, not with the page.
  KeepTypedIndexYear();
  QTabWidget *modulePages = InnerPageControl(ModulePage);
  if (modulePages && modulePages->currentIndex() == 0 && IsInstallationRun()) {
    ReturnToCountryPage();
    // A module of a single page shows "&Finalizar" on it: not on the
    // country page.
    if (Description() && Description()->pageCount == 1) {
      BSiguiente033->setEnabled(true);
      BGrabar001->hide();
    }
    return;
  }

  const int outer = PControlModulos->currentIndex();
  const int index = StepInnerPage(outer, -1);
  if (index >= 0) {
    // The page returned to takes the focus in its first field.
    if (QWidget *first = FirstFieldOfPage(index)) FocusWithHint(first);
    // In an installation run the first page leads back to the country page.
    if (IsInstallationRun()) BAnterior032->setEnabled(true);
  }

  BGrabar001->hide();
}

bool Tq7UpdateModuloForm::ConfirmCancel() {
  // The box shows "&&" as one "&" ("Alimentos && Bebidas" reads "Alimentos &
  // Bebidas"), so the name goes in as stored.
  // What the run wrote already (price-index years stored from their page, a
  // failed save's copies) stays written: the question says what, and how
  // the window itself takes it back, "&Deshacer" after "&Finalizar" undoing
  // the whole run.
  QString kept;
  if (Session.HasPoint()) {
    const QStringList written = Session.Summary().Lines();
    kept = QStringLiteral(" Lo que esta ejecución ya grabó se queda grabado") +
           (written.isEmpty() ? QString() : QStringLiteral(" (") + written.join(QStringLiteral("; ")) + u')') +
           QStringLiteral(
               ": para deshacerlo, responda «No», pulse «Finalizar» y luego «Deshacer» en el panel "
               "final, que deshace todo lo de esta ejecución (cerrada la ventana, lo deshace "
               "«q7UpdateModulo --undo»).");
  }
  const QString question = QStringLiteral("Si cancela la aplicación no se actualizará el Módulo ") + ModuleName + u'.' +
                           kept + QStringLiteral(" ¿Desea cancelar la aplicación?");
  return q7::ShowMessage(q7::MsgType::Confirmation, q7::MbYes | q7::MbNo, question) == q7::MbYes;
}

void Tq7UpdateModuloForm::BCancelar002Click() {
  if (ConfirmCancel()) {
    q7::RequestProgramEnd(LeavingStatus());
    close();
  }
}

void Tq7UpdateModuloForm::DBComboImpuesto2KeyPress(QChar &key) {
  // The value of these boxes is picked from their list, never typed.
  key = QChar();
}

void Tq7UpdateModuloForm::CurrentDateExit() {
  auto *current = FieldWith<TTarvoDateEdit>(q7::FieldRule::CurrentDate);
  if (!current) return;
  current->TarvoDateEditOnExit();
  const int start = FieldWith<TTarvoDateEdit>(q7::FieldRule::PeriodStart)->Date();
  const int end = FieldWith<TTarvoDateEdit>(q7::FieldRule::PeriodEnd)->Date();
  const QString note = q7::DateOutsidePeriodRefusal(current->Date(), start, end, FieldDateText);
  if (note.isEmpty()) return;
  // A period that ends before it starts holds no date: the period is what
  // must be corrected, and "&Siguiente" says so beside its end date.
  if (!ReversedPeriodNote().isEmpty()) return;
  FocusWithHint(current);
  q7::ShowFieldNote(current, note);
}

bool Tq7UpdateModuloForm::HotelCurrentDateAccepted() {
  auto *current = FieldWith<TTarvoDateEdit>(q7::FieldRule::CurrentDate);
  if (!current || PControlModulos->currentIndex() != ModulePage) return true;
  // The check of leaving the field, also when a button or its accelerator is
  // pressed while the focus is still in it.
  current->TarvoDateEditOnExit();
  const int start = FieldWith<TTarvoDateEdit>(q7::FieldRule::PeriodStart)->Date();
  const int end = FieldWith<TTarvoDateEdit>(q7::FieldRule::PeriodEnd)->Date();
  const QString note = q7::DateOutsidePeriodRefusal(current->Date(), start, end, FieldDateText);
  if (note.isEmpty()) return true;
  QTabWidget *pages = InnerPageControl(ModulePage);
  const int page = RowWith(q7::FieldRule::CurrentDate)->page;
  while (pages->currentIndex() > page && BAnterior032->isEnabled()) BAnterior032Click();
  FocusWithHint(current);
  q7::ShowFieldNote(current, note);
  return false;
}

// The price-index editor of the Contabilidad module: one year of monthly
// indexes at a time, browsing the stored years and including a new one. The
// table work (reading a year, keeping the locked months exactly as stored,
// refusing a year that exists) is q7::PriceIndexTable's; this file turns it
// into fields and the two states of the page (browsing, including).
#include "controls/TarvoNumberEdit.h"
#include "store/ErrorCause.h"
#include "store/Messages.h"
#include "store/moduledata/PriceIndex.h"
#include "store/history/SaveSummary.h"
#include "wizard/WizardTables.h"
#include "store/moduledata/Answers.h"
#include "wizard/q7UpdateModulo.h"

#include <QTabWidget>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <exception>
#include <optional>

namespace {

q7::PriceIndexTable &Editor(Tq7UpdateModuloForm &form) {
  if (!form.IndexEditor) {
    form.IndexEditor = std::make_shared<q7::PriceIndexTable>(form.Tables->TbIPC);
    // A year written from the page is the run's first write, or joins it:
    // the run's restore point is kept before it.
    form.IndexEditor->SetBeforeWrite([&form] { form.Session.KeepPoint(form.Run()); });
  }
  return *form.IndexEditor;
}

// An unexpected failure ends the handler with an error box; the window goes
// on. The box says in a few words what failed and gives the file and the
// reason as its detail, never the engine's own text.
template <class Step>
void Guarded(Step &&step) {
  try {
    step();
  } catch (const std::exception &error) {
    q7::ShowMessage(q7::MsgType::Error, q7::MbOK, QStringLiteral("Error al leer los IPC."), q7::ErrorCause(error));
  }
}

// Shows a year read from the table; without one the fields keep what they
// show. A month holding a value is locked; a month at exactly 0.0 can be typed.
// Months typed into the year earlier in the run and not stored yet show again
// as typed.
void ShowYear(Tq7UpdateModuloForm &form, const std::optional<q7::PriceIndexYear> &year) {
  if (!year) return;
  const auto typed = form.TypedIndexYears.find(year->year);
  form.IndexYear->SetInitText(year->year);
  for (int k = 0; k < q7::kPriceIndexMonths; ++k) {
    const bool kept = typed != form.TypedIndexYears.end() && !year->locked[k];
    form.IndexMonths[k]->SetInitText(kept ? typed->second[k] : year->values[k]);
    form.IndexMonths[k]->setEnabled(!year->locked[k]);
  }
}

// Stores the year on screen. A month field that is disabled shows a stored
// value rounded to the field's decimals: the store keeps the value as read.
q7::PriceIndexStore StoreShownYear(Tq7UpdateModuloForm &form, bool insert) {
  q7::MonthValues typed{};
  q7::MonthFlags locked{};
  for (int k = 0; k < q7::kPriceIndexMonths; ++k) {
    typed[k] = form.IndexMonths[k]->AsFloat();
    locked[k] = !form.IndexMonths[k]->isEnabled();
  }
  const int year = form.IndexYear->AsInteger();
  // The year as the store writes it, for a preview to store it again with
  // its save.
  const q7::MonthValues values =
      q7::ValuesToStore(Editor(form).Shown() ? *Editor(form).Shown() : q7::PriceIndexYear{}, year, typed, locked);
  const q7::PriceIndexStore stored = Editor(form).Store(year, typed, locked, insert);
  // Stored as shown: nothing of that year is waiting for the save any more.
  if (stored == q7::PriceIndexStore::Stored || stored == q7::PriceIndexStore::Unchanged)
    form.TypedIndexYears.erase(year);
  if (stored == q7::PriceIndexStore::Stored && form.Preview()) {
    // Written into the preview's own copy: the year included once stays an
    // inclusion for the save that stores it for real.
    q7::PriceIndexEntry &kept = form.PreviewStoredIndexYears[year];
    kept = {year, values, insert || kept.insert};
  }
  if (stored == q7::PriceIndexStore::Stored && !form.Preview()) {
    // What the run changed so far, recorded in its restore point at once: a
    // run left with "&Cancelar" now is undone with the year.
    form.Session.Record(q7::AccountingSummary(0, 0, 0, year, insert).mid(2));
  }
  return stored;
}

}  // namespace

// Entering the page from "&Siguiente": the latest stored year is shown and
// becomes the base of a new year.
void Tq7UpdateModuloForm::EnterPriceIndexPage() {
  Guarded([this] {
    if (Tables->TbIPC.IsOpen() && !Editor(*this).IsEmpty()) ShowYear(*this, Editor(*this).Last());
  });
  LastIndexYear = QString::number(IndexYear->AsInteger());
  BIncluir009->setEnabled(true);
  // The page takes the focus in its first month that still takes a value,
  // or on "Incluir" when the year shown is whole; never where the move left
  // it ("&Siguiente" is disabled on this last page, and the focus would
  // otherwise fall on "&Cancelar").
  QWidget *first = BIncluir009;
  for (TTarvoNumberEdit *month : IndexMonths)
    if (month->isEnabled() && !month->isReadOnly()) {
      first = month;
      break;
    }
  FocusWithHint(first);
}

void Tq7UpdateModuloForm::ShowPriceIndexYear() {
  Guarded([this] { ShowYear(*this, Editor(*this).ReadCurrent()); });
}

q7::PriceIndexAnswer Tq7UpdateModuloForm::PriceIndexAnswerOf(int year, const q7::MonthValues &values) const {
  q7::PriceIndexAnswer answer{QString::number(year), 0, {}, IndexYear->objectName()};
  for (int k = 0; k < q7::kPriceIndexMonths; ++k)
    answer.months.append({IndexMonths[k]->objectName(), q7::AnswerExactNumberText(values[k]), 0});
  return answer;
}

void Tq7UpdateModuloForm::ClearPriceIndexFields() {
  IndexYear->SetInitText(0);
  for (TTarvoNumberEdit *month : IndexMonths) month->SetInitText(0);
}

void Tq7UpdateModuloForm::EnableMonthFields(bool enabled) {
  for (TTarvoNumberEdit *month : IndexMonths) month->setEnabled(enabled);
}

void Tq7UpdateModuloForm::StorePriceIndexYear(bool insert) {
  Guarded([this, insert] { StoreShownYear(*this, insert); });
}

bool Tq7UpdateModuloForm::DialogKey(int key, Qt::KeyboardModifiers shift) {
  const bool enter = (key == Qt::Key_Return || key == Qt::Key_Enter) && shift == Qt::NoModifier;
  const auto at = std::find(IndexMonths.begin(), IndexMonths.end(), focusWidget());
  if (enter && at != IndexMonths.end() && BGrabar001->isVisible() && BGrabar001->isEnabled() &&
      std::none_of(at + 1, IndexMonths.end(), [](const TTarvoNumberEdit *m) { return m->isEnabled(); })) {
    FocusWithHint(BGrabar001);
    return true;
  }
  return TEForm::DialogKey(key, shift);
}

void Tq7UpdateModuloForm::KeepTypedIndexYear() {
  if (!IndexEditor || !IndexEditor->Shown() || BIncluir009->isChecked()) return;
  const q7::PriceIndexYear &shown = *IndexEditor->Shown();
  const int year = IndexYear->AsInteger();
  if (year == 0 || year != shown.year) return;
  q7::MonthValues typed{};
  q7::MonthFlags locked{};
  for (int k = 0; k < q7::kPriceIndexMonths; ++k) {
    typed[k] = IndexMonths[k]->AsFloat();
    locked[k] = !IndexMonths[k]->isEnabled();
  }
  const q7::MonthValues values = q7::ValuesToStore(shown, year, typed, locked);
  if (values == shown.values)
    TypedIndexYears.erase(year);
  else
    TypedIndexYears[year] = values;
}

void Tq7UpdateModuloForm::BAnterior2032Click() {
  // What was typed into the year stays with it, never carried to another year.
  KeepTypedIndexYear();
  Guarded([this] { ShowYear(*this, Editor(*this).Prior()); });
}

void Tq7UpdateModuloForm::BSiguiente2033Click() {
  KeepTypedIndexYear();
  Guarded([this] { ShowYear(*this, Editor(*this).Next()); });
}

void Tq7UpdateModuloForm::BIncluir009Click() {
  BIncluir009->setChecked(true);  // down while the new year is pending
  PanelBotones->setEnabled(false);
  BIncluir009->setEnabled(false);
  // The year shown, with any months typed into it, is stored before the
  // fields are cleared.
  StorePriceIndexYear(false);
  Label11->show();
  BSiguiente2033->setEnabled(false);
  BAnterior2032->setEnabled(false);
  TBCancelar->setEnabled(true);
  IndexYear->setReadOnly(false);
  EnableMonthFields(true);
  ClearPriceIndexFields();
  IndexYear->SetInitText(LastIndexYear.toInt() + 1);
  FocusWithHint(IndexMonths[0]);
}

void Tq7UpdateModuloForm::TBCancelarClick() {
  Label11->hide();
  PanelBotones->setEnabled(true);
  BIncluir009->setEnabled(true);
  BGrabar001->setEnabled(true);
  IndexYear->setReadOnly(true);
  BSiguiente2033->setEnabled(true);
  BAnterior2032->setEnabled(true);
  BIncluir009->setChecked(false);
  TBCancelar->setEnabled(false);
  EnableMonthFields(false);
  Guarded([this] {
    const std::optional<q7::PriceIndexYear> last = Editor(*this).Last();
    // With no year stored the page goes back to what it showed before the
    // inclusion (all 0), not to the abandoned year, which "Guardar" would
    // otherwise try to store into a record that does not exist.
    if (last)
      ShowYear(*this, last);
    else
      ClearPriceIndexFields();
  });
}

void Tq7UpdateModuloForm::ToolButton5Click() {
  // A month its field refuses is never stored as another number.
  if (!TTarvoNumberEdit::AcceptAll(PControlModulos->currentWidget())) return;
  const bool including = BIncluir009->isChecked();
  q7::PriceIndexStore stored = q7::PriceIndexStore::Failed;
  Guarded([this, including, &stored] { stored = StoreShownYear(*this, including); });
  // A refused inclusion (the year exists) has been reported; the page stays
  // in the including state so the year can be corrected or the inclusion
  // abandoned with "Cancelar".
  if (including && stored != q7::PriceIndexStore::Stored) return;

  Label11->hide();
  PanelBotones->setEnabled(true);
  BIncluir009->setEnabled(true);
  IndexYear->setReadOnly(true);
  BSiguiente2033->setEnabled(true);
  BAnterior2032->setEnabled(true);
  TBCancelar->setEnabled(false);
  EnableMonthFields(false);
  if (including) {
    Guarded([this] { ShowYear(*this, Editor(*this).Last()); });
    LastIndexYear = QString::number(IndexYear->AsInteger());
    BIncluir009->setChecked(false);
  } else {
    // The table stands on the record just stored: the year stays shown, with
    // the months now holding values locked.
    ShowPriceIndexYear();
  }
  BGrabar001->setEnabled(true);
  FocusWithHint(BGrabar001);
}

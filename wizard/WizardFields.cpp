// The window's side of the field rows: a field's value read from its control
// and set into it by the row's kind, for the preparation, the country
// templates and the save.
#include "controls/MemoTarvo.h"
#include "controls/TarvoDateEdit.h"
#include "controls/TarvoEdit.h"
#include "controls/TarvoNumberEdit.h"
#include "modules/Registry.h"
#include "wizard/q7UpdateModulo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSet>
#include <QTabWidget>

namespace {

// The cast is chosen by row.kind, so the control must have come from the factory matching that
// kind. Number fields give an integer for whole limits and a double otherwise. Lists give the
// chosen index, not its text. Any other kind gives an invalid QVariant.
QVariant ReadValue(const q7::FieldRow &row, const QWidget *control) {
  switch (row.kind) {
    case q7::ControlKind::Number: {
      const auto *number = static_cast<const TTarvoNumberEdit *>(control);
      return row.limits.whole ? QVariant(number->AsInteger()) : QVariant(number->AsFloat());
    }
    case q7::ControlKind::Date: return static_cast<const TTarvoDateEdit *>(control)->DateAsQDate();
    case q7::ControlKind::Memo: return static_cast<const TMemoTarvo *>(control)->Text();
    case q7::ControlKind::Text: return static_cast<const TTarvoEdit *>(control)->text();
    case q7::ControlKind::Check: return static_cast<const QCheckBox *>(control)->isChecked();
    case q7::ControlKind::List: return static_cast<const QComboBox *>(control)->currentIndex();
  }
  return {};
}

void SetValue(const q7::FieldRow &row, QWidget *control, const QVariant &value) {
  switch (row.kind) {
    case q7::ControlKind::Number: static_cast<TTarvoNumberEdit *>(control)->SetInitText(value.toDouble()); break;
    case q7::ControlKind::Date: static_cast<TTarvoDateEdit *>(control)->SetQDate(value.toDate()); break;
    case q7::ControlKind::Memo: static_cast<TMemoTarvo *>(control)->SetText(value.toString()); break;
    case q7::ControlKind::Text: static_cast<TTarvoEdit *>(control)->setText(value.toString()); break;
    case q7::ControlKind::Check: static_cast<QCheckBox *>(control)->setChecked(value.toBool()); break;
    case q7::ControlKind::List: {
      // An index outside the list leaves the box without a selection.
      auto *list = static_cast<QComboBox *>(control);
      const int index = value.toInt();
      list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
      break;
    }
  }
}

}  // namespace

// Null while no module is attached, which every method below checks before use.
const q7::ModuleDescription *Tq7UpdateModuloForm::Description() const { return Module ? Module->module : nullptr; }

// Null when there is no module or it has no row with that rule.
const q7::FieldRow *Tq7UpdateModuloForm::RowWith(q7::FieldRule rule) const {
  return Description() ? Description()->FieldWith(rule) : nullptr;
}

// Values are keyed by row name and cover only answered rows that have a control. Without a module
// the map is empty.
q7::FieldValues Tq7UpdateModuloForm::ReadFields() const {
  q7::FieldValues values;
  if (!Description()) return values;
  for (const q7::FieldRow &row : Description()->fields)
    if (row.Answered())
      if (const QWidget *control = FieldOf(row)) values.insert(row.name, ReadValue(row, control));
  return values;
}

// Rows absent from values keep their current contents, and names in values that match no row are
// ignored.
void Tq7UpdateModuloForm::SetFields(const q7::FieldValues &values) {
  if (!Description()) return;
  for (const q7::FieldRow &row : Description()->fields)
    if (values.contains(row.name))
      if (QWidget *control = FieldOf(row)) SetValue(row, control, values.value(row.name));
}

// The page's controls are collected into a set for membership checks. The walk goes along the
// focus chain starting after the page widget and stops when it wraps back to the page. If the page
// is not found or the chain never meets a field, an arbitrary field of the set is returned, since
// QSet has no order.
QWidget *Tq7UpdateModuloForm::FirstFieldOfPage(int page) const {
  if (!Description()) return nullptr;
  QSet<QWidget *> fields;
  for (const q7::FieldRow *row : Description()->PageFields(page))
    if (QWidget *control = FieldOf(*row)) fields.insert(control);
  if (fields.isEmpty()) return nullptr;
  // The page's fields are made in their tab order: the first met along the
  // focus chain from the page itself is the first of the page.
  QTabWidget *pages = InnerPageControl(ModulePage);
  QWidget *start = pages ? pages->widget(page) : nullptr;
  for (QWidget *w = start ? start->nextInFocusChain() : nullptr; w && w != start; w = w->nextInFocusChain())
    if (fields.contains(w)) return w;
  return *fields.begin();
}

// The proposal is based on the first day of the current month.
void Tq7UpdateModuloForm::ProposePeriod() {
  if (Description()) SetFields(q7::ProposedPeriod(*Description(), QDate(TodayYear, TodayMonth, 1)));
}

// The factories of the wizard window's pages (WizardFactories.h).
#include "wizard/WizardFactories.h"

#include "controls/Accessibility.h"
#include "controls/EnterForms.h"
#include "controls/MemoTarvo.h"
#include "controls/TarvoDateEdit.h"
#include "controls/TarvoEdit.h"
#include "controls/TarvoNumberEdit.h"
#include "modules/Registry.h"
#include "store/Checks.h"
#include "wizard/WizardFilters.h"
#include "wizard/WizardWidgets.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QTabBar>
#include <QToolButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace q7wizard {

// Sets the accessible name only when the row gives one, so any name the control already has stays.
// For the description, the spoken one wins over the hint: an empty spoken description with hint
// "Nombre del impuesto" gives that hint. When both are empty, no description is set.
void Speak(QWidget *control, const Spoken &spoken, const QString &hint) {
  if (!spoken.name.isEmpty()) control->setAccessibleName(spoken.name);
  const QString description = spoken.description.isEmpty() ? hint : spoken.description;
  if (!description.isEmpty()) control->setAccessibleDescription(description);
}

// The height is always kFieldHeight (21), the same as the entry fields. A label at a field's y
// therefore shares its vertical centre under the default alignment.
QLabel *MakeLabel(QWidget *parent, const char *name, const QString &caption, int x, int y, int width,
                  Qt::Alignment align) {
  auto *label = Named(new QLabel(caption, parent), name);
  label->setGeometry(x, y, width, kFieldHeight);
  label->setAlignment(align);
  return label;
}

// The label is shrunk to 17 pixels and aligned to the bottom. At y = 40 it covers 40..56, and the
// field placed at 58 starts just below the text.
QLabel *MakeLabelAbove(QWidget *parent, const char *name, const QString &caption, int x, int y, int width) {
  QLabel *label = MakeLabel(parent, name, caption, x, y, width, Qt::AlignLeft | Qt::AlignBottom);
  label->resize(width, 17);
  return label;
}

// Plain-text format shows angle brackets and ampersands as typed instead of reading them as
// markup. The height stays as the caller gave it.
QLabel *MakeText(QWidget *parent, const char *name, const QString &text, int x, int y, int width, int height) {
  auto *label = Named(new QLabel(text, parent), name);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setTextFormat(Qt::PlainText);
  label->setGeometry(x, y, width, height);
  return label;
}

// The shadow keeps the field's size, moved by kShadowOffset. For a field at (10, 20) sized 100×21,
// the shadow sits at (13, 23), so a 3-pixel grey band shows to the right and below. NoFocus keeps
// it out of the tab order.
QFrame *MakeShadow(QWidget *parent, const QString &name, int x, int y, int width, int height) {
  auto *shadow = new TShape(parent);
  shadow->setObjectName(name);
  shadow->setFrameShape(QFrame::NoFrame);
  shadow->setAutoFillBackground(true);
  QPalette palette = shadow->palette();
  palette.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
  shadow->setPalette(palette);
  shadow->setGeometry(x + kShadowOffset, y + kShadowOffset, width, height);
  q7::SetTag(shadow, 0);
  shadow->setFocusPolicy(Qt::NoFocus);
  return shadow;
}

// An unknown name stops the program through qFatal instead of returning null. A misspelt field
// name therefore fails as soon as the page is built, and callers can bind the result as a
// reference.
const q7::FieldRow &Row(const char *name) {
  const q7::FieldRow *row = q7::FindField(QString::fromLatin1(name));
  if (!row) qFatal("q7UpdateModulo: no field row for %s", name);
  return *row;
}

// Without an explicit name, the shadow is called "Shape" plus the row's name, so row "Ano" gives
// "ShapeAno".
QFrame *ShadowFor(QWidget *parent, const q7::FieldRow &row, int x, int y, int width, int height,
                  const char *shadowName) {
  return MakeShadow(parent, shadowName ? QString::fromLatin1(shadowName) : QStringLiteral("Shape") + row.name, x, y,
                    width, height);
}

// The shadow is created first: sibling widgets stack in creation order, so the field paints over
// it. The hint serves twice, as the control's own hint and as the fallback accessible description.
TTarvoEdit *MakeTextField(QWidget *parent, const q7::FieldRow &row, int x, int y, int width, const char *shadowName) {
  ShadowFor(parent, row, x, y, width, kFieldHeight, shadowName);
  auto *field = NamedAfter(new TTarvoEdit(parent), row);
  field->SetTipoEdicion(TTarvoEdit::Simple);
  field->SetElementos(0);
  field->SetFillCero(false);
  field->SetMaxLength(0);
  field->setGeometry(x, y, width, kFieldHeight);
  if (!row.hint.isEmpty()) field->SetHint(row.hint);
  Speak(field, SpokenOf(row), row.hint);
  return field;
}

// Scroll bars are off, and SetMaxLineas(3) bounds the text instead. No hint is passed to Speak, so
// the description comes only from the row's spoken text.
TMemoTarvo *MakeMemo(QWidget *parent, const q7::FieldRow &row, int x, int y, int width, int height) {
  ShadowFor(parent, row, x, y, width, height);
  auto *memo = NamedAfter(new TMemoTarvo(parent), row);
  memo->SetMaxLineas(3);
  memo->setGeometry(x, y, width, height);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Speak(memo, SpokenOf(row));
  return memo;
}

// The width is fixed at 110 for every date field, so callers pass only a position.
// SetAllowBlank(false) means the field never reads as empty.
TTarvoDateEdit *MakeDateField(QWidget *parent, const q7::FieldRow &row, int x, int y) {
  constexpr int width = 110;
  ShadowFor(parent, row, x, y, width);
  auto *field = NamedAfter(new TTarvoDateEdit(parent), row);
  field->SetForceCentury(true);
  field->SetEpoch(0);
  field->SetAllowBlank(false);
  field->SetTodayString(QStringLiteral("-"));
  field->SetShowButton(true);
  field->setGeometry(x, y, width, kFieldHeight);
  if (!row.hint.isEmpty()) field->SetHint(row.hint);
  Speak(field, SpokenOf(row), row.hint);
  // The button that opens the calendar is named after its field.
  field->DropDownButton()->setAccessibleName(S("Calendario de ") + field->accessibleName());
  return field;
}

// All limits come from the row: whole numbers get the integer type, everything else the real type
// with the row's decimals. Min, max and current value are copied as they stand.
TTarvoNumberEdit *MakeNumberField(QWidget *parent, const q7::FieldRow &row, int x, int y, int width) {
  ShadowFor(parent, row, x, y, width);
  const q7::NumberLimits &s = row.limits;
  auto *field = NamedAfter(new TTarvoNumberEdit(parent), row);
  field->SetTipoDato(s.whole ? TTarvoNumberEdit::Entero : TTarvoNumberEdit::Reales);
  field->SetNNegative(false);
  field->SetDecimales(s.decimals);
  field->SetMaxValor(s.max);
  field->SetMinValor(s.min);
  field->SetActValor(s.act);
  field->SetPorcent(s.percent ? TTarvoNumberEdit::Porcentaje : TTarvoNumberEdit::Numero);
  field->SetHideSeparator(s.hideSeparator);
  field->SetShowButton(s.showButton);
  field->SetInitText(s.initial);
  field->setGeometry(x, y, width, kFieldHeight);
  field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  if (!row.hint.isEmpty()) field->setToolTip(row.hint);
  Speak(field, SpokenOf(row), row.hint);
  // The calculator's button, where shown, is named after its field.
  if (auto *calculator = field->findChild<QAction *>(QStringLiteral("CalculatorButton")))
    calculator->setText(S("Calculadora de ") + field->accessibleName());
  // A year field refuses a year of 0 when left, as the save refuses it.
  if (row.rule == q7::FieldRule::Year) field->SetValueRule(q7::YearRefusal);
  // The filter takes the field as its parent, so it lives and dies with the field and needs no
  // other owner.
  new ReadOnlyLook(field);
  return field;
}

// The initial checked state comes from row.on. The caption is drawn on the left by
// LeftCaptionCheckBox.
QCheckBox *MakeLeftCheck(QWidget *parent, const q7::FieldRow &row, int x, int y, int width) {
  auto *box = NamedAfter(new LeftCaptionCheckBox(row.caption, parent), row);
  box->setGeometry(x, y, width, kFieldHeight);
  box->setChecked(row.on);
  if (!row.hint.isEmpty()) box->setToolTip(row.hint);
  Speak(box, SpokenOf(row), row.hint);
  return box;
}

// With no items the index is -1, leaving the box empty instead of showing a stale choice. Its
// height is one pixel taller (22) than the other fields.
QComboBox *MakeList(QWidget *parent, const q7::FieldRow &row, int x, int y, int width) {
  auto *list = NamedAfter(new QComboBox(parent), row);
  list->addItems(row.items);
  list->setCurrentIndex(row.items.isEmpty() ? -1 : 0);
  list->setGeometry(x, y, width, kFieldHeight + 1);
  // Set even for an empty hint, which leaves the box with no tooltip.
  list->setToolTip(row.hint);
  Speak(list, SpokenOf(row), row.hint);
  return list;
}

QGroupBox *MakeGroup(QWidget *parent, const char *name, const QString &caption, int x, int y, int width, int height) {
  auto *group = Named(new QGroupBox(caption, parent), name);
  group->setGeometry(x, y, width, height);
  return group;
}

// Unlike the fixed geometry used elsewhere, the layout keeps the group filling the page with a
// 4-pixel margin when the page is resized.
QGroupBox *FillPageWithGroup(QWidget *page, const char *name, const QString &caption) {
  auto *layout = new QVBoxLayout(page);
  layout->setContentsMargins(4, 4, 4, 4);
  auto *group = Named(new QGroupBox(caption, page), name);
  layout->addWidget(group);
  return group;
}

// The tab bar is hidden, so pages are switched only through code by setting the current index.
QTabWidget *MakePageControl(QWidget *parent, const char *name) {
  auto *pages = Named(new QTabWidget(parent), name);
  pages->tabBar()->hide();
  // The tabs are hidden, so the page control itself takes no focus: Tab and
  // Shift+Tab pass from the last field or button to the first and back
  // instead of stopping on a control that cannot show the focus.
  pages->setFocusPolicy(Qt::NoFocus);
  pages->setDocumentMode(false);
  return pages;
}

// The page is created without a parent; addTab reparents it into the page control.
QWidget *AddPage(QTabWidget *pages, const char *name) {
  auto *page = Named(new QWidget, name);
  pages->addTab(page, QString());
  return page;
}

// Rows are spaced by c.step from c.top: with top 20 and step 24, rows sit at 20, 44, 68. Each name
// goes through Row, so a missing field row stops the program.
void MakeCodeRows(QWidget *parent, std::initializer_list<CodeRow> rows, const CodeColumns &c) {
  int y = c.top;
  for (const CodeRow &r : rows) {
    MakeLeftCheck(parent, Row(r.record), c.recordX, y, c.recordW);
    MakeLeftCheck(parent, Row(r.fill), c.fillX, y, c.fillW);
    y += c.step;
  }
}

// The group is always at x = 8 with width 387. The name field (width 200) sits at y = 20 and the
// rate field (width 90) at y = 48. Making the name field before the rate field puts it first in
// the tab order.
QGroupBox *MakeTaxGroup(QWidget *parent, const TaxGroupSpec &s, const TaxColumns &c) {
  const auto right = Qt::AlignRight | Qt::AlignVCenter;
  const q7::FieldRow &nameRow = Row(s.nameField), &rateRow = Row(s.rateField);
  QGroupBox *box = MakeGroup(parent, s.group, S(s.caption), 8, s.y, 387, s.height);
  QLabel *nameLabel = MakeLabel(box, s.nameLabel, nameRow.caption, c.labelX, 20, c.labelW, right);
  // The buddy lets the label's shortcut move focus to the field it captions.
  nameLabel->setBuddy(MakeTextField(box, nameRow, c.fieldX, 20, 200));
  QLabel *rateLabel = MakeLabel(box, s.rateLabel, rateRow.caption, c.labelX, 48, c.labelW, right);
  rateLabel->setBuddy(MakeNumberField(box, rateRow, c.fieldX, 48, 90));
  // The labels are handed out only when the caller asked for them; null pointers are skipped.
  if (s.nameLabelOut) *s.nameLabelOut = nameLabel;
  if (s.rateLabelOut) *s.rateLabelOut = rateLabel;
  return box;
}

// Every tax group's box uses the same fixed column from TaxColumns (x 250, width 110), whatever
// the group's other columns.
QCheckBox *MakeActiveCheck(QGroupBox *box, const char *name, int y) {
  return MakeLeftCheck(box, Row(name), TaxColumns::checkX, y, TaxColumns::checkW);
}

}  // namespace q7wizard

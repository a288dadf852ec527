/*
 * Builds the popup calculator and runs its arithmetic. Each button click or typed key becomes a
 * button code that PressButton passes to Apply; Refresh then redraws the display and ButtonPressed
 * reports the code. The shared state is entry_ (the number being typed, always with "." as its
 * mark), accumulator_ (the running result), pendingOp_ and error_. An operator or equals folds
 * entry_ into accumulator_ through Compute. Open sets the value before adjustSize so the popup is
 * sized to the text it will show, and every hide emits Closed.
 */
#include "controls/CalculatorPopup.h"
#include "controls/Accessibility.h"

#include "controls/LibrarySettings.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

namespace {

// One key of the grid: the code PressButton receives, its caption and its grid cell.
struct ButtonDef {
  int code;
  const char *caption;
  int row;
  int column;
};

// 7 8 9 /   4 5 6 *   1 2 3 -   0 . = +   C <- +/- Aceptar
constexpr ButtonDef kButtons[] = {
    {7, "7", 0, 0},
    {8, "8", 0, 1},
    {9, "9", 0, 2},
    {TCalculatorPopup::Divide, "/", 0, 3},
    {4, "4", 1, 0},
    {5, "5", 1, 1},
    {6, "6", 1, 2},
    {TCalculatorPopup::Multiply, "*", 1, 3},
    {1, "1", 2, 0},
    {2, "2", 2, 1},
    {3, "3", 2, 2},
    {TCalculatorPopup::Subtract, "-", 2, 3},
    {0, "0", 3, 0},
    {TCalculatorPopup::DecimalPoint, ".", 3, 1},
    {TCalculatorPopup::Equals, "=", 3, 2},
    {TCalculatorPopup::Add, "+", 3, 3},
    {TCalculatorPopup::ClearAll, "C", 4, 0},
    {TCalculatorPopup::BackSpace, "\u2190", 4, 1},
    {TCalculatorPopup::ChangeSign, "\u00b1", 4, 2},
    {TCalculatorPopup::Result, "Aceptar", 4, 3},
};

// Only digits count toward this cap, so a sign or point never blocks typing; 15 is also the number
// of significant digits Refresh prints.
constexpr int kMaxEntryDigits = 15;

}  // namespace

TCalculatorPopup::TCalculatorPopup(QWidget *parent) : QFrame(parent, Qt::Popup) {
  setObjectName(QStringLiteral("Calculadora"));
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  display_ = new QLabel(this);
  display_->setObjectName(QStringLiteral("CalculatorDisplay"));
  display_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  display_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  layout->addWidget(display_);
  auto *grid = new QGridLayout;
  grid->setSpacing(2);
  for (const ButtonDef &def : kButtons) {
    QString caption = QString::fromUtf8(def.caption);
    // The key shows the locale's separator, while entry_ keeps "." and Refresh swaps it for
    // display.
    if (def.code == DecimalPoint) caption = q7::LocaleSettings().decimalSeparator;
    auto *button = new QPushButton(caption, this);
    button->setObjectName(QStringLiteral("CalcButton%1").arg(def.code));
    // Clicks leave the keyboard focus on the frame, so keyPressEvent keeps receiving the keys.
    button->setFocusPolicy(Qt::NoFocus);
    // The code is captured by value, so each lambda presses its own button.
    connect(button, &QPushButton::clicked, this, [this, code = def.code] { PressButton(code); });
    grid->addWidget(button, def.row, def.column);
  }
  layout->addLayout(grid);
  Refresh();
}

void TCalculatorPopup::Open(QWidget *anchor, double value) {
  SetValue(value);
  adjustSize();
  q7::PlacePopup(this, anchor);  // below the field, or above it when the screen ends first
  show();
  setFocus(Qt::PopupFocusReason);
}

void TCalculatorPopup::Close() { hide(); }

double TCalculatorPopup::Value() const {
  // A division by zero or an overflow reads as NaN, which no finite result can be.
  if (error_) return std::numeric_limits<double>::quiet_NaN();
  // A lone "-" is no number yet, so the accumulator is returned instead.
  if (!entry_.isEmpty() && entry_ != QLatin1String("-")) return entry_.toDouble();
  return accumulator_;
}

void TCalculatorPopup::SetValue(double value) {
  // Infinite or NaN start values become 0.
  accumulator_ = std::isfinite(value) ? value : 0;
  entry_.clear();
  pendingOp_ = -1;
  error_ = false;
  Refresh();
}

QString TCalculatorPopup::DisplayText() const { return display_->text(); }

void TCalculatorPopup::PressButton(int code) {
  Apply(code);
  Refresh();
  emit ButtonPressed(code);
}

void TCalculatorPopup::Apply(int code) {
  // Any key but Result clears the error and starts again from 0; Result keeps error_ set, so Value
  // still returns NaN.
  if (error_ && code != Result) SetValue(0);
  if (code >= Digit0 && code <= Digit0 + 9) {
    // Counts digits only: "-12.5" counts 3.
    const qsizetype digits = entry_.count(QRegularExpression(QStringLiteral("[0-9]")));
    if (digits >= kMaxEntryDigits) return;
    // A lone zero is replaced: "0" then 7 gives "7", and "-0" then 7 gives "-7".
    if (entry_ == QLatin1String("0")) entry_.clear();
    if (entry_ == QLatin1String("-0")) entry_ = QStringLiteral("-");
    entry_ += QChar(u'0' + code);
    return;
  }
  switch (code) {
    case DecimalPoint:
      if (entry_.contains(u'.')) return;
      // A "-" followed by the point gives "-0.".
      if (entry_.isEmpty() || entry_ == QLatin1String("-")) entry_ += u'0';
      entry_ += u'.';
      return;
    case Add:
    case Subtract:
    case Multiply:
    case Divide:
      // Compute applies the earlier operation first, so 2 + 3 * leaves 5 waiting for *; operations
      // chain left to right without precedence. With nothing typed, the new operator replaces the
      // old one.
      Compute();
      pendingOp_ = code;
      return;
    case Equals:
    case Result:
      Compute();
      pendingOp_ = -1;
      return;
    case ClearAll: SetValue(0); return;
    // This can leave a lone "-", which Compute and Value treat as nothing typed.
    case BackSpace: entry_.chop(1); return;
    case ChangeSign:
      // With nothing typed, the sign of the shown result flips instead.
      if (entry_.isEmpty())
        accumulator_ = -accumulator_;
      else if (entry_.startsWith(u'-'))
        entry_.remove(0, 1);
      else
        entry_.prepend(u'-');
      return;
    default: return;
  }
}

// Applies the pending operation to the accumulator and the number typed.
void TCalculatorPopup::Compute() {
  // Nothing typed: the pending operation and the accumulator stay as they are.
  if (entry_.isEmpty() || entry_ == QLatin1String("-")) return;
  const double operand = entry_.toDouble();
  entry_.clear();
  switch (pendingOp_) {
    case Add: accumulator_ += operand; break;
    case Subtract: accumulator_ -= operand; break;
    case Multiply: accumulator_ *= operand; break;
    case Divide:
      // The accumulator keeps its value; only the error flag is set.
      if (operand == 0)
        error_ = true;
      else
        accumulator_ /= operand;
      break;
    // No pending operation: the typed number becomes the result, as after Equals.
    default: accumulator_ = operand; break;
  }
  // Overflow counts as an error: 1e308 * 10 gives infinity.
  if (!std::isfinite(accumulator_)) error_ = true;
}

void TCalculatorPopup::Refresh() {
  const QChar dec = q7::LocaleSettings().decimalSeparator;
  QString shown;
  if (error_)
    shown = QStringLiteral("Error");
  else if (!entry_.isEmpty())
    shown = entry_;
  else
    shown = QString::number(accumulator_, 'g', 15);
  shown.replace(u'.', dec);
  display_->setText(shown);
}

void TCalculatorPopup::keyPressEvent(QKeyEvent *event) {
  const QChar dec = q7::LocaleSettings().decimalSeparator;
  const QString typed = event->text();
  int code = -1;
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: code = Result; break;
    case Qt::Key_Backspace: code = BackSpace; break;
    case Qt::Key_Delete: code = ClearAll; break;
    case Qt::Key_Escape:
      Close();
      event->accept();
      return;
    default: break;
  }
  // Only single-character texts are mapped, after the named keys above.
  if (code < 0 && typed.size() == 1) {
    const QChar c = typed[0];
    if (c >= u'0' && c <= u'9')
      code = Digit0 + (c.unicode() - u'0');
    else if (c == dec || c == u'.' || c == u',')
      code = DecimalPoint;  // either mark, the keypad's too
    else if (c == u'+')
      code = Add;
    else if (c == u'-')
      code = Subtract;
    else if (c == u'*')
      code = Multiply;
    else if (c == u'/')
      code = Divide;
    else if (c == u'=')
      code = Equals;
  }
  // Keys with no calculator meaning go to QFrame's own handling.
  if (code < 0) {
    QFrame::keyPressEvent(event);
    return;
  }
  PressButton(code);
  event->accept();
}

void TCalculatorPopup::hideEvent(QHideEvent *event) {
  // Emitted on every hide: Close, Escape, or the popup closing on a click outside it.
  QFrame::hideEvent(event);
  emit Closed();
}

#include "controls/TarvoNumberEdit.h"

#include "controls/CalculatorPopup.h"
#include "controls/EntryControl.h"
#include "controls/FieldNote.h"
#include "controls/LibrarySettings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyle>
#include <algorithm>
#include <utility>
#include <climits>
#include <cmath>

#include "store/NumberFormat.h"

namespace {

constexpr QChar kPercent = u'%';

QChar DecimalSeparator() { return q7::LocaleSettings().decimalSeparator; }

// Fixed notation accepts 0 to 18 decimals; other counts are brought into range.
int UsableDecimals(int decimals) { return std::clamp(decimals, 0, 18); }

}  // namespace

// ---------------------------------------------------------------------------
// Conversions

QString TTarvoNumberEdit::FormatNumber(double value, int decimals, bool thousandSeparators) {
  const q7::NumberStyle &style = q7::RegionalNumbers();
  return q7::FormatNumber(value, UsableDecimals(decimals), thousandSeparators ? style : style.WithoutGrouping());
}

double TTarvoNumberEdit::RoundTo(double value, int decimals) {
  if (!std::isfinite(value)) return value;
  return QString::number(value, 'f', UsableDecimals(decimals)).toDouble();
}

// ---------------------------------------------------------------------------
// Settings object

TTarvoNumberObject::TTarvoNumberObject(QObject *parent) : QObject(parent) {}

void TTarvoNumberObject::SetTipoDato(TDato value) { tipoDato_ = value; }

void TTarvoNumberObject::SetNNegative(bool value) { nNegative_ = value; }

void TTarvoNumberObject::SetMinValor(double value) {
  if (std::isnan(value)) return;
  if (value > maxValor_) value = maxValor_;
  if (actValor_ < value) actValor_ = value;
  minValor_ = TTarvoNumberEdit::RoundTo(value, decimales_);
}

void TTarvoNumberObject::SetMaxValor(double value) {
  if (std::isnan(value)) return;
  if (value < minValor_) value = minValor_;
  if (actValor_ > value) actValor_ = value;
  maxValor_ = TTarvoNumberEdit::RoundTo(value, decimales_);
}

void TTarvoNumberObject::SetActValor(double value) {
  if (std::isnan(value)) return;
  value = std::min(std::max(value, minValor_), maxValor_);
  actValor_ = TTarvoNumberEdit::RoundTo(value, decimales_);
}

void TTarvoNumberObject::SetDecimales(int n) {
  decimales_ = n;
  minValor_ = TTarvoNumberEdit::RoundTo(minValor_, n);
  maxValor_ = TTarvoNumberEdit::RoundTo(maxValor_, n);
  actValor_ = TTarvoNumberEdit::RoundTo(actValor_, n);
}

void TTarvoNumberObject::Assign(const TTarvoNumberObject *source) {
  if (!source || source == this) return;
  // A copy of a consistent set of values: taken as they are, not through the
  // setters, whose clamping would depend on the order of assignment.
  tipoDato_ = source->tipoDato_;
  nNegative_ = source->nNegative_;
  minValor_ = source->minValor_;
  maxValor_ = source->maxValor_;
  actValor_ = source->actValor_;
}

// ---------------------------------------------------------------------------
// Field

TTarvoNumberEdit::TTarvoNumberEdit(QWidget *parent) : QLineEdit(parent), numberObject_(new TTarvoNumberObject(this)) {
  connect(this, &QLineEdit::textChanged, this, &TTarvoNumberEdit::OnTextChanged);
  setAcceptDrops(false);  // dropped text would bypass the filter
  entry_.SetBeep([this] { Beep(); });
  entry_.SetJudge([this] { return Judge(text()); });

  // The button's arrow is fetched from the style when the button is first
  // seen (ShowEvent): most fields never show it, and the style's pictures
  // are files to read and decode.
  buttonAction_ = new QAction(QStringLiteral("Calculadora"), this);
  buttonAction_->setObjectName(QStringLiteral("CalculatorButton"));
  addAction(buttonAction_, QLineEdit::TrailingPosition);
  buttonAction_->setVisible(false);
  connect(buttonAction_, &QAction::triggered, this, &TTarvoNumberEdit::OpenCalculator);

  SetPorcent(Numero);
  SetInitText(numberObject_->ActValor());
  lastValue_ = AsFloat();
}

TTarvoNumberEdit::~TTarvoNumberEdit() = default;

void TTarvoNumberEdit::SetTarvoNumberObject(TTarvoNumberObject *source) { numberObject_->Assign(source); }

TTarvoNumberEdit::TDato TTarvoNumberEdit::TipoDato() const { return numberObject_->TipoDato(); }
bool TTarvoNumberEdit::NNegative() const { return numberObject_->NNegative(); }
double TTarvoNumberEdit::MinValor() const { return numberObject_->MinValor(); }
double TTarvoNumberEdit::MaxValor() const { return numberObject_->MaxValor(); }
double TTarvoNumberEdit::ActValor() const { return numberObject_->ActValor(); }
int TTarvoNumberEdit::Decimales() const { return numberObject_->Decimales(); }
void TTarvoNumberEdit::SetTipoDato(TDato value) { numberObject_->SetTipoDato(value); }
void TTarvoNumberEdit::SetNNegative(bool value) { numberObject_->SetNNegative(value); }
void TTarvoNumberEdit::SetMinValor(double value) { numberObject_->SetMinValor(value); }
void TTarvoNumberEdit::SetMaxValor(double value) { numberObject_->SetMaxValor(value); }
void TTarvoNumberEdit::SetActValor(double value) { numberObject_->SetActValor(value); }
void TTarvoNumberEdit::SetDecimales(int n) { numberObject_->SetDecimales(n); }

void TTarvoNumberEdit::SetText(const QString &newText) {
  if (newText == text()) return;
  // setText would move the caret to the end and clear the modified flag.
  const int cursor = cursorPosition();
  const bool modified = isModified();
  setText(newText);
  setCursorPosition(std::min(cursor, int(newText.size())));
  setModified(modified);
}

void TTarvoNumberEdit::SetPorcent(TPorcent mode) {
  porcent_ = mode;
  QString t = text();
  if (mode == Numero) {
    const qsizetype p = t.indexOf(kPercent);
    if (p >= 0) t.remove(p, 1);
  } else if (mode == Porcentaje) {
    if (!t.contains(kPercent)) t += kPercent;
  }
  SetText(t);
}

void TTarvoNumberEdit::SetInitText(double value) {
  if (!std::isfinite(value)) value = 0;
  const bool hadPercent = text().contains(kPercent);
  initText_ = value;
  const int decimals = TipoDato() == Reales ? Decimales() : 0;
  QString t = FormatNumber(value, decimals, !hideSeparator_);
  if (hadPercent || porcent_ == Porcentaje) t += kPercent;
  SetText(t);
}

void TTarvoNumberEdit::SetHideSeparator(bool hide) { hideSeparator_ = hide; }

void TTarvoNumberEdit::SetShowButton(bool show) {
  showButton_ = show;
  buttonAction_->setVisible(show);
  if (isVisible()) FetchButtonIcon();
}

void TTarvoNumberEdit::FetchButtonIcon() {
  if (showButton_ && buttonAction_->icon().isNull())
    buttonAction_->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
}

double TTarvoNumberEdit::AsFloat() const {
  const std::optional<q7::NumberReading> reading = ReadText(text());
  return reading ? reading->value : 0.0;
}

std::optional<q7::NumberReading> TTarvoNumberEdit::ReadText(const QString &text) {
  QString number = text;
  number.remove(kPercent);
  return q7::ReadNumber(number);
}

int TTarvoNumberEdit::ShownDecimals() const { return TipoDato() == Reales ? std::max(Decimales(), 0) : 0; }

q7::NumberRule TTarvoNumberEdit::Rule() const {
  // A field that takes no typing shows what the program put there: its own
  // rule is not asked.
  return {MinValor(), MaxValor(), ShownDecimals(), !hideSeparator_, isReadOnly() ? ValueRule() : valueRule_};
}

QString TTarvoNumberEdit::Judge(const QString &text) const { return q7::NumberTextRefusal(Rule(), text); }

bool TTarvoNumberEdit::Acceptable() const { return Judge(text()).isEmpty(); }

void TTarvoNumberEdit::Refuse(const QString &why) {
  refusal_ = why;
  entry_.Refuse(why);
}

int TTarvoNumberEdit::AsInteger() const {
  const double value = AsFloat();
  double whole = std::floor(value);
  const double rest = value - whole;
  if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;
  if (whole >= double(INT_MAX)) return INT_MAX;
  if (whole <= double(INT_MIN)) return INT_MIN;
  return int(whole);
}

// ---------------------------------------------------------------------------
// Handlers

void TTarvoNumberEdit::TarvoNumberEditKeyPress(QChar &key) {
  refusal_.clear();
  const q7::NumberKeyOutcome outcome =
      q7::NumberKeyFilter(Rule(), porcent_ != Numero, DecimalSeparator(), text(), selectionStart(),
                          int(selectedText().size()), cursorPosition(), key);
  if (!outcome.refusal.isEmpty()) {
    refusal_ = outcome.refusal;
    key = QChar();
    return;
  }
  // The line edit types at the caret: put it where the character goes, or
  // select what the character replaces.
  if (outcome.replaceUpTo >= 0) {
    setSelection(outcome.caret, outcome.replaceUpTo - outcome.caret);
  } else if (outcome.caret >= 0) {
    if (hasSelectedText()) del();
    setCursorPosition(outcome.caret);
  }
}

void TTarvoNumberEdit::TarvoNumberEditChange() {
  // A "%" typed anywhere goes to the end. Decimals and the maximum are kept
  // by the key filter and judged when the field is left: a text is never
  // cut or replaced by another number behind the person's back.
  QString t = text();
  const qsizetype p = t.indexOf(kPercent);
  if (p >= 0 && p != t.size() - 1) {
    t.remove(p, 1);
    t += kPercent;
  }
  SetText(t);
}

void TTarvoNumberEdit::TarvoNumberEditEnter() {
  entry_.RequestHint();
  // Back after a refusal: the text stays as typed, to be put right.
  if (entry_.TakeExitRefusal()) return;
  const QString current = text();
  const bool allSelected = !current.isEmpty() && selectedText() == current;
  // The number as it reads, without groups, keeping the decimals shown.
  const std::optional<q7::NumberReading> reading = ReadText(current);
  if (!reading) return;
  QString cleaned = FormatNumber(reading->value, reading->decimals, false);
  if (current.contains(kPercent)) cleaned += kPercent;
  if (cleaned == current) return;
  SetText(cleaned);
  if (allSelected) selectAll();
}

bool TTarvoNumberEdit::TarvoNumberEditExit() {
  QString t = text();
  const bool percent = t.contains(kPercent);
  t.remove(kPercent);
  const QString why = Judge(t);
  if (!why.isEmpty()) {
    // Refused in words; the text stays as typed and the focus comes back.
    entry_.RefuseExit(why);
    return false;
  }
  if (t.trimmed().isEmpty()) {
    // Nothing typed: the lowest value the field takes, as the field shows.
    QString formatted = FormatNumber(q7::EmptyNumber(Rule()), Decimales(), !hideSeparator_);
    if (porcent_ == Porcentaje) formatted += kPercent;
    SetText(formatted);
    return true;
  }
  const double value = ReadText(t)->value;
  QString formatted = FormatNumber(value, Decimales(), !hideSeparator_);
  if (percent || porcent_ == Porcentaje) formatted += kPercent;
  SetText(formatted);
  return true;
}

bool TTarvoNumberEdit::TarvoNumberEditKeyDown(QKeyEvent *event) {
  return (event->modifiers() & Qt::AltModifier) && !showButton_;
}

void TTarvoNumberEdit::Beep() { QApplication::beep(); }

void TTarvoNumberEdit::DoPaste() { emit OnPaste(); }
void TTarvoNumberEdit::DoCut() { emit OnCut(); }
void TTarvoNumberEdit::DoClear() { emit OnClear(); }

// ---------------------------------------------------------------------------
// Events

void TTarvoNumberEdit::keyPressEvent(QKeyEvent *event) {
  if (TarvoNumberEditKeyDown(event)) {
    event->accept();
    return;
  }
  if ((event->modifiers() & Qt::AltModifier) && event->key() == Qt::Key_Down) {
    OpenCalculator();
    event->accept();
    return;
  }
  if (event->matches(QKeySequence::Paste)) {
    PasteRequest();
    event->accept();
    return;
  }
  if (event->matches(QKeySequence::Cut)) {
    CutRequest();
    event->accept();
    return;
  }
  const double before = AsFloat();
  const QString typed = event->text();
  const bool plainKey = typed.isEmpty() || isReadOnly() || event->matches(QKeySequence::Copy) ||
                        event->matches(QKeySequence::SelectAll) || event->matches(QKeySequence::Undo) ||
                        event->matches(QKeySequence::Redo);
  switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
      QLineEdit::keyPressEvent(event);
      ReportEdit(before);
      return;
    default: break;
  }
  if (plainKey) {
    QLineEdit::keyPressEvent(event);
    ReportEdit(before);
    return;
  }
  // A typed character passes the filter; control characters (those of the
  // Ctrl shortcuts among them) never reach the text.
  const auto isControl = [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; };
  if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) {
    // Other shortcuts: their control characters are refused, the rest is the
    // line edit's (it types nothing with Ctrl held).
    if (std::any_of(typed.cbegin(), typed.cend(), isControl)) {
      Beep();
      event->accept();
      return;
    }
    QLineEdit::keyPressEvent(event);
  } else if (typed.size() == 1) {
    QChar key = typed[0];
    // The keypad's decimal key types the regional decimal mark, whatever the
    // keyboard layout sends.
    if ((event->modifiers() & Qt::KeypadModifier) && (key == u'.' || key == u',')) key = q7::RegionalNumbers().decimal;
    const QChar sent = key;
    refusal_.clear();
    if (isControl(key))
      key = QChar();
    else
      TarvoNumberEditKeyPress(key);
    if (key.isNull()) {
      refusal_.isEmpty() ? Beep() : entry_.Refuse(refusal_);
      event->accept();
      return;
    }
    if (key != typed[0] || sent != typed[0]) {
      insert(QString(key));
      event->accept();
    } else {
      QLineEdit::keyPressEvent(event);
    }
  } else {
    InsertFiltered(typed);
    event->accept();
  }
  ReportEdit(before);
}

void TTarvoNumberEdit::InsertFiltered(const QString &typed) {
  for (QChar c : typed) {
    QChar key = c;
    if (c.unicode() < 0x20 || c.unicode() == 0x7f)
      key = QChar();
    else
      TarvoNumberEditKeyPress(key);
    if (key.isNull()) {
      refusal_.isEmpty() ? Beep() : entry_.Refuse(refusal_);
    } else {
      insert(QString(key));  // one by one, so each check sees the text so far
    }
  }
}

void TTarvoNumberEdit::inputMethodEvent(QInputMethodEvent *event) {
  // Text composed by an input method goes through the filter like typed text.
  if (isReadOnly() || event->commitString().isEmpty()) {
    QLineEdit::inputMethodEvent(event);
    return;
  }
  const double before = AsFloat();
  QInputMethodEvent withoutCommit(event->preeditString(), event->attributes());
  QLineEdit::inputMethodEvent(&withoutCommit);
  InsertFiltered(event->commitString());
  event->accept();
  ReportEdit(before);
}

void TTarvoNumberEdit::mouseReleaseEvent(QMouseEvent *event) {
  // The middle button would insert the selection clipboard past the filter.
  if (event->button() == Qt::MiddleButton) {
    event->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
  // A click that enters a field holding no value yet (zero) selects it: what
  // is typed then replaces the zero, wherever the click put the caret. A
  // field with a value keeps the caret where the click put it.
  if (std::exchange(enteredByMouse_, false) && !isReadOnly() && !hasSelectedText() && !text().isEmpty() &&
      AsFloat() == 0)
    selectAll();
}

void TTarvoNumberEdit::focusInEvent(QFocusEvent *event) {
  enteredByMouse_ = event->reason() == Qt::MouseFocusReason;
  QLineEdit::focusInEvent(event);
  // Coming back from a popup (the calculator, the context menu) or from
  // another window is no entry: the field never left.
  entry_.Enter(event, [this] { TarvoNumberEditEnter(); });
}

void TTarvoNumberEdit::focusOutEvent(QFocusEvent *event) {
  // Not run while the focus is in the field's own calculator or context menu,
  // nor when another window (a message box, another program) becomes active:
  // the half-typed text stays as it is until the focus really moves on.
  entry_.Leave(event, [this] { TarvoNumberEditExit(); });
  QLineEdit::focusOutEvent(event);
}

void TTarvoNumberEdit::contextMenuEvent(QContextMenuEvent *event) {
  // The field's own menu, so that paste, cut and delete go through its
  // requests (the toolkit's menu calls the plain line-edit operations).
  auto *menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const bool editable = !isReadOnly();
  const bool selection = hasSelectedText();
  const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
  auto add = [menu](const QString &caption, const char *name, bool enabled, auto slot) {
    QAction *action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    action->setEnabled(enabled);
    QObject::connect(action, &QAction::triggered, menu->parentWidget(), slot);
  };
  add(QStringLiteral("&Deshacer"), "edit-undo", editable && isUndoAvailable(), [this] { undo(); });
  menu->addSeparator();
  add(QStringLiteral("Cor&tar"), "edit-cut", editable && selection, [this] { CutRequest(); });
  add(QStringLiteral("&Copiar"), "edit-copy", selection, [this] { copy(); });
  add(QStringLiteral("&Pegar"), "edit-paste", editable && mime && mime->hasText(), [this] { PasteRequest(); });
  add(QStringLiteral("&Eliminar"), "edit-delete", editable && selection, [this] { ClearRequest(); });
  menu->addSeparator();
  add(QStringLiteral("Seleccionar &todo"), "select-all", !text().isEmpty(), [this] { selectAll(); });
  menu->popup(event->globalPos());
  event->accept();
}

bool TTarvoNumberEdit::event(QEvent *event) {
  if (entry_.Drops(event)) return true;
  if (event->type() == QEvent::Show) FetchButtonIcon();
  return QLineEdit::event(event);
}

// ---------------------------------------------------------------------------
// Paste, cut, clear

void TTarvoNumberEdit::PasteRequest() {
  if (isReadOnly() || !isEnabled()) return;
  const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
  if (!mime || !mime->hasText()) return;
  // The pasted text is read once by the same rule as a typed one; a number
  // with a percent sign behind it is a rate: taken by fields that show "%",
  // refused by the others. What cannot be taken is said, and nothing changes.
  QString pasted = mime->text().trimmed();
  const bool percent = pasted.endsWith(kPercent);
  if (percent) {
    if (porcent_ == Numero) return Refuse(QStringLiteral("Sin signo %"));
    pasted.chop(1);
  }
  const std::optional<q7::NumberReading> reading = q7::ReadNumber(pasted);
  if (!reading) return Refuse(QStringLiteral("No es un número"));
  const QString why = Judge(pasted);
  if (!why.isEmpty()) return Refuse(why);
  const double before = AsFloat();
  SetInitText(reading->value);
  if (percent && !text().contains(kPercent)) SetText(text() + kPercent);
  setModified(true);
  // The clipboard keeps its content: the number may be pasted again elsewhere.
  DoPaste();
  ReportEdit(before);
}

void TTarvoNumberEdit::CutRequest() {
  if (isReadOnly() || !isEnabled()) return;
  const double before = AsFloat();
  DoCut();
  QLineEdit::cut();
  ReportEdit(before);
}

void TTarvoNumberEdit::ClearRequest() {
  if (isReadOnly() || !isEnabled()) return;
  const double before = AsFloat();
  DoClear();
  if (hasSelectedText()) del();
  ReportEdit(before);
}

// ---------------------------------------------------------------------------
// Calculator

TCalculatorPopup *TTarvoNumberEdit::Calculator() {
  if (!calculator_) {
    calculator_ = new TCalculatorPopup(this);
    connect(calculator_, &TCalculatorPopup::ButtonPressed, this, &TTarvoNumberEdit::CalculatorButton);
  }
  return calculator_;
}

void TTarvoNumberEdit::OpenCalculator() {
  if (isReadOnly() || !isEnabled()) return;
  Calculator()->Open(this, AsFloat());
}

bool TTarvoNumberEdit::CalculatorOpen() const { return calculator_ && calculator_->isVisible(); }

void TTarvoNumberEdit::CalculatorButton(int code) {
  if (code != CalculatorResultButton) return;
  const double value = calculator_->Value();
  if (!std::isfinite(value)) return;  // the calculator shows an error; nothing to hand over
  // A result outside the field's range is refused in words; the calculator
  // stays open to put it right. Within the range it is rounded to the
  // field's decimals, as the field shows it.
  const double rounded = RoundTo(value, ShownDecimals());
  if (rounded < MinValor() || rounded > MaxValor()) {
    Beep();
    q7::ShowFieldNote(calculator_, q7::RangeRefusal(Rule()));
    return;
  }
  const double before = AsFloat();
  SetInitText(rounded);
  setModified(true);
  calculator_->Close();
  setFocus(Qt::PopupFocusReason);
  deselect();
  setCursorPosition(int(text().size()));
  DoPaste();
  ReportEdit(before);
}

// ---------------------------------------------------------------------------

void TTarvoNumberEdit::OnTextChanged() {
  TarvoNumberEditChange();
  const double value = AsFloat();
  if (value != lastValue_) {
    lastValue_ = value;
    emit valueChanged(value);
  }
}

void TTarvoNumberEdit::ReportEdit(double before) {
  const double value = AsFloat();
  if (value != before) emit valueEdited(value);
}

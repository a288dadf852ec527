#include "controls/EntryControl.h"

#include "controls/FieldNote.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QHash>
#include <QLineEdit>
#include <QMetaObject>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>
#include <QValidator>

#include <utility>

namespace q7 {

bool IsPassingFocusChange(Qt::FocusReason reason) {
  return reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason;
}

bool EntryFocus::In(const QFocusEvent *event) {
  // Coming back from a popup or another window while entered is no entry.
  if (m_entered || event->reason() == Qt::PopupFocusReason) return false;
  m_entered = true;
  return true;
}

bool EntryFocus::Out(const QFocusEvent *event) {
  if (!m_entered || IsPassingFocusChange(event->reason())) return false;
  m_entered = false;
  return true;
}

void ShowEntered(QLineEdit *field, Qt::FocusReason reason) {
  // The mouse press that gave the focus places the caret itself.
  if (!field || reason == Qt::MouseFocusReason) return;
  field->selectAll();
}

void ShowEntered(QPlainTextEdit *memo, Qt::FocusReason reason) {
  // As a line edit: the whole text selected, so that what is typed replaces
  // it; the caret at the end, where the selection ends.
  if (!memo || reason == Qt::MouseFocusReason) return;
  QTextCursor cursor = memo->textCursor();
  cursor.movePosition(QTextCursor::Start);
  cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  memo->setTextCursor(cursor);
}

namespace {

class FocusFrame : public QObject {
 public:
  explicit FocusFrame(QFrame *control) : QObject(control) { control->installEventFilter(this); }

  bool eventFilter(QObject *watched, QEvent *event) override {
    auto *control = static_cast<QFrame *>(watched);
    switch (event->type()) {
      case QEvent::FocusIn:
      case QEvent::FocusOut:
        control->update();  // the frame, not only the text area inside it
        return false;
      case QEvent::Paint: {
        // The control paints its frame first; the mark goes over it.
        const bool handled = watched->event(event);
        if (control->hasFocus()) {
          QPainter painter(control);
          QPen pen(control->palette().color(QPalette::Active, QPalette::Highlight), 2);
          pen.setJoinStyle(Qt::MiterJoin);
          painter.setPen(pen);
          painter.setBrush(Qt::NoBrush);
          painter.drawRect(QRectF(control->rect()).adjusted(1, 1, -1, -1));
        }
        return handled;
      }
      default: return false;
    }
  }
};

}  // namespace

void ShowFocusFrame(QFrame *control) {
  if (control) new FocusFrame(control);
}

QString ControlHintText(const QWidget *control) {
  if (!control) return {};
  const QVariant show = control->property("ShowHint");
  if (show.isValid() && !show.toBool()) return {};
  const QVariant hint = control->property("Hint");
  return hint.isValid() ? hint.toString() : control->toolTip();
}

void RequestHintText(const QWidget *control, const QString &text) {
  for (QWidget *w = control ? control->parentWidget() : nullptr; w; w = w->parentWidget()) {
    if (!w->inherits("TEForm")) continue;
    // Looked up by name so the controls do not depend on the base form.
    if (w->metaObject()->indexOfMethod("ShowHintText(QString)") >= 0)
      QMetaObject::invokeMethod(w, "ShowHintText", Qt::DirectConnection, Q_ARG(QString, text));
    return;
  }
}

// ---------------------------------------------------------------------------
// EntryControl

namespace {

// The line edit's gate: a change whose text holds a character the tables
// cannot store is invalid, so the line edit takes it back whole; the
// character is kept for the note.
class StorableTextValidator : public QValidator {
 public:
  using QValidator::QValidator;
  mutable QString refused;

  State validate(QString &input, int &) const override {
    refused = UnstorableCharacter(input);
    return refused.isEmpty() ? Acceptable : Invalid;
  }
};

// Shown, enabled and not read-only: a person can type into it.
bool TakesTyping(const QWidget *control) {
  if (!control->isVisible() || !control->isEnabled()) return false;
  if (const auto *line = qobject_cast<const QLineEdit *>(control)) return !line->isReadOnly();
  if (const auto *memo = qobject_cast<const QPlainTextEdit *>(control)) return !memo->isReadOnly();
  return true;
}

// The entry behaviour of each control that has one, for the page check.
QHash<const QWidget *, const EntryControl *> &Registry() {
  static QHash<const QWidget *, const EntryControl *> registry;
  return registry;
}

}  // namespace

EntryControl::EntryControl(QWidget *control) : m_control(control) { Registry().insert(control, this); }

EntryControl::~EntryControl() { Registry().remove(m_control); }

const EntryControl *EntryControl::Of(const QWidget *control) { return Registry().value(control, nullptr); }

QString EntryControl::Hint() const { return m_control->toolTip(); }

void EntryControl::SetHint(const QString &hint) { m_control->setToolTip(hint); }

bool EntryControl::Drops(const QEvent *event) const { return event->type() == QEvent::ToolTip && !m_showHint; }

void EntryControl::RequestHint() const { RequestHintText(m_control, ControlHintText(m_control)); }

bool EntryControl::Enter(const QFocusEvent *event, const Handler &own) {
  if (!m_focus.In(event)) return false;
  if (m_onEnter)
    m_onEnter();
  else if (own)
    own();
  if (auto *line = qobject_cast<QLineEdit *>(m_control))
    ShowEntered(line, event->reason());
  else if (auto *memo = qobject_cast<QPlainTextEdit *>(m_control))
    ShowEntered(memo, event->reason());
  return true;
}

bool EntryControl::Leave(const QFocusEvent *event, const Handler &own) {
  if (!m_focus.Out(event)) return false;
  RunExit(own);
  return true;
}

void EntryControl::RunExit(const Handler &own) const {
  if (m_onExit)
    m_onExit();
  else if (own)
    own();
}

void EntryControl::Beep() const {
  if (m_beep)
    m_beep();
  else
    QApplication::beep();
}

void EntryControl::Refuse(const QString &why) const {
  Beep();
  ShowFieldNote(m_control, why);
}

void EntryControl::RefuseExit(const QString &why) {
  m_exitRefused = true;
  Beep();
  // After the focus change: the focus it is moving to is not taken back in
  // the middle of it.
  QWidget *control = m_control;
  QTimer::singleShot(0, control, [control, why] {
    if (!TakesTyping(control)) return;  // gone from view, or locked, meanwhile
    if (!control->hasFocus()) control->setFocus(Qt::OtherFocusReason);
    ShowFieldNote(control, why);
  });
}

bool EntryControl::TakeExitRefusal() { return std::exchange(m_exitRefused, false); }

bool EntryControl::RefuseUnstorable(const QString &text) const {
  const QString character = UnstorableCharacter(text);
  if (character.isEmpty()) return false;
  Refuse(UnstorableNote(character));
  return true;
}

void EntryControl::GuardStorableText(QLineEdit *field) {
  auto *gate = new StorableTextValidator(field);
  field->setValidator(gate);
  // Emitted while the line edit takes the change back (and for a key beyond
  // the maximum length, which this gate leaves alone).
  // A text the program sets leaves the field unmodified: it is not said.
  QObject::connect(field, &QLineEdit::inputRejected, field, [this, gate, field] {
    const QString character = std::exchange(gate->refused, QString());
    if (!character.isEmpty() && field->isModified()) Refuse(UnstorableNote(character));
  });
}

bool AcceptEntries(QWidget *root) {
  if (!root) return true;
  for (QWidget *control : root->findChildren<QWidget *>()) {
    const EntryControl *entry = EntryControl::Of(control);
    if (!entry || !TakesTyping(control)) continue;
    const QString why = entry->Judge();
    if (why.isEmpty()) continue;
    control->setFocus(Qt::OtherFocusReason);
    ShowFieldNote(control, why);
    return false;
  }
  return true;
}

}  // namespace q7

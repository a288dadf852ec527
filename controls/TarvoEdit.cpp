/*
 * Routes this field's focus changes through the shared entry control, which runs the enter or exit
 * handler and decides whether Entered or Exited is emitted. On exit, the caret goes back to the
 * start and FillCero pads the text with zeros.
 */
#include "controls/TarvoEdit.h"

#include <QFocusEvent>

namespace q7 {

QString ZeroFilled(const QString &text, int maxLength) {
  // For example, "42" with maxLength 5 becomes "00042".
  if (maxLength <= 0 || text.isEmpty() || text.size() >= maxLength) return text;
  return QString(maxLength - text.size(), u'0') + text;
}

}  // namespace q7

TTarvoEdit::TTarvoEdit(QWidget *parent) : QLineEdit(parent) { m_entry.GuardStorableText(this); }

TTarvoEdit::~TTarvoEdit() = default;

void TTarvoEdit::SetMaxLength(int value) {
  m_maxLength = value < 0 ? 0 : value;
  // A limit of 0 means no limit, so the line edit gets 32767, its usual default.
  setMaxLength(m_maxLength == 0 ? 32767 : m_maxLength);
}

void TTarvoEdit::TarvoEditEnter() { m_entry.RequestHint(); }

void TTarvoEdit::TarvoEditExit() {
  setCursorPosition(0);
  if (m_fillCero) {
    const QString filled = q7::ZeroFilled(text(), m_maxLength);
    if (filled != text()) {
      setText(filled);
      setCursorPosition(0);
    }
  }
}

// An event the entry control drops counts as handled and never reaches the line edit.
bool TTarvoEdit::event(QEvent *e) { return m_entry.Drops(e) || QLineEdit::event(e); }

void TTarvoEdit::focusInEvent(QFocusEvent *e) {
  QLineEdit::focusInEvent(e);
  if (m_entry.Enter(e, [this] { TarvoEditEnter(); })) emit Entered();
}

void TTarvoEdit::focusOutEvent(QFocusEvent *e) {
  QLineEdit::focusOutEvent(e);
  if (m_entry.Leave(e, [this] { TarvoEditExit(); })) emit Exited();
}

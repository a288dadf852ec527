#include "controls/EntryFocus.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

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
  if (!memo || reason == Qt::MouseFocusReason) return;
  QTextCursor cursor = memo->textCursor();
  cursor.movePosition(QTextCursor::End);
  memo->setTextCursor(cursor);
}

}  // namespace q7

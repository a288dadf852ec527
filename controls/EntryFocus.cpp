#include "controls/EntryFocus.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QPainter>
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

}  // namespace q7

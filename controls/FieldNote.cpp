#include "controls/FieldNote.h"

#include <QAccessible>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QToolTip>
#include <QWidget>

namespace q7 {
namespace {

// Watches the field the note belongs to and hides the note at the events that
// end it. Lives as long as the program; re-targeted at each note.
class NoteWatcher : public QObject {
 public:
  QPointer<QLabel> label;
  QPointer<QWidget> owner;
  QMetaObject::Connection ownerGone;

  void Hide() {
    if (owner) owner->removeEventFilter(this);
    QObject::disconnect(ownerGone);
    owner = nullptr;
    if (label) label->hide();
  }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched == owner) {
      switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::FocusOut:
        case QEvent::Hide:
        case QEvent::MouseButtonPress: Hide(); break;
        default: break;
      }
    }
    return false;
  }
};

NoteWatcher &Watcher() {
  static NoteWatcher *watcher = new NoteWatcher;  // outlives every window
  return *watcher;
}

QLabel *NoteLabel() {
  NoteWatcher &w = Watcher();
  if (!w.label) {
    auto *label = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    label->setObjectName("q7FieldNote");
    label->setAttribute(Qt::WA_ShowWithoutActivating);
    label->setAttribute(Qt::WA_DeleteOnClose, false);
    label->setFocusPolicy(Qt::NoFocus);
    label->setPalette(QToolTip::palette());
    label->setAutoFillBackground(true);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setMargin(3);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    w.label = label;
  }
  return w.label;
}

}  // namespace

void ShowFieldNote(QWidget *field, const QString &text) {
  NoteWatcher &w = Watcher();
  w.Hide();
  if (!field || text.isEmpty()) return;

  QLabel *label = NoteLabel();
  label->setText(text);
  label->setAccessibleName(text);
  label->adjustSize();

  // Under the field, left edges aligned; above it where the screen ends.
  QPoint pos = field->mapToGlobal(QPoint(0, field->height() + 2));
  if (QScreen *screen = field->screen()) {
    const QRect area = screen->availableGeometry();
    if (pos.y() + label->height() > area.bottom()) pos.setY(field->mapToGlobal(QPoint(0, 0)).y() - label->height() - 2);
    if (pos.x() + label->width() > area.right()) pos.setX(area.right() - label->width());
    if (pos.x() < area.left()) pos.setX(area.left());
  }
  label->move(pos);
  label->show();

  w.owner = field;
  field->installEventFilter(&w);
  w.ownerGone = QObject::connect(field, &QObject::destroyed, &w, [&w] { w.Hide(); });

  QAccessibleEvent alert(label, QAccessible::Alert);
  QAccessible::updateAccessibility(&alert);
}

void HideFieldNote() { Watcher().Hide(); }

QString CurrentFieldNote() {
  const NoteWatcher &w = Watcher();
  return (w.owner && w.label && w.label->isVisible()) ? w.label->text() : QString();
}

QWidget *CurrentFieldNoteOwner() {
  const NoteWatcher &w = Watcher();
  return (w.label && w.label->isVisible()) ? w.owner.data() : nullptr;
}

}  // namespace q7

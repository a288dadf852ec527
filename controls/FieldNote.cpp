#include "controls/FieldNote.h"

#include <QAccessible>
#include <QEvent>
#include <QLabel>
#include <QPointer>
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

// The note is a child of the field's window, drawn over the window's own
// controls: it never sticks out past the window's edge, and it moves with it.
QLabel *NoteLabel(QWidget *window) {
  NoteWatcher &w = Watcher();
  if (!w.label || w.label->parentWidget() != window) {
    delete w.label.data();
    auto *label = new QLabel(window);
    label->setObjectName("q7FieldNote");
    label->setFocusPolicy(Qt::NoFocus);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setPalette(QToolTip::palette());
    label->setAutoFillBackground(true);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setMargin(3);
    label->setTextFormat(Qt::PlainText);
    w.label = label;
  }
  return w.label;
}

// The controls a person types into or presses, in window coordinates: the
// note is placed where it covers none of them.
QList<QRect> OtherControls(QWidget *window, const QWidget *field, const QWidget *label) {
  QList<QRect> rects;
  for (QWidget *child : window->findChildren<QWidget *>()) {
    if (child == label || child == field || !child->isVisible() || child->focusPolicy() == Qt::NoFocus) continue;
    if (child->isAncestorOf(field) || field->isAncestorOf(child) || child->isWindow()) continue;
    rects << QRect(child->mapTo(window, QPoint(0, 0)), child->size());
  }
  return rects;
}

int CoveredArea(const QRect &place, const QList<QRect> &controls) {
  int area = 0;
  for (const QRect &r : controls) {
    const QRect common = place.intersected(r);
    if (!common.isEmpty()) area += common.width() * common.height();
  }
  return area;
}

// Where the note goes: beside the field on its right, else under it, else
// above it, each kept inside the window; the first place that covers no other
// control wins, or else the one that covers least.
QPoint NotePlace(QWidget *window, const QWidget *field, const QLabel *label) {
  const QRect inside = window->rect().adjusted(2, 2, -2, -2);
  const QRect f(field->mapTo(window, QPoint(0, 0)), field->size());
  const QSize size = label->size();
  auto fit = [&](QPoint p) {
    p.setX(qBound(inside.left(), p.x(), qMax(inside.left(), inside.right() - size.width() + 1)));
    p.setY(qBound(inside.top(), p.y(), qMax(inside.top(), inside.bottom() - size.height() + 1)));
    return QRect(p, size);
  };
  const QRect candidates[] = {
      fit(QPoint(f.right() + 6, f.top() + (f.height() - size.height()) / 2)),
      fit(QPoint(f.left(), f.bottom() + 3)),
      fit(QPoint(f.left(), f.top() - size.height() - 3)),
      fit(QPoint(f.right() - size.width() + 1, f.bottom() + 3)),
      fit(QPoint(f.right() - size.width() + 1, f.top() - size.height() - 3)),
  };
  const QList<QRect> controls = OtherControls(window, field, label);
  QRect best = candidates[1];
  int bestArea = -1;
  for (const QRect &place : candidates) {
    if (place.intersects(f)) continue;  // never over the field itself
    const int area = CoveredArea(place, controls);
    if (area == 0) return place.topLeft();
    if (bestArea < 0 || area < bestArea) {
      best = place;
      bestArea = area;
    }
  }
  return best.topLeft();
}

}  // namespace

void ShowFieldNote(QWidget *field, const QString &text) {
  NoteWatcher &w = Watcher();
  w.Hide();
  if (!field || text.isEmpty()) return;

  QWidget *window = field->window();
  QLabel *label = NoteLabel(window);
  label->setText(text);
  label->setAccessibleName(text);
  // A note wider than the window breaks into lines.
  const int widest = qMax(80, window->width() - 8);
  label->setWordWrap(false);
  label->adjustSize();
  if (label->width() > widest) {
    label->setWordWrap(true);
    label->setFixedWidth(widest);
    label->adjustSize();
  } else {
    label->setMinimumWidth(0);
    label->setMaximumWidth(QWIDGETSIZE_MAX);
  }
  label->move(NotePlace(window, field, label));
  label->raise();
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

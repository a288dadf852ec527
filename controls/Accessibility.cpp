#include "controls/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFocusFrame>
#include <QGroupBox>
#include <QMenu>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

constexpr char kDecorative[] = "q7Decorative";
constexpr char kGroupName[] = "q7GroupName";
constexpr char kOneLabel[] = "q7OneLabel";

QString WithoutAccelerators(QString text) {
  // "&&" shows one "&"; a single "&" marks the accelerator and is not read.
  text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
  text.remove(u'&');
  text.replace(u'\x01', u'&');
  return text.simplified();
}

// The child widgets a container exposes: those Qt exposes, less the
// decorative ones.
QList<QWidget *> ExposedChildren(const QWidget *container) {
  QList<QWidget *> children;
  for (QObject *object : container->children()) {
    auto *w = qobject_cast<QWidget *>(object);
    if (!w || w->isWindow() || qobject_cast<QFocusFrame *>(w) || qobject_cast<QMenu *>(w)) continue;
    if (q7::IsDecorative(w)) continue;
    children << w;
  }
  return children;
}

// A plain widget, frame or group box. What it is follows its marks at the
// time it is asked (an interface is made once, often before the catalogue has
// marked the widget): a decoration is not showing and has nothing inside; a
// panel read as one label has the name of its topmost visible child; a group
// box, or a frame marked as a group, is a group named by its title; anything
// else is a container. Decorative children are left out of every container.
class ContainerInterface : public QAccessibleWidget {
 public:
  explicit ContainerInterface(QWidget *widget) : QAccessibleWidget(widget) {}

  bool Decorative() const { return q7::IsDecorative(widget()); }
  bool OneLabel() const { return widget()->property(kOneLabel).toBool(); }
  QString GroupName() const {
    if (!widget()->accessibleName().isEmpty()) return widget()->accessibleName();
    QString group = widget()->property(kGroupName).toString();
    if (!group.isEmpty()) return group;
    if (auto *box = qobject_cast<QGroupBox *>(widget())) return WithoutAccelerators(box->title());
    return {};
  }
  bool Group() const {
    return !widget()->property(kGroupName).toString().isEmpty() || qobject_cast<QGroupBox *>(widget());
  }
  QList<QWidget *> Children() const {
    if (Decorative() || OneLabel()) return {};
    return ExposedChildren(widget());
  }

  QAccessible::Role role() const override {
    if (Decorative()) return QAccessible::NoRole;
    if (OneLabel()) return QAccessible::StaticText;
    if (Group()) return QAccessible::Grouping;
    if (qobject_cast<QFrame *>(widget())) return QAccessible::Border;
    return QAccessible::Client;
  }
  int childCount() const override { return int(Children().size()); }
  QAccessibleInterface *child(int index) const override {
    const QList<QWidget *> children = Children();
    if (index < 0 || index >= children.size()) return nullptr;
    return QAccessible::queryAccessibleInterface(children.at(index));
  }
  int indexOfChild(const QAccessibleInterface *child) const override {
    if (!child || !child->object()) return -1;
    const QList<QWidget *> children = Children();
    for (int i = 0; i < children.size(); ++i)
      if (children.at(i) == child->object()) return i;
    return -1;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      if (OneLabel()) return TopmostName();
      if (Group()) return GroupName();
    }
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    if (Decorative()) {
      // Not showing, never focused: the focus is reported on the control
      // around it (a memo and the area its text scrolls in).
      QAccessible::State hidden;
      hidden.invisible = true;
      return hidden;
    }
    QAccessible::State s = QAccessibleWidget::state();
    if (Group()) s.focusable = false;
    return s;
  }

 private:
  QString TopmostName() const {
    if (!widget()->accessibleName().isEmpty()) return widget()->accessibleName();
    // The picture raised last lies on top.
    const QObjectList &children = widget()->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
      auto *w = qobject_cast<QWidget *>(*it);
      if (w && w->isVisibleTo(widget()) && !w->accessibleName().isEmpty()) return w->accessibleName();
    }
    return {};
  }
};

// A drop-down box named for what it chooses, its value the chosen item. (Qt
// names such a box by its chosen item on this platform.) Without a name of
// its own it is named by its item, as Qt does.
class NamedComboInterface : public QAccessibleWidget {
 public:
  explicit NamedComboInterface(QComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox) {}
  QComboBox *Box() const { return static_cast<QComboBox *>(widget()); }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name)
      return Box()->accessibleName().isEmpty() ? Box()->currentText() : Box()->accessibleName();
    if (t == QAccessible::Value) return Box()->currentText();
    return QAccessibleWidget::text(t);
  }
  int childCount() const override { return Box()->view() ? 1 : 0; }
  QAccessibleInterface *child(int index) const override {
    return index == 0 && Box()->view() ? QAccessible::queryAccessibleInterface(Box()->view()) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface *child) const override {
    return child && Box()->view() && child->object() == Box()->view() ? 0 : -1;
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    const bool open = Box()->view() && Box()->view()->isVisible();
    s.expandable = true;
    s.expanded = open;
    s.collapsed = !open;
    return s;
  }
  QStringList actionNames() const override {
    return QStringList{QAccessibleActionInterface::showMenuAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString &action) override {
    if (action == QAccessibleActionInterface::showMenuAction() || action == QAccessibleActionInterface::pressAction())
      Box()->showPopup();
    else
      QAccessibleWidget::doAction(action);
  }
};

QAccessibleInterface *Factory(const QString &className, QObject *object) {
  auto *widget = qobject_cast<QWidget *>(object);
  // Only the object's own class: a subclass keeps the interface Qt gives it.
  if (!widget || className != QLatin1String(object->metaObject()->className())) return nullptr;
  if (className == QLatin1String("QComboBox")) return new NamedComboInterface(static_cast<QComboBox *>(widget));
  if (className == QLatin1String("QGroupBox") && static_cast<QGroupBox *>(widget)->isCheckable()) return nullptr;
  // A window (a popup among them) keeps Qt's interface.
  if (widget->isWindow()) return nullptr;
  if (className == QLatin1String("QGroupBox") || className == QLatin1String("QFrame") ||
      className == QLatin1String("QWidget"))
    return new ContainerInterface(widget);
  return nullptr;
}

}  // namespace

namespace q7 {

void InstallAccessibility() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(&Factory);
}

void MarkDecorative(QWidget *widget) {
  if (widget) widget->setProperty(kDecorative, true);
}

bool IsDecorative(const QWidget *widget) { return widget && widget->property(kDecorative).toBool(); }

void ExposeAsGroup(QWidget *frame, const QString &name) {
  if (frame) frame->setProperty(kGroupName, name);
}

void ExposeAsOneLabel(QWidget *panel) {
  if (panel) panel->setProperty(kOneLabel, true);
}

QPoint PopupPosition(const QSize &popup, const QRect &anchor, const QRect &screen) {
  const int roomBelow = screen.bottom() - anchor.bottom();
  const int roomAbove = anchor.top() - screen.top();
  int y;
  if (popup.height() <= roomBelow)
    y = anchor.bottom() + 1;
  else if (popup.height() <= roomAbove)
    y = anchor.top() - popup.height();
  else
    y = roomBelow >= roomAbove ? screen.bottom() + 1 - popup.height() : screen.top();
  y = std::max(y, screen.top());
  int x = std::min(anchor.left(), screen.right() + 1 - popup.width());
  x = std::max(x, screen.left());
  return {x, y};
}

void PlacePopup(QWidget *popup, const QWidget *anchor) {
  if (!popup || !anchor) return;
  const QRect area = anchor->screen() ? anchor->screen()->availableGeometry() : QRect();
  const QRect global(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
  if (area.isEmpty()) {
    popup->move(global.bottomLeft() + QPoint(0, 1));
    return;
  }
  // The frame the window system adds to a popup is none, so its size is the widget's.
  popup->move(PopupPosition(popup->size(), global, area));
}

}  // namespace q7

#include "controls/EnterForms.h"

#include "controls/Accessibility.h"
#include "controls/LibrarySettings.h"
#include "controls/EntryControl.h"  // q7::ControlHintText
#include "resources/DataModuleMenus.h"
#include "store/Messages.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <algorithm>
#include <map>

namespace q7 {

bool WindowSetupMenu = false;

int Tag(const QObject *object) { return object ? object->property("Tag").toInt() : 0; }

void SetTag(QObject *object, int tag) {
  if (object) object->setProperty("Tag", tag);
}

QString LibraryMessage(int number) {
  // Entries of the suite's table that this system shows; the others belong to
  // other programs of the suite.
  static const std::map<int, const char *> kMessages{
      {MsgFormCannotBePrinted, "1La forma no puede ser impresa"},
  };
  const auto it = kMessages.find(number);
  return it == kMessages.end() ? QString() : QString::fromUtf8(it->second);
}

}  // namespace q7

namespace {

// Where LoadButtonGlyph keeps the glyph a button was designed with, so that
// preparing a button twice splits the same picture again.
constexpr char kDesignedGlyph[] = "q7DesignedGlyph";

bool IsEditLike(const QWidget *w) {
  return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w) ||
         qobject_cast<const QTextEdit *>(w) || qobject_cast<const QComboBox *>(w) ||
         qobject_cast<const QAbstractSpinBox *>(w);
}

QPixmap LargestPixmap(const QIcon &icon, const QSize &fallback) {
  if (icon.isNull()) return {};
  QSize best;
  for (const QSize &s : icon.availableSizes())
    if (s.width() * s.height() > best.width() * best.height()) best = s;
  return icon.pixmap(best.isValid() ? best : fallback);
}

// The long part of a hint "short|long".
QString LongHint(const QString &hint) {
  const qsizetype bar = hint.indexOf(u'|');
  return bar < 0 ? hint : hint.mid(bar + 1);
}

}  // namespace

// ---- TShape -------------------------------------------------------------------

TShape::TShape(QWidget *parent) : QFrame(parent) {
  setFrameShape(QFrame::Box);
  setFocusPolicy(Qt::NoFocus);
  // Decoration only: a screen reader has nothing to say about it.
  q7::MarkDecorative(this);
}

// ---- Key preview ----------------------------------------------------------------

// Installed on the application so the window sees a key before the focused
// control does. A separate object, so that a derived window's own eventFilter
// cannot shadow it.
class TEForm::KeyPreview : public QObject {
 public:
  explicit KeyPreview(TEForm *form) : QObject(form), m_form(form) {}

  bool eventFilter(QObject *watched, QEvent *event) override {
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::FocusIn && type != QEvent::ContextMenu) ||
        !watched->isWidgetType())
      return false;
    auto *target = static_cast<QWidget *>(watched);
    if (target != m_form && !m_form->isAncestorOf(target)) return false;
    if (type == QEvent::ContextMenu) {
      // The menu asked for from the keyboard is the window's, wherever the focus is.
      if (static_cast<QContextMenuEvent *>(event)->reason() != QContextMenuEvent::Keyboard) return false;
      m_form->ShowSystemMenuAtFocus();
      return true;
    }
    if (type == QEvent::FocusIn) {
      // Swallowed when the focus has gone on to another control.
      return m_form->FocusEntered(target, static_cast<QFocusEvent *>(event)->reason());
    }
    return m_form->PreviewKey(target, static_cast<QKeyEvent *>(event));
  }

 private:
  TEForm *m_form;
};

// ---- TEForm -------------------------------------------------------------------

TEForm::TEForm(QWidget *parent) : QWidget(parent) {
  setWindowTitle(QStringLiteral("EnterForm"));
  resize(774, 516);
  m_systemMenu = new QMenu(this);
  m_keyPreview = new KeyPreview(this);
  q7::InstallAccessibility();
  if (QCoreApplication *app = QCoreApplication::instance()) app->installEventFilter(m_keyPreview);
  SetEnterAsTab(true);
}

TEForm::~TEForm() {
  if (QCoreApplication *app = QCoreApplication::instance()) app->removeEventFilter(m_keyPreview);
}

void TEForm::SetEnterAsTab(bool flag) {
  EnterAsTab = flag;
  if (flag) PlainEnter = false;
}

bool TEForm::SetOrdinalProperty(QObject *object, const char *name, const QVariant &value) {
  if (!object) return false;
  const QMetaObject *meta = object->metaObject();
  const int index = meta->indexOfProperty(name);
  if (index < 0) return false;
  const QMetaProperty property = meta->property(index);
  if (!property.isWritable()) return false;
  return property.write(object, value);
}

void TEForm::FormCreate() {
  // Page controls to their first page, price captions on tagged labels. The
  // first failure ends this loop silently.
  try {
    for (QWidget *w : findChildren<QWidget *>()) {
      if (auto *pages = qobject_cast<QTabWidget *>(w)) {
        if (pages->count() > 0) pages->setCurrentIndex(0);
      } else if (auto *label = qobject_cast<QLabel *>(w)) {
        const QString caption = q7::PriceCaptionForTag(q7::Tag(label));
        if (!caption.isEmpty()) label->setText(caption);
      }
    }
  } catch (...) {}
  PrepareComponents(this);
  BuildSystemMenu();
}

void TEForm::BuildSystemMenu() {
  const auto &defaults = q7::LibraryDefaults();
  m_systemMenu->clear();
  auto addCommand = [this](const QString &caption, int command) {
    QAction *action = m_systemMenu->addAction(caption);
    action->setData(command);
    connect(action, &QAction::triggered, this, [this, command] { SystemCommand(command); });
  };
  m_systemMenu->addSeparator();
  if (defaults.PrintMenuEnabled) addCommand(QStringLiteral("&Imprimir Forma"), q7::ScPrint);
  if (defaults.SystemMenuEnabled) {
    m_systemMenu->addSeparator();
    addCommand(QStringLiteral("&Sistema"), q7::ScSystemInfo);
  }
  if (q7::WindowSetupMenu) {
    m_systemMenu->addSeparator();
    addCommand(QStringLiteral("&Configurar Ventana"), q7::ScConfigure);
  }
  q7::WindowSetupMenu = false;
}

void TEForm::PrepareComponents(QWidget *owner) {
  if (!owner) return;
  const auto &defaults = q7::LibraryDefaults();
  // Every widget below owner, frames and their contents included.
  for (QWidget *w : owner->findChildren<QWidget *>()) {
    if (w->inherits("TShape") && w->height() > 10 && w->width() > 1 && q7::Tag(w) < defaults.ShapeTagLimit)
      w->setVisible(defaults.ShapesVisible);
    if (w->inherits("TTarvoNumberEdit") && !KeepDecimals && w->property("Decimales").toInt() > 0) {
      SetOrdinalProperty(w, "Decimales", int(defaults.DefaultDecimals));
      // Render the value again so that the new number of decimals shows.
      SetOrdinalProperty(w, "InitText", w->property("InitText"));
    }
    if (IsEditLike(w)) SetOrdinalProperty(w, "Ctl3D", defaults.EditCtl3D);
    if (w->inherits("TTarvoDateEdit")) SetOrdinalProperty(w, "ForceCentury", true);
    if (auto *button = qobject_cast<QPushButton *>(w)) LoadButtonGlyph(button);
  }
}

void TEForm::LoadButtonGlyph(QAbstractButton *button) {
  if (!button) return;
  // The button holds two glyphs side by side: normal and disabled.
  QVariant designed = button->property(kDesignedGlyph);
  if (!designed.isValid()) {
    designed = QVariant::fromValue(LargestPixmap(button->icon(), button->iconSize()));
    button->setProperty(kDesignedGlyph, designed);
  }
  const QPixmap strip = designed.value<QPixmap>();
  if (!strip.isNull()) {
    button->setIcon(q7::TwoGlyphIcon(strip));
    button->setIconSize(QSize(std::max(1, strip.width() / 2), strip.height()));
  }
  // The three characters that end the name select image n - 1; anything that
  // is not such a number leaves the designed glyph.
  bool ok = false;
  const int n = q7::RightChars(button->objectName(), 3).toInt(&ok, 10);
  if (!ok) return;
  const TMenuDataModule *menus = TMenuDataModule::Instance();
  if (!menus) return;
  const QIcon icon = menus->ButtonIcon(n - 1);  // null outside the list
  if (icon.isNull()) return;
  button->setIcon(icon);
  button->setIconSize(QSize(16, 16));
}

void TEForm::FormShow() {
  Shown = true;
  if (focusWidget()) ShowHintText(q7::ControlHintText(focusWidget()));
}

void TEForm::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) return;
  if (isWindow() && !m_centred) {
    m_centred = true;
    if (QScreen *s = screen()) {
      QRect frame = frameGeometry();
      frame.moveCenter(s->availableGeometry().center());
      move(frame.topLeft());
    }
  }
  FormShow();
}

void TEForm::ShowSystemMenuAtFocus() {
  if (m_systemMenu->actions().isEmpty() || m_systemMenu->isVisible()) return;
  QWidget *anchor = focusWidget() ? focusWidget() : this;
  m_systemMenu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
  // The first command is chosen, so Enter runs it.
  for (QAction *action : m_systemMenu->actions())
    if (!action->isSeparator() && action->isEnabled()) {
      m_systemMenu->setActiveAction(action);
      break;
    }
}

void TEForm::contextMenuEvent(QContextMenuEvent *event) {
  if (m_systemMenu->actions().isEmpty()) {
    QWidget::contextMenuEvent(event);
    return;
  }
  m_systemMenu->exec(event->globalPos());
  event->accept();
}

// ---- Operations -------------------------------------------------------------------

void TEForm::ClearEntryFields(QWidget *owner) {
  if (!owner) return;
  for (QWidget *w : owner->findChildren<QWidget *>()) {
    if (w->inherits("TTarvoNumberEdit")) {
      w->setProperty("InitText", 0.0);
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
      combo->setCurrentIndex(0);
    } else if (w->inherits("TTarvoDateEdit") || w->inherits("TTarvoEdit")) {
      if (auto *edit = qobject_cast<QLineEdit *>(w)) edit->setText(QString());
    } else if (w->inherits("TMemoTarvo")) {
      if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
        memo->clear();
      else if (auto *rich = qobject_cast<QTextEdit *>(w))
        rich->clear();
    }
  }
}

void TEForm::ShowHintText(const QString &text) {
  // Looked for again on every call until the window has one.
  if (!StatusBarRef) StatusBarRef = findChild<QStatusBar *>();
  if (!StatusBarRef) return;
  if (text.isEmpty())
    StatusBarRef->clearMessage();
  else
    StatusBarRef->showMessage(text);
}

void TEForm::ShowApplicationHint() {
  StatusBarRef.clear();
  QWidget *active = QApplication::activeWindow();
  QStatusBar *bar = active ? active->findChild<QStatusBar *>() : nullptr;
  if (!bar) return;
  const QString hint = LongHint(q7::ControlHintText(QApplication::widgetAt(QCursor::pos())));
  if (hint.isEmpty())
    bar->clearMessage();
  else
    bar->showMessage(hint);
}

void TEForm::FocusWithHint(QWidget *control) {
  try {
    // A control that cannot take the focus is an error, and errors are ignored.
    if (!control || !control->isEnabled() || !control->isVisibleTo(control->window())) return;
    // A field given the focus again by the program shows its text selected,
    // as it does when it is entered, so the user types the value over.
    if (auto *field = qobject_cast<QLineEdit *>(control); field && field->hasFocus()) field->selectAll();
    control->setFocus(Qt::OtherFocusReason);
    ShowHintText(q7::ControlHintText(control));
  } catch (...) {}
}

void TEForm::ConfigureWindow() {}
void TEForm::CtrlMKey() {}
void TEForm::CtrlAKey(bool) {}

void TEForm::ShowNumberedMessage(int number, const QString &cause) {
  const QString entry = q7::LibraryMessage(number);
  if (entry.isEmpty()) return;
  q7::MsgType type = q7::MsgType::Warning;
  switch (entry.at(0).unicode()) {
    case u'1': type = q7::MsgType::Error; break;
    case u'2': type = q7::MsgType::Information; break;
    case u'3': type = q7::MsgType::Confirmation; break;
    default: break;
  }
  q7::ShowMessage(type, q7::MbOK, entry.mid(1), cause);
}

void TEForm::SystemCommand(int command) {
  switch (command) {
    case q7::ScPrint: PrintWindow(); break;
    case q7::ScConfigure: ConfigureWindow(); break;
    // The calculator, calendar and system-information windows are not part
    // of this system.
    case q7::ScCalculator:
    case q7::ScCalendar:
    case q7::ScSystemInfo:
    default: break;
  }
}

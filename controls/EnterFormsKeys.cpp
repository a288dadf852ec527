// TEForm: the keys the window takes before its controls: Enter as Tab, the arrows,
// Escape, the page keys and the radio groups.
#include "controls/EnterForms.h"

#include "controls/EntryControl.h"  // q7::ControlHintText
#include "controls/LibrarySettings.h"

#include <QAbstractSlider>
#include <QButtonGroup>
#include <QRadioButton>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QKeyEvent>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <algorithm>

namespace {

bool IsPushButton(const QWidget *w) {
  return qobject_cast<const QPushButton *>(w) || qobject_cast<const QToolButton *>(w);
}

bool IsTextMemo(const QWidget *w) {
  return qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w);
}

// A memo takes Enter (and with it Escape) while its WantReturns is on; memos
// without that setting always do.
bool MemoWantsReturns(const QWidget *w) {
  const QVariant want = w->property("WantReturns");
  return !want.isValid() || want.toBool();
}

bool EntersLineBreak(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// A radio button whose siblings of one group exclude each other.
bool IsExclusiveRadio(const QWidget *w) {
  const auto *radio = qobject_cast<const QRadioButton *>(w);
  if (!radio) return false;
  if (const QButtonGroup *group = radio->group()) return group->exclusive();
  return radio->autoExclusive();
}

// The usable buttons of the exclusive group w belongs to, top to bottom and
// left to right; empty when w is no exclusive radio button.
QList<QAbstractButton *> RadioGroupOf(QWidget *w) {
  QList<QAbstractButton *> buttons;
  if (!IsExclusiveRadio(w)) return buttons;
  auto *radio = static_cast<QRadioButton *>(w);
  if (QButtonGroup *group = radio->group()) {
    buttons = group->buttons();
  } else {
    for (QRadioButton *other : radio->parentWidget()->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly))
      if (other->autoExclusive() && !other->group()) buttons.append(other);
  }
  buttons.removeIf([](QAbstractButton *b) { return !b->isEnabled() || !b->isVisible(); });
  std::sort(buttons.begin(), buttons.end(), [](QAbstractButton *a, QAbstractButton *b) {
    return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
  });
  return buttons;
}

// The chosen button of w's exclusive group; nullptr when none is chosen or
// w is no exclusive radio button.
QAbstractButton *ChosenRadio(QWidget *w) {
  for (QAbstractButton *b : RadioGroupOf(w))
    if (b->isChecked()) return b;
  return nullptr;
}

bool InOneRadioGroup(QWidget *a, QWidget *b) {
  return a && b && a != b && RadioGroupOf(a).contains(qobject_cast<QAbstractButton *>(b));
}

bool IsDialogKeyCode(int key) {
  switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: return true;
    default: return false;
  }
}

// Whether the control handles a dialog key itself; otherwise the window's
// dialog-key handling gets it first.
bool ControlTakesKey(const QWidget *control, int key) {
  switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return IsTextMemo(control) && !control->property("tabChangesFocus").toBool();
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: return IsTextMemo(control) && MemoWantsReturns(control);
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
      // Push buttons, check boxes and radio buttons leave the arrows to the window.
      return !qobject_cast<const QAbstractButton *>(control);
    default: return true;
  }
}

// The control the focused widget belongs to: the combo box, spin box or
// calendar around an inner widget that holds the focus, or the widget itself.
QWidget *ControlOf(QWidget *focused, const QWidget *window) {
  for (QWidget *p = focused ? focused->parentWidget() : nullptr; p && p != window; p = p->parentWidget()) {
    if (qobject_cast<QComboBox *>(p) || qobject_cast<QAbstractSpinBox *>(p) || qobject_cast<QCalendarWidget *>(p))
      return p;
  }
  return focused;
}

bool ComboListOpen(QComboBox *combo) { return combo && combo->view() && combo->view()->isVisible(); }

// Controls that keep every key but Escape: an open drop-down list, a
// calendar, and lists.
bool KeepsOwnKeys(QWidget *control) {
  if (auto *combo = qobject_cast<QComboBox *>(control)) return ComboListOpen(combo);
  if (qobject_cast<QCalendarWidget *>(control)) return true;
  return qobject_cast<QListView *>(control) != nullptr;  // list boxes, TTarvoList, TTarvoHorizontalList
}

}  // namespace

// ---- Keyboard -------------------------------------------------------------------

bool TEForm::PreviewKey(QWidget *target, QKeyEvent *event) {
  // Only the first delivery, to the focused control (or to the window when
  // nothing has the focus); not the copies propagated to parents.
  QWidget *focused = focusWidget();
  if (focused ? target != focused : target != this) return false;
  if (m_inKey) return false;
  QScopedValueRollback<bool> busy(m_inKey, true);
  m_closedByKey = false;

  const int pressed = event->key();
  const Qt::KeyboardModifiers shift = event->modifiers() & ~Qt::KeypadModifier;
  QWidget *control = ControlOf(focused, this);

  // The menu key and Shift+F10 open the window menu ("&Imprimir Forma") from
  // any control, a field included, as the right button does on the window.
  if ((pressed == Qt::Key_Menu && shift == Qt::NoModifier) || (pressed == Qt::Key_F10 && shift == Qt::ShiftModifier)) {
    ShowSystemMenuAtFocus();
    return true;
  }

  // Dialog keys the control does not take itself come first; Alt-held keys
  // are never dialog keys.
  if (control && !(shift & Qt::AltModifier) && IsDialogKeyCode(pressed) && !ControlTakesKey(control, pressed)) {
    if (DialogKey(pressed, shift)) return true;
    if (m_closedByKey) return true;
  }

  int key = pressed;
  FormKeyDown(key, shift);
  if (m_closedByKey) return true;
  // A changed key (0 or a substitute code no control reacts to) is withheld.
  if (key != pressed) return true;
  // Alt with a character is an accelerator, answered or not: it never types.
  // (Ctrl+Alt is AltGr on some keyboards, which does type.)
  const QString typed = event->text();
  if ((shift & Qt::AltModifier) && !(shift & Qt::ControlModifier) && !typed.isEmpty() && typed.at(0).isPrint())
    return true;
  // A memo that has just given up Enter does not take it as a line break.
  if (control && EntersLineBreak(pressed) && !(shift & Qt::ControlModifier) && control->inherits("TMemoTarvo") &&
      !MemoWantsReturns(control))
    return true;
  return false;
}

bool TEForm::DialogKey(int key, Qt::KeyboardModifiers shift) {
  ShowHintText(QString());
  const bool plainEnter = EntersLineBreak(key) && !(shift & (Qt::AltModifier | Qt::ControlModifier));
  bool handled = false;
  if (EnterAsTab) {
    if (plainEnter && !IsPushButton(focusWidget())) {
      MoveFocus(!(shift & Qt::ShiftModifier));
      handled = true;
    }
    if (!handled) handled = StandardDialogKey(key, shift);
  } else if (!PlainEnter) {
    handled = StandardDialogKey(key, shift);
    if (!handled && plainEnter) {
      MoveFocus(!(shift & Qt::ShiftModifier));
      handled = true;
    }
  } else {
    handled = StandardDialogKey(key, shift);
  }
  ShowFocusedHint();
  return handled;
}

bool TEForm::StandardDialogKey(int key, Qt::KeyboardModifiers shift) {
  if (shift & Qt::AltModifier) return false;
  switch (key) {
    case Qt::Key_Tab:
      if (shift & Qt::ControlModifier) return SwitchPageByKey(!(shift & Qt::ShiftModifier));
      MoveFocus(!(shift & Qt::ShiftModifier));
      return true;
    case Qt::Key_Backtab:
      if (shift & Qt::ControlModifier) return SwitchPageByKey(false);
      MoveFocus(false);
      return true;
    case Qt::Key_Left:
    case Qt::Key_Up:
      if (MoveChoice(false)) return true;
      MoveFocus(false);
      return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
      if (MoveChoice(true)) return true;
      MoveFocus(true);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      // Enter presses the focused push button, or else the window's default one.
      if (shift != Qt::NoModifier) return false;
      QWidget *focused = focusWidget();
      if (IsPushButton(focused)) {
        auto *button = static_cast<QAbstractButton *>(focused);
        if (!button->isEnabled()) return false;
        button->click();
        return true;
      }
      for (QPushButton *button : findChildren<QPushButton *>()) {
        if (button->isDefault() && button->isEnabled() && button->isVisibleTo(this)) {
          button->click();
          return true;
        }
      }
      return false;
    }
    default: return false;
  }
}

bool TEForm::SwitchPageByKey(bool forward) {
  // The outermost page control around the focused control takes Ctrl+Tab.
  QTabWidget *pages = nullptr;
  for (QWidget *w = focusWidget(); w && w != this; w = w->parentWidget())
    if (auto *tabs = qobject_cast<QTabWidget *>(w)) pages = tabs;
  if (!pages) return false;
  // Only pages whose tab the user can see are chosen this way; a page control
  // with its tabs hidden is moved by the program alone, so the key does
  // nothing there (it must not skip the checks of a wizard's own buttons).
  QTabBar *bar = pages->tabBar();
  if (!bar || !bar->isVisibleTo(pages)) return true;
  const int count = pages->count();
  for (int step = 1, page = pages->currentIndex(); step < count; ++step) {
    page = (page + (forward ? 1 : count - 1)) % count;
    if (pages->isTabEnabled(page) && pages->isTabVisible(page)) {
      pages->setCurrentIndex(page);
      break;
    }
  }
  return true;
}

void TEForm::FormKeyDown(int &key, Qt::KeyboardModifiers shift) { HandleFormKey(key, shift); }

void TEForm::HandleFormKey(int &key, Qt::KeyboardModifiers shift) {
  shift &= ~Qt::KeypadModifier;

  // 1. Ctrl shortcuts, with Ctrl alone.
  if (shift == Qt::ControlModifier) {
    switch (key) {
      case Qt::Key_A: CtrlAKey(true); break;
      case Qt::Key_M: CtrlMKey(); break;
      case Qt::Key_P: PrintWindow(); break;
      case Qt::Key_T:
        // Remembered for the calculator window, which is not part of this system.
        if (focusWidget()) q7::LastActiveControl = focusWidget();
        break;
      case Qt::Key_D:  // the calendar window: not part of this system
      case Qt::Key_S:  // the system-information window: not part of this system
      default: break;
    }
  }

  // 2. Every key, the first rule that ends the handling wins.
  QWidget *focused = focusWidget();
  if (!focused) {
    if (key == Qt::Key_Escape) CloseByKey();
    return;
  }
  QWidget *control = ControlOf(focused, this);
  const bool alt = shift & Qt::AltModifier;

  // A numeric or date field without its button: Alt-held keys never open
  // the calculator or calendar. (Button accelerators are shortcuts; they have
  // fired before a key press reaches the window.)
  if (alt && control->inherits("TTarvoNumberEdit") && !control->property("ShowButton").toBool()) {
    if (key == Qt::Key_Down) {
      key = q7::KeyNumberAltDown;
      return;
    }
    key = 0;
  } else if (alt && control->inherits("TTarvoDateEdit") && !control->property("ShowButton").toBool()) {
    key = 0;
  }

  if (KeepsOwnKeys(control) && key != Qt::Key_Escape) return;

  auto *combo = qobject_cast<QComboBox *>(control);
  const bool listOpen = ComboListOpen(combo);
  const bool upOrDown = key == Qt::Key_Up || key == Qt::Key_Down;
  if (ComboArrowCodes && combo && !listOpen && upOrDown) {
    key = key == Qt::Key_Up ? q7::KeyComboUp : q7::KeyComboDown;
    return;
  }

  if (NoArrowKeys) return;

  // Up and Down choose the item of a drop-down list, its list open or not,
  // as a person expects of a list: they do not leave it.
  if (combo && upOrDown && !alt) return;

  const int remembered = key;
  bool memoAtEdge = false;
  if (control->inherits("TMemoTarvo")) memoAtEdge = MemoKeyAtEdge(control, key);
  if (upOrDown && !alt &&
      (qobject_cast<QAbstractSpinBox *>(control) || qobject_cast<QAbstractSlider *>(control) || memoAtEdge))
    key = 0;

  if (alt) return;

  switch (remembered) {
    case Qt::Key_Escape:
      if (combo && listOpen) return;
      CloseByKey();
      return;
    case Qt::Key_Up:
      MoveFocus(false);
      ShowFocusedHint();
      return;
    case Qt::Key_Down:
      MoveFocus(true);
      ShowFocusedHint();
      return;
    default: return;
  }
}

bool TEForm::MemoKeyAtEdge(QWidget *memo, int key) {
  // Any error counts as "not at the edge".
  try {
    auto *edit = qobject_cast<QPlainTextEdit *>(memo);
    if (!edit) return false;
    const QTextDocument *document = edit->document();
    const QTextCursor cursor = edit->textCursor();
    const int y = cursor.blockNumber();
    // The text of line i; an empty text when there is no such line.
    auto line = [document](int i) {
      const QTextBlock block = document->findBlockByNumber(i);
      return block.isValid() ? block.text() : QString();
    };
    switch (key) {
      case Qt::Key_Up: return y == 0;
      case Qt::Key_Down: return line(y + 1).isEmpty();
      default: return false;
    }
  } catch (...) {
    return false;
  }
}

void TEForm::MoveFocus(bool forward) { focusNextPrevChild(forward); }

bool TEForm::focusNextPrevChild(bool next) {
  // The focus chain as the toolkit walks it, but a group of exclusive radio
  // buttons is one stop: it is entered on its chosen button and left as a
  // whole.
  QWidget *from = focusWidget();
  QWidget *start = from ? from : this;
  QWidget *w = start;
  for (int guard = 0; guard < 10000; ++guard) {
    w = next ? w->nextInFocusChain() : w->previousInFocusChain();
    if (!w || w == start) break;
    if (w == this || w->window() != this || w->focusProxy()) continue;
    if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || !w->isEnabled() || !w->isVisibleTo(this)) continue;
    if (InOneRadioGroup(from, w)) continue;
    QWidget *target = w;
    if (QAbstractButton *chosen = ChosenRadio(w)) target = chosen;
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
  }
  return QWidget::focusNextPrevChild(next);
}

bool TEForm::MoveChoice(bool forward) {
  // The arrows move the choice within a group of exclusive radio buttons.
  QWidget *focused = focusWidget();
  const QList<QAbstractButton *> group = RadioGroupOf(focused);
  const qsizetype at = group.indexOf(qobject_cast<QAbstractButton *>(focused));
  if (at < 0) return false;
  if (group.size() > 1) {
    QAbstractButton *choice = group[(at + (forward ? 1 : group.size() - 1)) % group.size()];
    choice->click();  // chosen first, so that it keeps the focus it gets
    choice->setFocus(Qt::TabFocusReason);
  }
  return true;
}

bool TEForm::FocusEntered(QWidget *widget, Qt::FocusReason reason) {
  // The focus mark shows however the focus came, the mouse and the program
  // included (the toolkit draws it only after Tab).
  setAttribute(Qt::WA_KeyboardFocusChange, true);
  widget->update();
  // A group of exclusive radio buttons is entered on its chosen button.
  if (reason == Qt::MouseFocusReason || reason == Qt::PopupFocusReason) return false;
  QAbstractButton *chosen = ChosenRadio(widget);
  if (!chosen || chosen == widget) return false;
  chosen->setFocus(reason);
  return true;
}

void TEForm::CloseByKey() {
  m_closedByKey = true;
  close();
}

void TEForm::ShowFocusedHint() { ShowHintText(q7::ControlHintText(focusWidget())); }

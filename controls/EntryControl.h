#pragma once
// What every entry control of the library (number, date, text, memo, lists)
// shares, written once and owned by each control as a member (the controls
// derive from different Qt classes, so they cannot share a base class):
//
// - the focus: when it really enters or leaves a field (a popup, a message
//   box or another window that takes the focus for a moment is neither), the
//   form's own enter and exit handlers in place of the field's, and what the
//   field shows on entry: a field or memo reached from the keyboard or by the
//   program shows its whole text selected, so what the user types replaces
//   it; a mouse click leaves the caret where it clicks;
// - the hint: the control's tool tip, which ShowHint off hides and the owning
//   base form shows as its status text;
// - the refusal: a beep and a note beside the field saying why (FieldNote.h),
//   also when the field is left with a text it does not take, and for text
//   that the tables cannot hold (they store Windows-1252).
#include "store/Checks.h"

#include <QString>
#include <Qt>

#include <functional>

class QEvent;
class QFocusEvent;
class QFrame;
class QLineEdit;
class QPlainTextEdit;
class QValidator;
class QWidget;

namespace q7 {

// Focus that leaves for a popup (a menu, a drop-down) or for another window
// comes back to the same field: it is neither an exit nor a new entry.
bool IsPassingFocusChange(Qt::FocusReason reason);

// Tracks whether the focus is in a field, between its entry and its exit.
class EntryFocus {
 public:
  // True when this focus-in is an entry into the field.
  bool In(const QFocusEvent *event);
  // True when this focus-out is an exit from the field.
  bool Out(const QFocusEvent *event);
  bool Entered() const { return m_entered; }

 private:
  bool m_entered = false;
};

// What a field shows once its enter handler has run.
void ShowEntered(QLineEdit *field, Qt::FocusReason reason);
void ShowEntered(QPlainTextEdit *memo, Qt::FocusReason reason);

// A framed control that draws no focus mark of its own (a memo, a list) gets
// one: while it has the focus its frame is drawn in the highlight colour, two
// pixels wide.
void ShowFocusFrame(QFrame *control);

// A control's hint as the base form shows it: its Hint text when ShowHint is
// on, an empty text otherwise. Controls without those properties fall back to
// their tool tip.
QString ControlHintText(const QWidget *control);

// Asks the base form that owns control (the nearest ancestor of class TEForm)
// to show text through its ShowHintText. Nothing happens when the control has
// no such owner.
void RequestHintText(const QWidget *control, const QString &text);

class EntryControl {
 public:
  using Handler = std::function<void()>;
  using Judgement = std::function<QString()>;

  explicit EntryControl(QWidget *control);
  ~EntryControl();
  EntryControl(const EntryControl &) = delete;
  EntryControl &operator=(const EntryControl &) = delete;

  // The entry behaviour of a control, when it has one.
  static const EntryControl *Of(const QWidget *control);

  // ---- Hint -----------------------------------------------------------------
  // The hint is the control's tool tip; ShowHint off hides the tool tip and
  // makes the base form's status text empty.
  QString Hint() const;
  void SetHint(const QString &hint);
  bool ShowHint() const { return m_showHint; }
  void SetShowHint(bool value) { m_showHint = value; }
  // The 3-D border flag the base form sets on every edit-like control.
  bool Ctl3D() const { return m_ctl3D; }
  void SetCtl3D(bool value) { m_ctl3D = value; }
  // For the control's event(): true when the event is to be dropped (a tool
  // tip while ShowHint is off).
  bool Drops(const QEvent *event) const;
  // Asks the owning base form to show the control's hint.
  void RequestHint() const;

  // ---- Focus ----------------------------------------------------------------
  // A form's own handler replaces the field's one (an empty handler puts the
  // field's own back).
  void SetOnEnter(Handler handler) { m_onEnter = std::move(handler); }
  void SetOnExit(Handler handler) { m_onExit = std::move(handler); }
  // For focusInEvent: when this is an entry, runs the form's enter handler or
  // own, then shows what a field shows on entry, and returns true.
  bool Enter(const QFocusEvent *event, const Handler &own);
  // For focusOutEvent: when this is an exit, runs the form's exit handler or
  // own and returns true.
  bool Leave(const QFocusEvent *event, const Handler &own);
  // The two halves of Leave, for a field with a check of its own between them.
  bool Out(const QFocusEvent *event) { return m_focus.Out(event); }
  void RunExit(const Handler &own) const;
  bool Entered() const { return m_focus.Entered(); }

  // ---- Refusal --------------------------------------------------------------
  // The warning sound of a refusal (a field may count or replace it).
  void SetBeep(Handler beep) { m_beep = std::move(beep); }
  void Beep() const;
  // A key, paste or value refused: a beep and the note beside the field.
  void Refuse(const QString &why) const;
  // The field is being left with a text it does not take: a beep now; once
  // the focus change is over, the focus back in the field (still shown and
  // enabled) and the note beside it. The field's next entry is that coming
  // back (see TakeExitRefusal).
  void RefuseExit(const QString &why);
  // True once after RefuseExit: the entry that follows is the coming back,
  // where the text stays as typed.
  bool TakeExitRefusal();
  // Refuses text holding a character that cannot be stored, naming it; true
  // when refused (nothing of text is to be taken then).
  bool RefuseUnstorable(const QString &text) const;
  // Puts the same rule on a line edit, whatever brings the text (a key, a
  // paste from the keyboard, the menu or the middle button, a drop, an input
  // method): the change is refused whole and the note says why. Text the
  // program sets is not judged.
  void GuardStorableText(QLineEdit *field);

  // ---- Page check -----------------------------------------------------------
  // Why the control would refuse its text as it stands, an empty text when it
  // takes it (see AcceptEntries); a control without a judgement takes any.
  void SetJudge(Judgement judge) { m_judge = std::move(judge); }
  QString Judge() const { return m_judge ? m_judge() : QString(); }

 private:
  QWidget *m_control;
  EntryFocus m_focus;
  bool m_showHint = true;
  bool m_ctl3D = true;
  bool m_exitRefused = false;
  Handler m_onEnter;
  Handler m_onExit;
  Handler m_beep;
  Judgement m_judge;
};

// Every shown, enabled and editable entry control under root takes its text
// as it stands; the first that does not gets the focus and says why beside
// it. A page checks it before it moves on and before its data are saved, so
// that what the save would refuse never reaches it.
bool AcceptEntries(QWidget *root);

}  // namespace q7

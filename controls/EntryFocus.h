#pragma once
// The entry behaviour every field of the library shares: when the focus
// really enters or leaves a field (a popup, a message box or another window
// that takes the focus for a moment is neither), and what the field shows on
// entry. A field reached from the keyboard or by the program shows its whole
// text selected, so what the user types replaces it; a mouse click leaves the
// caret where it clicks. A memo gets the caret at the end of its text.
#include <Qt>

class QFocusEvent;
class QFrame;
class QLineEdit;
class QPlainTextEdit;

namespace q7 {

// Focus that leaves for a popup (a menu, a drop-down) or for another window
// comes back to the same field: it is neither an exit nor a new entry.
bool IsPassingFocusChange(Qt::FocusReason reason);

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

}  // namespace q7

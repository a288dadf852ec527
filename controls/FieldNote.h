#pragma once
// A short note shown beside a field, inside its window: why a key
// was refused ("Máximo 100,00"), why the focus stays in a field ("La fecha
// actual debe estar dentro del período …"). One note at a time; it takes no
// focus and goes away at the field's next key, when the focus leaves the
// field, or when the field is hidden or destroyed. Screen readers hear it as
// an alert.
#include <QString>

class QWidget;

namespace q7 {

// Shows text beside the field inside the field's window, where it covers no
// other control (on the field's right, else under or above it; broken into
// lines when wider than the window), replacing any note shown before. An empty text or a null field only hides the
// note.
void ShowFieldNote(QWidget *field, const QString &text);
void HideFieldNote();

// The text of the note on show, and the field it belongs to (tests, and the
// program's own checks); empty and null when no note is shown.
QString CurrentFieldNote();
QWidget *CurrentFieldNoteOwner();

}  // namespace q7

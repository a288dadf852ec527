#pragma once
// The look and language of the program, the same on every machine: the face
// the pages are laid out for travels inside the program, Qt's own texts and
// the calendar's names are Spanish. The separators and date patterns are not
// touched here: they follow the system through LocaleSettings.
#include <QFont>
#include <QString>

class QApplication;

namespace q7 {

// The family of the built-in window face, registered on first use.
QString WindowFontFamily();
// The face every page is laid out for: the built-in condensed faces at 11
// pixels.
QFont WindowFont();

// Makes the built-in face the application's font and the program's icon (the
// one installed in the hicolor theme, at 48 pixels) the windows' icon, installs Qt's Spanish
// texts (standard dialogs, edit menus) and makes Spanish the language of
// month and day names (the calendar drop-down), whatever the system's
// language. Called once, after the application object is created.
void PrepareApplication(QApplication &app);

}  // namespace q7

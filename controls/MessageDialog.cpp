/*
 * Shows a modal QMessageBox for a message type and a bit set of buttons, and returns the answer
 * chosen; InstallMessageDialog makes it the handler of the message layer. The type picks the icon
 * and title, the cause becomes the informative text, and the buttons are added in the fixed order
 * Yes, No, OK, Cancel.
 */
#include "controls/MessageDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace q7 {

MsgButton ShowMessageDialog(MsgType type, unsigned buttons, const QString &text, const QString &cause) {
  QMessageBox::Icon icon = QMessageBox::Information;
  switch (type) {
    case MsgType::Warning: icon = QMessageBox::Warning; break;
    case MsgType::Error: icon = QMessageBox::Critical; break;
    case MsgType::Information: icon = QMessageBox::Information; break;
    case MsgType::Confirmation: icon = QMessageBox::Question; break;
  }
  QMessageBox box(icon, MessageTitle(type), DisplayText(text), QMessageBox::NoButton, QApplication::activeWindow());
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  if (!cause.isEmpty()) box.setInformativeText(cause);
  struct Entry {
    MsgButton button;
    const char *caption;
    QMessageBox::ButtonRole role;
  };
  const Entry entries[] = {{MbYes, "&Si", QMessageBox::YesRole},
                           {MbNo, "&No", QMessageBox::NoRole},
                           {MbOK, "&Aceptar", QMessageBox::AcceptRole},
                           {MbCancel, "&Cancelar", QMessageBox::RejectRole}};
  QList<QPair<QAbstractButton *, MsgButton>> made;
  // An empty set gets OK, so a box asked for with no buttons still has one to press.
  if (buttons == MbNone) buttons = MbOK;
  for (const Entry &e : entries) {
    if (!(buttons & e.button)) continue;
    made.append({box.addButton(QString::fromUtf8(e.caption), e.role), e.button});
  }
  // Enter answers a question with "&No": no Yes is ever given by the key
  // that ends typing. Other boxes default to their first button.
  QAbstractButton *preferred = made.first().first;
  for (const auto &pair : made)
    if (pair.second == MbNo) preferred = pair.first;
  // addButton returns a QAbstractButton, and setDefaultButton needs it as the QPushButton it is.
  box.setDefaultButton(qobject_cast<QPushButton *>(preferred));
  box.exec();
  for (const auto &pair : made)
    if (box.clickedButton() == pair.first) return pair.second;
  // Closed without a button (Escape): the Cancel or No answer where offered.
  if (buttons & MbCancel) return MbCancel;
  // For example, Yes and No offered and Escape pressed gives MbNo; with OK alone the last line
  // gives MbOK.
  if (buttons & MbNo) return MbNo;
  return made.first().second;
}

void InstallMessageDialog() { SetMessageHandler(&ShowMessageDialog); }

}  // namespace q7

// The real message box: Enter answers a question with "&No", so the key that
// ends typing never says "&Si" to throwing the typing away; a box without
// "&No" takes Enter as its first button.
#include "controls/MessageDialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(MessageDialog, EnterPressesTheDefaultButton) {
  const struct {
    const char *name;
    q7::MsgType type;
    unsigned buttons;
    const char *defaultCaption;
    q7::MsgButton answer;
  } cases[] = {
      {"the cancel question", q7::MsgType::Confirmation, q7::MbYes | q7::MbNo, "&No", q7::MbNo},
      {"an error", q7::MsgType::Error, q7::MbOK, "&Aceptar", q7::MbOK},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    QString shownDefault;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
      if (!box) return;
      poll.stop();
      shownDefault = box->defaultButton() ? box->defaultButton()->text() : QString();
      QTest::keyClick(box, Qt::Key_Return);
    });
    poll.start();
    const q7::MsgButton answer = q7::ShowMessageDialog(c.type, c.buttons, QStringLiteral("¿Desea cancelar?"));
    EXPECT_EQ(shownDefault, QString::fromUtf8(c.defaultCaption));
    EXPECT_EQ(answer, c.answer);
  }
}

}  // namespace

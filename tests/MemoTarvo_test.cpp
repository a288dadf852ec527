#include "controls/MemoTarvo.h"

#include "controls/FieldNote.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace {

class MemoWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(window.get());
    memo = new TMemoTarvo(window.get());
    memo->setObjectName(QStringLiteral("EDirEmpre"));
    memo->SetMaxLineas(3);
    memo->setFixedHeight(memo->sizeHint().height());
    other = new QLineEdit(window.get());
    layout->addWidget(memo);
    layout->addWidget(other);
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    memo->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(memo->hasFocus());
  }

  void Type(const QString &text) {
    for (QChar c : text) {
      if (c == u'\n')
        QTest::keyClick(memo, Qt::Key_Return, Qt::ControlModifier);
      else
        QTest::keyClicks(memo, QString(c));
    }
  }

  std::unique_ptr<QWidget> window;
  TMemoTarvo *memo = nullptr;
  QLineEdit *other = nullptr;
};

// Enter is the window's (it moves on, as in every field); Ctrl+Enter starts a
// new line, in place of the selection, up to the line limit.
TEST_F(MemoWindow, CtrlEnterBreaksTheLineUpToTheLimit) {
  memo->selectAll();
  QTest::keyClicks(memo, QStringLiteral("Av. Principal"));
  QTest::keyClick(memo, Qt::Key_Return);
  EXPECT_EQ(memo->LineCount(), 1) << "Enter is left to the window";
  Type(QStringLiteral("\nPiso 2\nCaracas"));
  EXPECT_EQ(memo->Lines(), (QStringList{"Av. Principal", "Piso 2", "Caracas"}));
  EXPECT_TRUE(q7::CurrentFieldNote().isEmpty());

  QTest::keyClick(memo, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(memo->LineCount(), 3) << "no fourth line";
  EXPECT_EQ(q7::CurrentFieldNote(), QStringLiteral("Máximo 3 líneas"));

  // A selection spanning a line break gives way to the new one.
  QTextCursor cursor(memo->document()->findBlockByNumber(1));
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
  memo->setTextCursor(cursor);
  QTest::keyClick(memo, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(memo->Lines(), (QStringList{"Av. Principal", "", "Caracas"}));
}

// Only the empty lines an Enter added are dropped on leaving: those the text
// held on entry, and those inside it, are the user's.
TEST_F(MemoWindow, LeavingDropsOnlyTheEmptyLinesAddedAtTheEnd) {
  const struct {
    const char *name;
    const char *entered;  // the text on entry
    const char *typed;    // typed at the end, after entry selected the whole text
    const char *left;     // the text after leaving
  } cases[] = {
      {"enter at the end", "Calle 1", "\n", "Calle 1"},
      {"two lines, enter at the end", "Calle 1\nCaracas", "\n", "Calle 1\nCaracas"},
      {"a line typed, then enter", "Calle 1", "\nCaracas\n", "Calle 1\nCaracas"},
      {"empty line held on entry", "Calle 1\n", "", "Calle 1\n"},
      {"empty line inside", "", "a\n\nb", "a\n\nb"},
      {"lines up to the limit", "Calle 1\nCaracas", "\n", "Calle 1\nCaracas"},
  };
  for (const auto &c : cases) {
    other->setFocus(Qt::TabFocusReason);
    memo->SetText(QString::fromUtf8(c.entered));
    memo->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(memo->textCursor().selectedText().size(), memo->Text().size()) << c.name;
    memo->moveCursor(QTextCursor::End);
    Type(QString::fromUtf8(c.typed));
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(memo->Text(), QString::fromUtf8(c.left)) << c.name;
  }
}

TEST_F(MemoWindow, DoesNotScrollForALineBelowTheVisibleArea) {
  ASSERT_EQ(memo->VisibleLineCount(), 3) << "room for MaxLineas";
  Type(QStringLiteral("a\nb\nc\nd"));
  EXPECT_EQ(memo->Lines(), (QStringList{"a", "b", "cd"}));
  EXPECT_EQ(memo->verticalScrollBar()->value(), 0);
  EXPECT_FALSE(memo->RoomForLine());

  // A paste that would add lines below is refused as a whole.
  memo->SetText(QStringLiteral("a\nb"));
  memo->moveCursor(QTextCursor::End);
  QApplication::clipboard()->setText(QStringLiteral("x\ny\nz\nw"));
  memo->paste();
  EXPECT_EQ(memo->Text(), QStringLiteral("a\nb"));
  QApplication::clipboard()->setText(QStringLiteral("x\ny"));
  memo->paste();
  EXPECT_EQ(memo->Text(), QStringLiteral("a\nbx\ny"));
}

// A long line that wraps onto a line below the visible area would scroll the
// first lines out of sight as surely as Enter: the characters that need that
// line are refused, the rest is kept.
TEST_F(MemoWindow, TypingThatWrapsBelowTheVisibleAreaIsRefused) {
  memo->setFixedWidth(140);
  QApplication::processEvents();
  const QString typed = QStringLiteral("Calle Real ").repeated(40);
  QTest::keyClicks(memo, typed);
  EXPECT_EQ(memo->verticalScrollBar()->value(), 0);
  // Each character is judged alone: blanks, and a narrow letter that still
  // fits at the end of the last line, are taken.
  const QString kept = memo->Text();
  EXPECT_TRUE(kept.startsWith(QStringLiteral("Calle Real Calle Real "))) << kept.toStdString();
  EXPECT_LT(kept.trimmed().size(), typed.trimmed().size());
  EXPECT_EQ(memo->LineCount(), 1);
}

// A memo never hides a line it took: one drawn just tall enough for its
// MaxLineas lines gives up the margin around the text and shows them all; one
// drawn shorter refuses the lines it cannot show.
TEST_F(MemoWindow, ShowsEveryLineItTakes) {
  const int spacing = memo->fontMetrics().lineSpacing();
  const int frame = 2 * memo->frameWidth();
  const struct {
    const char *name;
    int height;
    QStringList lines;
  } cases[] = {
      {"room for three lines without a margin", 3 * spacing + frame, {"a", "b", "c"}},
      {"room for two lines only", 2 * spacing + frame + 4, {"a", "bc"}},
  };
  for (const auto &c : cases) {
    memo->clear();
    memo->setFixedHeight(c.height);
    QApplication::processEvents();
    Type(QStringLiteral("a\nb\nc"));
    EXPECT_EQ(memo->Lines(), c.lines) << c.name;
    EXPECT_EQ(memo->verticalScrollBar()->value(), 0) << c.name;
  }
}

TEST_F(MemoWindow, LinesAndCaretLineForTheBaseForm) {
  EXPECT_TRUE(memo->setProperty("MaxLineas", 5));
  EXPECT_EQ(memo->property("MaxLineas").toInt(), 5);
  EXPECT_EQ(memo->LineCount(), 0);
  EXPECT_TRUE(memo->Lines().isEmpty());
  memo->SetLines({QStringLiteral("uno"), QString(), QStringLiteral("tres")});
  EXPECT_EQ(memo->LineCount(), 3);
  EXPECT_EQ(memo->Line(2), QStringLiteral("tres"));
  EXPECT_EQ(memo->Line(1), QString());
  EXPECT_EQ(memo->Line(7), QString());
  memo->moveCursor(QTextCursor::End);
  EXPECT_EQ(memo->CaretLine(), 2);
  memo->ClearLines();
  EXPECT_EQ(memo->Text(), QString());
}

}  // namespace

// The text fields and the memo take only what the tables can store
// (Windows-1252): a character outside it is refused however it comes, typed
// with a key, pasted from the clipboard with Ctrl+V, or committed by an input
// method; a paste or a composed text holding one is refused whole. The note
// beside the field names the character.
#include "controls/EntryControl.h"
#include "controls/FieldNote.h"
#include "controls/MemoTarvo.h"
#include "controls/TarvoEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace {

QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// The text's characters one by one, a pair of surrogates as one.
QStringList Characters(const QString &text) {
  QStringList characters;
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    characters << text.mid(i, n);
    i += n;
  }
  return characters;
}

class StorableTextWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(window.get());
    edit = new TTarvoEdit(window.get());
    memo = new TMemoTarvo(window.get());
    memo->SetMaxLineas(3);
    memo->setFixedHeight(memo->sizeHint().height());
    layout->addWidget(edit);
    layout->addWidget(memo);
    window->resize(420, 160);
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  void TearDown() override { q7::HideFieldNote(); }

  // The field's text as it stands.
  static QString TextOf(QWidget *field) {
    if (auto *line = qobject_cast<QLineEdit *>(field)) return line->text();
    return static_cast<TMemoTarvo *>(field)->Text();
  }
  // The field holding text, the caret at its end, no note shown.
  static void Start(QWidget *field, const QString &text) {
    q7::HideFieldNote();
    if (auto *line = qobject_cast<QLineEdit *>(field)) {
      line->setText(text);
      line->end(false);
    } else {
      auto *memo = static_cast<TMemoTarvo *>(field);
      memo->SetText(text);
      memo->moveCursor(QTextCursor::End);
    }
  }

  std::unique_ptr<QWidget> window;
  TTarvoEdit *edit = nullptr;
  TMemoTarvo *memo = nullptr;
};

TEST_F(StorableTextWindow, TextTheTablesCannotHoldIsRefusedTypedPastedOrComposed) {
  const struct {
    const char *name;
    const char *text;
    const char *refused;  // the character the note names; empty: all taken
  } cases[] = {
      {"euro sign", "€ 100", ""},
      {"Spanish letters and marks", "Ñandú «sí» ¿qué? ü", ""},
      {"ellipsis and typographic quotes", "“Sur”…", ""},
      {"Greek capital omega", "Ω", "Ω"},
      {"not-equal sign", "1 ≠ 2", "≠"},
      {"Chinese character", "中", "中"},
      {"emoji (a pair of surrogates)", "Calle 😀 5", "😀"},
      {"cent sign, then a dash Windows-1252 lacks", "¢‒", "‒"},
  };
  const QString start = QStringLiteral("Av. 1 ");
  for (QWidget *field : {static_cast<QWidget *>(edit), static_cast<QWidget *>(memo)}) {
    for (const auto &c : cases) {
      SCOPED_TRACE(field->metaObject()->className() + std::string(": ") + c.name);
      const QString text = S(c.text);
      const QString refused = S(c.refused);
      const QString note = refused.isEmpty() ? QString() : S("Este carácter no se puede guardar: «") + refused + S("»");
      // What typing leaves: every character but the refused one.
      QString typed = text;
      if (!refused.isEmpty()) typed.remove(refused);

      // Typed, one key per character.
      field->setFocus(Qt::MouseFocusReason);
      Start(field, start);
      for (const QString &character : Characters(text)) {
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, character, Qt::NoModifier);
        if (character == refused) {
          EXPECT_EQ(q7::CurrentFieldNote(), note) << "typed";
        }
      }
      EXPECT_EQ(TextOf(field), start + typed) << "typed";

      // Pasted with Ctrl+V: the whole paste or nothing.
      const QString pastedWant = refused.isEmpty() ? start + text : start;
      Start(field, start);
      QApplication::clipboard()->setText(text);
      QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
      EXPECT_EQ(TextOf(field), pastedWant) << "pasted";
      EXPECT_EQ(q7::CurrentFieldNote(), note) << "pasted";

      // Committed by an input method, as a composed character arrives.
      Start(field, start);
      QInputMethodEvent composed;
      composed.setCommitString(text);
      QApplication::sendEvent(field, &composed);
      EXPECT_EQ(TextOf(field), pastedWant) << "composed";
      EXPECT_EQ(q7::CurrentFieldNote(), note) << "composed";
      q7::HideFieldNote();
    }
  }
}

// A refused key leaves the field as it was: the selection it would have
// replaced stays, and what follows is typed as usual.
TEST_F(StorableTextWindow, ARefusedKeyReplacesNoSelection) {
  edit->setText(QStringLiteral("Caracas"));
  memo->setFocus(Qt::TabFocusReason);
  edit->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(edit->selectedText(), QStringLiteral("Caracas")) << "entry selects the text";
  QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, S("Ω"), Qt::NoModifier);
  EXPECT_EQ(edit->text(), QStringLiteral("Caracas"));
  EXPECT_EQ(edit->selectedText(), QStringLiteral("Caracas"));
  QTest::keyClicks(edit, QStringLiteral("Lima"));
  EXPECT_EQ(edit->text(), QStringLiteral("Lima"));
  EXPECT_TRUE(q7::CurrentFieldNote().isEmpty()) << "the next key ends the note";
}

TEST(UnstorableNote, NamesACharacterThatShowsNoMarkByItsCode) {
  const struct {
    const char *text;
    const char *note;
  } cases[] = {
      {"Ω", "Este carácter no se puede guardar: «Ω»"},
      {"a\u200Bb", "Este carácter no se puede guardar: «\u200B» (U+200B)"},
      {"\u3000", "Este carácter no se puede guardar: «\u3000» (U+3000)"},
  };
  for (const auto &c : cases) EXPECT_EQ(q7::UnstorableNote(q7::UnstorableCharacter(S(c.text))), S(c.note)) << c.text;
  EXPECT_TRUE(q7::UnstorableCharacter(S("€ ñ « » … ‰ Œ")).isEmpty());
}

}  // namespace

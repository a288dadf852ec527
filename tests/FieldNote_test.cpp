/*
 * Tests the note that q7::ShowFieldNote puts beside a field, read back through CurrentFieldNote
 * and CurrentFieldNoteOwner. A second note replaces the first, and showing a note leaves the focus
 * where it was. The note is cleared by the next key, by the focus leaving, by the field being
 * hidden or destroyed, by HideFieldNote, or by an empty text. Its label, found by the object name
 * q7FieldNote, stays inside the window. TearDown hides any note so that none carries into the next
 * test.
 */
#include "controls/FieldNote.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Two line edits in an active window, with the focus on the first; the second gives the focus
// somewhere to go and the note a second owner.
class FieldNoteWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(window.get());
    field = new QLineEdit(window.get());
    other = new QLineEdit(window.get());
    layout->addWidget(field);
    layout->addWidget(other);
    window->show();
    QApplication::setActiveWindow(window.get());
    // setFocus and the hasFocus checks only hold in an active window, so the fixture waits for
    // activation before going on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    field->setFocus();
  }
  void TearDown() override { q7::HideFieldNote(); }

 public:
  std::unique_ptr<QWidget> window;
  QLineEdit *field = nullptr;
  QLineEdit *other = nullptr;
};

TEST_F(FieldNoteWindow, ShownBesideTheFieldWithoutTakingTheFocus) {
  q7::ShowFieldNote(field, QStringLiteral("Máximo 100,00"));
  EXPECT_EQ(q7::CurrentFieldNote(), QStringLiteral("Máximo 100,00"));
  EXPECT_EQ(q7::CurrentFieldNoteOwner(), field);
  EXPECT_TRUE(field->hasFocus());
  // A second note replaces the first.
  q7::ShowFieldNote(other, QStringLiteral("Dos decimales como máximo"));
  EXPECT_EQ(q7::CurrentFieldNoteOwner(), other);
  EXPECT_EQ(q7::CurrentFieldNote(), QStringLiteral("Dos decimales como máximo"));
}

TEST_F(FieldNoteWindow, GoneAtTheEventsThatEndIt) {
  const struct {
    const char *name;
    std::function<void(FieldNoteWindow &)> act;
  } cases[] = {
      {"the next key", [](FieldNoteWindow &t) { QTest::keyClick(t.field, Qt::Key_1); }},
      {"the focus leaves", [](FieldNoteWindow &t) { t.other->setFocus(Qt::TabFocusReason); }},
      {"the field is hidden", [](FieldNoteWindow &t) { t.field->hide(); }},
      {"hidden by the program", [](FieldNoteWindow &) { q7::HideFieldNote(); }},
      {"an empty text", [](FieldNoteWindow &t) { q7::ShowFieldNote(t.field, QString()); }},
  };
  // Each case starts again from a shown, focused field with the note "nota", since an earlier case
  // may have hidden the field or moved the focus.
  for (const auto &c : cases) {
    field->show();
    field->setFocus();
    q7::ShowFieldNote(field, QStringLiteral("nota"));
    ASSERT_EQ(q7::CurrentFieldNote(), QStringLiteral("nota")) << c.name;
    c.act(*this);
    EXPECT_TRUE(q7::CurrentFieldNote().isEmpty()) << c.name;
    EXPECT_EQ(q7::CurrentFieldNoteOwner(), nullptr) << c.name;
  }
}

// The note is drawn inside the field's window, over no other control: beside
// the field where there is room, else under or above it, and broken into lines
// when it is wider than the window.
TEST(FieldNotePlace, InsideTheWindowCoveringNoOtherField) {
  QWidget window;
  window.setFixedSize(360, 200);
  // Two columns of fields, as the wizard's pages lay them out, one row at the
  // very bottom edge.
  QList<QLineEdit *> fields;
  // Row tops fall at 10, 62, 114 and 166, and each field is 24 high, so a 28-pixel gap is left
  // between rows.
  for (int row = 0; row < 4; ++row) {
    auto *left = new QLineEdit(&window);
    left->setGeometry(10, 10 + row * 52, 150, 24);
    auto *right = new QLineEdit(&window);
    right->setGeometry(200, 10 + row * 52, 150, 24);
    fields << left << right;
  }
  // The last field moves to y 174, so its bottom at 198 is 2 pixels from the window's height of
  // 200, leaving no room below it.
  fields.last()->setGeometry(200, 174, 150, 24);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const struct {
    const char *name;
    int field;
    const char *note;
    bool room;  // a place that covers no other field exists
  } cases[] = {
      {"left column", 2, "Máximo 100,00", true},
      {"right column, room below only between rows", 3, "Dos decimales como máximo", true},
      {"bottom right, at the window's edge", 7, "No existe el 31/02/2026", true},
      {"wider than the window: broken into lines, still inside", 7,
       "La fecha actual debe estar dentro del período: del 01/01/2026 al 31/01/2026, escriba otra fecha", false},
  };
  for (const auto &c : cases) {
    QLineEdit *field = fields[c.field];
    q7::ShowFieldNote(field, QString::fromUtf8(c.note));
    const auto *label = window.findChild<QLabel *>(QStringLiteral("q7FieldNote"));
    ASSERT_NE(label, nullptr) << c.name;
    ASSERT_TRUE(label->isVisible()) << c.name;
    const QRect note = label->geometry();
    EXPECT_TRUE(window.rect().contains(note))
        << c.name << ": " << note.x() << "," << note.y() << " " << note.width() << "x" << note.height();
    EXPECT_FALSE(note.intersects(field->geometry())) << c.name << ": over its own field";
    for (QLineEdit *other : fields) {
      // When no free place exists, only two things are checked: that the note stays inside the
      // window and that it is off its own field.
      if (c.room) {
        EXPECT_FALSE(note.intersects(other->geometry())) << c.name << ": covers field " << fields.indexOf(other);
      }
    }
    // Breaking the note into lines must keep the whole text, not cut it short.
    EXPECT_EQ(label->text(), QString::fromUtf8(c.note)) << c.name << ": the whole text";
  }
  q7::HideFieldNote();
}

TEST_F(FieldNoteWindow, AFieldDestroyedWithItsNoteLeavesNoNote) {
  auto *temporary = new QLineEdit(window.get());
  temporary->show();
  q7::ShowFieldNote(temporary, QStringLiteral("nota"));
  // The field is deleted while its note shows, so the note must not keep a pointer to it.
  delete temporary;
  EXPECT_TRUE(q7::CurrentFieldNote().isEmpty());
  EXPECT_EQ(q7::CurrentFieldNoteOwner(), nullptr);
}

}  // namespace

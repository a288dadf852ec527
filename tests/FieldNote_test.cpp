#include "controls/FieldNote.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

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

TEST_F(FieldNoteWindow, AFieldDestroyedWithItsNoteLeavesNoNote) {
  auto *temporary = new QLineEdit(window.get());
  temporary->show();
  q7::ShowFieldNote(temporary, QStringLiteral("nota"));
  delete temporary;
  EXPECT_TRUE(q7::CurrentFieldNote().isEmpty());
  EXPECT_EQ(q7::CurrentFieldNoteOwner(), nullptr);
}

}  // namespace

/*
 * Checks the date field at two levels: the free functions that read and write day/month/year text
 * against a serial day count, and the TTarvoDateEdit widget inside a real, focused window. The
 * windowless tests feed tables of cases through ParseDateText, DateText and the clamping setters
 * of TTarvoDateObject. The DateEditWindow fixture builds a window holding the field and a second
 * line edit, so tests can move focus away and trigger the field's exit check. Through it, the
 * tests drive typing, paste, input-method text, the context menu and the calendar drop-down, then
 * compare the field's text or state with the expected result.
 */
#include "controls/TarvoDateEdit.h"

#include "controls/FieldNote.h"
#include "controls/LibrarySettings.h"
#include "support/MessageRecorder.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Turns a calendar date into the serial day count that the field and the parser use, so
// expectations need not spell out raw serials.
int Serial(int y, int m, int d) { return q7::DateSerial(QDate(y, m, d)); }

// Waits for a queued reaction (Qt's QTRY macros only work inside Qt Test).
bool WaitFor(const std::function<bool()> &condition) { return QTest::qWaitFor(condition, 2000); }

// ---------------------------------------------------------------------------
// Reading and writing dates, without a window.

TEST(ParseDateText, ReadsDayMonthYear) {
  // A fixed today makes the year-less case "1/5" resolve to 2024 whatever day the test runs.
  const QDate today(2024, 7, 15);
  const struct {
    const char *text;
    int epoch;
    int want;
  } cases[] = {
      {"31/12/2024", 0, 45657},  // the table layer's day count
      {"30/12/1899", 0, 0},
      {"1/5/2024", 0, Serial(2024, 5, 1)},
      {" 01/05/2024 ", 0, Serial(2024, 5, 1)},
      {"1/5", 0, Serial(2024, 5, 1)},     // no year: this year
      {"1/5/24", 0, Serial(2024, 5, 1)},  // two digits: from the epoch 2000
      {"1/5/99", 0, Serial(2099, 5, 1)},
      {"1/5/99", 1950, Serial(1999, 5, 1)},
      {"1/5/49", 1950, Serial(2049, 5, 1)},
      {"29/02/2024", 0, Serial(2024, 2, 29)},
      {"29/02/2023", 0, 0},  // not a calendar date
      {"31/04/2024", 0, 0},
      {"13/13/2024", 0, 0},
      {"31/12/202", 0, 0},  // three-digit year is a typing slip
      {"", 0, 0},
      {"31", 0, 0},
      {"31/12/2024/1", 0, 0},
      {"3a/12/2024", 0, 0},
      {"31-12-2024", 0, 0},  // not the date separator
      {"031/12/2024", 0, 0},
  };
  // Zero stands for "not read". As the epoch 1950 rows show, a two-digit 99 becomes 1999 and 49
  // becomes 2049, while epoch 0 puts 24 and 99 in the 2000s.
  for (const auto &c : cases)
    EXPECT_EQ(q7::ParseDateText(QString::fromLatin1(c.text), c.epoch, today), c.want) << c.text;
}

// A complete text needs a four-digit year and a real calendar day. DateText without its second
// argument writes four digits, and with false it writes two. Serial 0 gives an empty text and an
// invalid QDate.
TEST(ParseDateText, CompleteDatesAndTextRoundTrip) {
  EXPECT_TRUE(q7::IsCompleteDateText(QStringLiteral("31/12/2024")));
  EXPECT_TRUE(q7::IsCompleteDateText(QStringLiteral("1/5/2024")));
  EXPECT_FALSE(q7::IsCompleteDateText(QStringLiteral("31/12")));
  EXPECT_FALSE(q7::IsCompleteDateText(QStringLiteral("31/12/24")));
  EXPECT_FALSE(q7::IsCompleteDateText(QStringLiteral("31/02/2024")));
  EXPECT_EQ(q7::DateText(45657), QStringLiteral("31/12/2024"));
  EXPECT_EQ(q7::DateText(45657, false), QStringLiteral("31/12/24"));
  EXPECT_EQ(q7::DateText(0), QString());
  EXPECT_EQ(q7::DateFromSerial(45657), QDate(2024, 12, 31));
  EXPECT_FALSE(q7::DateFromSerial(0).isValid());
}

// Each case sets min, max and the current date in that order, then changes one of them and checks
// all three texts. This shows how each setter clamps the others.
TEST(TTarvoDateObject, SettersKeepTheTextsConsistent) {
  struct Case {
    const char *name;
    const char *min, *max, *act;  // set in this order, with the checks
    const char *set;              // "min", "max" or "act"
    const char *value;
    const char *wantMin, *wantMax, *wantAct;
  };
  // Worked example from the fourth row: with the minimum moved from 01/01/2024 to 01/03/2024, the
  // current date 01/10/2024 is reset to 01/03/2024 even though it was already inside the range.
  const Case cases[] = {
      {"unreadable current date with both bounds takes the minimum", "01/01/2024", "31/12/2024", "15/06/2024", "act",
       "hola", "01/01/2024", "31/12/2024", "01/01/2024"},
      {"current date before the minimum takes the minimum", "01/01/2024", "", "", "act", "01/06/2023", "01/01/2024", "",
       "01/01/2024"},
      {"current date after the maximum takes the maximum", "", "31/12/2024", "", "act", "01/01/2025", "", "31/12/2024",
       "31/12/2024"},
      {"minimum moved later resets the current date even when it was later", "01/01/2024", "", "01/10/2024", "min",
       "01/03/2024", "01/03/2024", "", "01/03/2024"},
      {"minimum moved earlier keeps the current date", "01/03/2024", "", "01/10/2024", "min", "01/01/2024",
       "01/01/2024", "", "01/10/2024"},
      {"minimum after the maximum becomes the maximum", "", "30/06/2024", "", "min", "01/09/2024", "30/06/2024",
       "30/06/2024", "30/06/2024"},
      {"unreadable minimum is emptied", "01/01/2024", "", "", "min", "31/02/2024", "", "", "01/01/2024"},
      {"maximum before the minimum becomes the minimum", "01/03/2024", "", "", "max", "01/01/2024", "01/03/2024",
       "01/03/2024", "01/03/2024"},
      {"maximum before the current date moves the current date", "", "", "15/06/2024", "max", "01/06/2024", "",
       "01/06/2024", "01/06/2024"},
  };
  // A fresh object per case keeps one case's bounds from clamping the next.
  for (const auto &c : cases) {
    TTarvoDateObject o;
    o.SetMinFecha(QString::fromLatin1(c.min));
    o.SetMaxFecha(QString::fromLatin1(c.max));
    o.SetActFecha(QString::fromLatin1(c.act));
    const QString v = QString::fromLatin1(c.value);
    // Only the setter named by the case runs the second time.
    if (QByteArray(c.set) == "min") o.SetMinFecha(v);
    if (QByteArray(c.set) == "max") o.SetMaxFecha(v);
    if (QByteArray(c.set) == "act") o.SetActFecha(v);
    EXPECT_EQ(o.MinFecha(), QString::fromLatin1(c.wantMin)) << c.name;
    EXPECT_EQ(o.MaxFecha(), QString::fromLatin1(c.wantMax)) << c.name;
    EXPECT_EQ(o.ActFecha(), QString::fromLatin1(c.wantAct)) << c.name;
  }
}

// Copying from another settings object takes its texts as they are, and passing nullptr leaves the
// field's current values in place.
TEST(TTarvoDateEdit, AssigningASettingsObjectCopiesItsTextsUnchecked) {
  TTarvoDateEdit edit;
  TTarvoDateObject other;
  other.Assign(other);  // no-op
  other.setProperty("MinFecha", QStringLiteral("01/01/2024"));
  edit.SetTarvoDateObject(&other);
  EXPECT_EQ(edit.MinFecha(), QStringLiteral("01/01/2024"));
  edit.SetTarvoDateObject(nullptr);
  EXPECT_EQ(edit.MinFecha(), QStringLiteral("01/01/2024"));
  // Through the property system, as the base form sets properties by name.
  EXPECT_TRUE(edit.setProperty("AllowBlank", true));
  EXPECT_TRUE(edit.AllowBlank());
  // The Date property takes a serial count. Here 45657 is shown as 31/12/2024 and reads back as
  // the same number.
  EXPECT_TRUE(edit.setProperty("Date", 45657));
  EXPECT_EQ(edit.text(), QStringLiteral("31/12/2024"));
  EXPECT_EQ(edit.property("Date").toInt(), 45657);
  // Serial 0 empties the text, matching DateText(0).
  edit.SetDate(0);
  EXPECT_EQ(edit.text(), QString());
  EXPECT_TRUE(edit.ForceCentury());
}

// ---------------------------------------------------------------------------
// The field in a window with real focus.

class DateEditWindow : public ::testing::Test {
 protected:
  // The window must be shown and active, because the tests depend on real focus changes reaching
  // the field.
  void SetUp() override {
    window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(window.get());
    edit = new TTarvoDateEdit(window.get());
    edit->setObjectName(QStringLiteral("EFechaInicio"));
    other = new QLineEdit(window.get());
    layout->addWidget(edit);
    layout->addWidget(other);
    window->resize(300, 120);
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Every test starts with the field focused. Enter asserts this, so a failure shows here and
    // not as a puzzling text mismatch later.
    Enter();
  }
  void TearDown() override {
    window.reset();
    // Restores the separators that the hyphen test changes, so later tests type with "/" again.
    q7::InitLocaleSettings(u'.', u',', u'/');
  }
  void Enter() {
    edit->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(edit->hasFocus());
  }
  // Tab-reason focus to the other edit, then processEvents, lets the field's leave handling run
  // before the caller checks its text.
  void Leave() {
    other->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
  }

  std::unique_ptr<QWidget> window;
  TTarvoDateEdit *edit = nullptr;
  QLineEdit *other = nullptr;
};

// Worked example "no separator without digits before it": "/1//" drops the first "/", takes "1",
// pads it to "01/" on the next "/", and drops the last "/" because no digits follow it.
TEST_F(DateEditWindow, TypingInsertsSeparatorsAndProtectsAWholeDate) {
  const struct {
    const char *name;
    const char *start;
    int selectFrom, selectLength;  // -1: the caret at the end, nothing selected
    const char *keys;
    const char *want;
  } cases[] = {
      {"separators after day and month", "", -1, 0, "31122024", "31/12/2024"},
      {"a further digit is discarded", "", -1, 0, "311220245", "31/12/2024"},
      {"a selected whole date is replaced", "31/12/2024", 0, 10, "0", "0"},
      {"a selected whole date starts a new one", "31/12/2024", 0, 10, "0105", "01/05"},
      {"an unselected whole date is kept", "31/12/2024", -1, 0, "7/", "31/12/2024"},
      {"one-digit day and month get their zero", "", -1, 0, "1/5/2024", "01/05/2024"},
      {"a typed separator after two digits", "", -1, 0, "01/05/2024", "01/05/2024"},
      {"no separator without digits before it", "", -1, 0, "/1//", "01/"},
      {"no third separator", "01/05/2024", 6, 4, "/", "01/05/2024"},
      {"the year keeps four digits", "1/5/2", -1, 0, "0245", "1/5/2024"},
      {"a selected month typed over", "01/05/2024", 3, 2, "06", "01/06/2024"},
      {"a selected year typed over", "01/05/2024", 6, 4, "2025", "01/05/2025"},
      {"a selected month takes two digits", "01/05/2024", 3, 2, "123", "01/12/2024"},
      {"a separator inside is dropped", "01/05/2024", 3, 2, "/", "01/05/2024"},
      {"letters, signs and blanks are dropped", "", -1, 0, "3a+-. 1", "31"},
      {"short text selected is typed over", "1/5", 0, 3, "2", "2"},
  };
  // Cases share one field, so each one resets the text and the caret or selection before typing.
  for (const auto &c : cases) {
    edit->setText(QString::fromLatin1(c.start));
    // The selection decides whether typing replaces text. The same "0" typed at the end of a whole
    // date is discarded, but replaces it when the date is selected.
    if (c.selectFrom >= 0)
      edit->setSelection(c.selectFrom, c.selectLength);
    else
      edit->end(false);
    QTest::keyClicks(edit, QString::fromLatin1(c.keys));
    EXPECT_EQ(edit->text(), QString::fromLatin1(c.want)) << c.name;
  }
  // Backspace is not filtered like digits: it removes the year's last digit even from a whole
  // date.
  edit->setText(QStringLiteral("31/12/2024"));
  edit->end(false);
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(edit->text(), QStringLiteral("31/12/202")) << "backspace always passes";
}

// The typing aid sets the text itself; on a read-only field it must not.
TEST_F(DateEditWindow, ReadOnlyFieldTakesNoTyping) {
  const struct {
    const char *start;
    bool selectAll;
    const char *keys;
  } cases[] = {{"31/12/2024", true, "5"}, {"12", false, "3"}, {"12/05", false, "2"}, {"", false, "1"}};
  // With read-only set, neither plain insertion nor the typing aid's own setText may change the
  // text, in any of the four starting states.
  edit->setReadOnly(true);
  for (const auto &c : cases) {
    edit->setText(QString::fromLatin1(c.start));
    if (c.selectAll)
      edit->selectAll();
    else
      edit->end(false);
    QTest::keyClicks(edit, QString::fromLatin1(c.keys));
    EXPECT_EQ(edit->text(), QString::fromLatin1(c.start)) << c.start << " + " << c.keys;
  }
}

TEST_F(DateEditWindow, HyphenSeparatorIsTypedLikeAnyOther) {
  // Switches the date separator to "-". The aid then inserts and accepts "-" where it used "/",
  // and still drops "+" as a sign.
  q7::InitLocaleSettings(u'.', u',', u'-');
  const struct {
    const char *keys;
    const char *want;
  } cases[] = {{"31122024", "31-12-2024"}, {"01-05-2024", "01-05-2024"}, {"1-5", "01-5"}, {"+1", "1"}};
  for (const auto &c : cases) {
    edit->clear();
    QTest::keyClicks(edit, QString::fromLatin1(c.keys));
    EXPECT_EQ(edit->text(), QString::fromLatin1(c.want)) << c.keys;
  }
  // On leave, the text is rewritten in full with the current separator, so "1-5-2024" becomes
  // "01-05-2024".
  edit->setText(QStringLiteral("1-5-2024"));
  Leave();
  EXPECT_EQ(edit->text(), QStringLiteral("01-05-2024"));
}

// Leave runs the range check. Empty text takes the minimum unless blanks are allowed, out-of-range
// dates snap to the nearer bound, and short forms are written out in full.
TEST_F(DateEditWindow, LeavingChecksTheRange) {
  const struct {
    const char *name;
    const char *text;
    const char *min, *max;
    bool allowBlank;
    const char *want;
  } cases[] = {
      {"empty without minimum stays empty", "", "", "", false, ""},
      {"empty without minimum, blank allowed", "", "", "", true, ""},
      {"empty takes the minimum", "", "01/01/2024", "", false, "01/01/2024"},
      {"empty stays empty when blank allowed", "", "01/01/2024", "", true, ""},
      {"blanks only count as empty", "  ", "01/01/2024", "", true, ""},
      {"before the minimum", "15/06/2023", "01/01/2024", "31/12/2024", false, "01/01/2024"},
      {"after the maximum", "15/06/2025", "01/01/2024", "31/12/2024", false, "31/12/2024"},
      {"inside the range, written in full", "1/5/24", "01/01/2024", "31/12/2024", false, "01/05/2024"},
  };
  // Records any message boxes, so the test can assert at the end that leaving never shows one.
  q7test::MessageRecorder messages;
  for (const auto &c : cases) {
    Enter();
    // Clearing both bounds first keeps the previous case's bounds from clamping the new ones. The
    // setters move a minimum that is later than the maximum onto it, and the reverse.
    edit->SetMinFecha(QString());
    edit->SetMaxFecha(QString());
    edit->SetMaxFecha(QString::fromLatin1(c.max));
    edit->SetMinFecha(QString::fromLatin1(c.min));
    edit->SetAllowBlank(c.allowBlank);
    edit->setText(QString::fromLatin1(c.text));
    Leave();
    EXPECT_EQ(edit->text(), QString::fromLatin1(c.want)) << c.name;
  }
  Enter();
  edit->SetMinFecha(QString());
  edit->SetMaxFecha(QString());
  edit->setText(QStringLiteral("1/5"));
  Leave();
  // The year is taken at run time, because the field fills a missing year from today's date.
  EXPECT_EQ(edit->text(), QStringLiteral("01/05/%1").arg(QDate::currentDate().year())) << "no year: this year";
  EXPECT_TRUE(messages.Messages().isEmpty());
}

// A date no calendar has is refused in words beside the field, as every other
// refusal is, never by a box: the text stays as typed, the focus comes back,
// and the field's exit check does not run on it.
TEST_F(DateEditWindow, UnreadableDateIsRefusedBesideTheField) {
  // The exit handler set here replaces the field's own handler. It counts its calls and then runs
  // the field's check, so the range snapping still happens.
  q7test::MessageRecorder messages;
  int ownExits = 0;
  edit->SetOnExit([&] {
    ++ownExits;
    edit->TarvoDateEditOnExit();
  });
  edit->SetMinFecha(QStringLiteral("01/01/2024"));
  const struct {
    const char *keys;  // typed over the selected text, then Tab
    const char *note;
  } cases[] = {
      {"31022026", "No existe el 31/02/2026"},  {"29022023", "No existe el 29/02/2023"},
      {"31/4/2025", "No existe el 31/04/2025"}, {"1/13/2025", "No existe el 01/13/2025"},
      {"0/5/25", "No existe el 00/05/2025"},    {"31/12/202", "No es una fecha: día/mes/año"},
  };
  for (const auto &c : cases) {
    Enter();
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromLatin1(c.keys));
    // Taken after the typing aid has inserted separators, so the comparison after Tab uses the
    // text as the field shows it.
    const QString typed = edit->text();
    QTest::keyClick(edit, Qt::Key_Tab);
    // The refusal reacts after the Tab has been handled, so the test waits until focus is back and
    // the note belongs to this field.
    ASSERT_TRUE(WaitFor([&] { return edit->hasFocus() && q7::CurrentFieldNoteOwner() == edit; })) << c.keys;
    EXPECT_EQ(q7::CurrentFieldNote(), QString::fromUtf8(c.note)) << c.keys;
    EXPECT_EQ(edit->text(), typed) << c.keys;
    // Judge returns the same wording as the note, so a page-level check and the field agree.
    EXPECT_EQ(edit->Judge(), QString::fromUtf8(c.note)) << "the page check says the same";
    q7::HideFieldNote();
  }
  EXPECT_TRUE(messages.Messages().isEmpty()) << "no box";
  // A refused date never reaches the exit handler. Each case above returned focus to the field
  // without calling it.
  EXPECT_EQ(ownExits, 0) << "the exit check does not run on an unreadable date";

  // A form's own handler replaces the field's one and runs after the reading.
  edit->setText(QStringLiteral("5/3/2023"));
  // A readable date does reach the handler: 5/3/2023 lies before the minimum 01/01/2024 and is
  // moved up to it.
  Leave();
  EXPECT_EQ(ownExits, 1);
  EXPECT_EQ(edit->text(), QStringLiteral("01/01/2024"));
  EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST_F(DateEditWindow, PasteTakesWholeDatesOnly) {
  // Each case checks two things: what the field takes from the clipboard, and that the clipboard
  // text is unchanged afterwards.
  QClipboard *clipboard = QApplication::clipboard();
  const struct {
    const char *name;
    const char *clip;
    const char *want;
  } cases[] = {
      {"whole date", "31/12/2024", "31/12/2024"},
      {"whole date with blanks around", " 01/01/2025\n", "01/01/2025"},
      {"not a date", "hola", ""},
      {"day and month only", "31/12", ""},
      {"no such day", "31/02/2024", ""},
      {"two-digit year", "31/12/24", ""},
      {"one-digit day and month", "1/5/2024", "01/05/2024"},
  };
  for (const auto &c : cases) {
    edit->clear();
    clipboard->setText(QString::fromLatin1(c.clip));
    // Ctrl+V accepts only a complete date, after trimming blanks. A complete date with one-digit
    // parts is written with leading zeros, while partial, impossible or two-digit-year texts leave
    // the field empty.
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QString::fromLatin1(c.want)) << c.name;
    // The user's clipboard is left as it was.
    EXPECT_EQ(clipboard->text(), QString::fromLatin1(c.clip)) << c.name;
  }
  // A whole date replaces the date the field holds, wherever the caret is.
  edit->setText(QStringLiteral("31/12/2024"));
  // A caret in the middle of the date would normally insert there, but a whole pasted date
  // replaces the field's date.
  edit->setCursorPosition(4);
  clipboard->setText(QStringLiteral("01/01/2025"));
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit->text(), QStringLiteral("01/01/2025"));
}

// Committed input-method text is filtered like typed keys: the "a" is dropped and separators are
// added after day and month.
TEST_F(DateEditWindow, ComposedTextGoesThroughTheTypingAid) {
  QInputMethodEvent compose;
  compose.setCommitString(QStringLiteral("31a122024"));
  QApplication::sendEvent(edit, &compose);
  EXPECT_EQ(edit->text(), QStringLiteral("31/12/2024"));
}

TEST_F(DateEditWindow, ContextMenuPasteTakesWholeDatesOnly) {
  const struct {
    const char *clip;
    const char *want;
  } cases[] = {{"hola", ""}, {"31/12/2024", "31/12/2024"}};
  for (const auto &c : cases) {
    edit->clear();
    QApplication::clipboard()->setText(QString::fromLatin1(c.clip));
    // Sends the context menu event directly. The test then looks for the menu among the field's
    // children instead of opening it by mouse.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit, &menuEvent);
    QMenu *menu = edit->findChild<QMenu *>();
    ASSERT_NE(menu, nullptr);
    QAction *paste = nullptr;
    // The Paste entry is found by its text prefix. The test fails at the next assert if no action
    // starts with it.
    for (QAction *a : menu->actions())
      if (a->text().startsWith(QStringLiteral("&Paste"))) paste = a;
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    menu->close();
    // Deleting the menu keeps the next iteration's findChild from returning the old menu.
    delete menu;
    EXPECT_EQ(edit->text(), QString::fromLatin1(c.want)) << c.clip;
  }
}

// The calendar opens only when the button is shown. Alt+Down on a field without it changes neither
// the drop-down state nor the text.
TEST_F(DateEditWindow, CalendarOpensByButtonAndAltDown) {
  // The spy counts changes of the drop-down state. After one open and one close it holds 2.
  QSignalSpy spy(edit, &TTarvoDateEdit::DropDownDateChanged);
  edit->SetDate(Serial(2024, 3, 10));
  QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
  EXPECT_FALSE(edit->DropDownDate()) << "no calendar without the button";
  EXPECT_EQ(edit->text(), QStringLiteral("10/03/2024"));

  edit->SetShowButton(true);
  EXPECT_TRUE(edit->DropDownButton()->isVisible());
  QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(edit->DropDownDate());
  ASSERT_TRUE(edit->Calendar()->isVisible());
  EXPECT_EQ(edit->Calendar()->selectedDate(), QDate(2024, 3, 10));
  // Escape goes to the calendar's focus widget. The closing is awaited because it does not finish
  // within the key click.
  QTest::keyClick(edit->Calendar()->focusWidget(), Qt::Key_Escape);
  EXPECT_TRUE(WaitFor([&] { return !edit->DropDownDate(); }));
  EXPECT_EQ(spy.count(), 2);

  QTest::mouseClick(edit->DropDownButton(), Qt::LeftButton);
  ASSERT_TRUE(edit->DropDownDate());
  // Emitting clicked directly stands in for picking a day. The field then closes the calendar,
  // takes that date and gets the focus back.
  emit edit->Calendar()->clicked(QDate(2024, 3, 22));
  EXPECT_TRUE(WaitFor([&] { return !edit->DropDownDate(); }));
  EXPECT_EQ(edit->Date(), Serial(2024, 3, 22));
  EXPECT_TRUE(WaitFor([&] { return edit->hasFocus(); }));
}

}  // namespace

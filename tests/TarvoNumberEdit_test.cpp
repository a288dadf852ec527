// The numeric entry field on a real window: typed keys, focus changes,
// clipboard and calculator, with the separators pinned to "." and ",".
#include "controls/CalculatorPopup.h"
#include "controls/EnterForms.h"
#include "controls/FieldNote.h"
#include "controls/LibrarySettings.h"
#include "controls/TarvoNumberEdit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace {

// Counts the warnings instead of sounding them.
class BeepCountingEdit : public TTarvoNumberEdit {
 public:
  using TTarvoNumberEdit::TTarvoNumberEdit;
  // Reset by the tests just before the keys they count.
  int beeps = 0;

 protected:
  // Each refused key or refused exit is expected to call this exactly once.
  void Beep() override { ++beeps; }
};

// The defaults match a new field: Reales, two decimals, 0 up to DefaultMaxValor, a plain number,
// separators shown.
struct Config {
  TTarvoNumberEdit::TDato tipo = TTarvoNumberEdit::Reales;
  double min = 0;
  double max = TTarvoNumberObject::DefaultMaxValor;
  int decimals = 2;
  TTarvoNumberEdit::TPorcent porcent = TTarvoNumberEdit::Numero;
  bool hideSeparator = false;
};

// The builders return copies, so they nest: WithMin(Rate(), 0.5) gives a rate from 0.5 to 100.
Config Max100() {
  Config c;
  c.max = 100;
  return c;
}
Config Rate() {  // the tax-rate fields
  Config c = Max100();
  // A rate is Max100 shown with a "%" behind the number.
  c.porcent = TTarvoNumberEdit::Porcentaje;
  return c;
}
Config Year() {  // the year fields
  Config c;
  // No decimals and no group mark, so 1999 shows as "1999", never "1,999".
  c.tipo = TTarvoNumberEdit::Entero;
  c.max = 9999;
  c.decimals = 0;
  c.hideSeparator = true;
  return c;
}
Config WithMin(Config c, double min) {
  c.min = min;
  return c;
}
Config WithPorcent(Config c, TTarvoNumberEdit::TPorcent p) {
  c.porcent = p;
  return c;
}
Config WithDecimals(Config c, int d) {
  c.decimals = d;
  return c;
}
Config WithTipo(Config c, TTarvoNumberEdit::TDato t) {
  c.tipo = t;
  return c;
}
Config WithHiddenSeparator(Config c) {
  c.hideSeparator = true;
  return c;
}

class TarvoNumberEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The first argument is the decimal mark and the second the group mark, as
    // RegionalSeparatorsCommaDecimal shows by swapping them.
    q7::InitLocaleSettings(u'.', u',', u'/');
    // An empty clipboard keeps a paste in one test from seeing text left by another.
    QGuiApplication::clipboard()->clear();
    window = std::make_unique<QWidget>();
    window->setFixedSize(320, 120);
    auto *layout = new QVBoxLayout(window.get());
    edit = new BeepCountingEdit(window.get());
    edit->setObjectName(QStringLiteral("ENumero"));
    other = new QLineEdit(window.get());
    layout->addWidget(edit);
    layout->addWidget(other);
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    other->setFocus(Qt::OtherFocusReason);  // so that Enter() is a real entry
  }

  void TearDown() override {
    // The window, and the field with it, goes first; then the marks are reset, because several
    // tests change them.
    window.reset();
    q7::InitLocaleSettings(u'.', u',', u'/');
    QGuiApplication::clipboard()->clear();
  }

  // Fresh settings copied in, whatever the field held before.
  void Configure(const Config &c) {
    // The settings object lives only for this call. Decimals go in before the maximum, since the
    // maximum is stored rounded to the decimals. The maximum goes in before the minimum, since a
    // minimum above the current maximum is held at the maximum.
    TTarvoNumberObject settings;
    settings.SetDecimales(c.decimals);
    settings.SetTipoDato(c.tipo);
    settings.SetMaxValor(c.max);
    settings.SetMinValor(c.min);
    edit->SetTarvoNumberObject(&settings);
    // The decimals are set on the field itself as well as in the settings object.
    edit->SetDecimales(c.decimals);
    edit->SetPorcent(c.porcent);
    edit->SetHideSeparator(c.hideSeparator);
  }

  void Enter() {
    // The Tab reason matters: entering by Tab selects the whole text. An ASSERT in a void helper
    // ends only the helper; the failure is still recorded and the test runs on.
    edit->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(edit->hasFocus());
  }
  void Leave() {
    // The focus must really leave the field, which is what formats its text.
    other->setFocus(Qt::TabFocusReason);
    ASSERT_FALSE(edit->hasFocus());
  }

  std::unique_ptr<QWidget> window;
  BeepCountingEdit *edit = nullptr;
  QLineEdit *other = nullptr;
};

TEST_F(TarvoNumberEditTest, NewFieldShowsZeroWithTwoDecimals) {
  EXPECT_EQ(edit->text(), "0.00");
  EXPECT_EQ(edit->Porcent(), TTarvoNumberEdit::Numero);
  EXPECT_EQ(edit->TipoDato(), TTarvoNumberEdit::Reales);
  EXPECT_EQ(edit->MaxValor(), 9999999999999.99);
  EXPECT_EQ(edit->Decimales(), 2);
  EXPECT_FALSE(edit->ShowButton());

  edit->SetPorcent(TTarvoNumberEdit::Porcentaje);
  edit->SetInitText(1.5);
  EXPECT_EQ(edit->text(), "1.50%");
}

// The base form and the wizard reach the settings by property name.
TEST_F(TarvoNumberEditTest, SettingsAreReachableByPropertyName) {
  ASSERT_TRUE(edit->setProperty("TipoDato", QStringLiteral("Entero")));
  ASSERT_TRUE(edit->setProperty("MaxValor", 9999.0));
  ASSERT_TRUE(edit->setProperty("Decimales", 0));
  ASSERT_TRUE(edit->setProperty("HideSeparator", true));
  ASSERT_TRUE(edit->setProperty("InitText", 2024.0));
  EXPECT_EQ(edit->TipoDato(), TTarvoNumberEdit::Entero);
  EXPECT_EQ(edit->TarvoNumberObject()->MaxValor(), 9999.0);
  EXPECT_EQ(edit->text(), "2024");
  EXPECT_EQ(edit->property("AsInteger").toInt(), 2024);

  ASSERT_TRUE(edit->setProperty("Porcent", QStringLiteral("Porcentaje")));
  EXPECT_EQ(edit->text(), "2024%");
  ASSERT_TRUE(edit->setProperty("ShowButton", true));
  EXPECT_TRUE(edit->property("ShowButton").toBool());
}

struct TypingCase {
  const char *name;
  Config config;
  const char *start;  // text in the field before typing
  // With -1 the caret stays at the end, where setText puts it.
  int caret;          // caret position; -1 at the end, -2 everything selected
  const char *typed;
  const char *expected;
  int beeps;
};

// The filter: allowed characters by the settings; one separator, one "%" and
// one "-", the "-" in front; the range test; all judged on the text as the
// key leaves it (the selection replaced, the character at the caret, a
// character behind a "%" put in front of it).
TEST_F(TarvoNumberEditTest, CharacterFilter) {
  // Traces: "20" with the caret at 1 plus "0" would be 200, over 100, so one beep; "9" with the
  // caret at 0 plus "5" is 59 and is kept; in "1500.00" the "." typed at 3 leaves "150." before
  // "25", so nothing behind the caret survives; "1,234" stops at "1,23" with the fourth digit
  // refused.
  const TypingCase cases[] = {
      {"typing up to the maximum", Max100(), "", -1, "1000", "100", 1},
      {"digit after the maximum is refused", Max100(), "10", -1,
       "0"
       "0",
       "100", 1},
      {"a year typed over the selected year", Year(), "2026", -2, "2027", "2027", 0},
      {"typed over the selection", Max100(), "100.00", -2, "5", "5", 0},
      {"range test at the caret", Max100(), "20", 1, "0", "20", 1},
      {"within range at the caret", Max100(), "9", 0, "5", "59", 0},
      {"minus refused with minimum 0", Config{}, "", -1, "-", "", 1},
      {"minus into an empty field", WithMin(Config{}, -10), "", -1, "-5", "-5", 0},
      {"minus over the selected value", WithMin(Config{}, -10), "0.00", -2, "-5", "-5", 0},
      {"minus in front of the digits", WithMin(Config{}, -10), "5", 0, "-", "-5", 0},
      {"minus behind a digit refused", WithMin(Config{}, -10), "5", -1, "-", "5", 1},
      {"second minus refused", WithMin(Config{}, -10), "", -1, "--", "-", 1},
      {"decimal separator for Reales", Config{}, "", -1, "1.5", "1.5", 0},
      {"second decimal separator", Config{}, "1.5", -1, ".", "1.5", 1},
      {"separator over the selected value", Config{}, "0.00", -2, ".5", ".5", 0},
      {"separator over a selected rate", Rate(), "16.00%", -2, ".5", ".5", 0},
      {"no decimal separator for Entero", WithTipo(Config{}, TTarvoNumberEdit::Entero), "1", -1, ".", "1", 1},
      {"no decimal separator with 0 decimals", WithDecimals(Config{}, 0), "1", -1, ".", "1", 1},
      {"percent refused for Numero", Config{}, "5", -1, "%", "5", 1},
      {"one percent for Ambos", WithPorcent(Config{}, TTarvoNumberEdit::Ambos), "5", -1, "%%", "5%", 1},
      {"letters and blanks refused; a comma is a mark", Config{}, "1", -1, ",a ", "1,", 2},
      {"the other mark as decimal mark", Max100(), "", -1, "0,5", "0,5", 0},
      {"groups typed with either mark", Config{}, "", -1, "1.234.567,5", "1.234.567,5", 0},
      {"a mark where no group can follow", Config{}, "1.2", -1, ".", "1.2", 1},
      {"the decimal mark in the whole part ends it there", Config{}, "1500.00", 3, ".25", "150.25", 0},
      {"the decimal mark in the whole part of a rate", Rate(), "1500.00%", 2, ".5", "15.5%", 0},
      {"a third decimal refused", Max100(), "", -1, "12.345", "12.34", 1},
      {"a grouped number over the maximum", Max100(), "", -1, "1,234", "1,23", 1},
      {"a digit after the percent sign", WithPorcent(Max100(), TTarvoNumberEdit::Ambos), "5%", -1, "0", "50%", 0},
      {"a digit at the end of a rate", Rate(), "1%", -1, "5", "15%", 0},
      {"a rate over the maximum", Rate(), "20%", -1, "0", "20%", 1},
  };
  for (const TypingCase &c : cases) {
    SCOPED_TRACE(c.name);
    Configure(c.config);
    Enter();
    // The field is entered first, so the start text is exactly what the keys meet and is not
    // altered by the entry.
    edit->setText(QString::fromLatin1(c.start));
    if (c.caret == -2)
      edit->selectAll();
    else if (c.caret >= 0)
      edit->setCursorPosition(c.caret);
    // Only the typed keys are counted, not anything that setting up the case caused.
    edit->beeps = 0;
    QTest::keyClicks(edit, QString::fromLatin1(c.typed));
    EXPECT_EQ(edit->text(), QString::fromLatin1(c.expected));
    EXPECT_EQ(edit->beeps, c.beeps);
  }
}

// The control character of the paste shortcut is refused like any other; the
// shortcut itself is a paste request.
TEST_F(TarvoNumberEditTest, PasteShortcutCharacterIsRefusedButShortcutPastes) {
  QGuiApplication::clipboard()->setText(QStringLiteral("42"));
  Enter();
  edit->setText(QStringLiteral("7"));
  // The event has no key code and no modifier, only the character as its text, so only the
  // character filter sees it.
  QKeyEvent controlV(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0x16)));
  QApplication::sendEvent(edit, &controlV);
  EXPECT_EQ(edit->text(), "7");
  EXPECT_EQ(edit->beeps, 1);

  // The real shortcut pastes; with the default two decimals, "42" shows as "42.00" and no beep is
  // added.
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit->text(), "42.00");
  EXPECT_EQ(edit->beeps, 1);
}

// Text composed by an input method goes through the same filter as keys.
TEST_F(TarvoNumberEditTest, ComposedTextPassesTheFilter) {
  Configure(Max100());
  Enter();
  edit->setText(QString());
  // The commit string arrives in one event. The "x" is refused, and so is the second "." in
  // "12.3.", which leaves two beeps and "12.34".
  QInputMethodEvent composed;
  composed.setCommitString(QStringLiteral("1x2.3.4"));
  QApplication::sendEvent(edit, &composed);
  EXPECT_EQ(edit->text(), "12.34");
  EXPECT_EQ(edit->beeps, 2);
}

struct ChangeCase {
  const char *name;
  Config config;
  const char *text;
  const char *expected;
};

// A "%" goes to the end; nothing else in the text is cut or replaced behind
// the person's back (decimals and range are judged when the field is left).
TEST_F(TarvoNumberEditTest, ChangeCorrections) {
  // The text is set without entering the field. In "5%0" the "%" goes behind the "0", giving
  // "50%".
  const ChangeCase cases[] = {
      {"percent sign moves to the end", WithPorcent(Max100(), TTarvoNumberEdit::Ambos), "5%0", "50%"},
      {"surplus decimals are not cut", Config{}, "12.345", "12.345"},
      {"above the maximum is not replaced by the maximum", Rate(), "150%", "150%"},
      {"unparsable text is left alone", Max100(), "1-2", "1-2"},
  };
  for (const ChangeCase &c : cases) {
    SCOPED_TRACE(c.name);
    Configure(c.config);
    edit->setText(QString::fromLatin1(c.text));
    EXPECT_EQ(edit->text(), QString::fromLatin1(c.expected));
  }
}

// A refused key beeps and says why beside the field, until the next key.
TEST_F(TarvoNumberEditTest, RefusedKeysSayWhy) {
  const struct {
    const char *name;
    Config config;
    const char *start;
    const char *typed;
    const char *note;
  } cases[] = {
      {"a third decimal", Max100(), "12.34", "5", "Dos decimales como máximo"},
      {"over the maximum", Rate(), "10", "1", "Máximo 100.00"},
      {"a second minus", WithMin(Config{}, -10), "-", "-", "Un solo signo menos"},
      {"a minus without negatives", Config{}, "", "-", "Sin números negativos"},
      {"a mark in a year", Year(), "20", ".", "Sin decimales"},
      {"a letter", Config{}, "1", "x", "Sólo números"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Configure(c.config);
    Enter();
    // The start texts are ASCII; UTF-8 is used to match the note comparison below.
    edit->setText(QString::fromUtf8(c.start));
    edit->beeps = 0;
    QTest::keyClicks(edit, QString::fromLatin1(c.typed));
    // A refused key leaves the text exactly as it was.
    EXPECT_EQ(edit->text(), QString::fromUtf8(c.start));
    EXPECT_EQ(edit->beeps, 1);
    EXPECT_EQ(q7::CurrentFieldNote(), QString::fromUtf8(c.note));
    // Any next key clears the note, here one that does change the text.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(q7::CurrentFieldNote(), QString()) << "gone at the next key";
  }
}

// The keypad's decimal key types the regional decimal mark whatever the
// keyboard layout sends, and the calculator takes it as its decimal point.
TEST_F(TarvoNumberEditTest, KeypadDecimalKeyTypesTheRegionalMark) {
  // Four runs: each regional mark combined with each mark the keypad key may send.
  for (const QChar regional : {QChar(u'.'), QChar(u',')}) {
    // The group mark is always the other one.
    q7::InitLocaleSettings(regional, regional == u'.' ? QChar(u',') : QChar(u'.'), u'/');
    for (const char sent : {'.', ','}) {
      SCOPED_TRACE(QStringLiteral("regional %1, keypad sends %2").arg(regional).arg(QChar(sent)).toStdString());
      Configure(Rate());
      Enter();
      edit->setText(QString());
      QTest::keyClick(edit, '0');
      // KeypadModifier marks the key as coming from the keypad; Key_Period and Key_Comma must both
      // type the regional mark.
      QTest::keyClick(edit, sent == '.' ? Qt::Key_Period : Qt::Key_Comma, Qt::KeypadModifier);
      QTest::keyClick(edit, Qt::Key_5, Qt::KeypadModifier);
      EXPECT_EQ(edit->text(), u'0' + QString(regional) + u'5');
      EXPECT_EQ(edit->AsFloat(), 0.5);
      EXPECT_EQ(edit->beeps, 0);

      // OpenCalculator is used only with the button switched on, as in the other calculator tests.
      edit->SetShowButton(true);
      edit->OpenCalculator();
      TCalculatorPopup *calculator = edit->Calculator();
      calculator->PressButton(TCalculatorPopup::ClearAll);
      QTest::keyClick(calculator, '2');
      QTest::keyClick(calculator, sent == '.' ? Qt::Key_Period : Qt::Key_Comma, Qt::KeypadModifier);
      QTest::keyClick(calculator, '5');
      EXPECT_EQ(calculator->Value(), 2.5);
      calculator->Close();
      // Leaving puts the focus outside, so Enter in the next run is a real entry.
      Leave();
    }
  }
}

struct ExitCase {
  const char *name;
  Config config;
  const char *text;  // typed state when the focus leaves
  const char *expected;
};

TEST_F(TarvoNumberEditTest, LeavingTheFieldFormats) {
  // Traces: "1.500" becomes "1.50" because the extra digits are zeros, whereas "1.505" in the next
  // test is refused. "1.234.567,5" is read with "." as groups and "," as the decimal mark. "5" in
  // an Entero field with two decimals leaves as "5.00", unlike SetInitText in
  // EnteroRendersInitTextWithoutDecimals.
  const ExitCase cases[] = {
      {"empty shows zero", Config{}, "", "0.00"},
      {"empty percent field", Rate(), "", "0.00%"},
      {"lone percent sign", Rate(), "%", "0.00%"},
      {"the other mark", Config{}, "0,5", "0.50"},
      {"groups with the other marks", Config{}, "1.234.567,5", "1,234,567.50"},
      {"a single mark and three digits read as the region says", Config{}, "1,234", "1,234.00"},
      {"trailing zeros beyond the decimals", Config{}, "1.500", "1.50"},
      {"negative within the range", WithMin(Config{}, -5000), "-1234.5", "-1,234.50"},
      {"thousands separators", Config{}, "1234.5", "1,234.50"},
      {"thousands separators hidden", WithHiddenSeparator(Config{}), "1234.5", "1234.50"},
      {"percent field", Rate(), "12.5%", "12.50%"},
      {"typed percent kept for Ambos", WithPorcent(Max100(), TTarvoNumberEdit::Ambos), "7%", "7.00%"},
      {"year stays as typed", Year(), "1999", "1999"},
      {"Entero uses the decimals on leaving", WithTipo(Config{}, TTarvoNumberEdit::Entero), "5", "5.00"},
  };
  for (const ExitCase &c : cases) {
    SCOPED_TRACE(c.name);
    Configure(c.config);
    // A known InitText is set, to compare against after leaving.
    edit->SetInitText(3);
    const double initText = edit->InitText();
    Enter();
    edit->setText(QString::fromLatin1(c.text));
    Leave();
    EXPECT_EQ(edit->text(), QString::fromLatin1(c.expected));
    EXPECT_EQ(edit->InitText(), initText) << "leaving keeps InitText";
  }
}

// A text the field cannot take is not replaced by another number: it stays as
// typed, the focus comes back and the field says why.
TEST_F(TarvoNumberEditTest, LeavingWithARefusedTextKeepsTheFocus) {
  // "1050%" is over the Rate maximum of 100. "1.2.3" fits no grouping, so it is no number. "5" is
  // under the minimum of 10.
  const ExitCase cases[] = {
      {"lone minus", WithMin(Config{}, -10), "-", "No es un número"},
      {"groups that are no groups", Config{}, "1.2.3", "No es un número"},
      {"below the minimum", WithMin(Max100(), 10), "5", "Debe estar entre 10.00 y 100.00"},
      {"over the maximum after a mark was deleted", Rate(), "1050%", "Debe estar entre 0.00 y 100.00"},
      {"a third decimal", Config{}, "1.505", "Dos decimales como máximo"},
  };
  for (const ExitCase &c : cases) {
    SCOPED_TRACE(c.name);
    Configure(c.config);
    Enter();
    edit->setText(QString::fromLatin1(c.text));
    edit->beeps = 0;
    other->setFocus(Qt::TabFocusReason);
    // QTRY_VERIFY keeps processing events until the condition holds or the time runs out, so a
    // focus that comes back later is still seen.
    QTRY_VERIFY(edit->hasFocus());
    EXPECT_EQ(edit->text(), QString::fromLatin1(c.text));
    EXPECT_EQ(edit->beeps, 1);
    EXPECT_EQ(q7::CurrentFieldNote(), QString::fromUtf8(c.expected));
    EXPECT_FALSE(edit->Acceptable());
    // "10" fits every case here (-10 up, 10 to 100, 0 to 100, two decimals), so the ASSERT in
    // Leave holds.
    edit->setText(QStringLiteral("10"));
    Leave();
  }
}

// Another window taking the activation (a message box, another program) is no
// exit: the half-typed year is not replaced by the minimum behind the user's
// back, and coming back is no new entry. Leaving for real formats as usual.
TEST_F(TarvoNumberEditTest, AnotherWindowActivatedIsNoExit) {
  // With a minimum of 1990, a bare "20" would be refused on a real exit.
  Configure(WithMin(Year(), 1990));
  Enter();
  edit->setText(QStringLiteral("20"));
  // A separate top-level window takes the activation from the test window.
  QWidget box;
  box.setFixedSize(100, 50);
  box.show();
  QApplication::setActiveWindow(&box);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
  EXPECT_EQ(edit->text(), "20");
  QApplication::setActiveWindow(window.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  ASSERT_TRUE(edit->hasFocus());
  EXPECT_EQ(edit->text(), "20");
  // The key lands behind "20", so coming back did not select the text.
  QTest::keyClick(edit, '2');
  EXPECT_EQ(edit->text(), "202");
  other->setFocus(Qt::TabFocusReason);
  QTRY_VERIFY(edit->hasFocus());
  EXPECT_EQ(edit->text(), "202") << "not replaced by the minimum";
  // No decimals in the note, because Year has zero decimals.
  EXPECT_EQ(q7::CurrentFieldNote(), "Debe estar entre 1990 y 9999");
}

TEST_F(TarvoNumberEditTest, EnteroRendersInitTextWithoutDecimals) {
  Configure(WithTipo(Config{}, TTarvoNumberEdit::Entero));
  edit->SetInitText(1234);
  // Entero with two decimals shows no decimals from SetInitText but keeps the group mark; Year
  // hides that mark as well.
  EXPECT_EQ(edit->text(), "1,234");
  Configure(Year());
  edit->SetInitText(1999);
  EXPECT_EQ(edit->text(), "1999");
}

TEST_F(TarvoNumberEditTest, EnteringRemovesThousandsSeparators) {
  Configure(Rate());
  // The Rate maximum of 100 is raised on the field, so 1234.5 fits.
  edit->SetMaxValor(10000);
  edit->SetInitText(1234.5);
  ASSERT_EQ(edit->text(), "1,234.50%");
  Enter();
  EXPECT_EQ(edit->text(), "1234.50%");
  EXPECT_EQ(edit->selectedText(), "1234.50%") << "entry by Tab keeps everything selected";
}

// A paste is read by the same rule as typing; what the field cannot take is
// said, and nothing changes.
TEST_F(TarvoNumberEditTest, PasteReadsTheNumberOrSaysWhyNot) {
  // Traces: "  -3 " loses its blanks and is -3, below the minimum 0. "1,234.56" is 1234.56, over
  // 100. "0,5" takes the comma as the decimal mark and shows "0.50%". Only that case has no note.
  const struct {
    const char *clip;
    const char *text;
    const char *note;
  } cases[] = {
      {"1,234.56", "7.00%", "Debe estar entre 0.00 y 100.00"}, {"doce", "7.00%", "No es un número"},
      {"  -3 ", "7.00%", "Debe estar entre 0.00 y 100.00"},    {"0,5", "0.50%", ""},
      {"12.345", "7.00%", "Dos decimales como máximo"},
  };
  // Configured once; SetInitText(7) puts "7.00%" back before each case.
  Configure(Rate());
  for (const auto &c : cases) {
    SCOPED_TRACE(c.clip);
    edit->SetInitText(7);
    // A fresh spy for each case, so the count covers that paste only.
    QSignalSpy pasted(edit, &TTarvoNumberEdit::OnPaste);
    QGuiApplication::clipboard()->setText(QString::fromLatin1(c.clip));
    Enter();
    edit->PasteRequest();
    EXPECT_EQ(edit->text(), QString::fromLatin1(c.text));
    EXPECT_EQ(q7::CurrentFieldNote(), QString::fromUtf8(c.note));
    // OnPaste is emitted only for a paste that was taken.
    EXPECT_EQ(pasted.count(), QByteArray(c.note).isEmpty() ? 1 : 0);
    // The clipboard keeps what the user copied.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromLatin1(c.clip));
    Leave();
  }
}

// A rate pasted with its percent sign is taken by the fields that show one.
TEST_F(TarvoNumberEditTest, PastedRateKeepsItsPercentSign) {
  // Surrounding blanks do not stop a rate. A Numero field refuses the "%", so "7" stays as it was
  // set.
  const struct {
    const char *name;
    Config config;
    const char *clip;
    const char *want;
  } cases[] = {
      {"rate field", Rate(), "12.5%", "12.50%"},
      {"percent allowed", WithPorcent(Max100(), TTarvoNumberEdit::Ambos), " 12.5% ", "12.50%"},
      {"no percent in a number field", Max100(), "12.5%", "7"},
  };
  for (const auto &c : cases) {
    Configure(c.config);
    Enter();
    edit->setText(QStringLiteral("7"));
    QGuiApplication::clipboard()->setText(QString::fromLatin1(c.clip));
    edit->PasteRequest();
    EXPECT_EQ(edit->text(), QString::fromLatin1(c.want)) << c.name;
    Leave();
  }
}

TEST_F(TarvoNumberEditTest, ContextMenuPasteGoesThroughThePasteRequest) {
  Configure(Max100());
  QGuiApplication::clipboard()->setText(QStringLiteral("25"));
  Enter();
  // A keyboard-reason event at a point inside the field; the menu then shows as the active popup.
  QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(edit, &event);
  auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  // QLineEdit's standard context menu gives its actions object names, among them "edit-paste".
  QAction *paste = menu->findChild<QAction *>(QStringLiteral("edit-paste"));
  ASSERT_NE(paste, nullptr);
  paste->trigger();
  // Closed so the popup does not linger into the checks or later tests.
  menu->close();
  EXPECT_EQ(edit->text(), "25.00");
}

TEST_F(TarvoNumberEditTest, ReadOnlyFieldIgnoresPaste) {
  Configure(Year());
  edit->SetInitText(2020);
  // The field is never entered; read-only alone must block the paste.
  edit->setReadOnly(true);
  QGuiApplication::clipboard()->setText(QStringLiteral("1999"));
  edit->PasteRequest();
  EXPECT_EQ(edit->text(), "2020");
}

TEST_F(TarvoNumberEditTest, CutAndClearAreAnnouncedBeforeTheyHappen) {
  Enter();
  edit->setText(QStringLiteral("123"));
  QStringList seen;
  // Each slot records the text at the moment the signal is emitted.
  QObject::connect(edit, &TTarvoNumberEdit::OnCut, edit, [&] { seen << "cut:" + edit->text(); });
  QObject::connect(edit, &TTarvoNumberEdit::OnClear, edit, [&] { seen << "clear:" + edit->text(); });

  // Selects the "2" in "123".
  edit->setSelection(1, 1);
  QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(edit->text(), "13");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "2");

  // Selects the "1" in "13".
  edit->setSelection(0, 1);
  edit->ClearRequest();
  EXPECT_EQ(edit->text(), "3");
  // Both records show the text before the change, so each signal comes first.
  EXPECT_EQ(seen, QStringList({"cut:123", "clear:13"}));
}

TEST_F(TarvoNumberEditTest, DecimalesZeroOnTheDefaultMaximum) {
  TTarvoNumberObject settings;
  settings.SetDecimales(0);
  // DefaultMaxValor, 9999999999999.99, rounded to no decimals gives 10000000000000.
  EXPECT_EQ(settings.MaxValor(), 10000000000000.0);
}

TEST_F(TarvoNumberEditTest, SettingsKeepTheBoundsInOrder) {
  TTarvoNumberObject s;
  // Trace: 12.345678 is stored as 12.35; a value of 50 is lowered to 12.35; a minimum of 20 is
  // held at 12.35; a maximum of 5 stays 12.35, not below the minimum; then with a minimum of -3, a
  // value of -10 is raised to -3.
  s.SetMaxValor(12.345678);
  EXPECT_EQ(s.MaxValor(), 12.35) << "stored rounded to the decimals";
  s.SetActValor(50);
  EXPECT_EQ(s.ActValor(), 12.35) << "value lowered to the maximum";
  s.SetMinValor(20);
  EXPECT_EQ(s.MinValor(), 12.35) << "minimum not above the maximum";
  s.SetMaxValor(5);
  EXPECT_EQ(s.MaxValor(), 12.35) << "maximum not below the minimum";
  s.SetMinValor(-3);
  s.SetActValor(-10);
  EXPECT_EQ(s.ActValor(), -3);

  TTarvoNumberObject copy;
  copy.SetDecimales(0);
  // Assign copies the bounds but keeps the target's own decimals.
  copy.Assign(&s);
  EXPECT_EQ(copy.MaxValor(), 12.35);
  EXPECT_EQ(copy.Decimales(), 0) << "decimals are not copied";
}

// What the base form does when a window is created: two decimals on every
// field designed with decimals, and the value rendered again.
TEST_F(TarvoNumberEditTest, BaseFormDecimalsCallRendersAgain) {
  edit->SetDecimales(5);
  edit->SetInitText(1.23456);
  ASSERT_EQ(edit->text(), "1.23456");
  // The kept InitText, still 1.23456, is rendered again through SetInitText and shows as "1.23".
  edit->TarvoNumberObject()->SetDecimales(q7::LibraryDefaults().DefaultDecimals);
  edit->SetInitText(edit->InitText());
  EXPECT_EQ(edit->text(), "1.23");
}

TEST_F(TarvoNumberEditTest, ReadingTheValue) {
  struct Case {
    const char *text;
    double asFloat;
    int asInteger;
  } cases[] = {
      {"1,234.50%", 1234.5, 1234}, {"2.5", 2.5, 2}, {"3.5", 3.5, 4}, {"-2.5", -2.5, -2}, {"-", 0, 0}, {"", 0, 0},
  };
  // Ambos lets "%" in and the minimum of -10 allows negatives; the texts are set without entering
  // the field.
  Configure(WithMin(WithPorcent(Config{}, TTarvoNumberEdit::Ambos), -10));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    edit->setText(QString::fromLatin1(c.text));
    EXPECT_EQ(edit->AsFloat(), c.asFloat);
    EXPECT_EQ(edit->AsInteger(), c.asInteger);
  }
}

TEST_F(TarvoNumberEditTest, ProgramChangesAreNotUserEdits) {
  QSignalSpy changed(edit, &TTarvoNumberEdit::valueChanged);
  QSignalSpy edited(edit, &TTarvoNumberEdit::valueEdited);
  edit->SetInitText(12);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(edited.count(), 0);
  Enter();
  // Clearing through setText is no edit either: after it, only the key brings the count to 1.
  edit->setText(QString());
  QTest::keyClick(edit, '7');
  ASSERT_EQ(edited.count(), 1);
  // The signal carries the new value as a double.
  EXPECT_EQ(edited.last().at(0).toDouble(), 7.0);
}

// A click that enters the field: over a zero the typing replaces it, over a
// value the caret stays where the click put it.
TEST_F(TarvoNumberEditTest, AClickIntoAZeroSelectsIt) {
  const struct {
    const char *name;
    double value;
    const char *typed;
    const char *expected;
  } cases[] = {
      {"zero", 0, "150.25", "150.25"},
      {"a value", 12.5, "9", "912.50"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Configure(Config{});
    // The focus is taken away first, so the click is a real entry and the value shows formatted.
    Leave();
    edit->SetInitText(c.value);
    // A click near the left edge; for 12.5 the caret lands at 0, so "9" gives "912.50".
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
    ASSERT_TRUE(edit->hasFocus());
    QTest::keyClicks(edit, QString::fromLatin1(c.typed));
    EXPECT_EQ(edit->text(), QString::fromLatin1(c.expected));
  }
}

TEST_F(TarvoNumberEditTest, RegionalSeparatorsCommaDecimal) {
  q7::InitLocaleSettings(u',', u'.', u'/');
  edit->SetInitText(1234.5);
  // With "," as decimal and "." as group, 1234.5 shows as "1.234,50"; entering drops the group
  // mark.
  EXPECT_EQ(edit->text(), "1.234,50");
  EXPECT_EQ(edit->AsFloat(), 1234.5);
  Enter();
  EXPECT_EQ(edit->text(), "1234,50");
  edit->setText(QString());
  // The "." is taken as the decimal mark, the other mark, and "," as a second mark is refused,
  // giving one beep.
  QTest::keyClicks(edit, QStringLiteral("3.,5"));
  EXPECT_EQ(edit->text(), "3.5");
  EXPECT_EQ(edit->beeps, 1);
  EXPECT_EQ(edit->AsFloat(), 3.5);
  QGuiApplication::clipboard()->setText(QStringLiteral("1.234,56"));
  // Read as 1234.56 with groups and a comma decimal.
  edit->PasteRequest();
  EXPECT_EQ(edit->text(), "1.234,56");
}

TEST_F(TarvoNumberEditTest, AltDownOpensTheCalculatorOnlyWithTheButton) {
  Configure(Rate());
  Enter();
  QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
  EXPECT_FALSE(edit->CalculatorOpen());
  // Without the button, Alt keys type nothing.
  QTest::keyClick(edit, Qt::Key_5, Qt::AltModifier);
  EXPECT_EQ(edit->text(), "0.00%") << "Alt keys are discarded without the button";

  // The button is an action found by object name and is hidden until ShowButton.
  auto *button = edit->findChild<QAction *>(QStringLiteral("CalculatorButton"));
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->isVisible());

  edit->SetShowButton(true);
  QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
  EXPECT_TRUE(edit->CalculatorOpen());
  edit->Calculator()->Close();
  ASSERT_FALSE(edit->CalculatorOpen());
  EXPECT_TRUE(button->isVisible());
  button->trigger();
  EXPECT_TRUE(edit->CalculatorOpen()) << "the field's button opens the calculator";
  edit->Calculator()->Close();
}

TEST_F(TarvoNumberEditTest, TheCalculatorButtonShowsItsArrow) {
  // The arrow is taken from the style when the button is first to be seen,
  // whichever comes first: the button switched on or the field shown.
  const struct {
    const char *name;
    bool buttonBeforeShow;
  } cases[] = {{"button on, then the field shown", true}, {"field shown, then the button on", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The holder is local, so the field goes with it at the end of each run.
    QWidget holder;
    auto *field = new TTarvoNumberEdit(&holder);
    auto *button = field->findChild<QAction *>(QStringLiteral("CalculatorButton"));
    ASSERT_NE(button, nullptr);
    if (c.buttonBeforeShow) field->SetShowButton(true);
    holder.show();
    if (!c.buttonBeforeShow) field->SetShowButton(true);
    EXPECT_TRUE(button->isVisible());
    EXPECT_FALSE(button->icon().isNull());
  }
}

TEST_F(TarvoNumberEditTest, CalculatorResultAppliesToTheField) {
  struct Case {
    const char *name;
    const char *keys;  // typed into the calculator, then Enter (the result button)
    const char *expected;
  } cases[] = {
      {"computed value", "2*3.5=", "7.00%"},
      {"rounded to the field's decimals", "2/3=", "0.67%"},
  };
  // With a minimum of 0.5, both results, 7 and 0.67, are in range.
  Configure(WithMin(Rate(), 0.5));
  edit->SetShowButton(true);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Enter();
    // Cleared so that isModified below can only come from the result.
    edit->setModified(false);
    QSignalSpy pasted(edit, &TTarvoNumberEdit::OnPaste);
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(edit->CalculatorOpen());
    TCalculatorPopup *calculator = edit->Calculator();
    calculator->PressButton(TCalculatorPopup::ClearAll);
    QTest::keyClicks(calculator, QString::fromLatin1(c.keys));
    QTest::keyClick(calculator, Qt::Key_Return);
    EXPECT_FALSE(edit->CalculatorOpen());
    EXPECT_EQ(edit->text(), QString::fromLatin1(c.expected));
    EXPECT_EQ(pasted.count(), 1);
    EXPECT_TRUE(edit->isModified());
    EXPECT_TRUE(edit->hasFocus());
    // After the result the caret is at the end with nothing selected.
    EXPECT_EQ(edit->cursorPosition(), edit->text().size());
    EXPECT_FALSE(edit->hasSelectedText());
  }
}

// A result outside the field's range is refused in words, not replaced by a
// bound; the calculator stays open to put it right.
TEST_F(TarvoNumberEditTest, CalculatorResultOutOfRangeIsRefused) {
  Configure(WithMin(Rate(), 0.5));
  edit->SetShowButton(true);
  edit->SetInitText(7);
  // "500" without "=" is handed over as typed, over 100; "1-6=" gives -5, below 0.5.
  for (const char *keys : {"500", "1-6="}) {
    SCOPED_TRACE(keys);
    Enter();
    edit->OpenCalculator();
    TCalculatorPopup *calculator = edit->Calculator();
    calculator->PressButton(TCalculatorPopup::ClearAll);
    QTest::keyClicks(calculator, QString::fromLatin1(keys));
    QTest::keyClick(calculator, Qt::Key_Return);
    EXPECT_TRUE(edit->CalculatorOpen());
    EXPECT_EQ(edit->text(), "7.00%");
    EXPECT_EQ(q7::CurrentFieldNote(), "Debe estar entre 0.50 y 100.00");
    calculator->Close();
  }
}

TEST_F(TarvoNumberEditTest, CalculatorStartsFromTheFieldAndIgnoresOtherButtons) {
  edit->SetShowButton(true);
  edit->SetInitText(12.5);
  Enter();
  edit->OpenCalculator();
  TCalculatorPopup *calculator = edit->Calculator();
  EXPECT_EQ(calculator->Value(), 12.5);
  // The display shows 12.5 without the field's trailing zero.
  EXPECT_EQ(calculator->DisplayText(), "12.5");
  calculator->PressButton(TCalculatorPopup::Equals);
  // Neither "=" nor a digit hands a value to the field.
  calculator->PressButton(TCalculatorPopup::Digit0 + 4);
  EXPECT_TRUE(edit->CalculatorOpen());
  EXPECT_EQ(edit->text(), "12.50");
  calculator->PressButton(TCalculatorPopup::Divide);
  calculator->PressButton(TCalculatorPopup::Digit0);
  calculator->PressButton(TCalculatorPopup::Result);
  // Dividing by zero and pressing Result gives "Error".
  EXPECT_EQ(calculator->DisplayText(), "Error");
  EXPECT_TRUE(edit->CalculatorOpen()) << "an error is not handed to the field";
  EXPECT_EQ(edit->text(), "12.50");
  calculator->Close();
}

// Entering the field asks the owning base form to show its hint.
class HintRecordingForm : public TEForm {
 public:
  QStringList hints;
  // Records every text the field sends, empty ones included.
  void ShowHintText(const QString &text) override { hints << text; }
};

TEST(TarvoNumberEditOnForm, EnteringShowsTheHintOnTheForm) {
  HintRecordingForm form;
  auto *field = new TTarvoNumberEdit(&form);
  auto *before = new QLineEdit(&form);
  // Moved so the two fields do not overlap.
  before->move(0, 40);
  field->SetHint(QStringLiteral("Indique la alicuota del impuesto"));
  form.show();
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  before->setFocus(Qt::OtherFocusReason);
  // Cleared after the line edit takes the focus, so only the field's entry is counted.
  form.hints.clear();
  field->setFocus(Qt::OtherFocusReason);
  EXPECT_TRUE(form.hints.contains(QStringLiteral("Indique la alicuota del impuesto")));

  before->setFocus(Qt::OtherFocusReason);
  field->SetShowHint(false);
  form.hints.clear();
  field->setFocus(Qt::OtherFocusReason);
  EXPECT_FALSE(form.hints.isEmpty());
  // With ShowHint off a hint is still sent, and it is empty.
  EXPECT_TRUE(form.hints.last().isEmpty()) << "ShowHint off gives an empty status text";
}

}  // namespace

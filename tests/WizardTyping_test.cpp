// The wizard as a person uses it: the window shown, every value typed with
// real key events into the field that has the focus, fields reached with
// Enter, pages changed with the accelerators, and the value each flow leaves
// in the module's tables after "&Finalizar".
#include "controls/CalculatorPopup.h"
#include "controls/FieldNote.h"
#include "controls/LibrarySettings.h"
#include "controls/MemoTarvo.h"
#include "controls/ProgramEnd.h"
#include "controls/TarvoDateEdit.h"
#include "controls/TarvoEdit.h"
#include "controls/TarvoNumberEdit.h"
#include "store/NumberFormat.h"
#include "store/moduledata/PriceIndex.h"
#include "store/history/RestorePoint.h"
#include "support/WizardFixture.h"
#include "wizard/q7UpdateModulo.h"

#include <QApplication>
#include <QClipboard>
#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QCalendarWidget>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

QString S(const char *utf8) { return QString::fromUtf8(utf8); }

class WizardTypingTest : public q7test::WizardFixture {
 public:  // the flows' steps call these
  QWidget *Focused() const { return QApplication::focusWidget(); }
  QString FocusName() const { return Focused() ? Focused()->objectName() : QStringLiteral("<none>"); }

  // Typed into the field that has the focus, as it stands.
  void Keys(const QString &text) { QTest::keyClicks(Focused(), text); }
  void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(Focused(), key, mods); }
  void Enter(int times = 1) {
    for (int i = 0; i < times; ++i) Key(Qt::Key_Return);
  }
  // A button's accelerator; the button clicks after its short animation.
  void Alt(Qt::Key key) {
    Key(key, Qt::AltModifier);
    QTest::qWait(250);
  }
  // "&Siguiente" until "&Finalizar" shows, then "&Finalizar", by their accelerators.
  void NextUntilFinish() {
    for (int i = 0; i < 6 && form->BGrabar001->isHidden(); ++i) Alt(Qt::Key_S);
    ASSERT_FALSE(form->BGrabar001->isHidden());
  }
  void NextUntilFinishThenFinish() {
    NextUntilFinish();
    Alt(Qt::Key_F);
    ASSERT_FALSE(form->PanelFinal->isHidden()) << messages.Texts().join(u'|').toStdString();
  }

  QString Setting(const char *field) const {
    return Text(form->DataFolder + form->SettingsTable,
                S("SELECT ") + S(field) + S(" FROM ") + QString(form->SettingsTable).remove(S(".dat")));
  }
  QString Company(const char *field) const {
    return Text(QStringLiteral("sempresas.dat"),
                S("SELECT ") + S(field) + S(" FROM sempresas WHERE FE_CODIGO = '001'"));
  }
  QString HotelConfig(const char *field) const {
    return Text(program + QStringLiteral("/EMPRE003/DATA/q7Config.dat"), S("SELECT ") + S(field) + S(" FROM q7Config"));
  }
};

struct Flow {
  const char *name;
  QStringList args;
  std::function<void(WizardTypingTest &)> type;
  std::function<QString(WizardTypingTest &)> stored;  // read after "&Finalizar"
  QString want;
};

TEST_F(WizardTypingTest, TypedFlowsLeaveTheValueMeant) {
  using T = WizardTypingTest;
  const QString demo = QStringLiteral(" FROM q7CEmpresas WHERE CODIGO = 'DEMO'");
  QString addressBefore;
  const Flow flows[] = {
      {"Contabilidad: the year typed over the year shown",
       {"2"},
       [](T &t) { t.Keys(S("2025")); },
       [&](T &t) { return t.Text(S("DataSistema/q7CEmpresas.dat"), S("SELECT FECHA_INIEJER") + demo); },
       S("2025-01-01")},
      {"Nómina: the year typed over the year shown",
       {"3"},
       [](T &t) { t.Keys(S("2025")); },
       [](T &t) {
         return t.Text(S("DataSistema/q7Nominas.dat"), S("SELECT FNO_ANOCURSO FROM q7Nominas WHERE FNO_CODIGO = 1"));
       },
       S("2025")},
      {"taxes: \".5\" over a rate",
       {"1", "001"},
       [](T &t) {
         t.Alt(Qt::Key_S), t.Alt(Qt::Key_S), t.Alt(Qt::Key_S);  // the taxes page, on the first tax's name
         t.Enter();
         t.Keys(S(".5"));
       },
       [](T &t) { return t.Setting("MTO_IMPUESTO1"); },
       S("5000")},
      {"taxes: \"-5\" over a rate that takes no negatives",
       {"1", "001"},
       [](T &t) {
         t.Alt(Qt::Key_S), t.Alt(Qt::Key_S), t.Alt(Qt::Key_S);
         t.Enter();
         t.Keys(S("-5"));
       },
       [](T &t) { return t.Setting("MTO_IMPUESTO1"); },
       S("50000")},
      {"price index: \"7\" into January after Incluir",
       {"2"},
       [](T &t) {
         t.Alt(Qt::Key_S);
         QTest::mouseClick(t.form->BIncluir009, Qt::LeftButton);
         t.Keys(S("7"));
         QTest::mouseClick(t.form->ToolButton5, Qt::LeftButton);
       },
       [](T &t) {
         const QByteArray blob =
             t.Value(S("DataSistema/q7CIndPrec.dat"), S("SELECT VALORES FROM q7CIndPrec WHERE ANO = 2025"))
                 .toByteArray();
         return QString::number(q7::ValoresImage::FromBlob(blob).Month(1));
       },
       S("7")},
      {"period: \"1/5/2024\" and \"31/5/2024\"",
       {"1", "001"},
       [](T &t) {
         t.Alt(Qt::Key_S), t.Alt(Qt::Key_S);  // the period page, on its start
         t.Keys(S("1/5/2024"));
         t.Enter();
         t.Keys(S("31/5/2024"));
       },
       [](T &t) { return t.Setting("FECHA_INICIOPERIODO") + u' ' + t.Setting("FECHA_FINALPERIODO"); },
       S("2024-05-01 2024-05-31")},
      {"company: the address memo walked with Enter",
       {"1", "001"},
       [&](T &t) {
         addressBefore = t.Company("FE_DIRECCION1");
         t.Enter(2);  // NIT, R.I.F., then the address
         ASSERT_EQ(t.FocusName(), QStringLiteral("EDirEmpre"));
         for (int i = 0; i < 4 && t.FocusName() == QStringLiteral("EDirEmpre"); ++i) t.Enter();
         EXPECT_EQ(t.FocusName(), QStringLiteral("ERepreEmpre"));
       },
       [](T &t) { return t.Company("FE_DIRECCION1"); },
       QString()},
      {"company: a three-line address typed into an empty memo, Ctrl+Enter between its lines",
       {"1", "001"},
       [](T &t) {
         t.form->Field<TMemoTarvo>("EDirEmpre")->SetText(QString());
         t.Enter(2);
         const auto newLine = [&t] { t.Key(Qt::Key_Return, Qt::ControlModifier); };
         t.Keys(S("Calle 1")), newLine(), t.Keys(S("Piso 2")), newLine(), t.Keys(S("Caracas"));
         EXPECT_GE(t.form->Field<TMemoTarvo>("EDirEmpre")->VisibleLineCount(), 3) << "every line it holds shows";
         newLine();
         EXPECT_EQ(q7::CurrentFieldNote(), S("Máximo 3 líneas"));
         t.Enter();
         EXPECT_EQ(t.FocusName(), QStringLiteral("ERepreEmpre"));
       },
       [](T &t) { return t.Company("FE_DIRECCION1"); },
       S("Calle 1\r\nPiso 2\r\nCaracas")},
      {"company: \"Calle 5\" typed over the address reached with Enter",
       {"1", "001"},
       [](T &t) {
         t.Enter(2);
         ASSERT_EQ(t.FocusName(), QStringLiteral("EDirEmpre"));
         t.Keys(S("Calle 5"));
         t.Enter();
         EXPECT_EQ(t.FocusName(), QStringLiteral("ERepreEmpre"));
       },
       [](T &t) { return t.Company("FE_DIRECCION1"); },
       S("Calle 5")},
      {"company: \"Calle 5\", Ctrl+Enter, \"Bogota\" over the address reached with Tab",
       {"1", "001"},
       [](T &t) {
         t.Key(Qt::Key_Tab), t.Key(Qt::Key_Tab);
         ASSERT_EQ(t.FocusName(), QStringLiteral("EDirEmpre"));
         t.Keys(S("Calle 5")), t.Key(Qt::Key_Return, Qt::ControlModifier), t.Keys(S("Bogota"));
         t.Enter();
       },
       [](T &t) { return t.Company("FE_DIRECCION1"); },
       S("Calle 5\r\nBogota")},
      {"company: the postal address typed over on the page Alt+S opens",
       {"1", "001"},
       [](T &t) {
         t.Alt(Qt::Key_S);
         ASSERT_EQ(t.FocusName(), QStringLiteral("EDirPostalEmpre"));
         t.Keys(S("Apartado 10"));
       },
       [](T &t) { return t.Company("FE_DIRECCION2"); },
       S("Apartado 10")},
      {"company: Alt+A and Alt+X in the NIT",
       {"1", "001"},
       [](T &t) {
         t.Keys(S("900"));
         t.Key(Qt::Key_A, Qt::AltModifier);
         t.Key(Qt::Key_X, Qt::AltModifier);
       },
       [](T &t) { return t.Company("FE_NIT"); },
       S("900")},
      {"country: Colombia chosen with Up from Panama",
       {"1", "INT"},
       [](T &t) {
         ASSERT_EQ(t.FocusName(), QStringLiteral("RadioBP4")) << "the chosen country has the focus";
         t.Key(Qt::Key_Up), t.Key(Qt::Key_Up), t.Key(Qt::Key_Up);
         EXPECT_TRUE(t.form->RadioBP[0]->isChecked());
         t.Alt(Qt::Key_S);
       },
       [](T &t) { return t.Setting("IMPUESTO1") + u' ' + t.Setting("MTO_IMPUESTO1"); },  // Colombia's tax
       S("IVA 190000")},
      {"Escape after typing, answered No",
       {"1", "001"},
       [](T &t) {
         t.Keys(S("123"));
         t.messages.Answer(q7::MbNo);
         t.Key(Qt::Key_Escape);
         ASSERT_EQ(t.messages.Texts().size(), 1);
         EXPECT_TRUE(t.messages.Texts()[0].startsWith(S("Si cancela la aplicación")));
         t.messages.Clear();
         EXPECT_TRUE(t.form->isVisible());
         EXPECT_FALSE(q7::ProgramEndRequested());
       },
       [](T &t) { return t.Company("FE_NIT"); },
       S("123")},
      {"hotel: a current date outside the period left with Alt+S",
       {"5"},
       [](T &t) {
         t.Enter(3);  // description, start, end, then the current date
         ASSERT_EQ(t.FocusName(), QStringLiteral("EFechaActualHotel"));
         t.Keys(S("1/6/2024"));
         t.Alt(Qt::Key_S);
         EXPECT_EQ(t.form->PageControlHotel->currentIndex(), 0);
         EXPECT_EQ(t.FocusName(), QStringLiteral("EFechaActualHotel"));
         t.Keys(S("20/4/2024"));
       },
       [](T &t) { return t.HotelConfig("FCO_LASTAUDIT"); },
       S("2024-04-19")},
  };
  const QString shots = qEnvironmentVariable("Q7_SCREENSHOT_DIR");
  int shot = 0;
  for (const Flow &flow : flows) {
    SCOPED_TRACE(flow.name);
    FreshFolders();
    Open(flow.args);
    ShowActive();
    flow.type(*this);
    // The window as the flow's typing left it, to look at.
    if (!shots.isEmpty()) form->grab().save(shots + QStringLiteral("/typing%1.png").arg(++shot));
    NextUntilFinishThenFinish();
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u'|').toStdString();
    const QString want = flow.want.isNull() ? addressBefore : flow.want;
    EXPECT_EQ(flow.stored(*this), want);
  }
}

// Every way a person types 0,5 % and 1 234,56 under each locale of the
// suite's users, with real keys (the keypad's decimal key included) reaching
// the field, ends in the value meant read back from the table after
// "&Finalizar", or in a refusal said beside the field.
class WizardTypingUnderLocale : public WizardTypingTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(WizardTypingUnderLocale, EveryWayOfTypingANumberStoresTheValueMeant) {
  enum Field { RateField, IndexField };
  // Typed: D the locale's decimal mark, O the other mark, G the locale's
  // group mark, K / k the keypad's decimal key sending "." / ",". In the
  // note, {D} is the locale's decimal mark.
  const struct {
    const char *name;
    Field field;
    const char *typed;
    double stored;
    const char *note;  // said beside the field after the last key; "" none
  } cases[] = {
      {"own mark", RateField, "0D5", 0.5, ""},
      {"other mark", RateField, "0O5", 0.5, ""},
      {"keypad sending \".\"", RateField, "0K5", 0.5, ""},
      {"keypad sending \",\"", RateField, "0k5", 0.5, ""},
      {"a third decimal", RateField, "0D505", 0.5, "Dos decimales como máximo"},
      {"over the maximum", RateField, "150", 15, "Máximo 100{D}00"},
      {"grouped, the locale's style", IndexField, "1G234D56", 1234.56, ""},
      {"grouped, the other style", IndexField, "1D234O56", 1234.56, ""},
      {"keypad", IndexField, "1234K56", 1234.56, ""},
      {"the other mark and one digit", IndexField, "1234O5", 1234.5, ""},
  };
  QLocale locale(QString::fromLatin1(GetParam()));
  locale.setNumberOptions(QLocale::DefaultNumberOptions);  // as the system's own locale groups
  q7::InitLocaleSettings(locale);
  const q7::NumberStyle &style = q7::RegionalNumbers();
  const QChar own = style.decimal, other = own == u'.' ? QChar(u',') : QChar(u'.');
  const QChar group = style.group.isEmpty() ? other : style.group[0];
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The rate is written over at each save; an included price-index year
    // needs a sample where it is not stored yet.
    if (c.field == IndexField || &c == &cases[0]) FreshFolders();
    Open(c.field == RateField ? QStringList{"1", "001"} : QStringList{"2"});
    ShowActive();
    if (c.field == RateField) {
      Alt(Qt::Key_S), Alt(Qt::Key_S), Alt(Qt::Key_S);  // the taxes page, on the first tax's name
      Enter();
      ASSERT_EQ(FocusName(), QStringLiteral("EAlicuota1"));
    } else {
      Alt(Qt::Key_S);
      QTest::mouseClick(form->BIncluir009, Qt::LeftButton);
      ASSERT_EQ(FocusName(), QStringLiteral("EIndice1"));
    }
    for (const char key : std::string(c.typed)) {
      switch (key) {
        case 'K': Key(Qt::Key_Period, Qt::KeypadModifier); break;
        case 'k': Key(Qt::Key_Comma, Qt::KeypadModifier); break;
        case 'D': Keys(QString(own)); break;
        case 'O': Keys(QString(other)); break;
        case 'G': Keys(QString(group)); break;
        default: Keys(QString(QChar(key))); break;
      }
    }
    EXPECT_EQ(q7::CurrentFieldNote(), QString::fromUtf8(c.note).replace(QStringLiteral("{D}"), QString(own)));
    // The page with its note, to look at (the note is a window of its own).
    if (const QString shots = qEnvironmentVariable("Q7_SCREENSHOT_DIR"); !shots.isEmpty() && *c.note) {
      const QString name = shots + QStringLiteral("/regional-%1-%2").arg(S(GetParam())).arg(&c - cases);
      form->grab().save(name + QStringLiteral("-page.png"));
      for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("q7FieldNote") && top->isVisible())
          top->grab().save(name + QStringLiteral("-note.png"));
    }
    if (c.field == IndexField) QTest::mouseClick(form->ToolButton5, Qt::LeftButton);
    NextUntilFinishThenFinish();
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u'|').toStdString();
    if (c.field == RateField) {
      EXPECT_EQ(Setting("MTO_IMPUESTO1").toLongLong(), qRound64(c.stored * 10000));
    } else {
      const QByteArray blob =
          Value(S("DataSistema/q7CIndPrec.dat"), S("SELECT VALORES FROM q7CIndPrec WHERE ANO = 2025")).toByteArray();
      EXPECT_DOUBLE_EQ(q7::ValoresImage::FromBlob(blob).Month(1), c.stored);
    }
  }
  q7::InitLocaleSettings(u'.', u',', u'/');
}

INSTANTIATE_TEST_SUITE_P(Locales, WizardTypingUnderLocale,
                         ::testing::Values("C", "es_CO", "es_VE", "es_ES", "es_PA", "es_MX"),
                         [](const ::testing::TestParamInfo<const char *> &locale) {
                           return std::string(locale.param);
                         });

// The regional settings as the program takes them, from the environment
// (LC_ALL): the test command runs this under C.UTF-8, a comma locale and a
// point locale. The keypad types the locale's mark, the other mark is read
// too, the fields show what they understood in the locale's way, and the
// final panel names each rate with its old and new value.
TEST_F(WizardTypingTest, NumbersFollowTheRegionalSettingsFromTheEnvironment) {
  const QString lcAll = qEnvironmentVariable("LC_ALL");
  const struct {
    const char *lcAll;
    const char *rate;   // 0,5 % shown
    const char *debit;  // 1 234,5 would not fit: 12,25 % shown
  } known[] = {
      {"C.UTF-8", "0.50%", "12.25%"},
      {"es_CO.UTF-8", "0,50%", "12,25%"},
      {"es_MX.UTF-8", "0.50%", "12.25%"},
  };
  const auto found =
      std::find_if(std::begin(known), std::end(known), [&](const auto &k) { return lcAll == QLatin1String(k.lcAll); });
  if (found == std::end(known)) GTEST_SKIP() << "no expectations for LC_ALL=" << lcAll.toStdString();
  q7::InitLocaleSettingsFromSystem();
  const q7::NumberStyle &style = q7::RegionalNumbers();
  const QChar other = style.decimal == u'.' ? QChar(u',') : QChar(u'.');

  FreshFolders();
  Open({"1", "001"});
  const double rateBefore = Setting("MTO_IMPUESTO1").toDouble() / 10000;
  ShowActive();
  Alt(Qt::Key_S), Alt(Qt::Key_S), Alt(Qt::Key_S);
  Enter();
  ASSERT_EQ(FocusName(), QStringLiteral("EAlicuota1"));
  Keys(S("0"));
  Key(Qt::Key_Period, Qt::KeypadModifier);
  Keys(S("5"));
  Enter();
  EXPECT_EQ(form->Field<TTarvoNumberEdit>("EAlicuota1")->text(), S(found->rate));
  form->Field<TTarvoNumberEdit>("EImpDebitoBancario")->setFocus(Qt::TabFocusReason);
  form->Field<TTarvoNumberEdit>("EImpDebitoBancario")->selectAll();
  Keys(S("12") + other + S("25"));
  form->Field<TTarvoEdit>("ENombreImpuesto1")->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(form->Field<TTarvoNumberEdit>("EImpDebitoBancario")->text(), S(found->debit));
  NextUntilFinishThenFinish();
  EXPECT_EQ(Setting("MTO_IMPUESTO1"), S("5000"));
  EXPECT_EQ(Setting("IMP_DEBITOBANCARIO"), S("122500"));
  if (const QString shots = qEnvironmentVariable("Q7_SCREENSHOT_DIR"); !shots.isEmpty())
    form->grab().save(shots + QStringLiteral("/regional-final-%1.png").arg(lcAll));
  const auto *summary = form->GroupBox10->findChild<QLabel *>(QStringLiteral("LResumen"));
  ASSERT_NE(summary, nullptr);
  const QString line =
      S("ssistema.dat: Alícuota 1: ") + q7::FormatPercent(rateBefore) + S(" → ") + q7::FormatPercent(0.5);
  EXPECT_TRUE(summary->text().contains(line)) << summary->text().toStdString();
  q7::InitLocaleSettings(u'.', u',', u'/');
}

// "&Finalizar" runs the hotel's current-date check as "&Siguiente" does: a
// date outside the period is never saved, and its page shows again.
TEST_F(WizardTypingTest, FinishChecksTheHotelDateToo) {
  const QString before = HotelConfig("FCO_LASTAUDIT");
  Open({"5"});
  ShowActive();
  Alt(Qt::Key_S);
  ASSERT_FALSE(form->BGrabar001->isHidden());
  EXPECT_EQ(FocusName(), QStringLiteral("CheckTemporada"));
  if (const QString shots = qEnvironmentVariable("Q7_SCREENSHOT_DIR"); !shots.isEmpty())
    form->grab().save(shots + QStringLiteral("/typing-hotel-codes.png"));  // the focus mark on a check box
  form->Field<TTarvoDateEdit>("EFechaActualHotel")
      ->SetQDate(QDate(2024, 6, 1));  // outside April, behind the user's back
  Alt(Qt::Key_F);
  EXPECT_TRUE(form->PanelFinal->isHidden());
  EXPECT_EQ(form->PageControlHotel->currentIndex(), 0);
  EXPECT_EQ(FocusName(), QStringLiteral("EFechaActualHotel"));
  EXPECT_EQ(HotelConfig("FCO_LASTAUDIT"), before);
}

// Text the tables cannot hold stops at the field, typed or pasted, so the
// save never meets it: what was typed around a refused key is saved, and a
// refused paste leaves the field as it was.
TEST_F(WizardTypingTest, TextTheTablesCannotHoldStopsAtTheField) {
  const QString refusedOmega = S("Este carácter no se puede guardar: «Ω»");
  Open({"1", "001"});
  ShowActive();
  // One key per character, each with its text (any character, not only ASCII).
  const auto type = [this](const QString &text) {
    for (QChar c : text) QTest::sendKeyEvent(QTest::Click, Focused(), Qt::Key_unknown, QString(c), Qt::NoModifier);
  };
  form->Field<TTarvoEdit>("ERepreEmpre")->setFocus(Qt::TabFocusReason);
  type(S("José "));
  type(S("Ω"));
  EXPECT_EQ(q7::CurrentFieldNote(), refusedOmega);
  EXPECT_EQ(q7::CurrentFieldNoteOwner(), form->Field<TTarvoEdit>("ERepreEmpre"));
  // The page with the note where it floats over it, to look at.
  if (const QString shots = qEnvironmentVariable("Q7_SCREENSHOT_DIR"); !shots.isEmpty())
    form->grab().save(shots + QStringLiteral("/typing-unstorable-note.png"));
  type(S("Pérez"));

  form->Field<TMemoTarvo>("EDirEmpre")->SetText(QString());
  form->Field<TMemoTarvo>("EDirEmpre")->setFocus(Qt::TabFocusReason);
  QApplication::clipboard()->setText(S("Calle \u260E 1"));
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(form->Field<TMemoTarvo>("EDirEmpre")->Text(), QString());
  EXPECT_EQ(q7::CurrentFieldNote(), S("Este carácter no se puede guardar: «\u260E»"));
  QApplication::clipboard()->setText(S("Calle € 1"));
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(form->Field<TMemoTarvo>("EDirEmpre")->Text(), S("Calle € 1"));

  NextUntilFinishThenFinish();
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u'|').toStdString();
  EXPECT_EQ(Company("FE_REPRESENTANTE"), S("José Pérez"));
  EXPECT_EQ(Company("FE_DIRECCION1"), S("Calle € 1"));
}

// Escape and the window's close button leave at once while nothing was typed
// or chosen; once something was, they ask, and Yes leaves without saving.
TEST_F(WizardTypingTest, LeavingAsksOnlyOnceSomethingChanged) {
  const struct {
    const char *name;
    bool typeFirst;
    int walk;  // Enter presses before, typing nothing
    bool closeButton;
    q7::MsgButton answer;
    int questions;
    bool closed;
  } cases[] = {
      {"Escape, nothing typed", false, 0, false, q7::MbYes, 0, true},
      {"close button, nothing typed", false, 0, true, q7::MbYes, 0, true},
      {"Escape after walking the fields with Enter", false, 6, false, q7::MbYes, 0, true},
      {"Escape after typing, Yes", true, 0, false, q7::MbYes, 1, true},
      {"close button after typing, No", true, 0, true, q7::MbNo, 1, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    FreshFolders();
    const QString nitBefore = Company("FE_NIT");
    Open({"1", "001"});
    ShowActive();
    Enter(c.walk);
    if (c.typeFirst) Keys(S("77"));
    if (c.questions) messages.Answer(c.answer);
    if (c.closeButton)
      form->close();
    else
      Key(Qt::Key_Escape);
    EXPECT_EQ(messages.Messages().size(), c.questions);
    EXPECT_EQ(form->isVisible(), !c.closed);
    EXPECT_EQ(q7::ProgramEndRequested(), c.closed);
    if (c.closed) {
      EXPECT_EQ(q7::ProgramEndStatus(), q7::ExitLeft);
    }
    EXPECT_EQ(Company("FE_NIT"), nitBefore);
  }
}

// A value set through a popup is the person's entry as much as typed keys:
// Escape afterwards asks before throwing it away, and "&No" keeps it.
TEST_F(WizardTypingTest, AValueSetThroughAPopupCountsAsTyped) {
  const struct {
    const char *name;
    QStringList args;
    int pages;  // "&Siguiente" to reach the field's page
    const char *field;
    std::function<void(QLineEdit *)> pick;  // with the popup open
    const char *shown;
  } cases[] = {
      {"a day picked in the calendar",
       {"4"},
       0,
       "EFechaIniFood",
       [](QLineEdit *field) {
         QCalendarWidget *calendar = static_cast<TTarvoDateEdit *>(field)->Calendar();
         QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : calendar, Qt::Key_Right);
         QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : calendar, Qt::Key_Return);
       },
       "02/04/2024"},
      {"a result of the calculator",
       {"1", "001"},
       3,
       "EImpDebitoBancario",
       [](QLineEdit *field) {
         TCalculatorPopup *calculator = static_cast<TTarvoNumberEdit *>(field)->Calculator();
         calculator->PressButton(TCalculatorPopup::ClearAll);
         QTest::keyClick(calculator, Qt::Key_7);
         QTest::keyClick(calculator, Qt::Key_Return);
       },
       "7.00%"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    messages.Clear();
    Open(c.args);
    ShowActive();
    for (int i = 0; i < c.pages; ++i) form->BSiguiente033->click();
    auto *field = form->findChild<QLineEdit *>(S(c.field));
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Down, Qt::AltModifier);
    c.pick(field);
    EXPECT_EQ(field->text(), S(c.shown));

    messages.Answer(q7::MbNo);
    QTest::keyClick(field, Qt::Key_Escape);
    ASSERT_EQ(messages.Texts().size(), 1);
    EXPECT_TRUE(messages.Texts()[0].startsWith(S("Si cancela la aplicación")));
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(q7::ProgramEndRequested());
    EXPECT_EQ(field->text(), S(c.shown));
  }
}

// The months typed into price-index years, under es_CO, with real keys: kept
// with their year whichever way the person leaves it (the year arrows, the
// page left and entered again, "No" to the year question), and stored by
// "&Finalizar", every year touched, in the save's one transaction. Enter after
// December goes on to "&Finalizar", never to the year arrows.
TEST_F(WizardTypingTest, TypedPriceIndexMonthsAreKeptUntilFinalizar) {
  using T = WizardTypingTest;
  QLocale locale(QStringLiteral("es_CO"));
  locale.setNumberOptions(QLocale::DefaultNumberOptions);
  q7::InitLocaleSettings(locale);
  const auto month = [](T &t, int year, int k) {
    const QByteArray blob =
        t.Value(S("DataSistema/q7CIndPrec.dat"), S("SELECT VALORES FROM q7CIndPrec WHERE ANO = %1").arg(year))
            .toByteArray();
    return q7::ValoresImage::FromBlob(blob).Values()[k - 1];
  };
  const struct {
    const char *name;
    std::function<void(T &)> away;  // leaves 2024 and comes back to it
    double december2023;            // typed into 2023 on the way, 0: nothing
  } cases[] = {
      {"the year arrows, December 2023 typed on the way",
       [](T &t) {
         QTest::mouseClick(t.form->BAnterior2032, Qt::LeftButton);
         ASSERT_EQ(t.form->IndexYear->AsInteger(), 2023);
         t.form->IndexMonths[11]->setFocus(Qt::TabFocusReason);
         t.Keys(S("99,5"));
         QTest::mouseClick(t.form->BSiguiente2033, Qt::LeftButton);
       },
       99.5},
      {"the page left with Alt+A and entered with Alt+S",
       [](T &t) {
         t.Alt(Qt::Key_A);
         ASSERT_EQ(t.form->PageControContabilidad->currentIndex(), 0);
         t.Alt(Qt::Key_S);
       },
       0},
      {"\"No\" to the year question",
       [](T &t) {
         t.Alt(Qt::Key_A);
         ASSERT_EQ(t.FocusName(), QStringLiteral("EAnoPeriodo"));
         t.Keys(S("2030"));
         t.Alt(Qt::Key_S);
         t.messages.Answer(q7::MbNo);
         t.Alt(Qt::Key_F);
         ASSERT_EQ(t.messages.Texts().size(), 1);
         t.messages.Clear();
         ASSERT_EQ(t.FocusName(), QStringLiteral("EAnoPeriodo"));
         t.Keys(S("2024"));
         t.Alt(Qt::Key_S);
       },
       0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    FreshFolders();
    // December 2023 not stored yet, so that it takes a value.
    Sql(S("DataSistema/q7CIndPrec.dat"),
        S("UPDATE q7CIndPrec SET VALORES = (SELECT VALORES FROM q7CIndPrec WHERE ANO = 2024) WHERE ANO = 2023"));
    Open({"2"});
    ShowActive();
    Alt(Qt::Key_S);
    ASSERT_EQ(FocusName(), QStringLiteral("EIndice7"));
    Keys(S("150")), Enter(), Keys(S("151")), Enter(4);
    ASSERT_EQ(FocusName(), QStringLiteral("EIndice12"));
    Keys(S("155")), Enter();
    EXPECT_EQ(Focused(), form->BGrabar001) << "Enter after December goes on to Finalizar";

    c.away(*this);
    ASSERT_EQ(form->PageControContabilidad->currentIndex(), 1);
    ASSERT_EQ(form->IndexYear->AsInteger(), 2024);
    EXPECT_EQ(form->IndexMonths[6]->text(), S("150,00"));
    EXPECT_EQ(form->IndexMonths[11]->text(), S("155,00"));
    EXPECT_EQ(month(*this, 2024, 7), 0.0) << "nothing stored before Finalizar";

    form->BGrabar001->setFocus(Qt::TabFocusReason);
    Enter();
    ASSERT_FALSE(form->PanelFinal->isHidden()) << messages.Texts().join(u'|').toStdString();
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u'|').toStdString();
    EXPECT_EQ(month(*this, 2024, 7), 150.0);
    EXPECT_EQ(month(*this, 2024, 8), 151.0);
    EXPECT_EQ(month(*this, 2024, 12), 155.0);
    EXPECT_EQ(month(*this, 2023, 12), c.december2023);
    EXPECT_EQ(month(*this, 2023, 1), month(*this, 2024, 1)) << "the months stored before stay";
    const QStringList summary = form->LastSummary.Lines();
    EXPECT_TRUE(std::any_of(summary.begin(), summary.end(), [](const QString &l) {
      return l.startsWith(S("q7CIndPrec.dat"));
    })) << summary.join(u'|').toStdString();
  }
  q7::InitLocaleSettings(u'.', u',', u'/');
}

// A save that fails keeps the window and what was typed, under es_CO with
// real keys: the box says what failed in the save's words, with its cause and
// the paths as found from the working folder; after "Aceptar" the wizard is
// on its last page with the values as typed, and "&Finalizar" pressed again
// once the cause is fixed saves them. Leaving after the failure, without a
// save, ends with status 2; after the second save, "&Salir" ends with 0.
TEST_F(WizardTypingTest, AFailedSaveKeepsTheWindowAndSavesOnceFixed) {
  QLocale locale(QStringLiteral("es_CO"));
  locale.setNumberOptions(QLocale::DefaultNumberOptions);
  q7::InitLocaleSettings(locale);
  const struct {
    const char *name;
    bool fixed;  // the cause fixed and "&Finalizar" pressed again; otherwise "&Cancelar"
    int status;
  } cases[] = {
      {"fixed, saved again, Salir", true, q7::ExitSaved},
      {"left with Cancelar after the failure", false, q7::ExitFailed},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    FreshFolders();
    q7::ResetProgramEnd();
    messages.Clear();
    Open({"1", "001"});
    ShowActive();
    const QString addressBefore = Company("FE_DIRECCION1");
    Enter(2);
    ASSERT_EQ(FocusName(), QStringLiteral("EDirEmpre"));
    Keys(S("Calle 5"));
    const QString settings = QFileInfo(form->DataFolder + form->SettingsTable).absoluteFilePath();
    const QString shown = QDir(work).relativeFilePath(settings);
    ASSERT_TRUE(QFile::setPermissions(settings, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QString before = Setting("NAMEPERIODO");
    NextUntilFinish();
    Alt(Qt::Key_F);

    ASSERT_EQ(messages.Messages().size(), 1) << messages.Texts().join(u'|').toStdString();
    EXPECT_EQ(messages.Messages()[0].text, S("No se pudo grabar la tabla ssistema.dat."));
    const QString cause = messages.Messages()[0].cause;
    EXPECT_TRUE(cause.contains(shown)) << shown.toStdString() << " in " << cause.toStdString();
    EXPECT_FALSE(cause.contains(work)) << "paths from the working folder: " << cause.toStdString();
    EXPECT_FALSE(q7::ProgramEndRequested());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->PanelFinal->isHidden());
    EXPECT_TRUE(form->PanelMensaje->isHidden());
    EXPECT_FALSE(form->BGrabar001->isHidden());
    EXPECT_TRUE(form->BGrabar001->isEnabled());
    EXPECT_EQ(Focused(), form->BGrabar001);
    EXPECT_EQ(form->Field<TMemoTarvo>("EDirEmpre")->Text(), S("Calle 5"));
    EXPECT_EQ(Company("FE_DIRECCION1"), addressBefore) << "nothing written";
    if (const QString shots = qEnvironmentVariable("Q7_SCREENSHOT_DIR"); !shots.isEmpty())
      form->grab().save(shots + QStringLiteral("/failed-save-%1.png").arg(c.fixed));

    QFile::setPermissions(settings, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    messages.Clear();
    if (c.fixed) {
      Enter();  // "&Finalizar" has the focus
      ASSERT_FALSE(form->PanelFinal->isHidden()) << messages.Texts().join(u'|').toStdString();
      EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u'|').toStdString();
      EXPECT_EQ(Company("FE_DIRECCION1"), S("Calle 5"));
      Enter();  // "&Salir"
    } else {
      messages.Answer(q7::MbYes);
      Alt(Qt::Key_C);
      EXPECT_EQ(Company("FE_DIRECCION1"), addressBefore);
      EXPECT_EQ(Setting("NAMEPERIODO"), before);
    }
    ASSERT_TRUE(q7::ProgramEndRequested());
    EXPECT_EQ(q7::ProgramEndStatus(), c.status);
  }
  q7::ResetProgramEnd();
  q7::InitLocaleSettings(u'.', u',', u'/');
}

// Under es_CO with real keys: an impossible date is refused by a Spanish note
// beside the field, drawn inside the window over no other field, and no box;
// Up and Down change the item of "Aplicar como" and leave the focus there.
TEST_F(WizardTypingTest, RefusalsAreSaidAtTheFieldAndListsTakeTheArrows) {
  QLocale locale(QStringLiteral("es_CO"));
  locale.setNumberOptions(QLocale::DefaultNumberOptions);
  q7::InitLocaleSettings(locale);
  const QString shots = qEnvironmentVariable("Q7_SCREENSHOT_DIR");
  // Every other field the note must leave uncovered, in window coordinates.
  const auto expectNoteInside = [this](QWidget *owner) {
    const auto *note = form->findChild<QLabel *>(QStringLiteral("q7FieldNote"));
    ASSERT_NE(note, nullptr);
    ASSERT_TRUE(note->isVisible());
    const QRect place(note->mapTo(form.get(), QPoint(0, 0)), note->size());
    EXPECT_TRUE(form->rect().contains(place));
    for (QWidget *other : form->findChildren<QWidget *>()) {
      const bool field = qobject_cast<QLineEdit *>(other) || qobject_cast<QPlainTextEdit *>(other) ||
                         qobject_cast<QComboBox *>(other) || qobject_cast<QAbstractButton *>(other);
      if (!field || other == owner || !other->isVisible()) continue;
      EXPECT_FALSE(place.intersects(QRect(other->mapTo(form.get(), QPoint(0, 0)), other->size())))
          << "covers " << other->objectName().toStdString();
    }
  };

  Open({"1", "001"});
  ShowActive();
  Alt(Qt::Key_S), Alt(Qt::Key_S);
  auto *start = form->Field<TTarvoDateEdit>("EFechaInicio");
  ASSERT_TRUE(start && start->isVisible());
  start->setFocus(Qt::TabFocusReason);
  Keys(S("31022026"));
  Enter();
  ASSERT_TRUE(QTest::qWaitFor([&] { return q7::CurrentFieldNoteOwner() == start; }, 2000));
  EXPECT_EQ(q7::CurrentFieldNote(), S("No existe el 31/02/2026"));
  EXPECT_EQ(Focused(), start);
  EXPECT_EQ(start->text(), S("31/02/2026"));
  EXPECT_TRUE(messages.Texts().isEmpty()) << "no box";
  expectNoteInside(start);
  if (!shots.isEmpty()) form->grab().save(shots + QStringLiteral("/refusal-date.png"));
  Keys(S("28022024"));
  Enter();
  EXPECT_NE(Focused(), start) << start->text().toStdString() << " / " << q7::CurrentFieldNote().toStdString();

  Alt(Qt::Key_S);
  auto *kind = form->Field<QComboBox>("CBTipoImpuesto2");
  ASSERT_TRUE(kind && kind->isVisible());
  kind->setFocus(Qt::TabFocusReason);
  const int first = kind->currentIndex();
  ASSERT_EQ(first, 0);
  for (const auto &[key, item] : {std::pair{Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1}}) {
    Key(key);
    EXPECT_EQ(kind->currentIndex(), item);
    EXPECT_EQ(Focused(), kind) << "the arrows stay in the list";
  }
  if (!shots.isEmpty()) form->grab().save(shots + QStringLiteral("/aplicar-como.png"));
  NextUntilFinishThenFinish();
  EXPECT_EQ(Setting("MODO_IVA"), S("1"));
  EXPECT_EQ(Setting("FECHA_INICIOPERIODO"), S("2024-02-28"));
  q7::InitLocaleSettings(u'.', u',', u'/');
}

// A country chosen with the arrows whose folder does not exist says at once,
// beside its button, that nothing will be installed for it; a country with
// its folder says nothing.
TEST_F(WizardTypingTest, ACountryWithoutItsFolderIsSaidOnTheCountryPage) {
  Open({"1", "INT"});
  ShowActive();
  ASSERT_EQ(FocusName(), QStringLiteral("RadioBP4"));
  EXPECT_TRUE(q7::CurrentFieldNote().isEmpty()) << "Panama has its folder";
  Key(Qt::Key_Down);
  ASSERT_EQ(form->RadioBP[4]->text(), S("Costa Rica"));
  ASSERT_TRUE(form->RadioBP[4]->isChecked());
  EXPECT_TRUE(q7::CurrentFieldNote().isEmpty()) << "Costa Rica has its folder";
  Key(Qt::Key_Down);
  ASSERT_TRUE(form->RadioBP[5]->isChecked());
  EXPECT_EQ(q7::CurrentFieldNote(), S("Nada se instalará para Nicaragua: no existe la carpeta q7Folder/Nicaragua/"));
  EXPECT_EQ(q7::CurrentFieldNoteOwner(), form->RadioBP[5]);
  if (const QString shots = qEnvironmentVariable("Q7_SCREENSHOT_DIR"); !shots.isEmpty())
    form->grab().save(shots + QStringLiteral("/country-without-folder.png"));
  Key(Qt::Key_Up);
  ASSERT_TRUE(form->RadioBP[4]->isChecked());
  EXPECT_TRUE(q7::CurrentFieldNote().isEmpty());
  EXPECT_TRUE(messages.Texts().isEmpty());
}

// While the installation copies its files the wizard's buttons are disabled,
// a bar shows the copy's progress, and keys pressed meanwhile (Escape, the
// accelerator of "Cancelar") are dropped: the final panel shows and stays.
TEST_F(WizardTypingTest, KeysPressedDuringTheCopyAreDropped) {
  Open({"1", "INT"});
  ShowActive();
  Key(Qt::Key_Up), Key(Qt::Key_Up), Key(Qt::Key_Up);  // Colombia, whose files are listed
  ASSERT_TRUE(form->RadioBP[0]->isChecked());
  NextUntilFinish();
  bool seen = false, buttonsLive = true, barShown = false;
  // Runs while the copy lets the window repaint.
  QTimer::singleShot(0, form.get(), [&] {
    seen = true;
    buttonsLive = form->BGrabar001->isEnabled() || form->BCancelar002->isEnabled() || form->BAnterior032->isEnabled();
    const auto *bar = form->findChild<QProgressBar *>(QStringLiteral("BarraCopia"));
    barShown = bar && bar->isVisible();
    if (QWidget *focused = QApplication::focusWidget()) {
      QTest::keyClick(focused, Qt::Key_Escape);
      QTest::keyClick(focused, Qt::Key_C, Qt::AltModifier);
    }
  });
  form->BGrabar001->click();
  QTest::qWait(300);
  ASSERT_TRUE(seen) << "the copy let the window repaint";
  EXPECT_FALSE(buttonsLive);
  EXPECT_TRUE(barShown);
  EXPECT_FALSE(form->PanelFinal->isHidden()) << messages.Texts().join(u'|').toStdString();
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(q7::ProgramEndRequested());
  EXPECT_TRUE(messages.Texts().isEmpty()) << "no cancel question: " << messages.Texts().join(u'|').toStdString();
}

// After a save the final panel offers "&Deshacer" beside "&Salir": Alt+D
// puts back every table the save changed, says what it put back, and the run
// then ends as one left without saving.
TEST_F(WizardTypingTest, DeshacerOnTheFinalPanelTakesTheSaveBack) {
  q7::ResetProgramEnd();
  Open({"2"});
  ShowActive();
  const QString demo = S("SELECT FECHA_INIEJER FROM q7CEmpresas WHERE CODIGO = 'DEMO'");
  const QString before = Text(S("DataSistema/q7CEmpresas.dat"), demo);
  Keys(S("2025"));
  NextUntilFinishThenFinish();
  ASSERT_EQ(Text(S("DataSistema/q7CEmpresas.dat"), demo), S("2025-01-01"));
  ASSERT_FALSE(form->BDeshacer->isHidden());
  EXPECT_EQ(form->BDeshacer->text(), S("&Deshacer"));
  EXPECT_FALSE(form->BDeshacer->geometry().intersects(form->BSalir005->geometry()));
  if (const QString shots = qEnvironmentVariable("Q7_SCREENSHOT_DIR"); !shots.isEmpty())
    form->grab().save(shots + QStringLiteral("/final-deshacer.png"));

  Alt(Qt::Key_D);
  ASSERT_EQ(messages.Messages().size(), 1) << messages.Texts().join(u'|').toStdString();
  EXPECT_EQ(messages.Messages()[0].type, q7::MsgType::Information);
  EXPECT_TRUE(messages.Messages()[0].text.startsWith(S("Se devolvieron "))) << messages.Texts()[0].toStdString();
  EXPECT_TRUE(messages.Messages()[0].cause.contains(S("q7CEmpresas.dat")))
      << messages.Messages()[0].cause.toStdString();
  EXPECT_EQ(Text(S("DataSistema/q7CEmpresas.dat"), demo), before);
  EXPECT_TRUE(form->BDeshacer->isHidden());
  EXPECT_EQ(Focused(), form->BSalir005);
  Enter();
  ASSERT_TRUE(q7::ProgramEndRequested());
  EXPECT_EQ(q7::ProgramEndStatus(), q7::ExitLeft);
  q7::ResetProgramEnd();
}

// A preview's final panel offers "&Grabar": Alt+G saves what the panel
// lists, as "&Finalizar" would have saved it (the same lines in the summary
// and in the run's one restore point, the tables read back as listed), and
// the window then shows the final panel of a save. Years stored from the
// price-index page during the preview are saved with it. Tables changed
// after the preview are not saved over: the panel shows the new plan and the
// next Alt+G saves that.
TEST_F(WizardTypingTest, GrabarOnAPreviewSavesWhatWasPreviewed) {
  using T = WizardTypingTest;
  QLocale locale(QStringLiteral("es_CO"));
  locale.setNumberOptions(QLocale::DefaultNumberOptions);
  q7::InitLocaleSettings(locale);
  const QString company = S("SELECT FECHA_INIEJER FROM q7CEmpresas WHERE CODIGO = 'DEMO'");
  const auto july = [](T &t) {
    const QByteArray blob =
        t.Value(S("DataSistema/q7CIndPrec.dat"), S("SELECT VALORES FROM q7CIndPrec WHERE ANO = 2024")).toByteArray();
    return q7::ValoresImage::FromBlob(blob).Values()[6];
  };
  const struct {
    const char *name;
    std::function<void(T &)> onPage;        // on the price-index page, July typed
    std::function<void(T &)> afterPreview;  // with the preview's panel shown
    bool planChanged;                       // the first Alt+G finds another plan
    bool onPageIncludes2025 = false;        // 2025 stored with January 101,25
  } cases[] = {
      {"the plan as previewed", [](T &) {}, [](T &) {}, false},
      {"2025 included and stored with Guardar during the preview",
       [](T &t) {
         QTest::mouseClick(t.form->ToolButton5, Qt::LeftButton);  // July into the preview's copy
         QTest::mouseClick(t.form->BIncluir009, Qt::LeftButton);
         ASSERT_EQ(t.form->IndexYear->AsInteger(), 2025);
         t.form->IndexMonths[0]->setFocus(Qt::TabFocusReason);
         t.Keys(S("101,25"));
         QTest::mouseClick(t.form->ToolButton5, Qt::LeftButton);
         ASSERT_FALSE(t.form->BIncluir009->isChecked());
       },
       [](T &) {}, false, true},
      {"the books moved to 2025 by someone else after the preview", [](T &) {},
       [](T &t) {
         t.Sql(S("DataSistema/q7CEmpresas.dat"),
               S("UPDATE q7CEmpresas SET FECHA_INIEJER = '2025-01-01' WHERE CODIGO = 'DEMO'"));
       },
       true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    FreshFolders();
    Open({"2"}, true);
    ShowActive();
    ASSERT_EQ(FocusName(), QStringLiteral("EAnoPeriodo"));
    Keys(S("2025"));
    Alt(Qt::Key_S);
    ASSERT_EQ(FocusName(), QStringLiteral("EIndice7"));
    Keys(S("150,5"));
    Enter();
    c.onPage(*this);
    Alt(Qt::Key_F);
    ASSERT_FALSE(form->PanelFinal->isHidden()) << messages.Texts().join(u'|').toStdString();
    EXPECT_EQ(Text(S("DataSistema/q7CEmpresas.dat"), company), S("2024-01-01")) << "the preview wrote nothing";
    EXPECT_EQ(july(*this), 0.0);
    const q7::ChangeSummary previewed = form->LastSummary;
    EXPECT_TRUE(previewed.Text().contains(S("q7CIndPrec.dat: I.P.C. de 2024, Julio: 0,00 → 150,50")))
        << previewed.Text().toStdString();
    ASSERT_NE(form->BGrabarVistaPrevia, nullptr);
    EXPECT_TRUE(form->BGrabarVistaPrevia->isVisible());
    EXPECT_EQ(form->BGrabarVistaPrevia->text(), S("&Grabar"));
    EXPECT_FALSE(form->BGrabarVistaPrevia->geometry().intersects(form->BSalir005->geometry()));
    if (const QString shots = qEnvironmentVariable("Q7_SCREENSHOT_DIR"); !shots.isEmpty() && !c.planChanged)
      form->grab().save(shots + QStringLiteral("/preview-grabar.png"));
    c.afterPreview(*this);

    Alt(Qt::Key_G);
    if (c.planChanged) {
      ASSERT_EQ(messages.Texts().size(), 1);
      EXPECT_EQ(messages.Texts()[0], S("Los datos cambiaron desde la vista previa: no se grabó nada."));
      messages.Clear();
      EXPECT_EQ(july(*this), 0.0) << "nothing saved over the changed tables";
      EXPECT_TRUE(q7::ListRestorePoints(work).isEmpty());
      EXPECT_FALSE(form->LastSummary == previewed);
      EXPECT_TRUE(form->Image1->isHidden()) << "still a preview";
      EXPECT_EQ(Focused(), form->BGrabarVistaPrevia);
      Alt(Qt::Key_G);
    }
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u'|').toStdString();
    EXPECT_EQ(Text(S("DataSistema/q7CEmpresas.dat"), company), S("2025-01-01"));
    EXPECT_EQ(july(*this), 150.5);
    const QByteArray included =
        Value(S("DataSistema/q7CIndPrec.dat"), S("SELECT VALORES FROM q7CIndPrec WHERE ANO = 2025")).toByteArray();
    EXPECT_EQ(included.isEmpty() ? -1.0 : q7::ValoresImage::FromBlob(included).Values()[0],
              c.onPageIncludes2025 ? 101.25 : -1.0);
    if (!c.planChanged) {
      EXPECT_EQ(form->LastSummary, previewed);
    }
    const QList<q7::RestorePointInfo> points = q7::ListRestorePoints(work);
    ASSERT_EQ(points.size(), 1);
    EXPECT_EQ(points[0].summary, form->LastSummary);
    // The final panel of a save: its message, the check, "&Deshacer".
    EXPECT_TRUE(form->LMensaje->text().startsWith(S("Se guardaron los datos exitosamente")))
        << form->LMensaje->text().toStdString();
    EXPECT_TRUE(form->LMensaje->text().endsWith(S("Módulo Contabilidad.")));
    EXPECT_TRUE(form->Image1->isVisible());
    EXPECT_FALSE(form->findChild<QLabel *>(S("ImageVistaPrevia"))->isVisible());
    EXPECT_EQ(form->findChild<QLabel *>(S("LVistaPrevia")), nullptr);
    EXPECT_FALSE(form->windowTitle().contains(S("vista previa"))) << form->windowTitle().toStdString();
    EXPECT_FALSE(form->BGrabarVistaPrevia->isVisible());
    EXPECT_TRUE(form->BDeshacer->isVisible());
    EXPECT_EQ(Focused(), form->BSalir005);
    if (const QString shots = qEnvironmentVariable("Q7_SCREENSHOT_DIR"); !shots.isEmpty() && !c.planChanged)
      form->grab().save(shots + QStringLiteral("/preview-grabado.png"));
  }
  q7::InitLocaleSettings(u'.', u',', u'/');
}

// "&Cancelar" after a price-index year was stored from its page says what
// stays written and how the window takes it back: answered "No", Alt+F and
// then Alt+D on the final panel leave the tables as they were before the run.
TEST_F(WizardTypingTest, TheCancelQuestionPointsToDeshacer) {
  Open({"2", "DEMO"});
  ShowActive();
  const QString years = S("SELECT COUNT(*) FROM q7CIndPrec");
  const QString before = Text(S("DataSistema/q7CIndPrec.dat"), years);
  Alt(Qt::Key_S);
  QTest::mouseClick(form->BIncluir009, Qt::LeftButton);
  form->IndexMonths[0]->setFocus(Qt::TabFocusReason);
  Keys(S("201"));
  QTest::mouseClick(form->ToolButton5, Qt::LeftButton);
  ASSERT_EQ(Text(S("DataSistema/q7CIndPrec.dat"), years).toInt(), before.toInt() + 1);

  messages.Answer(q7::MbNo);
  Alt(Qt::Key_C);
  ASSERT_EQ(messages.Texts().size(), 1);
  const QString question = messages.Texts()[0];
  EXPECT_TRUE(
      question.startsWith(S("Si cancela la aplicación no se actualizará el Módulo Contabilidad. "
                            "Lo que esta ejecución ya grabó se queda grabado (q7CIndPrec.dat: I.P.C. de ")))
      << question.toStdString();
  EXPECT_TRUE(question.contains(S("responda «No», pulse «Finalizar» y luego «Deshacer»"))) << question.toStdString();
  EXPECT_TRUE(question.endsWith(S("¿Desea cancelar la aplicación?")));
  messages.Clear();
  EXPECT_FALSE(q7::ProgramEndRequested());

  // The way back the question names.
  Alt(Qt::Key_F);
  ASSERT_FALSE(form->PanelFinal->isHidden()) << messages.Texts().join(u'|').toStdString();
  ASSERT_TRUE(form->BDeshacer->isVisible());
  Alt(Qt::Key_D);
  EXPECT_EQ(Text(S("DataSistema/q7CIndPrec.dat"), years), before);
  EXPECT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(messages.Messages()[0].type, q7::MsgType::Information);
  q7::ResetProgramEnd();
}

// An installation that leaves files behind is said as such on the final
// panel: a warning in the place of the check, how many files were not copied
// and why, where the installed ones went, and the log that lists them.
TEST_F(WizardTypingTest, APartialInstallationIsSaidAsSuch) {
  ASSERT_TRUE(QDir().mkpath(work + QStringLiteral("/SoloLectura")));
  ASSERT_TRUE(QFile::setPermissions(work + QStringLiteral("/SoloLectura"), QFile::ReadOwner | QFile::ExeOwner));
  QFile list(work + QStringLiteral("/q7Folder/Install.txt"));
  ASSERT_TRUE(list.open(QIODevice::Append));
  list.write("LEEME.TXT,NoExiste\\,carpeta que falta\r\nCUENTAS.DAT,SoloLectura\\,carpeta de solo lectura\r\n");
  list.close();
  Open({"1", "INT", "LOG"});
  ShowActive();
  ASSERT_TRUE(form->RadioBP[3]->isChecked()) << "Panama, whose files are listed";
  NextUntilFinishThenFinish();
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u'|').toStdString();
  EXPECT_FALSE(form->Image1->isVisible()) << "no check of a save that went through";
  const auto *warning = form->GroupBox10->findChild<QLabel *>(QStringLiteral("ImageInstalacionIncompleta"));
  ASSERT_NE(warning, nullptr);
  EXPECT_TRUE(warning->isVisible());
  const auto *summary = form->GroupBox10->findChild<QLabel *>(QStringLiteral("LResumen"));
  ASSERT_NE(summary, nullptr);
  const QString text = summary->text();
  EXPECT_TRUE(text.startsWith(S("La instalación quedó incompleta: no se copiaron todos los archivos.\n")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(S("no copiados\n"))) << text.toStdString();
  EXPECT_TRUE(
      text.contains(S("• No copiados: 1 (no existe la carpeta de destino), 1 (de solo lectura); la lista, en "
                      "q7Folder/LOGINSTALL.txt")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(S("• Instalados en: DataSistema/"))) << text.toStdString();
  if (const QString shots = qEnvironmentVariable("Q7_SCREENSHOT_DIR"); !shots.isEmpty())
    form->grab().save(shots + QStringLiteral("/final-instalacion-incompleta.png"));
  QFile::setPermissions(work + QStringLiteral("/SoloLectura"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Keys pressed during the copy that reach the window only after it (held in
// the queue while the save went on, as a window system holds them) are
// dropped too: they never land on the final panel, whose "&Salir" Escape
// would press. Each pass of the copy's repaint posts an Escape to the window
// that it takes from its queue at its next look, the last one after the copy.
TEST_F(WizardTypingTest, KeysHeldDuringTheCopyDoNotReachTheFinalPanel) {
  Open({"1", "INT"});
  ShowActive();
  Key(Qt::Key_Up), Key(Qt::Key_Up), Key(Qt::Key_Up);  // Colombia, whose files are listed
  ASSERT_TRUE(form->RadioBP[0]->isChecked());
  NextUntilFinish();
  int posted = 0;
  QWindow *window = form->windowHandle();
  ASSERT_NE(window, nullptr);
  std::function<void()> hold = [&] {
    if (!form->Deploying) return;
    // To the window, as the window system hands a key over: it goes to
    // whatever has the focus when the window takes it.
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
    ++posted;
    QTimer::singleShot(0, form.get(), hold);
  };
  QTimer::singleShot(0, form.get(), hold);
  form->BGrabar001->click();
  QTest::qWait(300);
  ASSERT_GT(posted, 0) << "the copy let the window look at its queue";
  EXPECT_FALSE(form->PanelFinal->isHidden()) << messages.Texts().join(u'|').toStdString();
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(q7::ProgramEndRequested()) << "a held Escape pressed Salir";
  q7::ResetProgramEnd();
}

}  // namespace

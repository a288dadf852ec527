// The wizard window from its command line: start-up, module preparation in a
// sample working folder, the walk through each module's pages, "&Cancelar",
// the hotel current-date check, the drop-down boxes and the date helpers.
#include "controls/ProgramEnd.h"
#include "controls/TarvoDateEdit.h"
#include "controls/TarvoEdit.h"
#include "controls/TarvoNumberEdit.h"
#include "store/Paths.h"
#include "store/sqlite/Sqlite.h"
#include "support/WizardFixture.h"
#include "tools/SampleData.h"
#include "wizard/WizardTables.h"
#include "wizard/q7UpdateModulo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Turns a UTF-8 literal into a QString, so the accented Spanish texts compare as the form holds
// them.
QString S(const char *utf8) { return QString::fromUtf8(utf8); }
// The one error text that every start-up failure below expects, whether the module number is bad
// or a table or field is missing; only the missing DEMO company has its own text.
const QString kInitError = S("Error al inicializar la aplicación.");

// Open, ShowActive, Buttons, FreshFolders, Sql, messages, form, work and program come from the
// fixture; every test here reuses its one shared sample layout unless it calls FreshFolders()
// first.
class WizardTest : public q7test::WizardFixture {
 public:
  // Preparing only reads: the tests share one sample layout; a test that
  // breaks a table takes FreshFolders().
  WizardTest() : WizardFixture(/*sharedSample=*/true) {}

  // Index of the inner page set under the module page now shown, or -1 when that page holds none,
  // as the installation's country page (outer page 5) does.
  int Inner() const {
    // findChild searches the whole tree under the current outer page and takes the first
    // QTabWidget it meets, so each module page must hold a single inner page set.
    auto *pages = qobject_cast<QTabWidget *>(form->PControlModulos->currentWidget()->findChild<QTabWidget *>());
    return pages ? pages->currentIndex() : -1;
  }
  // Object name of the form's focus widget, empty when nothing has focus; the walks compare it
  // with field names.
  QString Focused() const {
    QWidget *w = form->focusWidget();
    return w ? w->objectName() : QString();
  }
  // True when none of the six table handles is open. Modules that only read their settings must
  // close them again, and a failed start must leave nothing open; Contabilidad keeps two open on
  // purpose, so its tests check those tables one by one instead.
  bool AllTablesClosed() const {
    const WizardTables &t = *form->Tables;
    return !t.Tabla.IsOpen() && !t.TablaDos.IsOpen() && !t.Tablasempresas.IsOpen() && !t.TbEmpresaCont.IsOpen() &&
           !t.TbIPC.IsOpen() && !t.TbActivosCont.IsOpen();
  }
};

// ---- Start-up ------------------------------------------------------------------

TEST_F(WizardTest, CommandLineChoosesPageAndRun) {
  // One command line with the outer page, the inner page (as Inner() reports it), and whether it
  // must count as an installation run and ask for a log.
  struct Case {
    QStringList args;
    int outerPage;
    int innerPage;
    bool installation, log;
  } const cases[] = {
      {{"1"}, 0, 0, false, false},
      {{"1", "DEMO"}, 0, 2, false, false},
      {{"1", "demo"}, 0, 2, false, false},
      {{"1", "INT"}, 5, -1, true, false},
      {{"1", "int"}, 0, 0, false, false},
      {{"2", "INT", "log"}, 5, -1, true, false},
      {{"2", "INT", "LOG"}, 5, -1, true, true},
      {{"3", "EMP01"}, 2, 0, false, false},
      {{"4"}, 3, 0, false, false},
      {{"5", "INT"}, 5, -1, true, false},
  };
  // Traced from the cases: only "INT" in capitals makes an installation run (outer page 5), while
  // "int" is an ordinary run. "DEMO" in any case starts on inner page 2. Only "LOG" in capitals
  // asks for a log. Modules 3 and 4 open outer pages 2 and 3.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args.join(u' ').toStdString());
    // Every case opens a new form, and the end flag is reset first so a request left by the
    // previous case cannot pass for this one's.
    q7::ResetProgramEnd();
    Open(c.args);
    EXPECT_FALSE(q7::ProgramEndRequested());
    EXPECT_TRUE(messages.Messages().isEmpty());
    EXPECT_EQ(form->PControlModulos->currentIndex(), c.outerPage);
    EXPECT_EQ(Inner(), c.innerPage);
    EXPECT_EQ(form->IsInstallationRun(), c.installation);
    EXPECT_EQ(form->LogRequested(), c.log);
    // The window keeps one size and one title, whichever module or run is chosen.
    EXPECT_EQ(form->size(), QSize(429, 468));
    EXPECT_EQ(form->windowTitle(), S("q7 Inicialización"));
    // On the first page there is nowhere to go back to, while Cancelar is always on offer.
    EXPECT_FALSE(form->BAnterior032->isEnabled());
    EXPECT_TRUE(form->BCancelar002->isEnabled());
    // The country page is an installation run's alone; its buttons stand in
    // one column, 51 pixels apart while six or fewer fit so, closer when
    // there are more.
    EXPECT_EQ(form->TabSPaises != nullptr, c.installation);
    // RadioBP holds one button per country and is filled only for an installation run.
    EXPECT_EQ(form->RadioBP.empty(), !c.installation);
    if (c.installation) {
      // The fourth country button is the one chosen at start.
      EXPECT_TRUE(form->RadioBP[3]->isChecked());
      // The column's spacing is read from the first button, which stands one step below the top:
      // with six buttons they stand at y 51, 102, … 306.
      const int step = form->RadioBP[0]->y();
      if (form->RadioBP.size() <= 6) {
        EXPECT_EQ(step, 51);
      }
      // Holds for any count: with more than six buttons the step only shrinks.
      EXPECT_LE(step, 51);
      // Button n-1 stands at y = step * n, always at x 167.
      for (int n = 1; n <= int(form->RadioBP.size()); ++n)
        EXPECT_EQ(form->RadioBP[n - 1]->pos(), QPoint(167, step * n));
    }
    // Administrativo's captions, on its pages.
    if (c.args.first() == QLatin1String("1")) {
      EXPECT_EQ(form->findChild<QLabel *>("LRif")->text(), S("R.I.F. :"));
      EXPECT_EQ(form->OvcAttachedLabel2->text(), S("Alicuota:"));
      EXPECT_EQ(form->OvcAttachedLabel4->text(), S("Alicuota:"));
    }
  }
}

// No argument outside the numbers 1 to 5 may be taken for a module: 257 would read as 1 if kept in
// 8 bits, and "1.5" and a blank must not be read as numbers either.
TEST_F(WizardTest, FirstArgumentThatIsNoModuleNumberEndsWithStatus64) {
  for (const char *arg : {"0", "6", "257", "-1", "abc", "1.5", " "}) {
    SCOPED_TRACE(arg);
    q7::ResetProgramEnd();
    messages.Clear();
    Open({QString::fromLatin1(arg)});
    // Exactly one error box with only OK, then the bad-module status, and no table left open.
    ASSERT_EQ(messages.Messages().size(), 1);
    EXPECT_EQ(messages.Messages()[0].type, q7::MsgType::Error);
    EXPECT_EQ(messages.Messages()[0].buttons, unsigned(q7::MbOK));
    EXPECT_EQ(messages.Messages()[0].text, kInitError);
    EXPECT_TRUE(q7::ProgramEndRequested());
    EXPECT_EQ(q7::ProgramEndStatus(), q7::ExitBadModule);
    EXPECT_TRUE(AllTablesClosed());
  }
}

// "&Salir" ends with the saved status; closing with Escape ends with the "left" status instead.
TEST_F(WizardTest, SalirEndsWithStatus0AndClosingWithStatus1) {
  Open({"4"});
  form->BSalir005Click();
  EXPECT_EQ(q7::ProgramEndStatus(), q7::ExitSaved);

  q7::ResetProgramEnd();
  Open({"4"});
  ShowActive();
  // Escape is sent to whatever has focus in the shown window, as a user would press it.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  // The window closes through the event loop, so the test waits for it to hide before reading the
  // status.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }));
  EXPECT_TRUE(q7::ProgramEndRequested());
  EXPECT_EQ(q7::ProgramEndStatus(), q7::ExitLeft);
}

// Escape after a successful save leaves as "&Salir" does: the module is
// saved, and the status must say so to the installation scripts.
TEST_F(WizardTest, ClosingAfterTheSaveEndsWithStatus0) {
  // The save writes to the tables, so this test needs its own copy of the folders rather than the
  // shared layout.
  FreshFolders();
  Open({"3"});
  ShowActive();
  // After the save the final panel shows, but the program has not been asked to end yet; only the
  // later Escape ends it.
  form->BGrabar001Click();
  ASSERT_FALSE(form->PanelFinal->isHidden());
  ASSERT_FALSE(q7::ProgramEndRequested());
  // The key goes to the widget that has focus after the save; the test asserts that one exists so
  // the click has a target.
  QWidget *focused = QApplication::focusWidget();
  ASSERT_TRUE(focused);
  QTest::keyClick(focused, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }));
  EXPECT_EQ(q7::ProgramEndStatus(), q7::ExitSaved);
}

// childAt returns the topmost child at that point, so the module's own header must be stacked
// above the other four; headers[module - 1] maps modules 1 to 5 to their pictures.
TEST_F(WizardTest, TheModulesHeaderPictureIsInFront) {
  const char *headers[] = {"CabeceraAdministrativo", "CabeceraContabilidad", "CabeceraNomina",
                           "CabeceraAlimentoBebidas", "CabeceraHotel"};
  for (int module = 1; module <= 5; ++module) {
    Open({QString::number(module)});
    QWidget *front = form->PanelCabecera->childAt(200, 20);
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->objectName(), QString::fromLatin1(headers[module - 1]));
  }
}

// ---- Loaded values -------------------------------------------------------------

TEST_F(WizardTest, AdministrativoLoadsTaxesAndProposesTheMonth) {
  // Without "DEMO" the module starts on page 0. The data folder ends in '/' so table names can be
  // appended to it.
  Open({"1"});
  EXPECT_EQ(form->ModulePage, 0);
  EXPECT_EQ(form->FirstAdminPage, 0);
  EXPECT_EQ(form->ModuleName, S("Administrativo"));
  EXPECT_EQ(form->SettingsTable, S("ssistema.dat"));
  EXPECT_TRUE(form->DataFolder.startsWith(S("DataDemo/DATA"))) << form->DataFolder.toStdString();
  EXPECT_TRUE(form->DataFolder.endsWith(u'/'));
  EXPECT_EQ(form->Field<TTarvoEdit>("ENombreImpuesto1")->text(), S("I.V.A."));
  EXPECT_EQ(form->Field<TTarvoEdit>("ENombreImpuesto2")->text(), S("Impuesto al Lujo"));
  EXPECT_DOUBLE_EQ(form->Field<TTarvoNumberEdit>("EAlicuota1")->InitText(), 16.0);
  EXPECT_DOUBLE_EQ(form->Field<TTarvoNumberEdit>("EAlicuotaDos")->InitText(), 15.0);
  EXPECT_TRUE(form->Field<QCheckBox>("CBActivo1")->isChecked());
  EXPECT_FALSE(form->Field<QCheckBox>("CBActivo2")->isChecked());
  EXPECT_EQ(form->Field<QComboBox>("CBTipoImpuesto2")->currentIndex(), 0);
  // The fixture's system date of 2024-04-15 proposes the whole month: its first day, its last day,
  // and the month's name.
  EXPECT_EQ(form->Field<TTarvoDateEdit>("EFechaInicio")->DateAsQDate(), QDate(2024, 4, 1));
  EXPECT_EQ(form->Field<TTarvoDateEdit>("EFechaFinal")->DateAsQDate(), QDate(2024, 4, 30));
  EXPECT_EQ(form->Field<TTarvoEdit>("EDescripPeriodo")->text(), S("Abril"));
  EXPECT_EQ(form->TodayYear, 2024);
  EXPECT_EQ(form->TodayMonth, 4);
  EXPECT_EQ(form->TodayDay, 15);
  // Saved with the rest, so shown as stored (the page designs 1.5 and the
  // department code off): a save that leaves them alone keeps them.
  EXPECT_DOUBLE_EQ(form->Field<TTarvoNumberEdit>("EImpDebitoBancario")->AsFloat(), 0.75);
  EXPECT_TRUE(form->Field<QCheckBox>("CheckRellenarDepa")->isChecked());
  EXPECT_TRUE(form->Field<QCheckBox>("CheckDepartamentos")->isChecked());
  EXPECT_TRUE(AllTablesClosed());
}

// The system date is set before each Open, because the proposal is made while the form is
// prepared. The leap-year cases show the end date follows the calendar: 2024-02 ends on the 29th,
// 2100-02 on the 28th.
TEST_F(WizardTest, ProposedPeriodFollowsTheSystemDate) {
  struct Case {
    QDate today, start, end;
    const char *name;
  } const cases[] = {
      {QDate(2024, 2, 29), QDate(2024, 2, 1), QDate(2024, 2, 29), "Febrero"},
      {QDate(2023, 12, 31), QDate(2023, 12, 1), QDate(2023, 12, 31), "Diciembre"},
      {QDate(2025, 4, 1), QDate(2025, 4, 1), QDate(2025, 4, 30), "Abril"},
      // 2100 is no leap year.
      {QDate(2100, 2, 10), QDate(2100, 2, 1), QDate(2100, 2, 28), "Febrero"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
    Tq7UpdateModuloForm::SetSystemDateForTests(c.today);
    Open({"1"});
    EXPECT_EQ(form->Field<TTarvoDateEdit>("EFechaInicio")->DateAsQDate(), c.start);
    EXPECT_EQ(form->Field<TTarvoDateEdit>("EFechaFinal")->DateAsQDate(), c.end);
    EXPECT_EQ(form->Field<TTarvoEdit>("EDescripPeriodo")->text(), S(c.name));
    EXPECT_FALSE(q7::ProgramEndRequested());
  }
}

// EMP01 is passed, yet the sample's DEMO company is the one read. Unlike the other modules, this
// one keeps the company and price-index tables open after preparing.
TEST_F(WizardTest, ContabilidadReadsTheDemoPeriodsAndKeepsItsTablesOpen) {
  Open({"2", "EMP01"});
  EXPECT_EQ(form->ModuleName, S("Contabilidad"));
  EXPECT_EQ(form->DataFolder, S("DataSistema/"));
  EXPECT_EQ(form->SettingsTable, S("q7CEmpresas.dat"));
  EXPECT_EQ(form->Field<TTarvoNumberEdit>("EAnoPeriodo")->AsInteger(), 2024);
  EXPECT_FALSE(form->CabeceraContabilidad->isHidden());
  // The sample's "DEMO" company keeps calendar periods of 2024.
  EXPECT_EQ(form->PeriodsImage.Year(0), 2024);
  EXPECT_EQ(form->PeriodsImage.FirstDate(0), QDate(2024, 1, 1));
  EXPECT_TRUE(form->Tables->TbEmpresaCont.IsOpen());
  EXPECT_EQ(form->Tables->TbEmpresaCont.AsText("CODIGO"), S("DEMO"));
  EXPECT_TRUE(form->Tables->TbIPC.IsOpen());
  EXPECT_FALSE(form->Tables->Tabla.IsOpen());
  EXPECT_TRUE(messages.Messages().isEmpty());
}

// Nómina has a single page, so Siguiente is off from the start.
TEST_F(WizardTest, NominaShowsTheYearAndCanBeFinishedAtOnce) {
  Open({"3"});
  EXPECT_EQ(form->ModuleName, S("Nómina"));
  EXPECT_EQ(form->Field<TTarvoNumberEdit>("EAnoNomina")->AsInteger(), 2024);
  EXPECT_EQ(form->DataFolder, S("DataSistema/"));
  EXPECT_EQ(form->Tables->Tabla.TableName(), S("q7Nominas.dat"));
  EXPECT_EQ(Focused(), S("EAnoNomina"));
  EXPECT_EQ(Buttons(), "asF");
  // Clicking Siguiente here moves neither the page nor the buttons.
  form->BSiguiente033Click();
  EXPECT_EQ(Inner(), 0);
  EXPECT_EQ(Buttons(), "asF");
  EXPECT_TRUE(AllTablesClosed());
}

// The module name doubles '&' the way Qt captions escape it; the message pads 29 spaces before
// "Módulo".
TEST_F(WizardTest, AlimentosLoadsServicesCodeOptionsAndCaptions) {
  Open({"4"});
  EXPECT_EQ(form->ModuleName, S("Alimentos && Bebidas"));
  EXPECT_EQ(form->DataFolder, S("EMPRE002/DATA/"));
  EXPECT_EQ(form->LMensaje->text(),
            S("Se guardaron los datos exitosamente, ya puede inicializar el") + QString(29, u' ') + S("Módulo"));
  EXPECT_EQ(form->Field<TTarvoEdit>("ENomServMesa")->text(), S("Servicio de Mesa"));
  EXPECT_EQ(form->Field<TTarvoEdit>("ENomCargxEnv")->text(), S("Cargo por Envío"));
  EXPECT_DOUBLE_EQ(form->Field<TTarvoNumberEdit>("EAlicuotaServMesa")->InitText(), 10.0);
  EXPECT_DOUBLE_EQ(form->Field<TTarvoNumberEdit>("EAlicuotaCargxEnv")->InitText(), 5.0);
  EXPECT_TRUE(form->Field<QCheckBox>("CheckBServ1")->isChecked());
  EXPECT_FALSE(form->Field<QCheckBox>("CheckBServ2")->isChecked());
  // FCO_AUTOCODE: Familias, SubFamilias, Productos (and a bit the wizard does
  // not know); FCO_AUTOFILL: Familias only, so the designed "on" goes.
  const bool code[9] = {true, true, false, false, false, false, true, false, false};
  for (int k = 0; k < 9; ++k) {
    EXPECT_EQ(form->Field<QCheckBox>(QStringLiteral("chkCodigo%1").arg(k + 1))->isChecked(), code[k])
        << "chkCodigo" << k + 1;
    EXPECT_EQ(form->Field<QCheckBox>(QStringLiteral("CheckRellenarF%1").arg(k + 1))->isChecked(), k == 0)
        << "CheckRellenarF" << k + 1;
    EXPECT_EQ(form->Field<QCheckBox>(QStringLiteral("CheckRellenarF%1").arg(k + 1))->text(),
              S("Rellenar código automáticamente"));
  }
  // The '&' in the caption marks its accelerator key.
  EXPECT_EQ(form->Field<QCheckBox>(QStringLiteral("chkCodigo%1").arg(5))->text(), S("Áreas de P&reparación"));
  EXPECT_EQ(form->findChild<QLabel *>("LFoodPeriodoI")->text(), S("Fecha Inicio"));
  EXPECT_EQ(form->findChild<QLabel *>("LAlicuotaServ2")->text(), S("Alicuota"));
  EXPECT_EQ(form->GBServicioF->title(), S(" Servicio de Mesas "));
  EXPECT_EQ(form->Field<QCheckBox>("CheckBServ2")->text(), S("Activo"));
  EXPECT_EQ(form->Field<TTarvoDateEdit>("EFechaIniFood")->DateAsQDate(), QDate(2024, 4, 1));
  EXPECT_EQ(form->Field<TTarvoDateEdit>("EFechaFinalFood")->DateAsQDate(), QDate(2024, 4, 30));
  EXPECT_EQ(form->Field<TTarvoEdit>("EDescripPFood")->text(), S("Abril"));
  EXPECT_TRUE(AllTablesClosed());
}

// Hotelería's data folder is taken beside the program, not in the working folder. cleanPath lets
// the two paths compare equal even when their separators differ.
TEST_F(WizardTest, HoteleriaTakesItsFolderBesideTheProgram) {
  Open({"5"});
  EXPECT_EQ(form->ModuleName, S("Hotelería"));
  EXPECT_EQ(QDir::cleanPath(form->DataFolder), QDir::cleanPath(program + S("/EMPRE003/DATA")));
  EXPECT_EQ(form->Tables->Tabla.TableName(), S("q7Config.dat"));
  EXPECT_EQ(form->Field<TTarvoDateEdit>("EFechaIniHotel")->DateAsQDate(), QDate(2024, 4, 1));
  EXPECT_EQ(form->Field<TTarvoDateEdit>("EFechaHastaHotel")->DateAsQDate(), QDate(2024, 4, 30));
  // The hotel's current date is taken from the system date, the 15th.
  EXPECT_EQ(form->Field<TTarvoDateEdit>("EFechaActualHotel")->DateAsQDate(), QDate(2024, 4, 15));
  EXPECT_EQ(form->Field<TTarvoEdit>("EDescripcionPeriodoHotel")->text(), S("Abril"));
  // The code options as the table holds them, not as the page designs them
  // (room types on, rooms off): the save writes them back.
  EXPECT_FALSE(form->Field<QCheckBox>("CheckTipoHab")->isChecked());
  EXPECT_TRUE(form->Field<QCheckBox>("CheckHabita")->isChecked());
  EXPECT_TRUE(AllTablesClosed());
}

// ---- Walks -----------------------------------------------------------------------

TEST_F(WizardTest, AdministrativoWalkForwardAndBack) {
  // Each step lists the page, the button pattern and the focused field expected after the click;
  // the last page has no focus field of its own and so passes focus on as shown.
  Open({"1", "EMP01"});
  ShowActive();
  EXPECT_EQ(Focused(), S("ENitEmpre"));
  EXPECT_EQ(Buttons(), "aSf");
  struct Step {
    bool forward;
    int page;
    const char *buttons;
    const char *focus;
  } const steps[] = {
      {true, 1, "ASf", "EDirPostalEmpre"},
      {true, 2, "ASf", "EFechaInicio"},
      // No focus of its own on the last page: the focus leaves the hidden page
      // for the first field of the new one.
      {true, 3, "ASf", "ENombreImpuesto1"},
      {true, 4, "AsF", "CheckDepartamentos"},
      {false, 3, "ASf", "ENombreImpuesto1"},
      {false, 2, "ASf", "EFechaInicio"},
      {false, 1, "ASf", "EDirPostalEmpre"},
      {false, 0, "aSf", "ENitEmpre"},
  };
  // Each step clicks the button directly, then checks the three expectations against that step.
  for (const Step &s : steps) {
    if (s.forward)
      form->BSiguiente033Click();
    else
      form->BAnterior032Click();
    EXPECT_EQ(Inner(), s.page);
    EXPECT_EQ(Buttons(), s.buttons) << "page " << s.page;
    EXPECT_EQ(Focused(), S(s.focus)) << "page " << s.page;
  }
}

// With "Demo" in mixed case the first two tabs are hidden. Page 2 counts as the first page, so
// going back stops there and Anterior turns off again.
TEST_F(WizardTest, AdministrativoDemoStartsOnThePeriodPage) {
  Open({"1", "Demo"});
  EXPECT_EQ(form->FirstAdminPage, 2);
  EXPECT_EQ(Inner(), 2);
  EXPECT_FALSE(form->PageControlAdministrativo->isTabVisible(0));
  EXPECT_FALSE(form->PageControlAdministrativo->isTabVisible(1));
  EXPECT_EQ(Buttons(), "aSf");
  form->BSiguiente033Click();
  EXPECT_EQ(Inner(), 3);
  EXPECT_EQ(Buttons(), "ASf");
  form->BSiguiente033Click();
  EXPECT_EQ(Inner(), 4);
  EXPECT_EQ(Buttons(), "AsF");
  form->BAnterior032Click();
  form->BAnterior032Click();
  EXPECT_EQ(Inner(), 2);
  EXPECT_EQ(Buttons(), "aSf");
}

// The price-index page is the last page, and adding is allowed there.
TEST_F(WizardTest, ContabilidadReachesThePriceIndexPage) {
  Open({"2"});
  EXPECT_EQ(Focused(), S("EAnoPeriodo"));
  form->BSiguiente033Click();
  EXPECT_EQ(Inner(), 1);
  EXPECT_EQ(Buttons(), "AsF");
  EXPECT_TRUE(form->BIncluir009->isEnabled());
  // The table stands on its latest year; LastIndexYear is what IndexYear shows.
  EXPECT_EQ(form->Tables->TbIPC.AsInteger("ANO"), 2024);
  // LastIndexYear is held as text and must equal the number IndexYear shows.
  EXPECT_EQ(form->LastIndexYear, QString::number(form->IndexYear->AsInteger()));
  form->BAnterior032Click();
  EXPECT_EQ(Inner(), 0);
  EXPECT_EQ(Buttons(), "aSf");
  EXPECT_EQ(Focused(), S("EAnoPeriodo"));
}

// Both modules have two pages; each case gives the focus expected on the first page and on the
// code page.
TEST_F(WizardTest, FoodAndHotelReachTheirCodePages) {
  struct Case {
    const char *module;
    const char *firstFocus;
    const char *codeFocus;
  } const cases[] = {{"4", "EFechaIniFood", "chkCodigo1"}, {"5", "EDescripcionPeriodoHotel", "CheckTemporada"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.module);
    Open({QString::fromLatin1(c.module)});
    ShowActive();
    EXPECT_EQ(Focused(), S(c.firstFocus));
    form->BSiguiente033Click();
    EXPECT_EQ(Inner(), 1);
    EXPECT_EQ(Buttons(), "AsF");
    EXPECT_EQ(Focused(), S(c.codeFocus));
    form->BAnterior032Click();
    EXPECT_EQ(Inner(), 0);
    EXPECT_EQ(Buttons(), "aSf");
    EXPECT_EQ(Focused(), S(c.firstFocus));
  }
}

// Opened as an installation run, the form starts on the country page.
TEST_F(WizardTest, InstallationRunGoesBackToTheCountryPage) {
  Open({"3", "INT"});
  EXPECT_EQ(form->PControlModulos->currentIndex(), 5);
  EXPECT_EQ(Buttons(), "aSf");
  // As the country step leaves a single-page module.
  form->PControlModulos->setCurrentIndex(form->ModulePage);
  form->BAnterior032->setEnabled(true);
  form->BSiguiente033->setEnabled(false);
  form->BGrabar001->show();
  form->setWindowTitle(S("q7 Inicialización - Panama"));
  // Going back must return to the country page and give the window its plain title again.
  form->BAnterior032Click();
  EXPECT_EQ(form->PControlModulos->currentIndex(), 5);
  EXPECT_EQ(Buttons(), "aSf");
  EXPECT_EQ(form->windowTitle(), S("q7 Inicialización"));
}

// Alt+S must trigger Siguiente's accelerator. The shortcut is handled through the event loop, so
// the test waits for the page to change.
TEST_F(WizardTest, AcceleratorOfSiguienteMovesThePage) {
  Open({"4"});
  ShowActive();
  QTest::keyClick(form.get(), Qt::Key_S, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Inner() == 1; }));
  EXPECT_EQ(Inner(), 1);
}

// The hidden page controls take no focus: Tab from the last button comes round
// to the page's first field, Shift+Tab from that field goes to the last button.
TEST_F(WizardTest, TabComesRoundFromTheButtonsToThePage) {
  // Each module's first field. Backtab from it must reach BCancelar002, and Tab must come back to
  // it, skipping the hidden page controls.
  struct Case {
    const char *module;
    const char *firstField;
  } const cases[] = {{"1", "ENitEmpre"},
                     {"2", "EAnoPeriodo"},
                     {"3", "EAnoNomina"},
                     {"4", "EFechaIniFood"},
                     {"5", "EDescripcionPeriodoHotel"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.module);
    Open({QString::fromLatin1(c.module)});
    ShowActive();
    ASSERT_EQ(Focused(), S(c.firstField));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(Focused(), S("BCancelar002"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(Focused(), S(c.firstField));
  }
}

// ---- Cancel ---------------------------------------------------------------------

TEST_F(WizardTest, CancelAsksWithTheModuleNameAndClosesOnYes) {
  // The reply is set before the click, so the confirmation is answered Yes at once.
  Open({"4"});
  ShowActive();
  messages.Answer(q7::MbYes);
  form->BCancelar002Click();
  ASSERT_EQ(messages.Messages().size(), 1);
  // The stored text keeps the doubled '&'; DisplayText turns it into the single '&' the box shows.
  const auto &m = messages.Messages()[0];
  EXPECT_EQ(m.type, q7::MsgType::Confirmation);
  EXPECT_EQ(m.buttons, unsigned(q7::MbYes | q7::MbNo));
  EXPECT_EQ(m.text, S("Si cancela la aplicación no se actualizará el Módulo Alimentos && Bebidas. "
                      "¿Desea cancelar la aplicación?"));
  // What the box shows.
  EXPECT_EQ(q7::DisplayText(m.text), S("Si cancela la aplicación no se actualizará el Módulo Alimentos & Bebidas. "
                                       "¿Desea cancelar la aplicación?"));
  // On Yes the window hides and the program ends with the "left" status.
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(q7::ProgramEndStatus(), q7::ExitLeft);
}

// Answering No leaves the window, the page reached and the values as they were.
TEST_F(WizardTest, CancelAnsweredNoKeepsEverything) {
  Open({"2"});
  ShowActive();
  form->BSiguiente033Click();
  messages.Answer(q7::MbNo);
  form->BCancelar002Click();
  EXPECT_EQ(messages.Texts(), QStringList{S("Si cancela la aplicación no se actualizará el Módulo Contabilidad. "
                                            "¿Desea cancelar la aplicación?")});
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(q7::ProgramEndRequested());
  EXPECT_EQ(Inner(), 1);
  EXPECT_EQ(form->Field<TTarvoNumberEdit>("EAnoPeriodo")->AsInteger(), 2024);
}

// ---- Hotel current date, drop-down boxes ------------------------------------------

TEST_F(WizardTest, HotelCurrentDateMustLieInThePeriod) {
  // Both ends of April are accepted; the day before and the day after are refused.
  struct Case {
    QDate current;
    bool accepted;
  } const cases[] = {
      {QDate(2024, 4, 1), true},   {QDate(2024, 4, 30), true}, {QDate(2024, 4, 15), true},
      {QDate(2024, 3, 31), false}, {QDate(2024, 5, 1), false},
  };
  // One form serves every case. Each refused date keeps the focus in the field, and no message box
  // is shown for it.
  Open({"5"});
  ShowActive();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.current.toString(Qt::ISODate).toStdString());
    // The check runs when focus leaves the field, so the test first waits until the field really
    // has focus.
    form->Field<TTarvoDateEdit>("EFechaActualHotel")->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Field<TTarvoDateEdit>("EFechaActualHotel")->hasFocus(); }));
    form->Field<TTarvoDateEdit>("EFechaActualHotel")->SetQDate(c.current);
    form->Field<TTarvoDateEdit>("EFechaIniHotel")->setFocus();
    // processEvents lets the focus change and its check take place before the result is read.
    QApplication::processEvents();
    // A refused date keeps the focus; either way the date stays as typed.
    EXPECT_EQ(form->Field<TTarvoDateEdit>("EFechaActualHotel")->hasFocus(), !c.accepted);
    EXPECT_EQ(form->Field<TTarvoDateEdit>("EFechaActualHotel")->DateAsQDate(), c.current);
  }
  EXPECT_TRUE(messages.Messages().isEmpty());
}

// Opened as an installation run so that the country box exists.
TEST_F(WizardTest, TypingIntoTheDropDownBoxesChangesNothing) {
  Open({"1", "INT"});
  // Typed letters must not select an item: the tax box stays on 0 and the country box stays on no
  // selection (-1).
  QTest::keyClicks(form->Field<QComboBox>("CBTipoImpuesto2"), QStringLiteral("Al"));
  EXPECT_EQ(form->Field<QComboBox>("CBTipoImpuesto2")->currentIndex(), 0);
  QTest::keyClicks(form->ComboPaises, QStringLiteral("Co"));
  EXPECT_EQ(form->ComboPaises->currentIndex(), -1);
  QChar key(u'x');
  // The key handler empties the key it is given, so the key is swallowed.
  form->DBComboImpuesto2KeyPress(key);
  EXPECT_TRUE(key.isNull());
}

// ---- Preparation failures ---------------------------------------------------------

TEST_F(WizardTest, PreparationFailuresEndTheProgram) {
  // Each case damages the new folders through breakIt before Open, and gives the text the single
  // error box must show.
  struct Case {
    const char *name;
    QStringList args;
    std::function<void(WizardTest &)> breakIt;
    QString message;
  };
  // Missing files and a missing field all give the general text; only a company table without DEMO
  // gives its own.
  const Case cases[] = {
      {"company list missing", {"1"}, [](WizardTest &t) { QFile::remove(t.work + "/sempresas.dat"); }, kInitError},
      {"administrative settings missing",
       {"1", "DEMO"},
       [](WizardTest &t) { QFile::remove(t.work + "/DataDemo/DATA/ssistema.dat"); },
       kInitError},
      {"settings field missing",
       {"1"},
       [](WizardTest &t) { t.Sql("DataDemo/DATA/ssistema.dat", "ALTER TABLE ssistema DROP COLUMN MODO_IVA"); },
       kInitError},
      {"food settings missing",
       {"4"},
       [](WizardTest &t) { QFile::remove(t.work + "/EMPRE002/DATA/q7Config.dat"); },
       kInitError},
      {"price-index table missing",
       {"2"},
       [](WizardTest &t) { QFile::remove(t.work + "/DataSistema/q7CIndPrec.dat"); },
       kInitError},
      {"accounting companies missing",
       {"2"},
       [](WizardTest &t) { QFile::remove(t.work + "/DataSistema/q7CEmpresas.dat"); },
       kInitError},
      {"no company DEMO",
       {"2"},
       [](WizardTest &t) { t.Sql("DataSistema/q7CEmpresas.dat", "DELETE FROM q7CEmpresas WHERE CODIGO = 'DEMO'"); },
       S("No existe empresa DEMO en esta contabilidad.")},
  };
  // Every case starts from new folders, because each break changes the tables and the layout is
  // shared.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    FreshFolders();
    c.breakIt(*this);
    Open(c.args);
    ASSERT_EQ(messages.Messages().size(), 1);
    EXPECT_EQ(messages.Messages()[0].type, q7::MsgType::Error);
    EXPECT_EQ(messages.Messages()[0].buttons, unsigned(q7::MbOK));
    EXPECT_EQ(messages.Messages()[0].text, c.message);
    EXPECT_TRUE(q7::ProgramEndRequested());
    // Failed preparations end with their own status, distinct from the bad-module one.
    EXPECT_EQ(q7::ProgramEndStatus(), q7::ExitFailed);
    EXPECT_TRUE(AllTablesClosed());
  }
}

// Without the PERIODOS column, the failure is reported once and preparation carries on: the period
// image stays empty (year 0) and both tables stay open.
TEST_F(WizardTest, UnreadablePeriodsAreReportedAndThePreparationGoesOn) {
  FreshFolders();
  Sql("DataSistema/q7CEmpresas.dat", "ALTER TABLE q7CEmpresas DROP COLUMN PERIODOS");
  Open({"2"});
  EXPECT_EQ(messages.Texts(), QStringList{S("Problemas durante la lectura de los períodos del ejercicio.")});
  EXPECT_FALSE(q7::ProgramEndRequested());
  EXPECT_EQ(form->PeriodsImage.Year(0), 0);
  EXPECT_TRUE(form->Tables->TbEmpresaCont.IsOpen());
  EXPECT_TRUE(form->Tables->TbIPC.IsOpen());
}

// ---- Date helpers -------------------------------------------------------------------

TEST(WizardDates, MonthNamesAndEnableUnlessAt) {
  // Month names are indexed from 1 for January.
  EXPECT_EQ(Tq7UpdateModuloForm::MonthNames(1), S("Enero"));
  EXPECT_EQ(Tq7UpdateModuloForm::MonthNames(4), S("Abril"));
  EXPECT_EQ(Tq7UpdateModuloForm::MonthNames(12), S("Diciembre"));
  QPushButton button;
  // The button is turned off when the two values are equal and on otherwise.
  Tq7UpdateModuloForm::EnableUnlessAt(4, 4, &button);
  EXPECT_FALSE(button.isEnabled());
  Tq7UpdateModuloForm::EnableUnlessAt(3, 4, &button);
  EXPECT_TRUE(button.isEnabled());
  // Compared as 8-bit values: 260 is 4.
  Tq7UpdateModuloForm::EnableUnlessAt(static_cast<std::uint8_t>(260), 4, &button);
  EXPECT_FALSE(button.isEnabled());
}

}  // namespace

namespace {

// Pictures of each prepared module's first pages for a person to look at
// (not a check); written only when Q7_SCREENSHOT_DIR is set.
TEST_F(WizardTest, ScreenshotsOfPreparedModules) {
  // The test is skipped unless the folder variable is set; mkpath creates the folder when it is
  // missing.
  const QString out = qEnvironmentVariable("Q7_SCREENSHOT_DIR");
  if (out.isEmpty()) GTEST_SKIP() << "Q7_SCREENSHOT_DIR not set";
  QDir().mkpath(out);
  for (int module = 1; module <= 5; ++module) {
    Open({QString::number(module)});
    ShowActive();
    // Two pictures per module. Siguiente is clicked only while it is on, so a single-page module
    // is pictured twice on the same page.
    for (int page = 0; page < 2; ++page) {
      QApplication::processEvents();
      // Files are named by module and page, such as module3_1.png.
      form->grab().save(QStringLiteral("%1/module%2_%3.png").arg(out).arg(module).arg(page));
      if (form->BSiguiente033->isEnabled()) form->BSiguiente033Click();
    }
  }
}

}  // namespace

// "&Finalizar" through the window, in a sample working folder: what is typed
// into the pages ends up in the module's tables, the final panel shows its
// exact message, and a failing step names its table and ends with status 2.
#include "modules/Registry.h"
#include "controls/MemoTarvo.h"
#include "controls/MessageDialog.h"
#include "controls/ProgramEnd.h"
#include "controls/TarvoDateEdit.h"
#include "controls/TarvoEdit.h"
#include "controls/TarvoNumberEdit.h"
#include "resources/DataModuleMenus.h"
#include "store/Paths.h"
#include "store/moduledata/PriceIndex.h"
#include "store/sqlite/Sqlite.h"
#include "support/FailingVfs.h"
#include "support/WizardFixture.h"
#include "tools/SampleData.h"
#include "wizard/WizardAnswers.h"
#include "modules/AnswersReplay.h"
#include "wizard/WizardSummary.h"
#include "wizard/WizardTables.h"
#include "wizard/q7UpdateModulo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <string>

#include <memory>

namespace {

// Turns a UTF-8 literal into a QString, so the accented Spanish texts the tests compare against,
// such as "Módulo" or "Nómina", keep their letters.
QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// Opening words of every successful final message. Each test appends a run of spaces and "Módulo
// <name>." and asserts the whole text. The space count is not the same for every module: 34 before
// "Módulo Administrativo.", 29 before "Módulo Alimentos & Bebidas."
const QString kDone = S("Se guardaron los datos exitosamente, ya puede inicializar el");

// Builds on WizardFixture, which provides the form, the work and program folders, the recorded
// messages, and the Text/Value/Type/FreshFolders helpers used throughout.
class WizardSavingTest : public q7test::WizardFixture {
 protected:
  // Also checks that the arguments did not end the program at once, so the window is there to be
  // filled; returns the form so a test can chain on it.
  Tq7UpdateModuloForm &Open(const QStringList &args) {
    WizardFixture::Open(args);
    EXPECT_FALSE(q7::ProgramEndRequested());
    return *form;
  }
  // "&Siguiente" until "&Finalizar" shows, then "&Finalizar".
  void WalkAndSave() {
    // Bounded to six clicks, so a page that never reveals "&Finalizar" fails the assertion below
    // instead of looping forever.
    for (int i = 0; i < 6 && form->BGrabar001->isHidden(); ++i) form->BSiguiente033->click();
    ASSERT_FALSE(form->BGrabar001->isHidden());
    form->BGrabar001->click();
  }
  // SHA-256 of the whole file, taken from the working folder, so two hashes prove a file kept
  // every byte. If the file cannot be opened, the expectation fails and the hash of empty data is
  // returned.
  QByteArray FileHash(const QString &file) {
    QFile f(work + u'/' + file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
  }

  // The shape of a successful save: no message box, the program not ended, the final panel with
  // the exact message, every navigation button hidden, and the three tables closed.
  void ExpectSavedWithMessage(const QString &message) {
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u'|').toStdString();
    EXPECT_FALSE(q7::ProgramEndRequested());
    EXPECT_EQ(form->LMensaje->text(), message);
    EXPECT_FALSE(form->PanelFinal->isHidden());
    EXPECT_TRUE(form->PanelMensaje->isHidden());
    // The casts give the braced list a single element type; the buttons and the panel have
    // different classes.
    for (QWidget *w : {static_cast<QWidget *>(form->PanelBotones), static_cast<QWidget *>(form->BAnterior032),
                       static_cast<QWidget *>(form->BSiguiente033), static_cast<QWidget *>(form->BCancelar002),
                       static_cast<QWidget *>(form->BGrabar001)})
      EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    // These three are closed after a save, unlike the Contabilidad tables checked open in later
    // tests.
    EXPECT_FALSE(form->Tables->Tabla.IsOpen());
    EXPECT_FALSE(form->Tables->Tablasempresas.IsOpen());
    EXPECT_FALSE(form->Tables->TbActivosCont.IsOpen());
  }
};

// ---- Administrativo ---------------------------------------------------------------

TEST_F(WizardSavingTest, AdministrativoWritesCompanyAndSettings) {
  // Module 1 with company code 001, the row the queries below read back.
  Open({"1", "001"});
  Type(form->Field<TTarvoEdit>("ENitEmpre"), S("900.555.111-2"));
  Type(form->Field<TTarvoEdit>("ERifEmpre"), S("J-40404040-1"));
  // The memo is given a "\n" break; the table stores it as "\r\n", as the FE_DIRECCION1 check
  // expects.
  form->Field<TMemoTarvo>("EDirEmpre")->SetText(S("Calle 5 Nº 10\nPiso 2"));
  form->Field<TTarvoEdit>("ERepreEmpre")->setText(S("José Núñez"));  // typing sends ASCII keys only
  Type(form->Field<TTarvoEdit>("ETelefEmpre"), S("555-1234"));
  Type(form->Field<TTarvoEdit>("EWebEmpre"), S("www.ejemplo.example"));
  // The end date, 15 January 2025, later becomes the wizard's "today" (TodayYear/Month/Day).
  form->Field<TTarvoDateEdit>("EFechaInicio")->SetQDate(QDate(2025, 1, 1));
  form->Field<TTarvoDateEdit>("EFechaFinal")->SetQDate(QDate(2025, 1, 15));
  Type(form->Field<TTarvoEdit>("EDescripPeriodo"), S("Enero"));
  Type(form->Field<TTarvoEdit>("ENombreImpuesto1"), S("I.T.B.M.S."));
  // Typed as 12.5 and stored scaled by 10000: 12.5 × 10000 = 125000, the MTO_IMPUESTO1 expected
  // below.
  Type(form->Field<TTarvoNumberEdit>("EAlicuota1"), S("12.5"));
  form->Field<QComboBox>("CBTipoImpuesto2")->setCurrentIndex(2);
  form->Field<QCheckBox>("CBActivo2")->setChecked(true);
  // These four boxes are checked against AUTOCODECATEGORIA, FILLCODECATEGORIA,
  // AUTOCODEBENEFICIARIO and CONTRIBUYENTE_ESPECIAL below: checked gives 1, unchecked gives 0.
  form->Field<QCheckBox>("CheckDepartamentos")->setChecked(true);
  form->Field<QCheckBox>("CheckRellenarDepa")->setChecked(false);
  form->Field<QCheckBox>("CheckBeneficiarios")->setChecked(true);
  form->Field<QCheckBox>("CheckBContribuyenteEsp")->setChecked(true);

  WalkAndSave();

  ExpectSavedWithMessage(kDone + QString(34, u' ') + S("Módulo Administrativo."));
  // A shared suffix, so every column is read from the same company row, 001.
  const QString company = QStringLiteral(" FROM sempresas WHERE FE_CODIGO = '001'");
  EXPECT_EQ(Text("sempresas.dat", "SELECT FE_NIT" + company), S("900.555.111-2"));
  EXPECT_EQ(Text("sempresas.dat", "SELECT FE_RIF" + company), S("J-40404040-1"));
  EXPECT_EQ(Text("sempresas.dat", "SELECT FE_DIRECCION1" + company), S("Calle 5 Nº 10\r\nPiso 2"));
  EXPECT_EQ(Text("sempresas.dat", "SELECT FE_REPRESENTANTE" + company), S("José Núñez"));
  EXPECT_EQ(Text("sempresas.dat", "SELECT FE_TELEFONO" + company), S("555-1234"));
  EXPECT_EQ(Text("sempresas.dat", "SELECT FE_WEBSITE" + company), S("www.ejemplo.example"));

  const QString settings = QStringLiteral("DataDemo/DATA/ssistema.dat");
  // The query has no WHERE clause, so each setting is read from the first row of ssistema.
  auto setting = [&](const char *field) { return Text(settings, S("SELECT ") + S(field) + S(" FROM ssistema")); };
  EXPECT_EQ(setting("FECHA_INICIOPERIODO"), S("2025-01-01"));
  EXPECT_EQ(setting("FECHA_FINALPERIODO"), S("2025-01-15"));
  EXPECT_EQ(setting("NAMEPERIODO"), S("Enero"));
  EXPECT_EQ(setting("IMPUESTO1"), S("I.T.B.M.S."));
  EXPECT_EQ(setting("IMPUESTO2"), S("Impuesto al Lujo"));
  // 12.5 typed on the page, times 10000.
  EXPECT_EQ(setting("MTO_IMPUESTO1").toLongLong(), 125000);
  EXPECT_EQ(setting("MTO_IMPUESTO2").toLongLong(), 150000);
  EXPECT_EQ(setting("ACTIVAR_IMPUESTO2").toLongLong(), 1);
  EXPECT_EQ(setting("MODO_IVA").toLongLong(), 2);
  // Untouched on the page: as stored.
  EXPECT_EQ(setting("IMP_DEBITOBANCARIO").toLongLong(), 7500);
  EXPECT_EQ(setting("AUTOCODECATEGORIA").toLongLong(), 1);
  EXPECT_EQ(setting("FILLCODECATEGORIA").toLongLong(), 0);
  EXPECT_EQ(setting("AUTOCODEBENEFICIARIO").toLongLong(), 1);
  EXPECT_EQ(setting("AUTOCODECLIENTE").toLongLong(), 1);
  EXPECT_EQ(setting("CONTRIBUYENTE_ESPECIAL").toLongLong(), 1);
  // The three years run back from the period's year: 2025, 2024, 2023.
  EXPECT_EQ(setting("ESTADANO2000"), S("2025"));
  EXPECT_EQ(setting("ESTADANO1999"), S("2024"));
  EXPECT_EQ(setting("ESTADANO1998"), S("2023"));
  // The end of the period becomes the wizard's "today".
  EXPECT_EQ(form->TodayYear, 2025);
  EXPECT_EQ(form->TodayMonth, 1);
  EXPECT_EQ(form->TodayDay, 15);
}

TEST_F(WizardSavingTest, UntouchedCompanyPagesKeepTheStoredCompanyData) {
  // Ten company columns read before and after a walk that types nothing. Equal lists show the
  // untouched pages write back exactly what they loaded.
  const char *fields[] = {"FE_NIT",        "FE_RIF",      "FE_DIRECCION1", "FE_REPRESENTANTE", "FE_RIFREPRESENTANTE",
                          "FE_DIRECCION2", "FE_TELEFONO", "FE_TELEFAX",    "FE_EMAIL",         "FE_WEBSITE"};
  auto stored = [&] {
    QStringList values;
    for (const char *f : fields)
      values << Text("sempresas.dat", S("SELECT ") + S(f) + S(" FROM sempresas WHERE FE_CODIGO = '001'"));
    return values;
  };
  const QStringList before = stored();
  // A sample with an empty NIT would make the before/after comparison prove little.
  ASSERT_FALSE(before.first().isEmpty());
  // No company code given. The field checks below show the pages load row 001, the one the query
  // reads.
  Open({"1"});
  EXPECT_EQ(form->Field<TTarvoEdit>("ENitEmpre")->text(), before[0]);
  // The memo shows "\n" where the table holds "\r\n". The stored text is copied first, because
  // replace changes the string it is called on.
  EXPECT_EQ(form->Field<TMemoTarvo>("EDirEmpre")->Text(), QString(before[2]).replace(S("\r\n"), S("\n")));
  WalkAndSave();
  ExpectSavedWithMessage(kDone + QString(34, u' ') + S("Módulo Administrativo."));
  EXPECT_EQ(stored(), before);
}

// The lowercase "demo" code writes the settings under DataDemo but must leave the company list
// byte for byte as it was.
TEST_F(WizardSavingTest, DemoCompanyLeavesTheCompanyListUntouched) {
  const QByteArray before = FileHash("sempresas.dat");
  Open({"1", "demo"});
  Type(form->Field<TTarvoEdit>("ENombreImpuesto2"), S("Selectivo"));
  WalkAndSave();
  ExpectSavedWithMessage(kDone + QString(34, u' ') + S("Módulo Administrativo."));
  EXPECT_EQ(FileHash("sempresas.dat"), before);
  EXPECT_EQ(Text("DataDemo/DATA/ssistema.dat", "SELECT IMPUESTO2 FROM ssistema"), S("Selectivo"));
}

// "&Ver cambios" of the window menu, by its keys: the list "&Finalizar"
// would make of what is typed so far, the one the final panel then shows;
// nothing written, and "Nada que cambiar" once it is saved.
TEST_F(WizardSavingTest, TheWindowMenuShowsWhatFinalizarWouldChange) {
  // Hashes of both tables the module can write, so viewing the planned changes can be shown to
  // write nothing.
  const QStringList files{"sempresas.dat", "DataDemo/DATA/ssistema.dat"};
  QList<QByteArray> before;
  for (const QString &file : files) before << FileHash(file);
  Open({"1"});
  Type(form->Field<TTarvoEdit>("EFaxEmpre"), S("(0212) 555-0199"));
  // Opens the window menu with Shift+F10 from the given widget and presses V for "&Ver cambios".
  // Exactly one Information message must come, and the menu must close. processEvents lets the
  // focus settle before the key is sent.
  const auto view = [&](QWidget *from) {
    messages.Clear();
    from->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    QTest::keyClick(from, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(form->SystemMenu()->isVisible());
    QTest::keyClick(form->SystemMenu(), Qt::Key_V);
    QApplication::processEvents();
    EXPECT_FALSE(form->SystemMenu()->isVisible());
    ASSERT_EQ(messages.Messages().size(), 1) << messages.Texts().join(u'|').toStdString();
    EXPECT_EQ(messages.Messages()[0].type, q7::MsgType::Information);
  };
  view(form->Field<TTarvoEdit>("EFaxEmpre"));
  // A copy of the one message; value(0) yields an empty message rather than crashing if none was
  // recorded.
  const q7test::RecordedMessage planned = messages.Messages().value(0);
  EXPECT_EQ(planned.text, S("Al finalizar, la grabación de Administrativo cambiaría:"));
  // The cause carries the planned list, one "• " line per change; here the fax goes from its
  // stored value to the typed one.
  EXPECT_TRUE(planned.cause.contains(S("• sempresas.dat: Fax: «"))) << planned.cause.toStdString();
  EXPECT_TRUE(planned.cause.contains(S("» → «(0212) 555-0199»"))) << planned.cause.toStdString();
  // Asking for the list wrote nothing.
  for (qsizetype i = 0; i < files.size(); ++i) EXPECT_EQ(FileHash(files[i]), before[i]) << files[i].toStdString();

  messages.Clear();
  WalkAndSave();
  // The summary the save produced must match, line for line, the list shown before it.
  EXPECT_EQ(SummaryLines(form->LastSummary), planned.cause);
  // After the save the stored values match the pages, so the same menu reports "Nada que cambiar"
  // with an empty detail.
  view(form->BSalir005);
  EXPECT_EQ(messages.Messages().value(0).text, S("Nada que cambiar"));
  EXPECT_TRUE(messages.Messages().value(0).cause.isEmpty());
}

// However many lines the summary has, "&Salir" stays on the final panel and
// the lines scroll; a short summary takes no scroll bar nor a Tab stop.
TEST_F(WizardSavingTest, ALongSummaryScrollsAndSalirStaysOnThePanel) {
  Open({"1"});
  form->show();
  WalkAndSave();
  // The summary's scroll area, looked up by its object name inside the final group box.
  auto *area = form->GroupBox10->findChild<QScrollArea *>(QStringLiteral("SResumen"));
  ASSERT_NE(area, nullptr);
  // One summary well under the limit and one well over it; the limit used by the expectations is
  // 10 lines.
  for (const int lines : {3, 80}) {
    SCOPED_TRACE(lines);
    q7::ChangeSummary summary;
    for (int i = 0; i < lines; ++i)
      summary.items.append({S("ssistema.dat"), 1, S("Campo %1: «antes» → «después»").arg(i)});
    ShowChangeSummary(*form, summary, false);
    QApplication::processEvents();
    const QRect panel = form->PanelFinal->rect();
    const QRect group = form->GroupBox10->geometry();
    // The group box must fit inside the final panel whatever the summary's length.
    EXPECT_TRUE(panel.contains(group)) << group.bottom() << " " << panel.bottom();
    // Salir's geometry is in the group's coordinates, so its bottom within the group's height
    // means the long list did not push it out.
    EXPECT_LE(form->BSalir005->geometry().bottom(), group.height());
    // With 3 lines there is neither a scroll bar nor a Tab stop; with 80 lines there are both.
    const bool scrolls = lines > 10;
    EXPECT_EQ(area->verticalScrollBar()->maximum() > 0, scrolls);
    EXPECT_EQ(area->focusPolicy() != Qt::NoFocus, scrolls);
  }
  // An optional picture, taken only when the screenshot folder is set.
  if (const QString shots = qEnvironmentVariable("Q7_SCREENSHOT_DIR"); !shots.isEmpty())
    form->grab().save(shots + QStringLiteral("/final_long_summary.png"));
}

// ---- Alimentos && Bebidas and Hotelería ------------------------------------------------

TEST_F(WizardSavingTest, AlimentosWritesServicesPeriodAndCodeBits) {
  // The bits no box names are kept as they stand.
  const qint64 unnamed =
      Text(QStringLiteral("EMPRE002/DATA/q7Config.dat"), S("SELECT FCO_AUTOCODE FROM q7Config")).toLongLong() &
      ~qint64(0x7FC00000);
  // An installation run, so the country page comes first.
  Open({"4", "INT"});
  // An installation run: the country page first; nothing is deployed for
  // this module whatever the company code.
  form->RadioBP[0]->setChecked(true);
  form->BSiguiente033->click();
  // The country chosen, the module's own page must follow at index 3 of the page control.
  ASSERT_EQ(form->PControlModulos->currentIndex(), 3);
  form->Field<TTarvoDateEdit>("EFechaIniFood")->SetQDate(QDate(2024, 5, 1));
  form->Field<TTarvoDateEdit>("EFechaFinalFood")->SetQDate(QDate(2024, 5, 31));
  Type(form->Field<TTarvoEdit>("EDescripPFood"), S("Mayo"));
  Type(form->Field<TTarvoEdit>("ENomServMesa"), S("Propina"));
  Type(form->Field<TTarvoNumberEdit>("EAlicuotaServMesa"), S("12.5"));
  form->Field<QCheckBox>("CheckBServ1")->setChecked(true);
  form->Field<QCheckBox>("CheckBServ2")->setChecked(false);
  // Nine code boxes, numbered 1 to 9: every code is switched on and every fill is switched off,
  // giving FCO_AUTOFILL 0.
  for (int k = 0; k < 9; ++k) {
    form->Field<QCheckBox>(QStringLiteral("chkCodigo%1").arg(k + 1))->setChecked(true);
    form->Field<QCheckBox>(QStringLiteral("CheckRellenarF%1").arg(k + 1))->setChecked(false);
  }
  WalkAndSave();

  // The longer module name takes 29 spaces instead of 34.
  ExpectSavedWithMessage(kDone + QString(29, u' ') + S("Módulo Alimentos & Bebidas."));
  const QString config = QStringLiteral("EMPRE002/DATA/q7Config.dat");
  auto field = [&](const char *name) { return Text(config, S("SELECT ") + S(name) + S(" FROM q7Config")); };
  // 0x7FC00000 holds nine bits, 22 through 30, one for each chkCodigo box. Every other bit must
  // come back as it was read before the run.
  EXPECT_EQ(field("FCO_AUTOCODE").toLongLong(), 0x7FC00000 | unnamed);  // bits 22 to 30
  EXPECT_EQ(field("FCO_AUTOFILL").toLongLong(), 0);
  EXPECT_EQ(field("FCO_FECHAINI"), S("2024-05-01"));
  EXPECT_EQ(field("FCO_FECHAFIN"), S("2024-05-31"));
  EXPECT_EQ(field("FCO_PERIODO"), S("Mayo"));
  EXPECT_EQ(field("FCO_SERVICIO1"), S("Propina"));
  // 12.5 × 10000, the same scaling as the Administrativo tax.
  EXPECT_EQ(field("FCO_MTOSERVICIO1").toLongLong(), 125000);
  EXPECT_EQ(field("FCO_ACTIVARSERVICIO1").toLongLong(), 1);
  EXPECT_EQ(field("FCO_ACTIVARSERVICIO2").toLongLong(), 0);
  // Even in an installation run, this module leaves no install log and no CUENTAS.DAT.
  EXPECT_FALSE(QFile::exists(work + QStringLiteral("/q7Folder/LOGINSTALL.txt")));
  EXPECT_FALSE(QFile::exists(work + QStringLiteral("/DataSistema/CUENTAS.DAT")));
}

TEST_F(WizardSavingTest, AfterTheSaveEnterOnTheFinalPanelEndsWithStatus0) {
  Open({"4"});
  // The window is made active so that focus, and the Return key, reach its widgets.
  ShowActive();
  // Module 4 needs a single "&Siguiente" before "&Finalizar", so both are clicked directly.
  form->BSiguiente033->click();
  form->BGrabar001->click();
  ASSERT_FALSE(form->PanelFinal->isHidden());
  // Focus moves to "&Salir" through the event loop, so the test waits for it rather than checking
  // at once.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == form->BSalir005; }));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([] { return q7::ProgramEndRequested(); }));
  // Return on the focused "&Salir" ends the program with the saved status.
  EXPECT_EQ(q7::ProgramEndStatus(), q7::ExitSaved);
}

TEST_F(WizardSavingTest, HoteleriaWritesPeriodLastAuditAndCodeBits) {
  Open({"5"});
  form->Field<TTarvoDateEdit>("EFechaIniHotel")->SetQDate(QDate(2024, 3, 1));
  form->Field<TTarvoDateEdit>("EFechaHastaHotel")->SetQDate(QDate(2024, 3, 31));
  form->Field<TTarvoDateEdit>("EFechaActualHotel")->SetQDate(QDate(2024, 3, 1));
  Type(form->Field<TTarvoEdit>("EDescripcionPeriodoHotel"), S("Marzo"));
  // Every box on the code tab is checked, so FCO_AUTOCODE and FCO_AUTOFILL get the same mask.
  for (QCheckBox *box : form->TabCodigosAut->findChildren<QCheckBox *>()) box->setChecked(true);
  WalkAndSave();

  ExpectSavedWithMessage(kDone + QString(34, u' ') + S("Módulo Hotelería."));
  // This module's config lies under the program folder, not the working folder, so the path is
  // absolute.
  const QString config = program + QStringLiteral("/EMPRE003/DATA/q7Config.dat");
  auto field = [&](const char *name) { return Text(config, S("SELECT ") + S(name) + S(" FROM q7Config")); };
  EXPECT_EQ(field("FCO_AUTOCODE").toLongLong(), 0x7F980000);  // bits 19, 20 and 23 to 30
  EXPECT_EQ(field("FCO_AUTOFILL").toLongLong(), 0x7F980000);
  EXPECT_EQ(field("FCO_FECHAINI"), S("2024-03-01"));
  EXPECT_EQ(field("FCO_FECHAFIN"), S("2024-03-31"));
  EXPECT_EQ(field("FCO_PERIODO"), S("Marzo"));
  // The last audit is the day before the current date typed: 1 March 2024 minus one day is 29
  // February, since 2024 is a leap year.
  EXPECT_EQ(field("FCO_LASTAUDIT"), S("2024-02-29"));
}

// ---- Contabilidad and Nómina ------------------------------------------------------------

TEST_F(WizardSavingTest, ContabilidadStoresThePriceIndexYearThenRollsTheYear) {
  Open({"2"});
  Type(form->Field<TTarvoNumberEdit>("EAnoPeriodo"), S("2025"));
  // IndexMonths is zero-based while Month() is one-based, so IndexMonths[6] is July, read back as
  // Month(7).
  form->BSiguiente033->click();  // the price-index page: 2024, January to June stored
  ASSERT_EQ(form->IndexYear->AsInteger(), 2024);
  ASSERT_TRUE(form->IndexMonths[6]->isEnabled());
  Type(form->IndexMonths[6], S("150.25"));
  // January's stored value, read before the save, to show that typing July leaves the other months
  // as they were.
  const double january =
      q7::ValoresImage::FromBlob(
          Value("DataSistema/q7CIndPrec.dat", "SELECT VALORES FROM q7CIndPrec WHERE ANO = 2024").toByteArray())
          .Month(1);
  WalkAndSave();

  ExpectSavedWithMessage(kDone + QString(34, u' ') + S("Módulo Contabilidad."));
  const q7::ValoresImage stored = q7::ValoresImage::FromBlob(
      Value("DataSistema/q7CIndPrec.dat", "SELECT VALORES FROM q7CIndPrec WHERE ANO = 2024").toByteArray());
  EXPECT_DOUBLE_EQ(stored.Month(7), 150.25);
  EXPECT_EQ(stored.Month(1), january);
  // August was never typed and must stay 0.
  EXPECT_EQ(stored.Month(8), 0.0);

  const QString demo = QStringLiteral(" FROM q7CEmpresas WHERE CODIGO = 'DEMO'");
  // Year 2025 rolls the fiscal year to 1 January – 31 December 2025, and the last depreciation
  // date becomes 31 December 2024.
  EXPECT_EQ(Text("DataSistema/q7CEmpresas.dat", "SELECT FECHA_INIEJER" + demo), S("2025-01-01"));
  EXPECT_EQ(Text("DataSistema/q7CEmpresas.dat", "SELECT FECHA_FINEJER" + demo), S("2025-12-31"));
  EXPECT_EQ(Text("DataSistema/q7CEmpresas.dat", "SELECT FECHA_ULTDEPREC" + demo), S("2024-12-31"));
  EXPECT_EQ(Text("DataDemo/DATA/q7CActivos.dat", "SELECT FECHA_ADQ FROM q7CActivos WHERE CODIGO = 'AF-001'"),
            S("2024-03-15"));
  // The periods image now reports 2025 at index 11.
  EXPECT_EQ(form->PeriodsImage.Year(11), 2025);
  // The company and price-index tables stay open until the window goes.
  EXPECT_TRUE(form->Tables->TbEmpresaCont.IsOpen());
  EXPECT_TRUE(form->Tables->TbIPC.IsOpen());
}

TEST_F(WizardSavingTest, NominaRebuildsTheThreePayrolls) {
  Open({"3"});
  Type(form->Field<TTarvoNumberEdit>("EAnoNomina"), S("2025"));
  WalkAndSave();

  ExpectSavedWithMessage(kDone + QString(34, u' ') + S("Módulo Nómina."));
  const QString payroll = QStringLiteral("DataSistema/q7Nominas.dat");
  // Reads one column of one payroll row, chosen by its code, 1 to 3.
  auto field = [&](const char *name, int code) {
    return Text(payroll, S("SELECT ") + S(name) + S(" FROM q7Nominas WHERE FNO_CODIGO = ") + QString::number(code));
  };
  EXPECT_EQ(field("FNO_ANOCURSO", 1).toLongLong(), 2025);
  EXPECT_EQ(field("FNO_FINICIO", 1), S("2025-01-01"));
  EXPECT_EQ(field("FNO_ACTUAL", 1).toLongLong(), 4);  // system date 15 April 2024
  EXPECT_EQ(field("FNO_ACTUAL", 2).toLongLong(), 7);
  // 1 January 2025 is a Wednesday: the weekly payroll starts on the Monday before.
  EXPECT_EQ(field("FNO_ANOCURSO", 3).toLongLong(), 2024);
  EXPECT_EQ(field("FNO_FINICIO", 3), S("2024-12-30"));
  // PayrollImages is zero-based: index 2 is payroll code 3, whose first date is Monday 30 December
  // 2024.
  EXPECT_EQ(form->PayrollImages[2].FirstDate(0), QDate(2024, 12, 30));
}

// ---- Failures ---------------------------------------------------------------------------

TEST_F(WizardSavingTest, AMissingTableIsNamedAndTheWindowStays) {
  // The removed path is taken from the working folder unless it is absolute, as the hotel config
  // under the program folder is.
  struct Case {
    const char *name;
    QStringList args;
    QString removed;  // removed after the preparation
    const char *table;
  } const cases[] = {
      {"company list", {"1"}, QStringLiteral("sempresas.dat"), "sempresas.dat"},
      {"settings", {"1", "DEMO"}, QStringLiteral("DataDemo/DATA/ssistema.dat"), "ssistema.dat"},
      {"fixed assets", {"2"}, QStringLiteral("DataDemo/DATA/q7CActivos.dat"), "q7CActivos.dat"},
      {"payroll", {"3"}, QStringLiteral("DataSistema/q7Nominas.dat"), "q7Nominas.dat"},
      {"food", {"4"}, QStringLiteral("EMPRE002/DATA/q7Config.dat"), "q7Config.dat"},
      {"hotel", {"5"}, program + QStringLiteral("/EMPRE003/DATA/q7Config.dat"), "q7Config.dat"},
      {"installation list", {"3", "INT"}, QStringLiteral("q7Folder/Install.txt"), "Install.txt"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with no program end requested and no recorded messages left from the
    // previous one.
    q7::ResetProgramEnd();
    messages.Clear();
    Open(c.args);
    // Page index 5 is the country page of an installation run; one click passes it.
    if (form->PControlModulos->currentIndex() == 5) form->BSiguiente033->click();  // Panama
    const QString path = c.removed.startsWith(u'/') ? c.removed : work + u'/' + c.removed;
    // The file is removed after Open, so the run starts normally and only the save meets the
    // missing table.
    ASSERT_TRUE(QFile::remove(path)) << path.toStdString();
    WalkAndSave();

    ASSERT_EQ(messages.Messages().size(), 1) << messages.Texts().join(u'|').toStdString();
    EXPECT_EQ(messages.Messages()[0].type, q7::MsgType::Error);
    EXPECT_EQ(messages.Messages()[0].buttons, unsigned(q7::MbOK));
    // The text names the table exactly; the detail only has to mention it, in any letter case.
    EXPECT_EQ(messages.Messages()[0].text, S("No se pudo grabar la tabla ") + S(c.table) + u'.');
    EXPECT_TRUE(messages.Messages()[0].cause.contains(S(c.table), Qt::CaseInsensitive))
        << messages.Messages()[0].cause.toStdString();
    EXPECT_FALSE(q7::ProgramEndRequested()) << "the window stays, to press Finalizar again";
    // The window stays open, but leaving it now would end with the failure status.
    EXPECT_EQ(form->LeavingStatus(), q7::ExitFailed);
    EXPECT_TRUE(form->PanelFinal->isHidden());
    EXPECT_TRUE(form->PanelMensaje->isHidden());
    EXPECT_FALSE(form->Tables->Tabla.IsOpen());
    EXPECT_FALSE(form->Tables->Tablasempresas.IsOpen());
    // Put the file back for the next case.
    form.reset();
    // Lays out the sample again, bringing the removed file back for the next case.
    q7sample::LayOutSampleData(work, program);
  }
}

// A disk that fills up during the accounting save and stays full (every
// write, flush and truncation of the tables failing from a point on, in the
// save, its rollback and whatever runs while the failure is handled: the
// answers kept, a table read again) ends in the error box with the window
// kept and status 2 on leaving, never in an exception thrown past the
// button; every table as before. Where the disk fills only after the commit,
// the save stands and the final panel shows.
TEST_F(WizardSavingTest, ADiskThatStaysFullEndsInTheErrorBox) {
  q7test::FailingVfs vfs;
  const auto typeAndSave = [this] {
    Type(form->Field<TTarvoNumberEdit>("EAnoPeriodo"), S("2025"));
    form->BSiguiente033->click();  // the price-index page: July can be typed
    Type(form->IndexMonths[6], S("150.25"));
    WalkAndSave();
  };
  const QString company = S("DataSistema/q7CEmpresas.dat");
  const QString demo = S("SELECT FECHA_INIEJER FROM q7CEmpresas WHERE CODIGO = 'DEMO'");
  const QString july = S("SELECT VALORES FROM q7CIndPrec WHERE ANO = 2024");

  // The operations of a save that nothing hinders.
  FreshFolders();
  const QString yearBefore = Text(company, demo);
  const QByteArray indexBefore = Value(S("DataSistema/q7CIndPrec.dat"), july).toByteArray();
  Open({"2"});
  // A failure point far beyond any save's operations: nothing fails, and the count of operations
  // of an unhindered save can be read afterwards.
  vfs.FailFrom(1000000, SQLITE_FULL);
  typeAndSave();
  const int operations = vfs.Operations();
  vfs.FailAt(0, SQLITE_FULL);
  ASSERT_FALSE(form->PanelFinal->isHidden()) << messages.Texts().join(u'|').toStdString();
  // More than two operations are needed for the sweep below to try failures in the middle of the
  // save.
  ASSERT_GT(operations, 2);
  form.reset();

  for (const int code : {SQLITE_FULL, SQLITE_IOERR}) {
    // About twelve failure points per error code. With 120 operations the step is 10, so failures
    // start at operation 1, 11, …, 111. The max keeps the step at least 1 for short saves.
    for (int from = 1; from <= operations; from += std::max(1, operations / 12)) {
      SCOPED_TRACE("code " + std::to_string(code) + ", failing from " + std::to_string(from) + " of " +
                   std::to_string(operations));
      // Fresh folders each time, so every failure point starts from the same tables.
      FreshFolders();
      q7::ResetProgramEnd();
      messages.Clear();
      Open({"2"});
      vfs.FailFrom(from, code);
      EXPECT_NO_THROW(typeAndSave());
      vfs.FailAt(0, code);
      EXPECT_FALSE(q7::ProgramEndRequested());
      // The failure came after the commit: the save stands and the new year is stored.
      if (!form->PanelFinal->isHidden()) {
        EXPECT_EQ(Text(company, demo), S("2025-01-01")) << "saved";
        continue;
      }
      ASSERT_EQ(messages.Messages().size(), 1) << messages.Texts().join(u'|').toStdString();
      EXPECT_EQ(messages.Messages()[0].type, q7::MsgType::Error);
      EXPECT_TRUE(messages.Messages()[0].text.startsWith(S("No se pudo grabar la tabla ")))
          << messages.Messages()[0].text.toStdString();
      EXPECT_EQ(form->LeavingStatus(), q7::ExitFailed);
      // "&Finalizar" is still there, so the save can be tried again.
      EXPECT_FALSE(form->BGrabar001->isHidden());
      EXPECT_EQ(form->IndexMonths[6]->AsFloat(), 150.25) << "what was typed stays";
      form.reset();
      // Read as the next run reads them: a journal left behind is rolled back.
      EXPECT_EQ(Text(company, demo), yearBefore);
      EXPECT_EQ(Value(S("DataSistema/q7CIndPrec.dat"), july).toByteArray(), indexBefore);
    }
  }
}

TEST_F(WizardSavingTest, ContabilidadNamesTheTableThatCannotBeWrittenAndWritesNothing) {
  Open({"2"});
  Type(form->Field<TTarvoNumberEdit>("EAnoPeriodo"), S("2025"));
  form->BSiguiente033->click();  // the price-index page: July can be typed
  Type(form->IndexMonths[6], S("150.25"));
  // Hashes taken just before the save, to prove that the failed save leaves the other tables
  // untouched.
  const QByteArray index = FileHash("DataSistema/q7CIndPrec.dat");
  const QByteArray assets = FileHash("DataDemo/DATA/q7CActivos.dat");
  const QString company = work + QStringLiteral("/DataSistema/q7CEmpresas.dat");
  // Read-only, so the save fails on the company table.
  ASSERT_TRUE(QFile::setPermissions(company, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
  WalkAndSave();
  // Write permission is given back at once, so later folder work can change the file.
  QFile::setPermissions(company, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

  ASSERT_EQ(messages.Messages().size(), 1) << messages.Texts().join(u'|').toStdString();
  EXPECT_EQ(messages.Messages()[0].text, S("No se pudo grabar la tabla q7CEmpresas.dat."));
  const QString cause = messages.Messages()[0].cause;
  // The detail tells why (read-only) and which file.
  EXPECT_TRUE(cause.contains(S("solo lectura")) && cause.contains(S("q7CEmpresas.dat"))) << cause.toStdString();
  EXPECT_EQ(form->LeavingStatus(), q7::ExitFailed);
  // The price-index year is stored with the rest or not at all.
  EXPECT_EQ(FileHash("DataSistema/q7CIndPrec.dat"), index);
  EXPECT_EQ(FileHash("DataDemo/DATA/q7CActivos.dat"), assets);
}

// A save that fails keeps what was typed: the run's answers go to a file
// (in q7Folder/Respaldos/, or the temporary folder where that cannot be
// written) named in the message with the command that redoes the run, and
// that file, replayed once the table is writable, makes the intended save.
TEST_F(WizardSavingTest, AFailedSaveKeepsTheAnswersAndTheyReplay) {
  const QString q7Folder = work + QStringLiteral("/q7Folder");
  const struct {
    const char *name;
    bool backupsReadOnly;
  } cases[] = {{"kept beside the restore points", false}, {"kept in the temporary folder", true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    FreshFolders();
    q7::ResetProgramEnd();
    // The save fails on a read-only table; the answers' own folder may be
    // read-only too.
    const QString company = work + QStringLiteral("/DataSistema/q7CEmpresas.dat");
    // The backups folder is created before any permission changes, so that it exists to be made
    // read-only.
    const QString backups = work + QStringLiteral("/q7Folder/Respaldos");
    QStringList readOnly{company};
    if (c.backupsReadOnly) readOnly << backups;
    ASSERT_TRUE(QDir().mkpath(backups));
    const QFile::Permissions writable = QFileInfo(company).permissions();
    const QFile::Permissions folderWritable = QFileInfo(backups).permissions();
    for (const QString &path : readOnly)
      ASSERT_TRUE(QFile::setPermissions(path, QFileInfo(path).permissions() & ~(QFile::WriteOwner | QFile::WriteUser)));
    Open({"2"});
    Type(form->Field<TTarvoNumberEdit>("EAnoPeriodo"), S("2025"));
    form->BSiguiente033->click();  // the price-index page: July can be typed
    Type(form->IndexMonths[6], S("150.25"));
    WalkAndSave();
    // Permissions are put back right after the save, so the replay below can write.
    QFile::setPermissions(company, writable);
    QFile::setPermissions(backups, folderWritable);

    ASSERT_EQ(messages.Messages().size(), 1) << messages.Texts().join(u'|').toStdString();
    EXPECT_EQ(form->LeavingStatus(), q7::ExitFailed);
    const QString cause = messages.Messages()[0].cause;
    const qsizetype at = cause.indexOf(QStringLiteral("--answers "));
    ASSERT_GE(at, 0) << cause.toStdString();
    // 10 is the length of "--answers ", so kept is the path that follows it to the end of the
    // detail.
    const QString kept = cause.mid(at + 10);
    // The detail holds the full command that redoes the run for module 2.
    EXPECT_TRUE(cause.contains(S("q7UpdateModulo 2 --answers ") + kept)) << cause.toStdString();
    // Named from the working folder where it lies there.
    EXPECT_EQ(kept.startsWith(QStringLiteral("q7Folder/Respaldos/")), !c.backupsReadOnly) << kept.toStdString();
    ASSERT_TRUE(QFileInfo(kept).isFile()) << kept.toStdString();
    form.reset();

    // The cause fixed, the kept answers make the save that failed.
    q7::ResetProgramEnd();
    messages.Clear();
    // The kept file must read back as a complete set of answers for the known modules.
    const q7::AnswersRead read = q7::ReadAnswersFile(kept, q7::ModuleNumbers());
    ASSERT_EQ(read.status, q7::AnswersRead::Read);
    q7::AnswersReplayStyle style;
    // Dates are written from their serial numbers with the program's own date text.
    style.writeDate = [](int serial) { return q7::DateText(serial); };
    // Replays the answers for module 2 without a window; it must end saved, with no problems
    // reported.
    const q7::AnswersReplayOutcome replay = q7::ReplayAnswersWithoutWindow({"2"}, false, read.answers, style);
    EXPECT_TRUE(replay.problems.isEmpty() && !replay.failed) << replay.failure.toStdString();
    EXPECT_TRUE(replay.saved);
    EXPECT_EQ(Text("DataSistema/q7CEmpresas.dat", "SELECT FECHA_INIEJER FROM q7CEmpresas WHERE CODIGO = 'DEMO'"),
              S("2025-01-01"));
    const QByteArray blob = Value(QStringLiteral("DataSistema/q7CIndPrec.dat"),
                                  QStringLiteral("SELECT VALORES FROM q7CIndPrec WHERE ANO = 2024"))
                                .toByteArray();
    EXPECT_EQ(q7::ValoresImage::FromBlob(blob).Month(7), 150.25);
    // The kept file is removed, so the next case starts without it.
    QFile::remove(kept);
    form.reset();
  }
}

TEST_F(WizardSavingTest, AListReplacingAnOpenTableIsCopiedAndTheSaveGoesOn) {
  // The wizard keeps q7CEmpresas.dat open for the whole run; the list
  // replaces it with the country's copy.
  QFile list(work + QStringLiteral("/q7Folder/Install.txt"));
  ASSERT_TRUE(list.open(QIODevice::WriteOnly));
  // One list line: the file, its destination folder in backslash form, and a description, ending
  // in CRLF.
  list.write("q7CEmpresas.dat,DataSistema\\,Tabla de empresas\r\n");
  list.close();
  const QString country = work + QStringLiteral("/q7Folder/Panama/q7CEmpresas.dat");
  // The country copy's hash, to show that copying it onto the open table leaves the source
  // unchanged.
  const QByteArray copy = FileHash("q7Folder/Panama/q7CEmpresas.dat");
  Open({"2", "INT", "LOG"});
  form->RadioBP[0]->setChecked(true);  // Panama
  form->BSiguiente033->click();
  Type(form->Field<TTarvoNumberEdit>("EAnoPeriodo"), S("2025"));
  WalkAndSave();

  ExpectSavedWithMessage(kDone + QString(34, u' ') + S("Módulo Contabilidad."));
  QFile logFile(work + QStringLiteral("/q7Folder/LOGINSTALL.txt"));
  ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
  // The log's first line records the one copy made.
  EXPECT_TRUE(logFile.readAll().startsWith("1   COPIADO EN"));
  const QString table = work + QStringLiteral("/DataSistema/q7CEmpresas.dat");
  // Both the replaced table and the country's source end up writable.
  EXPECT_TRUE(QFileInfo(table).permissions() & QFile::WriteOwner);
  EXPECT_TRUE(QFileInfo(country).permissions() & QFile::WriteOwner);
  EXPECT_EQ(FileHash("q7Folder/Panama/q7CEmpresas.dat"), copy);
  // The country's table received the new year.
  EXPECT_EQ(Text("DataSistema/q7CEmpresas.dat", "SELECT FECHA_INIEJER FROM q7CEmpresas WHERE CODIGO = 'DEMO'"),
            S("2025-01-01"));
  // The replaced table and the price index are still open when the save ends.
  EXPECT_TRUE(form->Tables->TbEmpresaCont.IsOpen());
  EXPECT_TRUE(form->Tables->TbIPC.IsOpen());
}

// Pictures of the final panel for a person to look at (not a check); with
// Q7_SCREENSHOT_DIR set.
TEST_F(WizardSavingTest, ScreenshotOfTheFinalPanel) {
  const QString shots = qEnvironmentVariable("Q7_SCREENSHOT_DIR");
  if (shots.isEmpty()) GTEST_SKIP() << "Q7_SCREENSHOT_DIR not set";
  QDir().mkpath(shots);
  // Module 1 also takes pictures of the window menu and the planned-changes box; both modules end
  // with the final panel.
  for (const char *module : {"1", "4"}) {
    Open({S(module)});
    form->show();
    if (S(module) == S("1")) {
      // The window menu, and the list "&Ver cambios" shows in its real box.
      Type(form->Field<TTarvoEdit>("EFaxEmpre"), S("(0212) 555-0199"));
      QTest::keyClick(form->Field<TTarvoEdit>("EFaxEmpre"), Qt::Key_F10, Qt::ShiftModifier);
      QApplication::processEvents();
      form->SystemMenu()->grab().save(shots + QStringLiteral("/window_menu.png"));
      form->SystemMenu()->close();
      // The real message dialog is installed so the planned list shows in its actual box; the
      // handler it returns is put back afterwards.
      const q7::MessageHandler recorder = q7::SetMessageHandler(&q7::ShowMessageDialog);
      // The dialog is modal and blocks ShowPlannedChanges, so a timer grabs the active modal box
      // and closes it to let the call return.
      QTimer::singleShot(300, [&] {
        if (QWidget *box = QApplication::activeModalWidget()) {
          box->grab().save(shots + QStringLiteral("/planned_changes.png"));
          box->close();
        }
      });
      form->ShowPlannedChanges();
      q7::SetMessageHandler(recorder);
    }
    WalkAndSave();
    QApplication::processEvents();
    form->grab().save(shots + QStringLiteral("/final_module%1.png").arg(S(module)));
  }
}

}  // namespace

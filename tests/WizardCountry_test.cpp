// The country page of an installation run through the window, in a sample
// working folder: the fiscal identities a template names, a missing country
// folder, changing the country, the Nómina buttons, the accounting periods
// and food settings a country brings, and the deployment on saving.
#include "controls/ProgramEnd.h"
#include "controls/TarvoEdit.h"
#include "controls/TarvoNumberEdit.h"
#include "store/moduledata/Countries.h"
#include "store/Paths.h"
#include "store/sqlite/Sqlite.h"
#include "support/WizardFixture.h"
#include "tools/SampleData.h"
#include "wizard/WizardTables.h"
#include "wizard/q7UpdateModulo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Country names and captions contain accented letters, so literals are decoded as UTF-8.
QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// This is the fixed start of the company-data caption; the tests append the identity names and
// then the fixed tail.
const QString kDatosPrefix = S("Introduzca los datos de la empresa: dirección postal, ");

class WizardCountryTest : public q7test::WizardFixture {
 protected:
  // Opens an installation run and requires that the program did not end and that the window starts
  // on outer page 5, the country page. A failed ASSERT only leaves this helper, so the calling
  // test goes on.
  void Open(const QStringList &args) {
    WizardFixture::Open(args);
    ASSERT_FALSE(q7::ProgramEndRequested());
    ASSERT_EQ(form->PControlModulos->currentIndex(), 5);
  }
  // Picks the country's radio button and presses "&Siguiente".
  void Choose(const char *country) {
    // Selects the radio button whose caption matches, and auto-exclusion unchecks the others. A
    // name that matches no button leaves the current choice and still presses next.
    for (QRadioButton *radio : form->RadioBP)
      if (radio->text() == S(country)) radio->setChecked(true);
    form->BSiguiente033->click();
  }
};

// ---- Administrativo: the two fiscal identities ----------------------------------------

TEST_F(WizardCountryTest, TemplateNamesTheFiscalIdentities) {
  // The sample's Costa Rica names only its first identity; here it names none.
  Sql("q7Folder/Costa Rica/ssistema.dat", "UPDATE ssistema SET IDENTIDADFISCAL1 = ''");
  // Each case gives the captions the template sets for the two identities, which of them are
  // shown, and whether the second moves into the first one's slot. It also gives the identity list
  // the company caption then carries. For Aruba, the empty first identity hides LNit, gives
  // Shape32 width 0, moves LRif to LNit's x, and leaves "Persoonsnummer, " in the caption.
  struct Case {
    const char *country;
    const char *nit, *rif;
    bool nitShown, rifShown, rifInFirstSlot;
    const char *datos;
  } const cases[] = {
      {"Colombia", "NIT", "RIF", true, true, false, "NIT, RIF, "},
      {"Aruba", "", "Persoonsnummer", false, true, true, "Persoonsnummer, "},
      {"Honduras", "R.T.N", "", true, false, false, "R.T.N, "},
      {"Costa Rica", "", "", false, false, true, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.country);
    // Each case opens a fresh run before choosing its country.
    Open({"1", "INT"});
    Choose(c.country);
    ASSERT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u'|').toStdString();
    EXPECT_EQ(form->PControlModulos->currentIndex(), 0);
    EXPECT_EQ(form->windowTitle(), S("q7 Inicialización - ") + S(c.country));
    EXPECT_EQ(Buttons(), "ASf");

    EXPECT_EQ(form->LNit->text(), S(c.nit));
    EXPECT_EQ(form->LRif->text(), S(c.rif));
    EXPECT_EQ(!form->LNit->isHidden(), c.nitShown);
    EXPECT_EQ(!form->Field<TTarvoEdit>("ENitEmpre")->isHidden(), c.nitShown);
    EXPECT_EQ(!form->LRif->isHidden(), c.rifShown);
    EXPECT_EQ(!form->Field<TTarvoEdit>("ERifEmpre")->isHidden(), c.rifShown);
    // A shown identity's frame is 153 wide and a hidden one's is 0.
    EXPECT_EQ(form->Shape32->width(), c.nitShown ? 153 : 0);
    EXPECT_EQ(form->Shape33->width(), c.rifShown ? 153 : 0);
    // Without a first identity the second one takes its slot.
    EXPECT_EQ(form->LRif->x(), c.rifInFirstSlot ? form->LNit->x() : 193);
    EXPECT_EQ(form->Field<TTarvoEdit>("ERifEmpre")->x(),
              c.rifInFirstSlot ? form->Field<TTarvoEdit>("ENitEmpre")->x() : 193);
    EXPECT_EQ(form->Shape33->x(), c.rifInFirstSlot ? form->Shape32->x() : 197);
    EXPECT_EQ(form->LDatosEmpre->text(), kDatosPrefix + S(c.datos) + S("fax, e-mail, website entre otros."));
    // The representative caption is the first identity followed by " Representante :", so with no
    // first identity it starts with a blank.
    EXPECT_EQ(form->LRifRepresentante->text(), S(c.nit) + S(" Representante :"));
  }
}

// Panama's template replaces the prepared taxes with its names, the rates 7 and 10, both active,
// and the type at index 2. The template table is closed again afterwards.
TEST_F(WizardCountryTest, TemplateTaxesReplaceThePreparedOnes) {
  Open({"1", "INT"});
  Choose("Panama");
  EXPECT_EQ(form->Field<TTarvoEdit>("ENombreImpuesto1")->text(), S("ITBMS"));
  EXPECT_EQ(form->Field<TTarvoEdit>("ENombreImpuesto2")->text(), S("ITBMS Licores"));
  EXPECT_DOUBLE_EQ(form->Field<TTarvoNumberEdit>("EAlicuota1")->InitText(), 7.0);
  EXPECT_DOUBLE_EQ(form->Field<TTarvoNumberEdit>("EAlicuotaDos")->InitText(), 10.0);
  EXPECT_TRUE(form->Field<QCheckBox>("CBActivo1")->isChecked());
  EXPECT_TRUE(form->Field<QCheckBox>("CBActivo2")->isChecked());
  EXPECT_EQ(form->Field<QComboBox>("CBTipoImpuesto2")->currentIndex(), 2);
  EXPECT_FALSE(form->Tables->TablaDos.IsOpen());
}

// A country without a folder shows no message, still names the country and opens the module page.
// It keeps the prepared tax and rate and shows both identity fields.
TEST_F(WizardCountryTest, MissingCountryFolderLoadsNothingAndOpensTheModule) {
  Open({"1", "INT"});
  Choose("Nicaragua");
  EXPECT_TRUE(messages.Texts().isEmpty());
  EXPECT_EQ(form->ComboPaises->currentText(), S("Nicaragua"));
  EXPECT_EQ(form->windowTitle(), S("q7 Inicialización - Nicaragua"));
  EXPECT_EQ(form->PControlModulos->currentIndex(), 0);
  EXPECT_EQ(form->Field<TTarvoEdit>("ENombreImpuesto1")->text(), S("I.V.A."));  // as prepared
  EXPECT_DOUBLE_EQ(form->Field<TTarvoNumberEdit>("EAlicuota1")->InitText(), 16.0);
  EXPECT_FALSE(form->Field<TTarvoEdit>("ENitEmpre")->isHidden());
  EXPECT_FALSE(form->Field<TTarvoEdit>("ERifEmpre")->isHidden());
}

TEST_F(WizardCountryTest, GoingBackAndChoosingAnotherCountryResetsTheLayout) {
  Open({"1", "INT"});
  Choose("Aruba");  // no first identity: the second moves into its slot
  ASSERT_TRUE(form->Field<TTarvoEdit>("ENitEmpre")->isHidden());

  // Going back returns to the country page and drops the country from the title.
  form->BAnterior032->click();
  EXPECT_EQ(form->PControlModulos->currentIndex(), 5);
  EXPECT_EQ(form->windowTitle(), S("q7 Inicialización"));
  EXPECT_EQ(Buttons(), "aSf");

  // Choosing Colombia after Aruba restores the first identity, its 153-wide frame and the second
  // identity's own slot.
  Choose("Colombia");
  EXPECT_FALSE(form->Field<TTarvoEdit>("ENitEmpre")->isHidden());
  EXPECT_FALSE(form->LNit->isHidden());
  EXPECT_EQ(form->Shape32->width(), 153);
  EXPECT_EQ(form->LRif->x(), 193);
  EXPECT_EQ(form->Field<TTarvoEdit>("ERifEmpre")->x(), 193);
  EXPECT_EQ(form->Shape33->x(), 197);
  EXPECT_EQ(form->LNit->text(), S("NIT"));
  EXPECT_EQ(form->windowTitle(), S("q7 Inicialización - Colombia"));

  // A country without a template changes no value: the identities and taxes
  // of the country chosen before stay as they were.
  form->BAnterior032->click();
  // Returns to Aruba's layout and records Aruba's tax name, which Nicaragua must then leave
  // untouched.
  Choose("Aruba");
  ASSERT_TRUE(form->Field<TTarvoEdit>("ENitEmpre")->isHidden());
  const QString taxAruba = form->Field<TTarvoEdit>("ENombreImpuesto1")->text();
  form->BAnterior032->click();
  Choose("Nicaragua");
  EXPECT_TRUE(messages.Texts().isEmpty());
  EXPECT_EQ(form->windowTitle(), S("q7 Inicialización - Nicaragua"));
  EXPECT_EQ(form->PControlModulos->currentIndex(), 0);
  EXPECT_TRUE(form->Field<TTarvoEdit>("ENitEmpre")->isHidden());
  EXPECT_TRUE(form->LNit->isHidden());
  EXPECT_EQ(form->Shape32->width(), 0);
  EXPECT_EQ(form->LRif->text(), S("Persoonsnummer"));
  EXPECT_EQ(form->Field<TTarvoEdit>("ERifEmpre")->x(), form->Field<TTarvoEdit>("ENitEmpre")->x());
  EXPECT_EQ(form->LDatosEmpre->text(), kDatosPrefix + S("Persoonsnummer, fax, e-mail, website entre otros."));
  // The first identity is still empty from Aruba, so the caption starts with a blank.
  EXPECT_EQ(form->LRifRepresentante->text(), S(" Representante :"));
  EXPECT_EQ(form->Field<TTarvoEdit>("ENombreImpuesto1")->text(), taxAruba);
}

TEST_F(WizardCountryTest, UnreadableTemplateIsReportedAndTheCountryPageStays) {
  // Overwrites Colombia's template with bytes that are not a table, so reading it fails.
  QFile bad(work + QStringLiteral("/q7Folder/Colombia/ssistema.dat"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
  bad.write("no es una tabla");
  bad.close();
  Open({"1", "INT"});
  Choose("Colombia");
  // Exactly one error is shown, with the country in its text and the file in its cause. The window
  // stays on the country page without a country in its title, the template table is left closed,
  // and the program goes on.
  ASSERT_EQ(messages.Messages().size(), 1);
  EXPECT_EQ(messages.Messages()[0].type, q7::MsgType::Error);
  EXPECT_EQ(messages.Messages()[0].text.toStdString(), "Error al leer la plantilla del país Colombia.");
  EXPECT_EQ(messages.Messages()[0].cause.toStdString(), "El archivo q7Folder/Colombia/ssistema.dat no es una tabla.");
  EXPECT_EQ(form->PControlModulos->currentIndex(), 5);
  EXPECT_EQ(form->windowTitle(), S("q7 Inicialización"));
  EXPECT_FALSE(form->Tables->TablaDos.IsOpen());
  EXPECT_FALSE(q7::ProgramEndRequested());
}

TEST_F(WizardCountryTest, NoCountryChosenAsksForOne) {
  Open({"1", "INT"});
  for (QRadioButton *radio : form->RadioBP) {
    // A checked auto-exclusive radio button cannot be unchecked by setChecked(false), so
    // auto-exclusion is turned off first to leave no country selected.
    radio->setAutoExclusive(false);
    radio->setChecked(false);
  }
  // With no country selected, next shows one information message and stays on page 5.
  form->BSiguiente033->click();
  EXPECT_EQ(messages.Texts(), QStringList{S("Seleccione el país para continuar.")});
  EXPECT_EQ(messages.Messages()[0].type, q7::MsgType::Information);
  EXPECT_EQ(form->PControlModulos->currentIndex(), 5);
}

// The page offers the countries of the one country table, in its order, with
// the proposed one chosen; the hidden list that names the choice follows it.
TEST_F(WizardCountryTest, ThePageOffersTheCountryTable) {
  // There is one radio button and one combo item for each entry of the country table, in its
  // order. Only the button at ProposedCountry() starts checked.
  Open({"1", "INT"});
  const auto &countries = q7::Countries();
  ASSERT_EQ(form->RadioBP.size(), countries.size());
  ASSERT_EQ(form->ComboPaises->count(), int(countries.size()));
  for (int i = 0; i < int(countries.size()); ++i) {
    const QString name = QStringLiteral("RadioBP") + QString::number(i + 1);
    EXPECT_EQ(form->findChild<QRadioButton *>(name), form->RadioBP[i]) << i;
    EXPECT_EQ(form->RadioBP[i]->text(), countries[i].name);
    EXPECT_EQ(form->RadioBP[i]->isChecked(), i == q7::ProposedCountry()) << i;
    EXPECT_EQ(form->ComboPaises->itemText(i), countries[i].name);
  }
  // The lookup ignores case, so "costa rica" finds index 4; a name not in the table gives -1.
  EXPECT_EQ(q7::CountryIndex(QStringLiteral("costa rica")), 4);
  EXPECT_EQ(q7::CountryIndex(QStringLiteral("Atlantis")), -1);
}

// ---- The other modules ------------------------------------------------------------------

TEST_F(WizardCountryTest, NominaCanBeSavedAtOnceAndGoesBackToTheCountryPage) {
  // In a Nómina run, choosing a country opens module 3's outer page at index 2, where the button
  // state already allows saving. Going back returns to the country page.
  Open({"3", "INT"});
  EXPECT_EQ(Buttons(), "aSf");
  Choose("Honduras");
  EXPECT_EQ(form->PControlModulos->currentIndex(), 2);
  EXPECT_EQ(Buttons(), "AsF");
  form->BAnterior032->click();
  EXPECT_EQ(form->PControlModulos->currentIndex(), 5);
  EXPECT_EQ(Buttons(), "aSf");
}

TEST_F(WizardCountryTest, ContabilidadTakesTheTemplatePeriodsOfDemo) {
  Open({"2", "INT"});
  // The prepared periods start on 1 January 2024.
  ASSERT_EQ(form->PeriodsImage.FirstDate(0), QDate(2024, 1, 1));
  // Colombia's template has no record "DEMO": the periods stay as prepared.
  Sql("q7Folder/Colombia/q7CEmpresas.dat", "DELETE FROM q7CEmpresas");
  // Colombia's template now has no companies, so the periods stay as prepared.
  Choose("Colombia");
  EXPECT_EQ(form->PeriodsImage.FirstDate(0), QDate(2024, 1, 1));
  EXPECT_EQ(form->PControlModulos->currentIndex(), 1);

  // Costa Rica's fiscal year starts in October.
  form->BAnterior032->click();
  Choose("Costa Rica");
  // Afterwards the template table is closed while the module's company table stays open.
  EXPECT_EQ(form->PeriodsImage.FirstDate(0), QDate(2023, 10, 1));
  EXPECT_FALSE(form->Tables->TablaDos.IsOpen());
  EXPECT_TRUE(form->Tables->TbEmpresaCont.IsOpen());
}

TEST_F(WizardCountryTest, AlimentosReloadsItsOwnSettingsWhenTheCountryHasATemplate) {
  Open({"4", "INT"});
  // Changes one text and toggles the first code box, then remembers the toggled state.
  form->Field<TTarvoEdit>("ENomServMesa")->setText(S("cambiado"));
  form->Field<QCheckBox>(QStringLiteral("chkCodigo%1").arg(1))
      ->setChecked(!form->Field<QCheckBox>(QStringLiteral("chkCodigo%1").arg(1))->isChecked());
  const bool code1 = form->Field<QCheckBox>(QStringLiteral("chkCodigo%1").arg(1))->isChecked();
  Choose("Nicaragua");  // no template: nothing is read again
  EXPECT_EQ(form->Field<TTarvoEdit>("ENomServMesa")->text(), S("cambiado"));

  form->BAnterior032->click();
  Choose("Colombia");  // the module's own table, not the template
  EXPECT_EQ(form->Field<TTarvoEdit>("ENomServMesa")->text(), S("Servicio de Mesa"));
  EXPECT_EQ(form->Field<QCheckBox>(QStringLiteral("chkCodigo%1").arg(1))->isChecked(), !code1);
  EXPECT_EQ(form->Field<TTarvoEdit>("EDescripPFood")->text(), S("Abril"));
  EXPECT_EQ(form->LFoodPeriodoI->text(), S("Fecha Inicio"));  // captions untouched
  EXPECT_FALSE(form->Tables->TablaDos.IsOpen());
}

// ---- Deployment on saving ---------------------------------------------------------------

TEST_F(WizardCountryTest, SavingAnInstallationRunDeploysTheCountryFiles) {
  // Each case is an installation run with the log argument and a country. Only "LOG" in capitals
  // writes the install log, and a country without a folder deploys nothing yet still saves.
  struct Case {
    QStringList args;
    const char *country;
    bool deployed, logged;
  } const cases[] = {
      {{"1", "INT", "LOG"}, "Colombia", true, true},
      {{"3", "INT", "log"}, "Panama", true, false},
      {{"2", "INT", "LOG"}, "Nicaragua", false, false},  // no country folder: the save goes on
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.country);
    // The sample data is laid out again and the deployed files are removed, so any file found
    // after saving was written by this case.
    q7sample::LayOutSampleData(work, program);
    for (const char *file : {"q7Folder/LOGINSTALL.txt", "DataSistema/CUENTAS.DAT", "Reportes/BALANCE.SPR",
                             "Reportes/BALANCE.PFG", "LEEME.TXT"})
      QFile::remove(work + u'/' + S(file));
    // Several runs share one test, so the program-end flag and the recorded messages are cleared
    // before each run.
    q7::ResetProgramEnd();
    messages.Clear();
    Open(c.args);
    Choose(c.country);
    // Presses next until the finish button appears, at most six times, so a run where it never
    // shows cannot loop forever.
    for (int i = 0; i < 6 && form->BGrabar001->isHidden(); ++i) form->BSiguiente033->click();
    form->BGrabar001->click();
    ASSERT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u'|').toStdString();
    EXPECT_FALSE(form->PanelFinal->isHidden());

    EXPECT_EQ(QFile::exists(work + QStringLiteral("/DataSistema/CUENTAS.DAT")), c.deployed);
    EXPECT_EQ(QFile::exists(work + QStringLiteral("/Reportes/BALANCE.SPR")), c.deployed);
    EXPECT_EQ(QFile::exists(work + QStringLiteral("/Reportes/BALANCE.PFG")), c.deployed);
    EXPECT_EQ(QFile::exists(work + QStringLiteral("/LEEME.TXT")), c.deployed);
    QFile log(work + QStringLiteral("/q7Folder/LOGINSTALL.txt"));
    EXPECT_EQ(log.exists(), c.logged);
    if (c.logged) {
      ASSERT_TRUE(log.open(QIODevice::ReadOnly));
      // The log ends with a newline, so splitting four records leaves an empty fifth piece.
      const QList<QByteArray> records = log.readAll().split('\n');
      // CUENTAS.DAT, BALANCE.SPR, BALANCE.PFG and LEEME.TXT, numbered 1 to 4.
      ASSERT_EQ(records.size(), 5);
      EXPECT_TRUE(records[0].startsWith("1   COPIADO EN "));
      EXPECT_TRUE(records[3].startsWith("4   COPIADO EN "));
      // The log writes paths with backslashes.
      EXPECT_TRUE(records[0].contains("DataSistema\\CUENTAS.DAT"));
    }
    // Destroys the window so the next case opens a fresh one.
    form.reset();
  }
}

}  // namespace

namespace {

// While the files are copied the notice counts them, and a close request
// (the window manager's close button) does not end the program half-way.
TEST_F(WizardCountryTest, DeploymentShowsItsProgressAndRefusesToClose) {
  q7sample::LayOutSampleData(work, program);
  q7::ResetProgramEnd();
  Open({"3", "INT"});
  // ShowActive comes from the fixture and is called before saving, so the close request below is
  // made on a shown window.
  ShowActive();
  Choose("Panama");
  for (int i = 0; i < 6 && form->BGrabar001->isHidden(); ++i) form->BSiguiente033->click();
  QString noticeDuringCopy;
  bool closed = true;
  // The timer fires only when events are processed, which during the click happens inside the
  // copying. The captured notice therefore shows the count at that moment, "0 de ...", and the
  // close request is made mid-copy.
  QTimer::singleShot(0, form.get(), [&] {
    noticeDuringCopy = form->PanelMensaje->text();
    closed = form->close();
  });
  form->BGrabar001->click();
  // The notice counts the files, and the window refused to close without ending the program. After
  // saving, the final panel is shown, the notice is back to its plain text and the files were
  // deployed.
  EXPECT_TRUE(noticeDuringCopy.startsWith(S("Espere guardando....\n0 de "))) << noticeDuringCopy.toStdString();
  EXPECT_FALSE(closed);
  EXPECT_FALSE(q7::ProgramEndRequested());
  EXPECT_FALSE(form->PanelFinal->isHidden());
  EXPECT_EQ(form->PanelMensaje->text(), S("Espere guardando...."));
  EXPECT_TRUE(QFile::exists(work + QStringLiteral("/LEEME.TXT")));
}

}  // namespace

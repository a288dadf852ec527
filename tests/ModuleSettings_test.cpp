// Module settings: period descriptions and identity captions as plain
// values; preparation and template reads against real table files in a
// temporary working folder.
#include "store/moduledata/ModuleSettings.h"

#include "modules/ModuleValues.h"
#include "store/moduledata/ModuleData.h"
#include "store/sqlite/TableHandle.h"
#include "support/MessageRecorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace q7;

namespace {

// ------------------------------------------------------------ raw SQL

// Runs sql in a table file, made first when missing (an empty file is an
// empty database).
void Exec(const QString &path, const QString &sql) {
  // An empty file is an empty database, so creating it lets Connection open the path as a table
  // file.
  if (!QFileInfo::exists(path)) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  }
  // A StoreError becomes a test failure carrying its message instead of escaping from the helper.
  try {
    Connection(path).Exec(sql);
  } catch (const StoreError &e) {
    FAIL() << e.what();
  }
}

// ------------------------------------------------------------ schemas

const char *kCompanySchema =
    "CREATE TABLE sempresas (FE_CODIGO TEXT PRIMARY KEY, FE_NOMBRE TEXT, FE_DIRDATOS TEXT, FE_NIT TEXT, "
    "FE_RIF TEXT, FE_DIRECCION1 TEXT, FE_REPRESENTANTE TEXT, FE_RIFREPRESENTANTE TEXT, FE_DIRECCION2 TEXT, "
    "FE_TELEFONO TEXT, FE_TELEFAX TEXT, FE_EMAIL TEXT, FE_WEBSITE TEXT);";

// Builds the Administrativo settings table under the given name. It holds the tax and period
// columns, one AUTOCODE/FILLCODE boolean pair per code kind, the identity names, and
// DESCRIPCIONPERIODOS as a blob.
QString AdminSchema(const QString &table) {
  QString sql = QStringLiteral("CREATE TABLE ") + table +
                QStringLiteral(
                    " (FECHA_INICIOPERIODO DATE, FECHA_FINALPERIODO DATE, NAMEPERIODO TEXT, IMPUESTO1 TEXT, "
                    "IMPUESTO2 TEXT, MTO_IMPUESTO1 CURRENCY, MTO_IMPUESTO2 CURRENCY, IMP_DEBITOBANCARIO CURRENCY, "
                    "ACTIVAR_IMPUESTO1 BOOLEAN, ACTIVAR_IMPUESTO2 BOOLEAN, MODO_IVA INTEGER, ");
  // For "CATEGORIA" this appends "AUTOCODECATEGORIA BOOLEAN, FILLCODECATEGORIA BOOLEAN, ". The
  // trailing comma is carried on by the next appends, and the last one closes the statement.
  for (const char *kind :
       {"CATEGORIA", "INVENTARIO", "ZONA", "CLIENTE", "VENDEDOR", "PROVEEDOR", "CONCEPTO", "BENEFICIARIO"})
    sql += QStringLiteral("AUTOCODE%1 BOOLEAN, FILLCODE%1 BOOLEAN, ").arg(QLatin1String(kind));
  sql += QStringLiteral("CONTRIBUYENTE_ESPECIAL BOOLEAN, ");
  sql += QStringLiteral(
      "ESTADANO2000 TEXT, ESTADANO1999 TEXT, ESTADANO1998 TEXT, DESCRIPCIONPERIODOS BLOB, "
      "IDENTIDADFISCAL1 TEXT, IDENTIDADFISCAL2 TEXT, OTRO TEXT);");
  return sql;
}

// The accounting company table. PERIODOS is the blob read into a PeriodsImage.
const char *kAccountingSchema =
    "CREATE TABLE q7CEmpresas (CODIGO TEXT PRIMARY KEY, PERIODOS BLOB, FECHA_INIEJER DATE, FECHA_FINEJER DATE, "
    "FECHA_ULTDEPREC DATE);";

// A temporary working folder, made current while the test runs.
class ModuleSettingsTest : public ::testing::Test {
 protected:
  // Each test runs with a fresh temporary folder as the working folder, so relative folders such
  // as "DataSistema/" land inside it. If the folder is invalid, the fatal assertion ends SetUp and
  // gtest skips the test body; TearDown restores the previous folder.
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_previous = QDir::currentPath();
    QDir::setCurrent(m_dir.path());
  }
  void TearDown() override { QDir::setCurrent(m_previous); }

  // Gives an absolute path under the temporary folder, so Exec does not depend on the current
  // folder.
  QString Path(const QString &relative) const { return m_dir.path() + u'/' + relative; }
  void MakeFolder(const QString &relative) const { ASSERT_TRUE(QDir(m_dir.path()).mkpath(relative)); }

  // "sempresas.dat" with one company whose data folder is "datos\".
  void MakeCompanyList() {
    // The single company '001' stores its data folder as 'datos' with no separator, and the read
    // appends one: "datos/".
    Exec(Path("sempresas.dat"), QString::fromLatin1(kCompanySchema) +
                                    "INSERT INTO sempresas (FE_CODIGO, FE_NOMBRE, FE_DIRDATOS, FE_NIT) "
                                    "VALUES ('001', 'Nombre', 'datos', 'viejo');");
  }

  // m_settings and m_companies are the handles passed to the read functions. The tests then check
  // that those functions leave them closed.
  QTemporaryDir m_dir;
  QString m_previous;
  TableHandle m_settings;
  TableHandle m_companies;
};

// ------------------------------------------------------------ plain values

TEST(ModuleSettingsValues, PeriodDescriptionsRunOnFromTheEndMonth) {
  // The 36 period names start at the given month and cycle every twelve, so index 12 is "Enero"
  // again and 35 is "Diciembre".
  const PeriodDescriptions january = BuildPeriodDescriptions(1);
  EXPECT_EQ(january.Name(0), "Enero");
  EXPECT_EQ(january.Name(11), "Diciembre");
  EXPECT_EQ(january.Name(12), "Enero");
  EXPECT_EQ(january.Name(35), "Diciembre");
  // Each slot begins with a length byte: 5 for "Enero". The text fills bytes 1 to 5, so byte 6 is
  // already zero padding.
  EXPECT_EQ(january.bytes[0], 5);  // length byte
  EXPECT_EQ(january.bytes[6], 0);  // rest of the slot

  // Starting in March, index 11 is February, 24 (two full years) is March, and 35 (24 + 11) is
  // February.
  const PeriodDescriptions march = BuildPeriodDescriptions(3);
  EXPECT_EQ(march.Name(0), "Marzo");
  EXPECT_EQ(march.Name(11), "Febrero");
  EXPECT_EQ(march.Name(24), "Marzo");
  EXPECT_EQ(march.Name(35), "Febrero");

  // A month outside 1 to 12 is refused with StoreError rather than wrapped.
  EXPECT_THROW(BuildPeriodDescriptions(0), StoreError);
  EXPECT_THROW(BuildPeriodDescriptions(13), StoreError);
}

TEST(ModuleSettingsValues, IdentityLayoutFollowsTheTemplateNames) {
  const QString prefix = QStringLiteral("Introduzca los datos de la empresa: dirección postal, ");
  const QString suffix = QStringLiteral("fax, e-mail, website entre otros.");
  struct Case {
    const char *name;
    QString n1, n2;
    bool nitVisible, rifVisible, rifFirst;
    int shape32, shape33;
    QString datos, representante;
  };
  // An empty first name hides NIT and moves RIF into the first slot, and every hidden name gets
  // width 0 instead of 153. The company-data caption lists each non-empty name followed by ", ".
  // The representante caption is always the first name plus " Representante :", which gives a
  // leading blank when that name is empty.
  const Case cases[] = {
      {"both", "NIT", "RIF", true, true, false, 153, 153, prefix + "NIT, RIF, " + suffix, "NIT Representante :"},
      {"first empty", "", "RIF", false, true, true, 0, 153, prefix + "RIF, " + suffix, " Representante :"},
      {"second empty", "NIT", "", true, false, false, 153, 0, prefix + "NIT, " + suffix, "NIT Representante :"},
      {"both empty", "", "", false, false, true, 0, 0, prefix + suffix, " Representante :"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const IdentityLayout layout = TemplateIdentityLayout(c.n1, c.n2);
    EXPECT_EQ(layout.nitCaption, c.n1);
    EXPECT_EQ(layout.rifCaption, c.n2);
    EXPECT_EQ(layout.nitVisible, c.nitVisible);
    EXPECT_EQ(layout.rifVisible, c.rifVisible);
    EXPECT_EQ(layout.rifInFirstSlot, c.rifFirst);
    EXPECT_EQ(layout.shape32Width, c.shape32);
    EXPECT_EQ(layout.shape33Width, c.shape33);
    EXPECT_EQ(layout.datosEmpreCaption, c.datos);
    EXPECT_EQ(layout.rifRepresentanteCaption, c.representante);
  }

  // The reset layout carries its own texts, unlike TemplateIdentityLayout: captions with dots,
  // "R.I.F. Representante :", and a company-data caption with three blanks before "otros.".
  const IdentityLayout reset = DefaultIdentityLayout();
  EXPECT_EQ(reset.nitCaption, "N.I.T");
  EXPECT_EQ(reset.rifCaption, "R.I.F");
  EXPECT_TRUE(reset.nitVisible && reset.rifVisible && !reset.rifInFirstSlot);
  EXPECT_EQ(reset.shape32Width, 153);
  EXPECT_EQ(reset.shape33Width, 153);
  EXPECT_EQ(reset.rifRepresentanteCaption, "R.I.F. Representante :");
  EXPECT_EQ(reset.datosEmpreCaption, prefix + "NIT, RIF, fax, e-mail, website entre   otros.");
}

// ------------------------------------------------------------ preparation reads

TEST_F(ModuleSettingsTest, AdministrativoPreparationReadsTheDataFolder) {
  // The company list is opened from the working folder and its data folder read. The handle is
  // closed again both on success and when the missing file throws.
  MakeCompanyList();
  EXPECT_EQ(ReadAdministrativoDataFolder(m_companies), "datos/");
  EXPECT_FALSE(m_companies.IsOpen());
  ASSERT_TRUE(QFile::remove(Path("sempresas.dat")));
  EXPECT_THROW(ReadAdministrativoDataFolder(m_companies), StoreError);
  EXPECT_FALSE(m_companies.IsOpen());
}

// PriceIndexTableExists is false until the file exists. It is then found although the file name is
// upper case and the folder is written with a backslash.
TEST_F(ModuleSettingsTest, ContabilidadPreparationKeepsTheDemoCompanyOpen) {
  MakeFolder("DataSistema");
  EXPECT_FALSE(PriceIndexTableExists("DataSistema/"));
  Exec(Path("DataSistema/Q7CINDPREC.DAT"), "CREATE TABLE q7CIndPrec (ANO INTEGER PRIMARY KEY, VALORES BLOB);");
  EXPECT_TRUE(PriceIndexTableExists("DataSistema\\"));

  // An SQL hex literal of "AB" repeated 528 times: 1056 hex digits, that is 528 bytes of 0xAB. The
  // checks read both ends of the image, bytes 0 and 527.
  const QString periods = QStringLiteral("X'") + QString(QStringLiteral("AB")).repeated(528) + u'\'';
  Exec(Path("DataSistema/q7CEmpresas.dat"), QString::fromLatin1(kAccountingSchema) +
                                                "INSERT INTO q7CEmpresas (CODIGO, PERIODOS) VALUES ('ACME', X'01');"
                                                "INSERT INTO q7CEmpresas (CODIGO, PERIODOS) VALUES ('DEMO', " +
                                                periods + ");");
  TableHandle company, priceIndex;
  PeriodsImage image;
  // The DEMO row is found among the rows, with ACME skipped. The handle stays open on that row and
  // its PERIODOS are copied into the image.
  ASSERT_TRUE(OpenDemoCompany(company, "DataSistema/", image));
  EXPECT_TRUE(company.IsOpen());
  EXPECT_EQ(company.AsText("CODIGO"), "DEMO");
  EXPECT_EQ(image.bytes[0], 0xAB);
  EXPECT_EQ(image.bytes[527], 0xAB);

  OpenPriceIndexTable(priceIndex, "DataSistema/");
  EXPECT_TRUE(priceIndex.IsOpen());

  // Without DEMO, the call answers false and the fresh handle stays closed.
  Exec(Path("DataSistema/q7CEmpresas.dat"), "DELETE FROM q7CEmpresas WHERE CODIGO = 'DEMO';");
  TableHandle other;
  EXPECT_FALSE(OpenDemoCompany(other, "DataSistema/", image));
  EXPECT_FALSE(other.IsOpen());
}

// ------------------------------------------------------------ country templates

TEST_F(ModuleSettingsTest, AdministrativoTemplateGivesTaxesAndIdentities) {
  // The template file is named in upper case yet is found as "ssistema.dat".
  MakeFolder("q7Folder/Colombia");
  Exec(Path("q7Folder/Colombia/SSISTEMA.DAT"),
       AdminSchema("ssistema") +
           "INSERT INTO ssistema (IMPUESTO1, IMPUESTO2, MTO_IMPUESTO1, MTO_IMPUESTO2, ACTIVAR_IMPUESTO1, "
           "ACTIVAR_IMPUESTO2, MODO_IVA, IDENTIDADFISCAL1, IDENTIDADFISCAL2) "
           "VALUES ('IVA', 'Consumo', 190000, 80000, 1, 1, 2, 'NIT', '');");
  const QString folder = CountryFolder("Colombia");
  ASSERT_TRUE(TemplateExists(folder, "ssistema.dat"));
  // The template is read and its handle closed again, and an empty IDENTIDADFISCAL2 comes back
  // empty.
  const AdminTemplate values = ReadAdministrativoTemplate(m_settings, folder);
  EXPECT_FALSE(m_settings.IsOpen());
  EXPECT_EQ(values.identity1, "NIT");
  EXPECT_EQ(values.identity2, "");
  // The taxes, through the module's rows: the taxes page but the bank debit
  // tax, which a template does not set.
  const FieldValues taxes = AdministrativoTemplateTaxes(folder);
  EXPECT_EQ(taxes.value("ENombreImpuesto1"), "IVA");
  EXPECT_EQ(taxes.value("ENombreImpuesto2"), "Consumo");
  EXPECT_DOUBLE_EQ(taxes.value("EAlicuota1").toDouble(), 19.0);
  EXPECT_DOUBLE_EQ(taxes.value("EAlicuotaDos").toDouble(), 8.0);
  EXPECT_TRUE(taxes.value("CBActivo1").toBool() && taxes.value("CBActivo2").toBool());
  EXPECT_EQ(taxes.value("CBTipoImpuesto2"), 2);
  EXPECT_FALSE(taxes.contains("EImpDebitoBancario"));

  // A missing country folder is no template; reading it anyway is an error
  // that leaves the handle closed.
  EXPECT_FALSE(TemplateExists(CountryFolder("Aruba"), "ssistema.dat"));
  // An empty table name is no template even in a folder that exists.
  EXPECT_FALSE(TemplateExists(folder, ""));
  // Reading a missing template throws, and the handle is left closed.
  EXPECT_THROW(ReadAdministrativoTemplate(m_settings, CountryFolder("Aruba")), StoreError);
  EXPECT_FALSE(m_settings.IsOpen());
}

TEST_F(ModuleSettingsTest, TemplatePeriodsReplaceThePreparedOnesOnlyWhenRead) {
  q7test::MessageRecorder messages;
  MakeFolder("q7Folder/Panama");
  const QString file = Path("q7Folder/Panama/q7CEmpresas.dat");
  Exec(file, QString::fromLatin1(kAccountingSchema) + "INSERT INTO q7CEmpresas (CODIGO) VALUES ('ACME');");
  const QString folder = CountryFolder("Panama");

  // The prepared bytes are all 0x11, so any change to the copy shows up when it is compared with
  // them.
  PeriodsImage prepared;
  prepared.bytes.fill(0x11);
  PeriodsImage image = prepared;
  // No record "DEMO": the periods stay as prepared.
  EXPECT_FALSE(ReadTemplatePeriods(m_settings, folder, image));
  EXPECT_EQ(image.bytes, prepared.bytes);
  EXPECT_FALSE(m_settings.IsOpen());

  // A short blob is read followed by zeros.
  Exec(file, "INSERT INTO q7CEmpresas (CODIGO, PERIODOS) VALUES ('DEMO', X'2233');");
  EXPECT_TRUE(ReadTemplatePeriods(m_settings, folder, image));
  EXPECT_EQ(image.bytes[0], 0x22);
  EXPECT_EQ(image.bytes[1], 0x33);
  EXPECT_EQ(image.bytes[2], 0);
  EXPECT_TRUE(messages.Texts().isEmpty());

  // A template without PERIODOS: the failure is reported and the periods
  // already held are kept, not wiped.
  Exec(file,
       "DROP TABLE q7CEmpresas; CREATE TABLE q7CEmpresas (CODIGO TEXT PRIMARY KEY);"
       "INSERT INTO q7CEmpresas VALUES ('DEMO');");
  // The image is reset to the prepared bytes, because the previous step changed it.
  image = prepared;
  // DEMO is found, so the call answers true even though PERIODOS is missing. The image keeps its
  // bytes and exactly one message is recorded.
  EXPECT_TRUE(ReadTemplatePeriods(m_settings, folder, image));
  EXPECT_EQ(image.bytes, prepared.bytes);
  EXPECT_EQ(messages.Texts(), QStringList{"Problemas durante la lectura de los períodos del ejercicio."});
  EXPECT_FALSE(m_settings.IsOpen());
}

}  // namespace

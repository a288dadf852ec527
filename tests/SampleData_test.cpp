// The sample layout: every table opens through the table layer with the
// columns the wizard needs, the images have their sizes and plausible
// periods, and a folder that holds someone else's files is never written.
#include "store/sqlite/BlobImages.h"
#include "store/sqlite/TableHandle.h"
#include "tools/SampleData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace q7;

namespace {

// One table the layout must make: the folder it lies in, its file name, and each column that must
// be found with exactly the given kind; every such table must also hold at least one record.
struct TableCase {
  std::string folder;  // relative to the working folder ("P:" = program folder)
  const char *table;
  std::vector<std::pair<const char *, FieldKind>> columns;
};

// SetUp lays out a fresh working folder and a fresh program folder, so every TEST_F starts from
// the same sample layout; if either temporary folder could not be made, the ASSERT ends SetUp and
// the test fails before any layout.
class SampleDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_work.isValid());
    ASSERT_TRUE(m_program.isValid());
    q7sample::LayOutSampleData(m_work.path(), m_program.path());
  }
  QString Work(const QString &relative = {}) const { return m_work.path() + u'/' + relative; }

  QTemporaryDir m_work;
  QTemporaryDir m_program;
};

// The command: an option is never taken for a folder, and a wrong command
// line makes nothing.
TEST(SampleDataCommand, OptionsAreReadBeforeAnyFolderIsMade) {
  // An empty out means standard output must be empty; status 64 marks each wrong command line, 0
  // the help and version requests.
  const struct {
    const char *name;
    QStringList args;
    int status;
    const char *out;  // start of standard output
  } cases[] = {
      {"help", {"--help"}, 0, "Uso: q7SampleData"},
      {"version", {"--version"}, 0, "q7SampleData (q7 Inicialización) "},
      {"unknown option", {"--ayuda"}, 64, ""},
      {"no folder", {}, 64, ""},
      {"one argument too many", {"a", "b", "c"}, 64, ""},
  };
  // One empty folder is the working folder for every case, so a folder made by any case, even
  // --help, fails that case and each one after it.
  QTemporaryDir dir;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.start(QStringLiteral(Q7_SAMPLEDATA_FILE), c.args);
    // Waits up to 30 seconds; a run that does not end fails the ASSERT, which ends the whole test
    // and skips the remaining cases.
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), c.status);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_TRUE(*c.out ? out.startsWith(QString::fromUtf8(c.out)) : out.isEmpty()) << out.toStdString();
    const QString err = QString::fromUtf8(process.readAllStandardError());
    // A failure writes exactly one line to standard error and a success none, so "--ayuda" must
    // give status 64 and one error line.
    EXPECT_EQ(err.count(u'\n'), c.status ? 1 : 0) << err.toStdString();
    EXPECT_TRUE(QDir(dir.path()).isEmpty()) << QDir(dir.path()).entryList().join(u' ').toStdString();
  }
}

}  // namespace

TEST_F(SampleDataTest, EveryTableOpensWithTheColumnsTheWizardNeeds) {
  using K = FieldKind;
  const std::vector<std::pair<const char *, K>> settings{
      {"FECHA_INICIOPERIODO", K::Date},     {"NAMEPERIODO", K::Text},     {"MTO_IMPUESTO1", K::Currency},
      {"ACTIVAR_IMPUESTO2", K::Boolean},    {"MODO_IVA", K::Integer},     {"IMP_DEBITOBANCARIO", K::Currency},
      {"FILLCODEBENEFICIARIO", K::Boolean}, {"ESTADANO1998", K::Text},    {"DESCRIPCIONPERIODOS", K::Blob},
      {"IDENTIDADFISCAL1", K::Text},        {"IDENTIDADFISCAL2", K::Text}};
  const std::vector<std::pair<const char *, K>> companies{
      {"CODIGO", K::Text}, {"PERIODOS", K::Blob}, {"FECHA_INIEJER", K::Date}, {"FECHA_ULTDEPREC", K::Date}};
  const std::vector<std::pair<const char *, K>> food{
      {"FCO_SERVICIO1", K::Text},   {"FCO_MTOSERVICIO2", K::Currency}, {"FCO_ACTIVARSERVICIO1", K::Boolean},
      {"FCO_AUTOCODE", K::Integer}, {"FCO_AUTOFILL", K::Integer},      {"FCO_FECHAFIN", K::Date}};
  // An empty folder is the working folder itself; a folder starting with "P:" is looked up in the
  // program folder instead.
  std::vector<TableCase> cases{
      {"", "sempresas.dat", {{"FE_DIRDATOS", K::Text}, {"FE_NIT", K::Text}, {"FE_WEBSITE", K::Text}}},
      {"DataDemo/DATA/", "ssistema.dat", settings},
      {"DataSistema/", "q7CEmpresas.dat", companies},
      {"DataSistema/", "q7CIndPrec", {{"ANO", K::Integer}, {"VALORES", K::Blob}}},
      {"DataDemo/DATA/",
       "q7CActivos.dat",
       {{"FECHA_ADQ", K::Date},
        {"FECHA_INC", K::Date},
        {"FECHA_INICIO", K::Date},
        {"FECHA_DEPINI", K::Date},
        {"FECHA_ULTDEP", K::Date}}},
      {"DataSistema/",
       "q7Nominas.dat",
       {{"FNO_CODIGO", K::Integer},
        {"FNO_FECHAPERIODOS", K::Blob},
        {"FNO_ANOCURSO", K::Integer},
        {"FNO_ACTUAL", K::Integer},
        {"FNO_FINICIO", K::Date}}},
      {"EMPRE002/DATA/", "q7Config.dat", food},
      {"P:EMPRE003/DATA/",
       "q7Config.dat",
       {{"FCO_AUTOCODE", K::Integer}, {"FCO_LASTAUDIT", K::Date}, {"FCO_PERIODO", K::Text}}},
  };
  // Each sample country gets its own folder under q7Folder with the same three tables as the demo,
  // checked with the same column lists.
  for (const QString &country : q7sample::SampleCountries()) {
    const std::string f = ("q7Folder/" + country + "/").toStdString();
    cases.push_back({f, "ssistema.dat", settings});
    cases.push_back({f, "q7CEmpresas.dat", companies});
    cases.push_back({f, "q7Config.dat", food});
  }

  for (const TableCase &c : cases) {
    const QString where = QString::fromStdString(c.folder);
    TableHandle table;
    // "P:EMPRE003/DATA/" loses its first two characters and becomes the program path plus
    // "/EMPRE003/DATA/"; every other folder goes through Work.
    table.SetFolder(where.startsWith(u"P:") ? m_program.path() + u'/' + where.mid(2) : Work(where));
    table.SetTableName(QString::fromUtf8(c.table));
    SCOPED_TRACE(c.folder + c.table);
    ASSERT_NO_THROW(table.Open());
    EXPECT_FALSE(table.IsEmpty());
    for (const auto &[name, kind] : c.columns) {
      const FieldInfo *field = table.FindField(QString::fromLatin1(name));
      // ASSERT, not EXPECT, so a missing column stops the case before the null pointer is
      // dereferenced on the next line.
      ASSERT_NE(field, nullptr) << name;
      EXPECT_EQ(field->kind, kind) << name;
    }
  }
}

TEST_F(SampleDataTest, RecordsTheWizardReadsHoldPlausibleValues) {
  TableHandle companies;
  companies.SetTableName(QStringLiteral("sempresas.dat"));
  companies.SetFolder(Work());
  companies.Open();
  EXPECT_EQ(companies.AsText(QStringLiteral("FE_DIRDATOS")), QStringLiteral("DataDemo/DATA"));

  TableHandle accounting;
  accounting.SetFolder(Work(QStringLiteral("DataSistema")));
  accounting.SetTableName(QStringLiteral("q7CEmpresas.dat"));
  accounting.Open();
  // FindKey places the handle on the DEMO record, so ReadBlob reads that company's PERIODOS.
  ASSERT_TRUE(accounting.FindKey(QStringLiteral("DEMO")));
  const QByteArray periods = accounting.ReadBlob(QStringLiteral("PERIODOS"));
  // The ASSERT ends the test when the blob has another size, before the copy below reads
  // image.size() bytes from it.
  ASSERT_EQ(periods.size(), 528);
  PeriodsImage image;
  std::memcpy(image.data(), periods.constData(), image.size());
  // Twelve monthly periods of 2024: period i runs from the first of month i+1 to the day before
  // the next month, e.g. i = 1 gives 1 to 29 February, 2024 being a leap year.
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(image.Year(i), 2024);
    EXPECT_EQ(image.FirstDate(i), QDate(2024, i + 1, 1));
    EXPECT_EQ(image.LastDate(i), QDate(2024, i + 1, 1).addMonths(1).addDays(-1));
  }

  TableHandle payroll;
  payroll.SetFolder(Work(QStringLiteral("DataSistema")));
  payroll.SetTableName(QStringLiteral("q7Nominas.dat"));
  payroll.Open();
  const int periodsPerYear[] = {12, 24, 52};
  // The loop calls Next after each check, so the three records must come in code order 1, 2, 3,
  // with 12, 24 and 52 periods a year.
  for (int code = 1; code <= 3; ++code, payroll.Next()) {
    EXPECT_EQ(payroll.AsInteger(QStringLiteral("FNO_CODIGO")), code);
    const QByteArray bytes = payroll.ReadBlob(QStringLiteral("FNO_FECHAPERIODOS"));
    ASSERT_EQ(bytes.size(), 5840);
    PayrollPeriodList list;
    std::memcpy(list.data(), bytes.constData(), list.size());
    const int last = periodsPerYear[code - 1] - 1;
    EXPECT_TRUE(list.FirstDate(0).isValid() && list.LastDate(last).isValid()) << code;
    // The periods must span a year: the day after the last period's end lies more than 360 days
    // after the first period starts.
    EXPECT_EQ(list.LastDate(last).addDays(1) > list.FirstDate(0).addDays(360), true) << code;
    // The slot after the last used one, e.g. slot 12 for code 1, holds day 0, which ends the list.
    EXPECT_EQ(list.FirstDayOle(last + 1), 0.0) << code;
  }

  TableHandle indexes;
  indexes.SetFolder(Work(QStringLiteral("DataSistema")));
  indexes.SetTableName(QStringLiteral("q7CIndPrec"));
  indexes.Open();
  EXPECT_GE(indexes.RecordCount(), 3);
  indexes.Last();
  EXPECT_EQ(indexes.ReadBlob(QStringLiteral("VALORES")).size(), 192);

  EXPECT_FALSE(QFileInfo::exists(Work(QStringLiteral("q7Folder/Nicaragua"))));
  const QByteArray list = [&] {
    QFile file(Work(QStringLiteral("q7Folder/Install.txt")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  // Lines end in CR LF with no doubled CR, and the first line names CUENTAS.DAT with a
  // backslash-ended folder.
  EXPECT_TRUE(list.startsWith("CUENTAS.DAT,DataSistema\\,"));
  EXPECT_TRUE(list.endsWith("\r\n"));
  EXPECT_FALSE(list.contains("\r\r")) << "CR LF written once";
}

TEST_F(SampleDataTest, RefusesAFolderWithOtherFilesAndLaysOutItsOwnAgain) {
  QTemporaryDir other;
  QFile mine(other.path() + QStringLiteral("/notas.txt"));
  ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
  mine.write("mine");
  mine.close();
  // A folder holding a file the layout did not make is refused, and the listing below, hidden
  // entries included, shows it still holds only that file.
  EXPECT_THROW(q7sample::LayOutSampleData(other.path(), m_program.path()), std::runtime_error);
  EXPECT_EQ(QDir(other.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"notas.txt"});

  // A program folder whose EMPRE003 someone else filled is refused before the
  // working folder is touched.
  QTemporaryDir program, fresh;
  // The empty q7Config.dat made here is enough for the program folder to count as filled by
  // someone else.
  QDir(program.path()).mkpath(QStringLiteral("EMPRE003/DATA"));
  QFile hotel(program.path() + QStringLiteral("/EMPRE003/DATA/q7Config.dat"));
  ASSERT_TRUE(hotel.open(QIODevice::WriteOnly));
  hotel.close();
  EXPECT_THROW(q7sample::LayOutSampleData(fresh.path(), program.path()), std::runtime_error);
  EXPECT_TRUE(QDir(fresh.path()).isEmpty());

  // The earlier sample layout is laid out again; files of others stay.
  QFile extra(Work(QStringLiteral("DataSistema/extra.txt")));
  ASSERT_TRUE(extra.open(QIODevice::WriteOnly));
  extra.close();
  // SetUp already laid out m_work, so this second run over the sample's own files, now with
  // extra.txt among them, must succeed.
  EXPECT_NO_THROW(q7sample::LayOutSampleData(m_work.path(), m_program.path()));
  EXPECT_TRUE(QFileInfo::exists(extra.fileName()));
}

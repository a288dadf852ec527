// Every module's save against the sample working folder, stopped at each
// step it takes on disk (a full disk, an I/O error), refused a file or a
// folder, or missing a column: each time every table of the save is left as
// it was, nothing stray stays beside the tables, and the failure names the
// table that failed.
#include "store/history/SaveTransaction.h"

#include "modules/RecordFields.h"
#include "modules/Registry.h"
#include "store/moduledata/AccountingRollover.h"
#include "store/moduledata/ModuleData.h"
#include "store/moduledata/ModuleSettings.h"
#include "store/Paths.h"
#include "store/moduledata/PayrollPeriods.h"
#include "store/sqlite/TableHandle.h"
#include "store/sqlite/ValueKinds.h"
#include "support/FailingVfs.h"
#include "support/MessageRecorder.h"
#include "tools/SampleData.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>

using namespace q7;

namespace {

QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// Every table of a file as text rows, blobs in hex: what a reader sees.
QStringList Dump(const QString &path) {
  QStringList rows;
  Connection db(path);
  QStringList tables;
  {
    Statement list(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    while (list.Step()) tables << list.ColumnText(0);
  }
  for (const QString &table : tables) {
    Statement all(db, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
    while (all.Step()) {
      QStringList row{table};
      for (int c = 0; c < all.ColumnCount(); ++c)
        row << (all.IsNull(c)                      ? QStringLiteral("<null>")
                : all.ColumnType(c) == SQLITE_BLOB ? QString::fromLatin1(all.ColumnBlob(c).toHex())
                                                   : all.ColumnText(c));
      rows << row.join(u'|');
    }
  }
  return rows;
}

// A file's bytes, as a digest.
std::string Bytes(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "<no file>";
  return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex().toStdString();
}

void SetOwnerWrite(const QString &path, bool on) {
  struct stat st {};
  const QByteArray native = QFile::encodeName(path);
  ASSERT_EQ(::stat(native.constData(), &st), 0) << path.toStdString();
  const mode_t mode = on ? (st.st_mode | S_IWUSR) : (st.st_mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH));
  ASSERT_EQ(::chmod(native.constData(), mode & 07777), 0);
}

// One module's save with values that differ from the sample, and the table
// files it writes.
struct ModuleSave {
  const char *module;
  QStringList files;  // relative to the working folder, or absolute
  std::function<void()> save;
};

class SaveTransactionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_previous = QDir::currentPath();
    work = m_dir.path() + QStringLiteral("/work");
    program = m_dir.path() + QStringLiteral("/program");
    LayOut();
    SetProgramFolderForTests(program + u'/');
  }
  void TearDown() override {
    QDir::setCurrent(m_previous);
    SetProgramFolderForTests({});
  }
  // The sample tables, laid out anew (the saves write relative to it).
  void LayOut() {
    q7sample::LayOutSampleData(work, program);
    QDir::setCurrent(work);
  }
  QString Path(const QString &file) const { return file.startsWith(u'/') ? file : work + u'/' + file; }
  QStringList DumpAll(const QStringList &files) const {
    QStringList all;
    for (const QString &f : files) all << f << Dump(Path(f));
    return all;
  }
  // Journals and super-journals beside the files, by name.
  std::string Leftovers(const QStringList &files) const {
    QStringList found;
    for (const QString &f : files) {
      const QFileInfo info(Path(f));
      for (const QString &entry : QDir(info.absolutePath()).entryList(QDir::Files | QDir::Hidden))
        if (entry.contains(QLatin1String("-journal")) || entry.contains(QLatin1String("-mj"))) found << entry;
    }
    found.removeDuplicates();
    return found.join(u' ').toStdString();
  }
  void Sql(const QString &file, const QString &sql) const { Connection(Path(file)).Exec(sql); }

  // A module's save through its rows: every field as the tables hold it,
  // but those given.
  static std::function<void()> RowSave(const ModuleDescription &module, const TableFiles &files,
                                       const FieldValues &fields) {
    FieldValues all;
    for (const TableFile &file : files)
      all.insert(StoredRecordFields(module.fields, QFileInfo(file.Path()).path() + u'/', [&](const FieldRow &row) {
        return row.table.compare(file.name, Qt::CaseInsensitive) == 0;
      }));
    all.insert(fields);
    return [&module, files, all] {
      ModuleSaveInput request;
      request.company = QStringLiteral("001");
      request.files = files;
      request.fields = all;
      request.today = QDate(2025, 3, 10);
      module.save(request);
    };
  }

  std::vector<ModuleSave> Saves() const {
    const FieldValues period{
        {"EFechaInicio", QDate(2025, 3, 1)}, {"EFechaFinal", QDate(2025, 3, 31)}, {"EDescripPeriodo", S("Marzo")}};
    FieldValues admin = period;
    admin.insert({{"ENitEmpre", S("NIT-NUEVO")},
                  {"EDirEmpre", S("Calle 9\nPiso 1")},
                  {"ETelefEmpre", S("555-9999")},
                  {"ENombreImpuesto1", S("I.V.A.")},
                  {"ENombreImpuesto2", S("Lujo")},
                  {"EAlicuota1", 12.5},
                  {"EAlicuotaDos", 16.0},
                  {"CBActivo1", true},
                  {"CBActivo2", true},
                  {"CBTipoImpuesto2", 1},
                  {"CheckClientes", true}});
    const FieldValues food{{"EFechaIniFood", QDate(2025, 3, 1)},
                           {"EFechaFinalFood", QDate(2025, 3, 31)},
                           {"EDescripPFood", S("Marzo")},
                           {"ENomServMesa", S("Mesa")},
                           {"ENomCargxEnv", S("Envío")},
                           {"EAlicuotaServMesa", 10.0},
                           {"EAlicuotaCargxEnv", 2.5},
                           {"CheckBServ1", true},
                           {"chkCodigo1", true}};
    const FieldValues hotel{{"EFechaIniHotel", QDate(2025, 3, 1)},
                            {"EFechaHastaHotel", QDate(2025, 3, 31)},
                            {"EDescripcionPeriodoHotel", S("Marzo")},
                            {"EFechaActualHotel", QDate(2025, 3, 10)}};
    PriceIndexEntry index;
    index.year = 2024;
    for (int k = 0; k < kPriceIndexMonths; ++k) index.values[k] = 100 + k;
    const QString hotelFolder = program + QStringLiteral("/EMPRE003/DATA/");
    return {
        {"Administrativo",
         {"sempresas.dat", "DataDemo/DATA/ssistema.dat"},
         RowSave(AdministrativoModule(), AdministrativoFiles("DataDemo/DATA/"), admin)},
        {"Contabilidad",
         {"DataSistema/q7CIndPrec.dat", "DataSistema/q7CEmpresas.dat", "DataDemo/DATA/q7CActivos.dat"},
         [=] { RollAccountingYear(AccountingFiles({}), 2026, PeriodsImage{}, index); }},
        {"Nómina",
         {"DataSistema/q7Nominas.dat"},
         [] { RebuildPayrollPeriods(PayrollFiles({}), 2025, QDate(2025, 3, 20)); }},
        {"Alimentos",
         {"EMPRE002/DATA/q7Config.dat"},
         RowSave(AlimentosBebidasModule(), ConfigFiles("EMPRE002/DATA/"), food)},
        {"Hotelería", {hotelFolder + "q7Config.dat"}, RowSave(HoteleriaModule(), ConfigFiles(hotelFolder), hotel)},
    };
  }

  QTemporaryDir m_dir;
  QString m_previous, work, program;
  q7test::MessageRecorder messages;
};

// ---- a failure at each step on disk ------------------------------------------

// A failure at any step leaves every table old and is said, unless it came
// once the commit could no longer be taken back (the super-journal of a save
// of several files removed): then the save is done, every table new, and
// nothing is said to have failed.
TEST_F(SaveTransactionTest, AFailureAtAnyStepLeavesEveryTableOldUnlessTheCommitStood) {
  for (const ModuleSave &m : Saves()) {
    SCOPED_TRACE(m.module);
    LayOut();
    m.save();
    const QStringList saved = DumpAll(m.files);
    LayOut();
    const QStringList old = DumpAll(m.files);
    ASSERT_NE(saved, old);

    for (const int code : {SQLITE_FULL, SQLITE_IOERR_WRITE}) {
      SCOPED_TRACE(code);
      int failures = 0;
      for (int n = 1; n < 400; ++n) {
        SCOPED_TRACE(n);
        bool failed = false;
        {
          q7test::FailingVfs vfs;
          vfs.FailAt(n, code);
          try {
            m.save();
          } catch (const TableWriteError &e) {
            failed = true;
            EXPECT_TRUE(std::any_of(m.files.begin(), m.files.end(), [&](const QString &f) {
              return f.endsWith(e.Table());
            })) << e.Table().toStdString();
            EXPECT_TRUE(e.Cause().contains(code == SQLITE_FULL ? S("disco está lleno") : S("lectura o escritura")))
                << e.Cause().toStdString();
          }
          if (!vfs.Failed()) {
            ASSERT_FALSE(failed);
            EXPECT_TRUE(DumpAll(m.files) == saved) << "not every table new";
            EXPECT_GT(failures, 1);
            break;
          }
        }
        if (!failed) {
          EXPECT_TRUE(DumpAll(m.files) == saved) << "a failure went unnoticed and not every table is new";
          LayOut();
          continue;
        }
        ++failures;
        // Nothing stays behind that the next open does not clean up.
        EXPECT_TRUE(DumpAll(m.files) == old) << "not every table old";
        EXPECT_EQ(Leftovers(m.files), "");
      }
      LayOut();
    }
  }
}

// ---- refused files and folders -------------------------------------------------

TEST_F(SaveTransactionTest, AReadOnlyFileOrFolderRefusesTheSaveAndNothingIsWritten) {
  struct Case {
    const char *name;
    int module;            // index into Saves()
    const char *readOnly;  // file or folder, owner write bit cleared
    const char *table;
  } const cases[] = {
      {"ssistema.dat read-only", 0, "DataDemo/DATA/ssistema.dat", "ssistema.dat"},
      {"folder of ssistema.dat read-only", 0, "DataDemo/DATA", "ssistema.dat"},
      {"q7CEmpresas.dat read-only", 1, "DataSistema/q7CEmpresas.dat", "q7CEmpresas.dat"},
      {"q7CActivos.dat read-only", 1, "DataDemo/DATA/q7CActivos.dat", "q7CActivos.dat"},
      {"folder DataSistema read-only", 2, "DataSistema", "q7Nominas.dat"},
      {"folder of the food settings read-only", 3, "EMPRE002/DATA", "q7Config.dat"},
  };
  const std::vector<ModuleSave> saves = Saves();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    LayOut();
    const ModuleSave &m = saves[c.module];
    std::vector<std::string> before;
    for (const QString &f : m.files) before.push_back(Bytes(Path(f)));
    const QString readOnly = Path(QString::fromLatin1(c.readOnly));
    const QStringList entries = QDir(QFileInfo(readOnly).isDir() ? readOnly : QFileInfo(readOnly).absolutePath())
                                    .entryList(QDir::AllEntries | QDir::Hidden);
    SetOwnerWrite(readOnly, false);
    try {
      m.save();
      ADD_FAILURE() << "saved";
    } catch (const TableWriteError &e) {
      EXPECT_EQ(e.Table(), S(c.table));
      EXPECT_TRUE(e.Cause().contains(S("solo lectura"))) << e.Cause().toStdString();
    }
    SetOwnerWrite(readOnly, true);
    // Byte for byte, every table of the save; nothing created beside them.
    for (qsizetype i = 0; i < m.files.size(); ++i)
      EXPECT_EQ(Bytes(Path(m.files[i])), before[static_cast<std::size_t>(i)]) << m.files[i].toStdString();
    EXPECT_EQ(QDir(QFileInfo(readOnly).isDir() ? readOnly : QFileInfo(readOnly).absolutePath())
                  .entryList(QDir::AllEntries | QDir::Hidden)
                  .join(u' ')
                  .toStdString(),
              entries.join(u' ').toStdString());
  }
}

TEST_F(SaveTransactionTest, AFileHeldByAnotherProgramIsNamedAfterTheWait) {
  LayOut();
  const std::vector<ModuleSave> saves = Saves();
  const ModuleSave &accounting = saves[1];
  const QStringList before = DumpAll(accounting.files);
  // Another program writes the fixed assets and keeps its lock past the
  // five seconds the save waits.
  Connection other(Path("DataDemo/DATA/q7CActivos.dat"));
  Transaction holding(other);
  try {
    accounting.save();
    ADD_FAILURE() << "saved";
  } catch (const TableWriteError &e) {
    EXPECT_EQ(e.Table(), QStringLiteral("q7CActivos.dat"));
    EXPECT_TRUE(e.Cause().contains(S("otro programa"))) << e.Cause().toStdString();
  }
  holding.Rollback();
  EXPECT_TRUE(DumpAll(accounting.files) == before) << "a table changed";
}

// ---- one rule for a missing column --------------------------------------------

TEST_F(SaveTransactionTest, AMissingColumnRefusesTheSaveBeforeAnythingIsWritten) {
  struct Case {
    int module;
    const char *file;
    const char *column;
  } const cases[] = {
      {0, "sempresas.dat", "FE_WEBSITE"},
      {0, "DataDemo/DATA/ssistema.dat", "DESCRIPCIONPERIODOS"},
      {0, "DataDemo/DATA/ssistema.dat", "CONTRIBUYENTE_ESPECIAL"},
      {1, "DataSistema/q7CIndPrec.dat", "VALORES"},
      {1, "DataSistema/q7CEmpresas.dat", "PERIODOS"},
      {1, "DataDemo/DATA/q7CActivos.dat", "FECHA_DEPINI"},
      {2, "DataSistema/q7Nominas.dat", "FNO_ACTUAL"},
      {3, "EMPRE002/DATA/q7Config.dat", "FCO_SERVICIO2"},
      {4, "EMPRE003/DATA/q7Config.dat", "FCO_LASTAUDIT"},
  };
  const std::vector<ModuleSave> saves = Saves();
  for (const Case &c : cases) {
    const QString file = c.module == 4 ? program + u'/' + S(c.file) : S(c.file);
    const QString table = QFileInfo(file).fileName();
    SCOPED_TRACE(file.toStdString() + " " + c.column);
    LayOut();
    Sql(file, QStringLiteral("ALTER TABLE \"%1\" DROP COLUMN %2").arg(QFileInfo(file).baseName(), S(c.column)));
    const ModuleSave &m = saves[c.module];
    const QStringList before = DumpAll(m.files);
    try {
      m.save();
      ADD_FAILURE() << "saved";
    } catch (const TableWriteError &e) {
      EXPECT_EQ(e.Table(), table);
      EXPECT_TRUE(e.Cause().contains(S(c.column)) && e.Cause().contains(table)) << e.Cause().toStdString();
    }
    EXPECT_TRUE(DumpAll(m.files) == before) << "a table changed";
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u'|').toStdString();
  }
}

// ---- what was read is written back as it was -------------------------------------

// A date is stored only inside the calendar's years (1 to 9999): the first
// and the last day of them are taken, a day beyond either is refused with
// the column named, before anything is written.
TEST_F(SaveTransactionTest, ADateOutsideTheCalendarsYearsIsRefused) {
  const struct {
    QDate date;
    bool stored;
  } cases[] = {
      {QDate(1, 1, 1), true},
      {QDate(9999, 12, 31), true},
      {QDate(10000, 1, 1), false},
      {QDate(-1, 12, 31), false},  // the day before year 1: the calendar has no year 0
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
    LayOut();
    SaveTransaction save(AdministrativoFiles("DataDemo/DATA/"), {QStringLiteral("ssistema.dat")});
    const ColumnValues values{{QStringLiteral("FECHA_INICIOPERIODO"), FieldKind::Date, DateToSerial(c.date)}};
    try {
      EXPECT_FALSE(save.PlanFirstRecord(QStringLiteral("ssistema.dat"), values).changes.empty());
      EXPECT_TRUE(c.stored);
    } catch (const TableWriteError &e) {
      EXPECT_FALSE(c.stored);
      EXPECT_TRUE(e.Cause().contains(QStringLiteral("FECHA_INICIOPERIODO"))) << e.Cause().toStdString();
      EXPECT_FALSE(save.Wrote());
    }
  }
}

TEST_F(SaveTransactionTest, AStoredTextTheUserDidNotChangeIsWrittenBackAsItWas) {
  // FE_NIT holds bytes that are no UTF-8 text (a Windows-1252 "Ñ" written
  // raw) or a text Windows-1252 cannot hold; FE_TELEFAX is NULL.
  struct Case {
    const char *name;
    const char *storedHex;
    QString typedNit;  // empty: the page shows the stored text untouched
    bool saves;
  } const cases[] = {
      {"undecodable bytes, untouched", "4E4954D1", {}, true},
      {"text outside Windows-1252, untouched", "4E495420E697A5E69CAC", {}, true},
      {"text outside Windows-1252, typed", "4E4954", S("NIT 日本"), false},
  };
  const QStringList files{"sempresas.dat", "DataDemo/DATA/ssistema.dat"};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    LayOut();
    Sql("sempresas.dat", QStringLiteral("UPDATE sempresas SET FE_NIT = CAST(x'%1' AS TEXT), FE_TELEFAX = NULL "
                                        "WHERE FE_CODIGO = '001'")
                             .arg(QLatin1String(c.storedHex)));
    // The company page as the preparation fills it, the website typed.
    FieldValues fields = StoredRecordFields(AdministrativoModule().fields, QString(), [](const FieldRow &row) {
      return row.table == QLatin1String("sempresas.dat");
    });
    if (!c.typedNit.isEmpty()) fields[QStringLiteral("ENitEmpre")] = c.typedNit;
    fields[QStringLiteral("EWebEmpre")] = QStringLiteral("www.nuevo.example");
    fields.insert({{"EFechaInicio", QDate(2025, 3, 1)}, {"EFechaFinal", QDate(2025, 3, 31)}});
    const QStringList before = DumpAll(files);
    try {
      RowSave(AdministrativoModule(), AdministrativoFiles("DataDemo/DATA/"), fields)();
      EXPECT_TRUE(c.saves);
    } catch (const TableWriteError &e) {
      EXPECT_FALSE(c.saves) << e.Cause().toStdString();
      EXPECT_EQ(e.Table(), QStringLiteral("sempresas.dat"));
      EXPECT_TRUE(DumpAll(files) == before) << "a table changed";
      continue;
    }
    Connection db(Path("sempresas.dat"));
    Statement read(db, QStringLiteral("SELECT hex(FE_NIT), FE_TELEFAX IS NULL, FE_WEBSITE, FE_DIRECCION1 FROM "
                                      "sempresas WHERE FE_CODIGO = '001'"));
    ASSERT_TRUE(read.Step());
    EXPECT_EQ(read.ColumnText(0), QLatin1String(c.storedHex));
    EXPECT_EQ(read.ColumnInt64(1), 1);
    EXPECT_EQ(read.ColumnText(2), QStringLiteral("www.nuevo.example"));
    EXPECT_TRUE(read.ColumnText(3).contains(QLatin1String("\r\n")));
  }
}

}  // namespace

// The table handle over SQLite files, and the connection, transaction,
// snapshot and function pieces under it. Tables are built here with raw SQL.
#include "store/Paths.h"
#include "store/sqlite/ReadSnapshot.h"
#include "store/sqlite/SqlFunction.h"
#include "store/sqlite/Sqlite.h"
#include "store/sqlite/TableHandle.h"
#include "store/sqlite/ValueKinds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <optional>

using namespace q7;

namespace {

// Creates an SQLite file (an empty file is an empty database) and runs sql in it.
void MakeTable(const QString &path, const QString &sql) {
  // Parent folders are made first and the empty file only when absent, because Connection never
  // creates a file; a later call on an existing file just runs more SQL, so tests use it as
  // another program writing the file.
  QDir().mkpath(QFileInfo(path).absolutePath());
  if (!QFileInfo::exists(path)) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // The temporary Connection is destroyed at the end of this full expression, so no connection
  // stays open on the file.
  Connection(path).Exec(sql);
}

// Returns the first column of the first row, or an empty QVariant when the query yields no row.
QVariant Scalar(const QString &path, const QString &sql) {
  Connection c(path);
  Statement s(c, sql);
  if (!s.Step()) return {};
  // The codes are SQLite's column types: 1 integer, 3 text, 4 blob, 5 NULL; 2, a floating value,
  // falls to the default and reads as double.
  switch (s.ColumnType(0)) {
    case 1: return QVariant::fromValue<qlonglong>(s.ColumnInt64(0));
    case 3: return s.ColumnText(0);
    case 4: return s.ColumnBlob(0);
    case 5: return {};
    default: return s.ColumnDouble(0);
  }
}

// CURRENCY, BOOLEAN and DATE are declared types the handle maps to its field kinds; OTRO has a
// default and is never set through a handle here, so its value shows whether a write touched
// columns it was not given.
const char *kSettingsSql =
    "CREATE TABLE ssistema (NAMEPERIODO TEXT, MTO_IMPUESTO1 CURRENCY, ACTIVAR_IMPUESTO1 BOOLEAN, "
    "MODO_IVA INTEGER, FECHA_INICIOPERIODO DATE, DESCRIPCIONPERIODOS BLOB, OTRO TEXT DEFAULT 'de otro módulo');";

class TableHandleTest : public ::testing::Test {
 protected:
  // Each test runs with the temporary folder as current folder, so relative folders and an empty
  // folder resolve into it; TearDown restores the old one before the temporary folder is removed.
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_oldCwd = QDir::currentPath();
    QDir::setCurrent(m_dir.path());
  }
  void TearDown() override { QDir::setCurrent(m_oldCwd); }
  QString Path(const QString &relative) const { return m_dir.filePath(relative); }

  QTemporaryDir m_dir;
  QString m_oldCwd;
};

// Walks from First with Next until Eof, collecting the field's text; the handle is left at Eof on
// the last record.
QStringList Walk(TableHandle &t, const QString &field) {
  QStringList seen;
  for (t.First(); !t.Eof(); t.Next()) seen << t.AsText(field);
  return seen;
}

}  // namespace

TEST_F(TableHandleTest, RecordOrderFollowsPrimaryKeyElseRowid) {
  MakeTable(Path("DataSistema/q7CEmpresas.dat"),
            "CREATE TABLE q7CEmpresas (CODIGO TEXT PRIMARY KEY, NOMBRE TEXT);"
            "INSERT INTO q7CEmpresas VALUES ('ZETA','z'),('DEMO','d'),('ALFA','a');");
  MakeTable(Path("sempresas.dat"),
            "CREATE TABLE sempresas (FE_DIRDATOS TEXT);"
            "INSERT INTO sempresas VALUES ('c'),('a'),('b');");

  TableHandle keyed;
  // A backslash folder separator is accepted the same as a slash.
  keyed.SetFolder("DataSistema\\");
  keyed.SetTableName("q7CEmpresas.dat");
  keyed.Open();
  // ALFA was inserted last but comes first: records follow the primary key.
  EXPECT_EQ(keyed.AsText("CODIGO"), "ALFA");  // stands on the first record at open
  EXPECT_EQ(Walk(keyed, "CODIGO"), QStringList({"ALFA", "DEMO", "ZETA"}));
  EXPECT_TRUE(keyed.Eof());
  EXPECT_EQ(keyed.AsText("CODIGO"), "ZETA");  // past the end it stays on the last record
  keyed.Last();
  EXPECT_EQ(keyed.AsText("CODIGO"), "ZETA");
  keyed.Prior();
  EXPECT_EQ(keyed.AsText("CODIGO"), "DEMO");
  keyed.Prior();
  keyed.Prior();
  // From DEMO the first Prior reaches ALFA; the second cannot go further, sets Bof and leaves the
  // handle on ALFA.
  EXPECT_TRUE(keyed.Bof());
  EXPECT_EQ(keyed.AsText("CODIGO"), "ALFA");
  EXPECT_EQ(keyed.RecordCount(), 3);

  TableHandle plain;
  plain.SetTableName("sempresas.dat");  // empty folder: the working folder
  plain.Open();
  EXPECT_EQ(plain.AsText("FE_DIRDATOS"), "c");
  // Without a primary key the order is rowid, here the insertion order c, a, b.
  EXPECT_EQ(Walk(plain, "FE_DIRDATOS"), QStringList({"c", "a", "b"}));
}

TEST_F(TableHandleTest, NullKeysAreVisitedOnce) {
  MakeTable(Path("t.dat"),
            "CREATE TABLE t (K TEXT PRIMARY KEY, V TEXT);"
            "INSERT INTO t VALUES ('b','1'),(NULL,'2'),('a','3'),(NULL,'4');");
  TableHandle t;
  t.SetTableName("t");
  t.Open();
  // The two NULL keys come first, between them in rowid order ("2" before "4"), then "a" and "b";
  // walking back gives the exact reverse, each record once.
  EXPECT_EQ(Walk(t, "V"), QStringList({"2", "4", "3", "1"}));
  t.Last();
  QStringList back;
  // Each pass reads, then moves back, so four reads cover the four records starting from the last.
  for (int i = 0; i < 4; ++i, t.Prior()) back << t.AsText("V");
  EXPECT_EQ(back, QStringList({"1", "3", "4", "2"}));
}

TEST_F(TableHandleTest, FindKey) {
  MakeTable(Path("DataSistema/q7CEmpresas.dat"),
            "CREATE TABLE q7CEmpresas (CODIGO TEXT PRIMARY KEY, NOMBRE TEXT);"
            "INSERT INTO q7CEmpresas VALUES ('ZETA','z'),('DEMO','d'),('ALFA','a');");
  MakeTable(Path("DataSistema/q7CIndPrec.dat"),
            "CREATE TABLE q7CIndPrec (ANO INTEGER PRIMARY KEY, VALORES BLOB);"
            "INSERT INTO q7CIndPrec VALUES (2023, x'01'),(2024, x'02');");
  MakeTable(Path("sempresas.dat"), "CREATE TABLE sempresas (FE_DIRDATOS TEXT);");

  TableHandle t;
  t.SetFolder("DataSistema/");
  t.SetTableName("q7CEmpresas");
  t.Open();
  t.Next();
  EXPECT_TRUE(t.FindKey("ZETA"));
  EXPECT_EQ(t.AsText("NOMBRE"), "z");
  EXPECT_FALSE(t.FindKey("NADA"));
  EXPECT_EQ(t.AsText("CODIGO"), "ZETA");  // position unchanged
  EXPECT_FALSE(t.FindKey("demo"));        // keys compare exactly

  TableHandle years;
  years.SetFolder("DataSistema/");
  years.SetTableName("q7CIndPrec");
  years.Open();
  // The text "2024" finds the INTEGER key 2024; "año", which matches no year, returns false
  // instead of throwing.
  EXPECT_TRUE(years.FindKey("2024"));
  EXPECT_EQ(years.AsInteger("ANO"), 2024);
  EXPECT_FALSE(years.FindKey("año"));

  TableHandle noKey;
  noKey.SetTableName("sempresas");
  noKey.Open();
  // sempresas has no primary key, so FindKey throws rather than returning false.
  EXPECT_THROW(noKey.FindKey("x"), StoreError);
}

TEST_F(TableHandleTest, EachKindRoundTripsAndIsStoredAsAgreed) {
  MakeTable(Path("datos/ssistema.dat"), kSettingsSql);
  // The explicit length keeps the NUL inside the four bytes, which also include 0xff.
  const QByteArray blob("a\0b\xff", 4);
  {
    TableHandle t;
    t.SetFolder("datos");
    t.SetTableName("ssistema.dat");
    t.Open();
    t.Edit();  // empty table: starts its first record
    t.SetText("NAMEPERIODO", QStringLiteral("Año 2025 – Nómina"));
    // Currency is stored as an integer in ten-thousandths, rounded: 12.345678 becomes 123457 in
    // the file and reads back as 12.3457.
    t.SetCurrency("MTO_IMPUESTO1", 12.345678);
    t.SetBoolean("ACTIVAR_IMPUESTO1", true);
    // The lowest 32-bit int, written as a difference because 2147483648 does not fit in an int.
    t.SetInteger("MODO_IVA", -2147483647 - 1);
    // The serial date is stored as ISO text, "2025-01-15", as the file check below shows.
    t.SetDate("FECHA_INICIOPERIODO", DateToSerial(QDate(2025, 1, 15)));
    t.WriteBlob("DESCRIPCIONPERIODOS", blob);
    // The handle ends with this block, before Scalar opens the file on its own.
    t.Post();
  }
  const QString file = Path("datos/ssistema.dat");
  EXPECT_EQ(Scalar(file, "SELECT count(*) FROM ssistema").toInt(), 1);
  EXPECT_EQ(Scalar(file, "SELECT MTO_IMPUESTO1 FROM ssistema").toLongLong(), 123457);
  EXPECT_EQ(Scalar(file, "SELECT FECHA_INICIOPERIODO FROM ssistema").toString(), "2025-01-15");
  EXPECT_EQ(Scalar(file, "SELECT ACTIVAR_IMPUESTO1 FROM ssistema").toLongLong(), 1);
  // OTRO, never set, holds its declared DEFAULT.
  EXPECT_EQ(Scalar(file, "SELECT OTRO FROM ssistema").toString(), QStringLiteral("de otro módulo"));

  TableHandle t;
  t.SetFolder("datos/");
  t.SetTableName("ssistema");
  t.Open();
  EXPECT_EQ(t.AsText("NAMEPERIODO"), QStringLiteral("Año 2025 – Nómina"));
  EXPECT_DOUBLE_EQ(t.AsCurrency("MTO_IMPUESTO1"), 12.3457);
  EXPECT_TRUE(t.AsBoolean("ACTIVAR_IMPUESTO1"));
  EXPECT_EQ(t.AsInteger("MODO_IVA"), -2147483647 - 1);
  EXPECT_EQ(SerialToDate(t.AsDate("FECHA_INICIOPERIODO")), QDate(2025, 1, 15));
  EXPECT_EQ(t.ReadBlob("DESCRIPCIONPERIODOS"), blob);

  // Date 0 is stored as NULL and NULL reads as day 0, 30 December 1899.
  t.Edit();
  t.SetDate("FECHA_INICIOPERIODO", 0);
  // 0.00015 is 1.5 ten-thousandths and is stored as 2, as the check below reads.
  t.SetCurrency("MTO_IMPUESTO1", 0.00015);
  t.Post();
  EXPECT_TRUE(Scalar(file, "SELECT FECHA_INICIOPERIODO IS NULL FROM ssistema").toBool());
  EXPECT_EQ(t.AsDate("FECHA_INICIOPERIODO"), 0);
  EXPECT_EQ(SerialToDate(t.AsDate("FECHA_INICIOPERIODO")), QDate(1899, 12, 30));
  EXPECT_EQ(Scalar(file, "SELECT MTO_IMPUESTO1 FROM ssistema").toLongLong(), 2);

  // Fields are found without regard to letter case; NULLs read as empty values.
  MakeTable(file, "UPDATE ssistema SET NAMEPERIODO = NULL, MODO_IVA = NULL, ACTIVAR_IMPUESTO1 = NULL");
  t.First();
  EXPECT_EQ(t.AsText("nameperiodo"), "");
  EXPECT_EQ(t.AsInteger("modo_iva"), 0);
  EXPECT_FALSE(t.AsBoolean("Activar_Impuesto1"));
}

// Between Edit and Post another program changes NAMEPERIODO and OTRO; "Febrerox2" shows Post wrote
// MODO_IVA alone and kept both changes.
TEST_F(TableHandleTest, PostWritesOnlyTheColumnsSet) {
  MakeTable(Path("ssistema.dat"), kSettingsSql);
  MakeTable(Path("ssistema.dat"), "INSERT INTO ssistema (NAMEPERIODO, MODO_IVA) VALUES ('Enero', 1)");
  TableHandle t;
  t.SetTableName("ssistema");
  t.Open();
  t.Edit();
  t.SetInteger("MODO_IVA", 2);
  // Another program changes a column the edit does not touch.
  MakeTable(Path("ssistema.dat"), "UPDATE ssistema SET NAMEPERIODO = 'Febrero', OTRO = 'x'");
  t.Post();
  EXPECT_EQ(Scalar(Path("ssistema.dat"), "SELECT NAMEPERIODO || OTRO || MODO_IVA FROM ssistema").toString(),
            "Febrerox2");
}

// A record's fields are read once, by one statement; what stands in the file
// is still what is read after a change by this handle's own connection or by
// another program, without moving.
TEST_F(TableHandleTest, FieldsReadAfterAChangeShowTheChange) {
  MakeTable(Path("ssistema.dat"), kSettingsSql);
  MakeTable(Path("ssistema.dat"), "INSERT INTO ssistema (NAMEPERIODO, MODO_IVA) VALUES ('Enero', 1)");
  TableHandle t;
  t.SetTableName("ssistema");
  t.Open();
  EXPECT_EQ(t.AsText("NAMEPERIODO"), "Enero");
  MakeTable(Path("ssistema.dat"), "UPDATE ssistema SET NAMEPERIODO = 'Febrero'");  // another program
  EXPECT_EQ(t.AsText("NAMEPERIODO"), "Febrero");
  EXPECT_EQ(t.AsInteger("MODO_IVA"), 1);
  t.Edit();
  t.SetInteger("MODO_IVA", 2);
  t.Post();  // this handle
  EXPECT_EQ(t.AsInteger("MODO_IVA"), 2);
  MakeTable(Path("ssistema.dat"), "DELETE FROM ssistema");
  EXPECT_THROW(t.AsText("NAMEPERIODO"), StoreError);  // the record it stands on is gone
}

TEST_F(TableHandleTest, CloseDiscardsAnUnstoredEdit) {
  MakeTable(Path("ssistema.dat"), kSettingsSql);
  MakeTable(Path("ssistema.dat"), "INSERT INTO ssistema (NAMEPERIODO) VALUES ('Enero')");
  TableHandle t;
  t.SetTableName("ssistema.dat");
  t.Open();
  t.Edit();
  t.SetText("NAMEPERIODO", "Marzo");
  EXPECT_EQ(t.AsText("NAMEPERIODO"), "Marzo");  // the edit shows its own values
  t.Close();
  EXPECT_FALSE(t.IsOpen());
  EXPECT_EQ(Scalar(Path("ssistema.dat"), "SELECT NAMEPERIODO FROM ssistema").toString(), "Enero");

  // After reopening, Insert then Cancel drops the new record: the count stays 1 and the handle
  // stands again on Enero.
  t.Open();
  t.Insert();
  t.SetText("NAMEPERIODO", "Nuevo");
  t.Cancel();
  EXPECT_EQ(t.RecordCount(), 1);
  EXPECT_EQ(t.AsText("NAMEPERIODO"), "Enero");
}

TEST_F(TableHandleTest, MovingOrLookingUpStoresAPendingRecord) {
  MakeTable(Path("q7CIndPrec.dat"),
            "CREATE TABLE q7CIndPrec (ANO INTEGER PRIMARY KEY, VALORES BLOB);"
            "INSERT INTO q7CIndPrec VALUES (2023, NULL),(2024, NULL);");
  TableHandle t;
  t.SetTableName("q7CIndPrec");
  t.Open();
  t.Insert();
  t.SetInteger("ANO", 2025);
  EXPECT_TRUE(t.FindKey("2025"));  // the new record is stored before the lookup
  EXPECT_EQ(t.RecordCount(), 3);

  // Editing the first record and then moving with Next stores the edit: 2023 gets the one-byte
  // blob "x" and the handle reaches 2024.
  t.First();
  t.Edit();
  t.WriteBlob("VALORES", "x");
  t.Next();
  EXPECT_EQ(Scalar(Path("q7CIndPrec.dat"), "SELECT VALORES FROM q7CIndPrec WHERE ANO = 2023").toByteArray(), "x");
  EXPECT_EQ(t.AsInteger("ANO"), 2024);
}

// Each case must throw from Open and leave the handle closed, and none may create or change a
// file.
TEST_F(TableHandleTest, OpenFailsAndCreatesNothing) {
  MakeTable(Path("datos/ssistema.dat"), kSettingsSql);
  QFile text(Path("datos/notas.dat"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("esto no es una tabla, sino un texto cualquiera de más de cien bytes............................");
  text.close();
  // The bytes before any open, to show the failed open of notas.dat left them untouched.
  const QByteArray textBefore = [&] {
    QFile f(Path("datos/notas.dat"));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  // otra.dat is a real SQLite file but holds "distinta", not the table "otra" the last case asks
  // for.
  MakeTable(Path("datos/otra.dat"), "CREATE TABLE distinta (A TEXT);");

  struct Case {
    const char *name;
    const char *folder;
    const char *table;
  } cases[] = {
      {"missing folder", "noexiste/", "ssistema.dat"},
      {"missing file", "datos/", "q7Config.dat"},
      {"not an SQLite file", "datos/", "notas.dat"},
      {"file without its table", "datos/", "otra"},
  };
  for (const Case &c : cases) {
    TableHandle t;
    t.SetFolder(c.folder);
    t.SetTableName(c.table);
    EXPECT_THROW(t.Open(), StoreError) << c.name;
    EXPECT_FALSE(t.IsOpen()) << c.name;
  }
  EXPECT_FALSE(QFileInfo::exists(Path("noexiste")));
  EXPECT_FALSE(QFileInfo::exists(Path("datos/q7Config.dat")));
  QFile after(Path("datos/notas.dat"));
  after.open(QIODevice::ReadOnly);
  EXPECT_EQ(after.readAll(), textBefore);
  EXPECT_EQ(QDir(Path("datos")).entryList(QDir::Files).size(), 3);  // no journal or new file left

  TableHandle t;
  t.SetFolder("datos");
  t.SetTableName("ssistema");
  t.Open();
  // An unknown name is absent to HasField and FindField, and every read or write of it throws.
  EXPECT_FALSE(t.HasField("NO_EXISTE"));
  EXPECT_EQ(t.FindField("NO_EXISTE"), nullptr);
  EXPECT_THROW(t.AsText("NO_EXISTE"), StoreError);
  EXPECT_THROW(t.ReadBlob("NO_EXISTE"), StoreError);
  t.Edit();
  EXPECT_THROW(t.SetText("NO_EXISTE", "x"), StoreError);
  EXPECT_THROW(t.SetInteger("NAMEPERIODO", 1), StoreError);  // wrong kind
}

TEST_F(TableHandleTest, TextOutsideWindows1252IsRefusedAndNothingWritten) {
  MakeTable(Path("ssistema.dat"), kSettingsSql);
  MakeTable(Path("ssistema.dat"), "INSERT INTO ssistema (NAMEPERIODO, MODO_IVA) VALUES ('Enero', 0)");
  TableHandle t;
  t.SetTableName("ssistema");
  t.Open();
  t.Edit();
  // Ω has no Windows-1252 code, so SetText throws; the Post then stores the record with
  // NAMEPERIODO still Enero.
  EXPECT_THROW(t.SetText("NAMEPERIODO", QStringLiteral("Ωmega")), StoreError);
  EXPECT_EQ(t.AsText("NAMEPERIODO"), "Enero");  // the edit keeps the old value
  t.Post();
  EXPECT_EQ(Scalar(Path("ssistema.dat"), "SELECT NAMEPERIODO FROM ssistema").toString(), "Enero");
}

TEST_F(TableHandleTest, FailedPostWritesNothing) {
  MakeTable(Path("q7CEmpresas.dat"),
            "CREATE TABLE q7CEmpresas (CODIGO TEXT PRIMARY KEY, FECHA_INIEJER DATE);"
            "INSERT INTO q7CEmpresas VALUES ('ALFA', NULL),('DEMO', NULL);");
  TableHandle t;
  t.SetTableName("q7CEmpresas");
  t.Open();
  t.Edit();
  t.SetDate("FECHA_INIEJER", DateToSerial(QDate(2025, 1, 1)));
  t.SetText("CODIGO", "DEMO");  // duplicate key: the store fails
  EXPECT_THROW(t.Post(), StoreError);
  // After the failed Post the edit stays open and neither the key nor the date reached the file:
  // both rows still have a NULL date.
  EXPECT_TRUE(t.InEditState());
  EXPECT_EQ(Scalar(Path("q7CEmpresas.dat"), "SELECT count(*) FROM q7CEmpresas WHERE FECHA_INIEJER IS NULL").toInt(), 2);
  t.Cancel();

  // A read-only file (owner write bit clear) is never written.
  t.Close();
  // 0444 clears every write bit; the chmod to 0644 after the handle closes gives the owner write
  // back.
  ASSERT_EQ(::chmod(QFile::encodeName(Path("q7CEmpresas.dat")).constData(), 0444), 0);
  t.Open();
  t.Edit();
  t.SetDate("FECHA_INIEJER", 1);
  EXPECT_THROW(t.Post(), StoreError);
  t.Close();
  ::chmod(QFile::encodeName(Path("q7CEmpresas.dat")).constData(), 0644);
  EXPECT_EQ(Scalar(Path("q7CEmpresas.dat"), "SELECT count(*) FROM q7CEmpresas WHERE FECHA_INIEJER IS NULL").toInt(), 2);
}

// The folder and file named in capitals resolve to the existing DataSistema/q7CEmpresas.dat;
// writing through them leaves one file and makes no DATASISTEMA folder.
TEST_F(TableHandleTest, NamesDifferingOnlyInCaseAddressTheSameFile) {
  MakeTable(Path("DataSistema/q7CEmpresas.dat"),
            "CREATE TABLE q7CEmpresas (CODIGO TEXT PRIMARY KEY); INSERT INTO q7CEmpresas VALUES ('DEMO');");
  TableHandle t;
  t.SetFolder("DATASISTEMA\\");
  t.SetTableName("Q7CEMPRESAS.DAT");
  EXPECT_EQ(t.FilePath(), QFileInfo(Path("DataSistema/q7CEmpresas.dat")).absoluteFilePath());
  t.Open();
  EXPECT_TRUE(t.FindKey("DEMO"));
  t.Edit();
  t.SetText("CODIGO", "DEMO2");
  t.Post();
  t.Close();
  EXPECT_EQ(QDir(Path("DataSistema")).entryList(QDir::Files), QStringList({"q7CEmpresas.dat"}));
  EXPECT_FALSE(QFileInfo::exists(Path("DATASISTEMA")));
}

// The folder is resolved against the current folder at each Open, so the same handle reads "uno"
// and, after the change of folder and a second Open, "dos".
TEST_F(TableHandleTest, RelativeFolderIsResolvedAtOpen) {
  MakeTable(Path("uno/DataSistema/t.dat"), "CREATE TABLE t (A TEXT); INSERT INTO t VALUES ('uno');");
  MakeTable(Path("dos/DataSistema/t.dat"), "CREATE TABLE t (A TEXT); INSERT INTO t VALUES ('dos');");
  TableHandle t;
  t.SetFolder("DataSistema\\");
  t.SetTableName("t");
  QDir::setCurrent(Path("uno"));
  t.Open();
  EXPECT_EQ(t.AsText("A"), "uno");
  QDir::setCurrent(Path("dos"));
  t.Open();
  EXPECT_EQ(t.AsText("A"), "dos");
}

// Opening registers the file under a name compared without regard to case, and a reader standing
// on a record holds no lock: the writer's whole open, edit and Post must end within two seconds.
TEST_F(TableHandleTest, OpenHandleHoldsNoLockAndIsRegistered) {
  MakeTable(Path("q7CEmpresas.dat"),
            "CREATE TABLE q7CEmpresas (CODIGO TEXT PRIMARY KEY, FECHA_FINEJER DATE);"
            "INSERT INTO q7CEmpresas VALUES ('ALFA', NULL),('DEMO', NULL);");
  TableHandle reader;
  reader.SetTableName("q7CEmpresas");
  EXPECT_FALSE(IsTableFileOpen(Path("q7CEmpresas.dat")));
  reader.Open();
  ASSERT_TRUE(reader.FindKey("DEMO"));
  EXPECT_TRUE(IsTableFileOpen(Path("q7CEmpresas.dat")));
  EXPECT_TRUE(IsTableFileOpen(Path("Q7CEMPRESAS.DAT")));

  // A second handle writes the same file while the first stands on a record.
  const auto start = std::chrono::steady_clock::now();
  TableHandle writer;
  writer.SetTableName("q7CEmpresas.dat");
  writer.Open();
  writer.Edit();
  writer.SetDate("FECHA_FINEJER", 10);
  writer.Post();
  writer.Close();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_TRUE(IsTableFileOpen(Path("q7CEmpresas.dat")));  // the reader still holds it
  EXPECT_EQ(reader.AsText("CODIGO"), "DEMO");
  reader.Close();
  // The file counts as open until its last handle closes.
  EXPECT_FALSE(IsTableFileOpen(Path("q7CEmpresas.dat")));
}

// ------------------------------------------------------------ SQLite layer

TEST_F(TableHandleTest, ConnectionNeverCreatesAFile) {
  // Opening a missing file throws and creates nothing; Attach of a missing file does the same.
  EXPECT_THROW(Connection(Path("nuevo.dat")), StoreError);
  EXPECT_FALSE(QFileInfo::exists(Path("nuevo.dat")));
  MakeTable(Path("a.dat"), "CREATE TABLE a (X INTEGER);");
  Connection c(Path("a.dat"));
  EXPECT_THROW(c.Attach(Path("nuevo.dat"), "n"), StoreError);
  EXPECT_FALSE(QFileInfo::exists(Path("nuevo.dat")));
  try {
    Statement s(c, "SELECT * FROM no_existe");
    FAIL() << "no error";
  } catch (const StoreError &e) {
    // A failed prepare names the missing table in its message and carries the absolute path of the
    // main file.
    EXPECT_TRUE(e.Message().contains("no_existe"));
    EXPECT_EQ(e.File(), QFileInfo(Path("a.dat")).absoluteFilePath());
  }
}

TEST_F(TableHandleTest, TransactionAcrossAttachedFilesIsAllOrNothing) {
  MakeTable(Path("q7CEmpresas.dat"), "CREATE TABLE q7CEmpresas (X INTEGER); INSERT INTO q7CEmpresas VALUES (1);");
  MakeTable(Path("DataDemo/DATA/q7CActivos.dat"),
            "CREATE TABLE q7CActivos (X INTEGER); INSERT INTO q7CActivos VALUES (1);");
  // Encodes both files in one number: ten times q7CEmpresas' X plus q7CActivos' X, so 1 and 1 give
  // 11, 4 and 4 give 44, and 21 or 12 would show one file changed alone.
  auto sum = [&] {
    return Scalar(Path("q7CEmpresas.dat"), "SELECT X FROM q7CEmpresas").toInt() * 10 +
           Scalar(Path("DataDemo/DATA/q7CActivos.dat"), "SELECT X FROM q7CActivos").toInt();
  };
  {
    Connection c(Path("q7CEmpresas.dat"));
    c.Attach(Path("DataDemo/DATA/q7CActivos.dat"), "activos");
    // Passes while neither file uses WAL; the same check throws once q7CActivos.dat is switched to
    // WAL below.
    c.CheckAtomicAcrossFiles();
    Transaction tx(c);
    c.Exec("UPDATE q7CEmpresas SET X = 2; UPDATE activos.q7CActivos SET X = 2;");
    // Dropped without Commit: both files roll back.
  }
  EXPECT_EQ(sum(), 11);
  {
    Connection c(Path("q7CEmpresas.dat"));
    c.Attach(Path("DataDemo/DATA/q7CActivos.dat"), "activos");
    Transaction tx(c);
    c.Exec("UPDATE q7CEmpresas SET X = 3;");
    // The second UPDATE fails on a missing table; Rollback then undoes the first, and the
    // connection is back in autocommit.
    EXPECT_THROW(c.Exec("UPDATE activos.no_existe SET X = 3;"), StoreError);
    tx.Rollback();
    EXPECT_TRUE(c.InAutocommit());
  }
  EXPECT_EQ(sum(), 11);
  {
    Connection c(Path("q7CEmpresas.dat"));
    c.Attach(Path("DataDemo/DATA/q7CActivos.dat"), "activos");
    Transaction tx(c);
    c.Exec("UPDATE q7CEmpresas SET X = 4; UPDATE activos.q7CActivos SET X = 4;");
    tx.Commit();
  }
  EXPECT_EQ(sum(), 44);

  // A file in WAL mode would make the commit non-atomic across files: refused.
  Connection(Path("DataDemo/DATA/q7CActivos.dat")).Exec("PRAGMA journal_mode=WAL;");
  Connection c(Path("q7CEmpresas.dat"));
  c.Attach(Path("DataDemo/DATA/q7CActivos.dat"), "activos");
  EXPECT_THROW(c.CheckAtomicAcrossFiles(), StoreError);
}

// Post waits at least 4.5 seconds on the held file, then throws; the edit survives the failure, so
// once the holder rolls back the same Post writes 2.
TEST_F(TableHandleTest, BusyFileIsWaitedForThenFails) {
  MakeTable(Path("t.dat"), "CREATE TABLE t (X INTEGER); INSERT INTO t VALUES (1);");
  Connection holder(Path("t.dat"));
  Transaction hold(holder);  // another writer holds the file
  TableHandle t;
  t.SetTableName("t");
  t.Open();
  t.Edit();
  t.SetInteger("X", 2);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(t.Post(), StoreError);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4500));
  hold.Rollback();
  t.Post();
  EXPECT_EQ(Scalar(Path("t.dat"), "SELECT X FROM t").toInt(), 2);
}

// A read snapshot holds the shared lock until it ends (no writer can commit
// meanwhile) and reads the file's bytes through the engine's own handle, the
// bytes past the end as zeros.
TEST_F(TableHandleTest, ReadSnapshotHoldsTheFileAndReadsItsBytes) {
  MakeTable(Path("t.dat"), "CREATE TABLE t (X INTEGER); INSERT INTO t VALUES (1);");
  // IsHeldByAnother reports the snapshot's lock while it lives and nothing once its scope ends.
  EXPECT_FALSE(IsHeldByAnother(Path("t.dat")));
  {
    ReadSnapshot snapshot(Path("t.dat"));
    EXPECT_TRUE(IsHeldByAnother(Path("t.dat")));
    EXPECT_EQ(snapshot.Size(), QFileInfo(Path("t.dat")).size());
    // The first 16 bytes are SQLite's header string, NUL included.
    EXPECT_EQ(snapshot.Read(0, 16), QByteArray("SQLite format 3\0", 16));
    bool shortRead = false;
    // Four bytes asked from two before the end: the read is flagged short and the two bytes past
    // the end come back as zeros; an unknown schema name gives no value at all.
    const std::optional<QByteArray> end =
        snapshot.Db().ReadFile(QStringLiteral("main"), snapshot.Size() - 2, 4, &shortRead);
    ASSERT_TRUE(end.has_value());
    EXPECT_TRUE(shortRead);
    EXPECT_EQ(end->right(2), QByteArray(2, '\0'));
    EXPECT_FALSE(snapshot.Db().ReadFile(QStringLiteral("nada"), 0, 4).has_value());
  }
  EXPECT_FALSE(IsHeldByAnother(Path("t.dat")));
}

// A function of the program's own hands back values of every kind as they
// came, and one that throws fails its statement with its words instead of
// throwing through the engine.
TEST_F(TableHandleTest, ScalarFunctionReturnsItsArgumentOrFailsTheStatement) {
  MakeTable(Path("t.dat"), "CREATE TABLE t (X);");
  Connection db(Path("t.dat"));
  // q7_same takes one argument and returns it; only the text "falla" makes it throw.
  DefineScalarFunction(db, QStringLiteral("q7_same"), 1, [](FunctionCall &call) {
    if (call.IsText(0) && call.TextBytes(0) == "falla") throw StoreError(QStringLiteral("no se puede"));
    call.ReturnArgument(0);
  });
  struct Case {
    const char *sql;
    const char *type;
  } const cases[] = {
      {"SELECT typeof(q7_same(1))", "integer"}, {"SELECT typeof(q7_same(1.5))", "real"},
      {"SELECT typeof(q7_same('a'))", "text"},  {"SELECT typeof(q7_same(X'00'))", "blob"},
      {"SELECT typeof(q7_same(NULL))", "null"},
  };
  for (const Case &c : cases) {
    Statement s(db, QString::fromLatin1(c.sql));
    ASSERT_TRUE(s.Step()) << c.sql;
    // typeof shows the kind came back as given: integer, real, text, blob or null.
    EXPECT_EQ(s.ColumnText(0).toStdString(), c.type) << c.sql;
  }
  try {
    Statement s(db, QStringLiteral("SELECT q7_same('falla')"));
    // Stepping runs the function; its throw comes back as a StoreError from the statement,
    // carrying the function's message.
    s.Step();
    FAIL() << "the function's failure did not fail the statement";
  } catch (const StoreError &e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("no se puede"))) << e.Message().toStdString();
  }
}

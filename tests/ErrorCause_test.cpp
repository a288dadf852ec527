// The cause a message box shows as its detail: for each kind of failure a
// person meets (a missing file or folder, a read-only file, a file that is not
// a table, a missing column, a lock, a full disk), the failure as the table
// layer really raises it, turned into the file and the reason in plain Spanish.
#include "store/ErrorCause.h"
#include "store/FileSystem.h"
#include "store/sqlite/Sqlite.h"
#include "store/sqlite/TableHandle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sqlite3.h>

namespace {

QString S(const char *utf8) { return QString::fromUtf8(utf8); }

class ErrorCauseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = QDir::currentPath();
    QDir::setCurrent(dir.path());
    QDir().mkpath(QStringLiteral("DataSistema"));
  }
  void TearDown() override { QDir::setCurrent(saved); }

  // Creates a table file with the given SQL run on a fresh database.
  static void MakeFile(const QString &path, const char *sql) {
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }

  // What the table layer raises when the step runs on DataSistema/<table>.
  static QString CauseOf(const QString &table, const std::function<void(q7::TableHandle &)> &step) {
    q7::TableHandle handle;
    handle.SetFolder(QStringLiteral("DataSistema/"));
    handle.SetTableName(table);
    try {
      handle.Open();
      step(handle);
    } catch (const std::exception &e) {
      return q7::ErrorCause(e);
    }
    return QStringLiteral("(no failure)");
  }

  QTemporaryDir dir;
  QString saved;
};

TEST_F(ErrorCauseTest, EachKindOfFailureNamesTheFileAndWhy) {
  MakeFile(QStringLiteral("DataSistema/q7CIndPrec.dat"),
           "CREATE TABLE q7CIndPrec(ANO INTEGER PRIMARY KEY);"
           "INSERT INTO q7CIndPrec VALUES (2023);");
  MakeFile(QStringLiteral("DataSistema/ssistema.dat"),
           "CREATE TABLE ssistema(NAMEPERIODO TEXT);"
           "INSERT INTO ssistema VALUES ('Enero');");
  QFile::setPermissions(QStringLiteral("DataSistema/ssistema.dat"), QFile::ReadOwner | QFile::ReadGroup);
  MakeFile(QStringLiteral("DataSistema/otra.dat"), "CREATE TABLE distinta(A TEXT);");
  QFile text(QStringLiteral("DataSistema/q7Nominas.dat"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("no es una tabla\r\n");
  text.close();

  struct Case {
    const char *what;
    QString table;
    std::function<void(q7::TableHandle &)> step;
    QString cause;
  } const cases[] = {
      {"missing file", QStringLiteral("q7CEmpresas"), [](q7::TableHandle &) {},
       S("No existe el archivo DataSistema/q7CEmpresas.dat.")},
      {"column missing", QStringLiteral("q7CIndPrec.dat"),
       [](q7::TableHandle &t) { t.ReadBlob(QStringLiteral("VALORES")); },
       S("A la tabla DataSistema/q7CIndPrec.dat le falta la columna VALORES.")},
      {"read-only file", QStringLiteral("ssistema"),
       [](q7::TableHandle &t) {
         t.Edit();
         t.SetText(QStringLiteral("NAMEPERIODO"), QStringLiteral("Mayo"));
         t.Post();
       },
       S("El archivo DataSistema/ssistema.dat es de solo lectura.")},
      {"text file", QStringLiteral("q7Nominas"), [](q7::TableHandle &) {},
       S("El archivo DataSistema/q7Nominas.dat no es una tabla.")},
      {"file without its table", QStringLiteral("otra"), [](q7::TableHandle &) {},
       S("El archivo DataSistema/otra.dat no es una tabla.")},
  };
  for (const Case &c : cases) EXPECT_EQ(CauseOf(c.table, c.step).toStdString(), c.cause.toStdString()) << c.what;

  q7::TableHandle noFolder;
  noFolder.SetFolder(QStringLiteral("EMPRE002/DATA/"));
  noFolder.SetTableName(QStringLiteral("q7Config"));
  try {
    noFolder.Open();
    ADD_FAILURE() << "opened a table in a missing folder";
  } catch (const std::exception &e) {
    EXPECT_EQ(q7::ErrorCause(e).toStdString(), S("No existe la carpeta EMPRE002.").toStdString());
  }
}

// Failures that cannot be staged on a test machine without waiting or
// filling a disk: the engine's words and codes, and the system's errno.
TEST_F(ErrorCauseTest, EngineWordsCodesAndErrnoGiveTheirKind) {
  MakeFile(QStringLiteral("DataSistema/q7CEmpresas.dat"), "CREATE TABLE q7CEmpresas(CODIGO TEXT PRIMARY KEY);");
  const QString table = QDir::current().absoluteFilePath(QStringLiteral("DataSistema/q7CEmpresas.dat"));
  // A restore point's manifest left half written by a failed write: a file
  // that is no table, whose look tells nothing of why the write failed.
  QDir().mkpath(QStringLiteral("q7Folder/Respaldos/punto"));
  const QString manifest =
      QDir::current().absoluteFilePath(QStringLiteral("q7Folder/Respaldos/punto/manifest.json.tmp"));
  QFile half(manifest);
  ASSERT_TRUE(half.open(QIODevice::WriteOnly));
  half.write("{\"version\": 1, \"files\": [");
  half.close();
  struct Words {
    QString message;
    QString file;
    QString cause;
  } const words[] = {
      {S("database is locked"), table, S("El archivo DataSistema/q7CEmpresas.dat está bloqueado por otro programa.")},
      {S("database or disk is full"), table,
       S("El disco está lleno: no se pudo escribir DataSistema/q7CEmpresas.dat.")},
      {S("attempt to write a readonly database"), table,
       S("El archivo DataSistema/q7CEmpresas.dat es de solo lectura.")},
      {S("table q7CEmpresas has no column named PERIODOS"), table,
       S("A la tabla DataSistema/q7CEmpresas.dat le falta la columna PERIODOS.")},
      {S("disk I/O error"), table, S("No se pudo usar el archivo DataSistema/q7CEmpresas.dat: disk I/O error.")},
      // The store's file writers: their words, then the system's for errno.
      {S("No se puede escribir: ") + q7::NativeErrorText(EIO), manifest,
       S("No se pudo usar el archivo q7Folder/Respaldos/punto/manifest.json.tmp: error de lectura o escritura en el "
         "disco.")},
      {S("No se puede sincronizar con el disco: ") + q7::NativeErrorText(ENOSPC), manifest,
       S("El disco está lleno: no se pudo escribir q7Folder/Respaldos/punto/manifest.json.tmp.")},
      // A folder that stands there is not said to be missing.
      {S("No se puede eliminar la carpeta"),
       QDir::current().absoluteFilePath(QStringLiteral("q7Folder/Respaldos/punto")),
       S("No se pudo usar la carpeta q7Folder/Respaldos/punto: No se puede eliminar la carpeta.")},
  };
  for (const Words &w : words)
    EXPECT_EQ(q7::ErrorCause(q7::StoreError(w.message, w.file)).toStdString(), w.cause.toStdString())
        << w.message.toStdString();

  struct Code {
    int code;
    q7::CauseKind kind;
  } const codes[] = {
      {SQLITE_BUSY, q7::CauseKind::Locked},       {SQLITE_BUSY_SNAPSHOT, q7::CauseKind::Locked},
      {SQLITE_READONLY, q7::CauseKind::ReadOnly}, {SQLITE_FULL, q7::CauseKind::DiskFull},
      {SQLITE_NOTADB, q7::CauseKind::NotATable},  {SQLITE_CANTOPEN, q7::CauseKind::Missing},
      {SQLITE_IOERR, q7::CauseKind::Other},
  };
  for (const Code &c : codes) EXPECT_EQ(q7::CauseKindFromSqlite(c.code), c.kind) << c.code;

  struct Errno {
    int error;
    q7::CauseKind kind;
  } const errnos[] = {
      {ENOENT, q7::CauseKind::Missing},  {EROFS, q7::CauseKind::ReadOnly}, {EACCES, q7::CauseKind::NoPermission},
      {ENOSPC, q7::CauseKind::DiskFull}, {EBUSY, q7::CauseKind::Locked},   {EIO, q7::CauseKind::Other},
  };
  for (const Errno &e : errnos) EXPECT_EQ(q7::CauseKindFromErrno(e.error), e.kind) << e.error;
}

}  // namespace

namespace {

// A file that is no database is known by the engine's result code: the same
// error with other words (another SQLite build, another language) is still
// "not a table", and a different failure with those words is not.
TEST(StoreErrorCode, NotADatabaseIsTheEnginesCodeNotItsWords) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("q7CEmpresas.dat"));
  QFile garbage(path);
  ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
  garbage.write(QByteArray(4096, 'x'));
  garbage.close();
  try {
    q7::Connection connection(path);
    FAIL() << "a file of garbage opened as a database";
  } catch (const q7::StoreError &e) {
    EXPECT_TRUE(e.IsNotADatabase()) << e.Message().toStdString();
  }
  EXPECT_TRUE(
      q7::StoreError(QStringLiteral("el archivo no es una base de datos"), path, SQLITE_NOTADB).IsNotADatabase());
  EXPECT_FALSE(q7::StoreError(QStringLiteral("file is not a database"), path, SQLITE_IOERR).IsNotADatabase());
  EXPECT_FALSE(q7::StoreError(QStringLiteral("file is not a database"), path).IsNotADatabase());
}

}  // namespace

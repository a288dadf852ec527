/*
 * Implements the RAII layer over the SQLite C interface. A Connection opens an existing file
 * through a file: URI whose mode, ro or rw, follows the owner write bits of the file and of its
 * folder. Statement and Transaction then work through that connection's handle, so the connection
 * must outlive them. Engine failures become StoreError with the engine's message, the file's path
 * and, where a handle exists, the extended result code.
 */
#include "store/sqlite/Sqlite.h"

#include <QVariant>

#include "store/ErrorCause.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>
#include <sys/stat.h>

#include <utility>

namespace q7 {

namespace {

// Milliseconds a statement waits on a locked file before it fails with SQLITE_BUSY: the 5 seconds
// that Connection promises.
constexpr int kBusyTimeoutMs = 5000;

QString EngineMessage(sqlite3 *db, int rc) {
  if (db) return QString::fromUtf8(sqlite3_errmsg(db));
  return QString::fromUtf8(sqlite3_errstr(rc));
}

// The read-only attribute: the owner write bit is clear. stat() rather than
// access(), which says yes to root.
bool OwnerWriteBitClear(const QString &path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
  return (st.st_mode & S_IWUSR) == 0;
}

// A file is written through a journal created beside it: a folder without
// its owner write bit makes the file read-only too.
bool FileOrFolderReadOnly(const QString &absolutePath) {
  return OwnerWriteBitClear(absolutePath) || OwnerWriteBitClear(QFileInfo(absolutePath).absolutePath());
}

// A URI that opens an existing file only, whatever characters its path holds.
QString ExistingFileUri(const QString &absolutePath, bool readOnly) {
  // Every character but '/' is percent-encoded, so a '?', '#' or '%' in the path cannot start the
  // URI's query or be misread: /d/a b#1.dat becomes file:/d/a%20b%231.dat?mode=rw. Neither mode
  // lets SQLite create the file.
  const QByteArray encoded = QUrl::toPercentEncoding(absolutePath, "/");
  return QStringLiteral("file:") + QString::fromLatin1(encoded) +
         (readOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw"));
}

}  // namespace

QString QuoteIdentifier(const QString &name) {
  QString quoted = name;
  // Example: a"b becomes "a""b", so any name, even one holding quotes, stays a single identifier.
  quoted.replace(u'"', QStringLiteral("\"\""));
  return u'"' + quoted + u'"';
}

bool IsHeldByAnother(const QString &path) {
  // The probe connection sets no busy timeout, so a lock held elsewhere makes BEGIN EXCLUSIVE
  // return at once instead of waiting.
  sqlite3 *db = nullptr;
  const QByteArray native = QFile::encodeName(path);
  bool held = false;
  if (sqlite3_open_v2(native.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    const int rc = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    // The low byte is compared so that extended variants of BUSY and LOCKED also count as held;
    // any other failure counts as not held.
    held = (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED;
    // A lock that was taken is given back at once, so the probe holds nothing afterwards.
    if (rc == SQLITE_OK) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  // Runs on every path: sqlite3_open_v2 can hand back a handle even when it fails, and closing a
  // null handle does nothing.
  sqlite3_close_v2(db);
  return held;
}

QString ReadOnlyReason(const QString &path) {
  const QFileInfo info(path);
  const QString folder = info.absolutePath();
  if (OwnerWriteBitClear(folder)) {
    // The folder is named relative to the working directory unless that path would climb out of
    // it: from /home/u, /home/u/data shows as data, but /srv/x, relatively ../../srv/x, shows in
    // full.
    const QString relative = QDir::current().relativeFilePath(folder);
    return QStringLiteral("La carpeta %1 es de solo lectura.")
        .arg(relative.startsWith(QLatin1String("..")) ? folder : relative);
  }
  if (OwnerWriteBitClear(info.absoluteFilePath())) return CauseText(CauseKind::ReadOnly, info.absoluteFilePath());
  return {};
}

// ---------------------------------------------------------------- Connection

Connection::Connection(const QString &path) {
  const QFileInfo info(path);
  m_path = info.absoluteFilePath();
  if (!info.exists() || !info.isFile()) throw StoreError(QStringLiteral("No existe el archivo"), m_path);
  m_readOnly = FileOrFolderReadOnly(m_path);

  // NOMUTEX leaves the handle without the engine's per-connection mutex, so one connection must be
  // used by one thread at a time.
  const int flags = (m_readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_URI |
                    SQLITE_OPEN_NOMUTEX;  // never SQLITE_OPEN_CREATE
  const QByteArray uri = ExistingFileUri(m_path, m_readOnly).toUtf8();
  const int rc = sqlite3_open_v2(uri.constData(), &m_db, flags, nullptr);
  // A failed open usually still allocates a handle; its message is read before CloseHandle
  // releases it.
  if (rc != SQLITE_OK) {
    const QString message = EngineMessage(m_db, rc);
    CloseHandle();
    throw StoreError(message, m_path, rc);
  }
  sqlite3_extended_result_codes(m_db, 1);
  sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
  try {
    // Reading the schema makes a file that is not a database fail here, at
    // open, rather than at the first access.
    Exec(QStringLiteral("PRAGMA synchronous=FULL; SELECT count(*) FROM sqlite_master;"));
  } catch (...) {
    // No destructor runs for a constructor that throws, so the open handle is closed here.
    CloseHandle();
    throw;
  }
}

Connection::~Connection() { CloseHandle(); }

Connection::Connection(Connection &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_path(std::move(other.m_path)), m_readOnly(other.m_readOnly) {}

Connection &Connection::operator=(Connection &&other) noexcept {
  if (this != &other) {
    CloseHandle();
    m_db = std::exchange(other.m_db, nullptr);
    m_path = std::move(other.m_path);
    m_readOnly = other.m_readOnly;
  }
  return *this;
}

void Connection::CloseHandle() noexcept {
  if (m_db) {
    // An open transaction is rolled back by the engine when it closes.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
  }
}

void Connection::Exec(const QString &sql) {
  if (!m_db) throw StoreError(QStringLiteral("Conexión cerrada"), m_path);
  char *error = nullptr;
  // sqlite3_exec runs each ';'-separated statement in turn and stops at the first failure; its own
  // message, when it sets one, is preferred and then freed.
  const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    const QString message = error ? QString::fromUtf8(error) : EngineMessage(m_db, rc);
    sqlite3_free(error);
    throw StoreError(message, m_path, sqlite3_extended_errcode(m_db));
  }
}

void Connection::Attach(const QString &path, const QString &alias) {
  const QFileInfo info(path);
  const QString absolute = info.absoluteFilePath();
  if (!info.exists() || !info.isFile()) throw StoreError(QStringLiteral("No existe el archivo"), absolute);
  const bool readOnly = FileOrFolderReadOnly(absolute);
  // The alias is quoted into the SQL while the file's URI is bound as a parameter; ATTACH reads it
  // as a URI because the connection was opened with SQLITE_OPEN_URI, so the same mode=ro or
  // mode=rw rule applies.
  Statement attach(*this, QStringLiteral("ATTACH DATABASE ? AS ") + QuoteIdentifier(alias));
  attach.BindText(1, ExistingFileUri(absolute, readOnly));
  try {
    attach.Run();
  } catch (const StoreError &e) {
    // Rethrown with the attached file's path, since the connection's Path() names the main file.
    throw StoreError(e.Message(), absolute, e.Code());
  }
  try {
    // As at open, reading the attached schema makes a non-database fail now; on failure the alias
    // is detached again, a failing detach being ignored, so the connection is left as it was.
    Exec(QStringLiteral("PRAGMA %1.synchronous=FULL; SELECT count(*) FROM %1.sqlite_master;")
             .arg(QuoteIdentifier(alias)));
  } catch (const StoreError &e) {
    try {
      Detach(alias);
    } catch (...) {}
    throw StoreError(e.Message(), absolute, e.Code());
  }
}

void Connection::Detach(const QString &alias) { Exec(QStringLiteral("DETACH DATABASE ") + QuoteIdentifier(alias)); }

void Connection::CheckAtomicAcrossFiles() {
  QStringList schemas;
  {
    Statement list(*this, QStringLiteral("PRAGMA database_list"));
    while (list.Step()) {
      const QString name = list.ColumnText(1);
      if (name != QLatin1String("temp")) schemas << name;
    }
  }
  for (const QString &schema : schemas) {
    const QString quoted = QuoteIdentifier(schema);
    QString fileName;
    {
      Statement file(*this, QStringLiteral("SELECT file FROM pragma_database_list WHERE name = ?"));
      file.BindText(1, schema);
      if (file.Step()) fileName = file.ColumnText(0);
    }
    QString mode;
    {
      Statement journal(*this, QStringLiteral("PRAGMA %1.journal_mode").arg(quoted));
      if (journal.Step()) mode = journal.ColumnText(0).toLower();
    }
    if (mode != QLatin1String("delete") && mode != QLatin1String("truncate") && mode != QLatin1String("persist"))
      throw StoreError(QStringLiteral("El archivo no está en modo de diario de reversión (journal_mode=%1); "
                                      "la grabación no sería atómica")
                           .arg(mode),
                       fileName);
    // -1 stands for no row returned, so it fails the check just as 0 or 1 would.
    int sync = -1;
    {
      Statement synchronous(*this, QStringLiteral("PRAGMA %1.synchronous").arg(quoted));
      if (synchronous.Step()) sync = static_cast<int>(synchronous.ColumnInt64(0));
    }
    if (sync < 2)  // 2 = FULL, 3 = EXTRA
      throw StoreError(
          QStringLiteral("El archivo no tiene synchronous=FULL (%1); la grabación no sería atómica").arg(sync),
          fileName);
  }
}

bool Connection::InAutocommit() const { return m_db && sqlite3_get_autocommit(m_db) != 0; }

std::int64_t Connection::LastInsertRowId() const { return m_db ? sqlite3_last_insert_rowid(m_db) : 0; }

int Connection::Changes() const { return m_db ? sqlite3_changes(m_db) : 0; }

std::int64_t Connection::TotalChanges() const { return m_db ? sqlite3_total_changes64(m_db) : 0; }

QString Connection::LastErrorMessage() const { return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString(); }

namespace {

// The engine's handle on the file of a schema, or null.
sqlite3_file *FileOf(sqlite3 *db, const QString &schema) {
  sqlite3_file *file = nullptr;
  const QByteArray name = schema.toUtf8();
  // SQLITE_FCNTL_FILE_POINTER hands back the engine's sqlite3_file for the schema; a null pMethods
  // means the file is not open, so it cannot be read through.
  if (!db || sqlite3_file_control(db, name.constData(), SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
      !file->pMethods)
    return nullptr;
  return file;
}

}  // namespace

std::optional<qint64> Connection::FileSize(const QString &schema) const {
  sqlite3_file *file = FileOf(m_db, schema);
  sqlite3_int64 size = 0;
  // The size comes from the VFS xFileSize of the engine's open file, so no second handle is
  // opened.
  if (!file || file->pMethods->xFileSize(file, &size) != SQLITE_OK) return std::nullopt;
  return size;
}

std::optional<QByteArray> Connection::ReadFile(const QString &schema, qint64 offset, qint64 length,
                                               bool *shortRead) const {
  sqlite3_file *file = FileOf(m_db, schema);
  if (!file) return std::nullopt;
  // The buffer starts zeroed and the VFS fills an unread tail with zeros: 4096 bytes at offset
  // 8192 of a 10000-byte file give 1808 file bytes, then 2288 zeros, with *shortRead set.
  QByteArray buffer(static_cast<qsizetype>(length), '\0');
  const int rc = file->pMethods->xRead(file, buffer.data(), static_cast<int>(length), offset);
  // A short read counts as success; any other failure gives none.
  if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return std::nullopt;
  if (shortRead) *shortRead = rc == SQLITE_IOERR_SHORT_READ;
  return buffer;
}

// ----------------------------------------------------------------- Statement

Statement::Statement(Connection &connection, const QString &sql) : m_connection(&connection) {
  if (!connection.Handle()) throw StoreError(QStringLiteral("Conexión cerrada"), connection.Path());
  const QByteArray text = sql.toUtf8();
  const int rc =
      sqlite3_prepare_v2(connection.Handle(), text.constData(), static_cast<int>(text.size()), &m_stmt, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    Fail(rc);
  }
  // Text holding only whitespace or comments prepares successfully with no statement, and that is
  // reported as an error.
  if (!m_stmt) throw StoreError(QStringLiteral("Sentencia vacía: ") + sql, connection.Path());
}

Statement::~Statement() {
  if (m_stmt) sqlite3_finalize(m_stmt);
}

Statement::Statement(Statement &&other) noexcept
    : m_connection(other.m_connection), m_stmt(std::exchange(other.m_stmt, nullptr)) {}

Statement &Statement::operator=(Statement &&other) noexcept {
  if (this != &other) {
    if (m_stmt) sqlite3_finalize(m_stmt);
    m_connection = other.m_connection;
    m_stmt = std::exchange(other.m_stmt, nullptr);
  }
  return *this;
}

void Statement::Fail(int rc) const {
  sqlite3 *db = m_connection ? m_connection->Handle() : nullptr;
  // The extended code is read from the connection where there is one, since it can be more precise
  // than the rc passed in.
  throw StoreError(EngineMessage(db, rc), m_connection ? m_connection->Path() : QString(),
                   db ? sqlite3_extended_errcode(db) : rc);
}

void Statement::BindNull(int index) {
  if (const int rc = sqlite3_bind_null(m_stmt, index); rc != SQLITE_OK) Fail(rc);
}

void Statement::BindInt64(int index, std::int64_t value) {
  if (const int rc = sqlite3_bind_int64(m_stmt, index, value); rc != SQLITE_OK) Fail(rc);
}

void Statement::BindDouble(int index, double value) {
  if (const int rc = sqlite3_bind_double(m_stmt, index, value); rc != SQLITE_OK) Fail(rc);
}

void Statement::BindText(int index, const QString &value) {
  const QByteArray utf8 = value.toUtf8();
  // SQLITE_TRANSIENT makes the engine copy the text, since utf8 is freed when this method returns;
  // the explicit byte length keeps embedded NULs.
  if (const int rc = sqlite3_bind_text64(m_stmt, index, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
      rc != SQLITE_OK)
    Fail(rc);
}

void Statement::BindBlob(int index, const QByteArray &value) {
  // A zero-length blob must stay a blob, not become NULL: bind a non-null pointer.
  static const char empty = 0;
  const char *data = value.isEmpty() ? &empty : value.constData();
  if (const int rc =
          sqlite3_bind_blob64(m_stmt, index, data, static_cast<sqlite3_uint64>(value.size()), SQLITE_TRANSIENT);
      rc != SQLITE_OK)
    Fail(rc);
}

void Statement::BindValue(int index, const QVariant &value) {
  if (!value.isValid() || value.isNull()) {
    BindNull(index);
    return;
  }
  switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Bool: BindInt64(index, value.toLongLong()); break;
    case QMetaType::Double: BindDouble(index, value.toDouble()); break;
    case QMetaType::QByteArray: BindBlob(index, value.toByteArray()); break;
    // Kinds not listed, such as an unsigned int or a QDate, are bound as the text toString()
    // gives: an unsigned 42 binds the text "42".
    default: BindText(index, value.toString()); break;
  }
}

bool Statement::Step() {
  const int rc = sqlite3_step(m_stmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Fetch the message before the reset that releases the statement's locks.
  const QString message = EngineMessage(m_connection->Handle(), rc);
  const int code = sqlite3_extended_errcode(m_connection->Handle());
  // The reset releases what the failed step held, so the statement can be stepped again.
  sqlite3_reset(m_stmt);
  throw StoreError(message, m_connection->Path(), code);
}

void Statement::Run() {
  while (Step()) {}
  // Resetting after the last row ends the statement's hold on the file and lets it run again with
  // the same bindings.
  sqlite3_reset(m_stmt);
}

void Statement::Reset() noexcept {
  if (!m_stmt) return;
  sqlite3_reset(m_stmt);
  sqlite3_clear_bindings(m_stmt);
}

int Statement::ColumnCount() const { return sqlite3_column_count(m_stmt); }

QString Statement::ColumnName(int column) const { return QString::fromUtf8(sqlite3_column_name(m_stmt, column)); }

bool Statement::IsNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

int Statement::ColumnType(int column) const { return sqlite3_column_type(m_stmt, column); }

std::int64_t Statement::ColumnInt64(int column) const { return sqlite3_column_int64(m_stmt, column); }

double Statement::ColumnDouble(int column) const { return sqlite3_column_double(m_stmt, column); }

QString Statement::ColumnText(int column) const {
  // The text is fetched before its byte count, so the count is for the UTF-8 form; a NULL column
  // gives a null QString.
  const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
  const int bytes = sqlite3_column_bytes(m_stmt, column);
  return text ? QString::fromUtf8(text, bytes) : QString();
}

QByteArray Statement::ColumnBlob(int column) const {
  // A zero-length blob also gives a null pointer, so it reads as an empty QByteArray, as NULL
  // does.
  const void *data = sqlite3_column_blob(m_stmt, column);
  const int bytes = sqlite3_column_bytes(m_stmt, column);
  return data ? QByteArray(static_cast<const char *>(data), bytes) : QByteArray();
}

QVariant Statement::ColumnValue(int column) const {
  switch (sqlite3_column_type(m_stmt, column)) {
    // Wrapped as qlonglong explicitly so that the QVariant's type is LongLong whatever
    // std::int64_t is typedef'd to, which BindValue recognizes.
    case SQLITE_INTEGER: return QVariant::fromValue<qlonglong>(ColumnInt64(column));
    case SQLITE_FLOAT: return QVariant(ColumnDouble(column));
    case SQLITE_TEXT: return QVariant(ColumnText(column));
    case SQLITE_BLOB: return QVariant(ColumnBlob(column));
    default: return {};
  }
}

// --------------------------------------------------------------- Transaction

Transaction::Transaction(Connection &connection, Kind kind) : m_connection(connection) {
  switch (kind) {
    case Kind::Immediate: m_connection.Exec(QStringLiteral("BEGIN IMMEDIATE")); break;
    case Kind::Exclusive: m_connection.Exec(QStringLiteral("BEGIN EXCLUSIVE")); break;
    // Plain BEGIN is deferred: it takes no lock until the first statement reads.
    case Kind::Read: m_connection.Exec(QStringLiteral("BEGIN")); break;
  }
  m_open = true;
  if (kind != Kind::Read) return;
  // The shared lock is taken by the first read. A failure leaves no
  // transaction open: the destructor of an object never made does not run.
  try {
    m_connection.Exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
  } catch (...) {
    Rollback();
    throw;
  }
}

Transaction::~Transaction() { Rollback(); }

void Transaction::Commit() {
  if (!m_open) throw StoreError(QStringLiteral("No hay transacción abierta"), m_connection.Path());
  try {
    m_connection.Exec(QStringLiteral("COMMIT"));
  } catch (...) {
    // A failed COMMIT can leave the transaction open: end it here.
    Rollback();
    throw;
  }
  m_open = false;
}

void Transaction::Rollback() noexcept {
  if (!m_open) return;
  // The flag is cleared first so that a later call or the destructor issues nothing more; ROLLBACK
  // is sent only while the engine still has a transaction open, since some errors end it on their
  // own.
  m_open = false;
  // Never throw from here: it runs in the destructor.
  if (m_connection.Handle() && !m_connection.InAutocommit())
    sqlite3_exec(m_connection.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace q7

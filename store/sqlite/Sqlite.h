#pragma once
// A thin RAII layer over SQLite: connections that only ever open existing
// files, prepared statements, and a transaction guard. Every engine
// failure becomes a q7::StoreError carrying SQLite's message and the file.
#include "store/StoreError.h"

#include <QByteArray>
#include <QString>

class QVariant;

#include <cstdint>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace q7 {

// Why a file cannot be written, in plain Spanish, or "" when it can: the file
// or the folder holding it has its owner write bit clear (the read-only
// attribute, which holds for root as for anyone).
QString ReadOnlyReason(const QString &path);

// Whether another connection holds the file, reading or writing: an
// exclusive lock cannot be taken on it at once (no busy wait). False when the
// file cannot be opened at all.
bool IsHeldByAnother(const QString &path);

// A table or column name as an SQL identifier: in double quotes, inner
// quotes doubled.
QString QuoteIdentifier(const QString &name);

// One open SQLite database file. The constructor opens an existing file only
// (a missing file is a StoreError, nothing is created), sets a busy timeout of
// 5 seconds and synchronous=FULL, and checks that the file really is an
// SQLite database. A file whose owner write bit is clear, or that lies in a
// folder whose owner write bit is clear (read-only attribute), is opened
// read-only, so no write can reach it.
class Connection {
 public:
  explicit Connection(const QString &path);
  ~Connection();
  Connection(Connection &&other) noexcept;
  Connection &operator=(Connection &&other) noexcept;
  Connection(const Connection &) = delete;
  Connection &operator=(const Connection &) = delete;

  sqlite3 *Handle() const { return m_db; }
  // Absolute path of the main database file.
  const QString &Path() const { return m_path; }
  bool IsReadOnly() const { return m_readOnly; }

  // Runs one or more statements without results; throws StoreError.
  void Exec(const QString &sql);
  // Attaches another existing file under an alias (never creates it) and sets
  // synchronous=FULL on it.
  void Attach(const QString &path, const QString &alias);
  void Detach(const QString &alias);
  // Refuses (StoreError) unless every database of this connection, main and
  // attached, is in a rollback-journal mode (DELETE, TRUNCATE or PERSIST) with
  // synchronous FULL or EXTRA: only then is a transaction across several files
  // all-or-nothing.
  void CheckAtomicAcrossFiles();

  // False while a transaction is open.
  bool InAutocommit() const;
  std::int64_t LastInsertRowId() const;
  int Changes() const;
  // Rows changed by this connection since it was opened.
  std::int64_t TotalChanges() const;
  // The engine's latest error message.
  QString LastErrorMessage() const;

  // The size of the file of `schema` ("main" or an attached alias), and
  // `length` bytes of it from `offset`, from the disk through the
  // connection's own file handle: opening a second handle on a file the
  // engine holds, and closing it, would drop the engine's locks on it. A read
  // past the end gives zeros there and sets *shortRead. None when the file
  // cannot be measured or read.
  std::optional<qint64> FileSize(const QString &schema) const;
  std::optional<QByteArray> ReadFile(const QString &schema, qint64 offset, qint64 length,
                                     bool *shortRead = nullptr) const;

 private:
  void CloseHandle() noexcept;

  sqlite3 *m_db = nullptr;
  QString m_path;
  bool m_readOnly = false;
};

// A prepared statement: prepared in the constructor, finalized in the
// destructor. Parameter indexes start at 1, column indexes at 0.
class Statement {
 public:
  Statement(Connection &connection, const QString &sql);
  ~Statement();
  Statement(Statement &&other) noexcept;
  Statement &operator=(Statement &&other) noexcept;
  Statement(const Statement &) = delete;
  Statement &operator=(const Statement &) = delete;

  void BindNull(int index);
  void BindInt64(int index, std::int64_t value);
  void BindDouble(int index, double value);
  void BindText(int index, const QString &value);
  void BindBlob(int index, const QByteArray &value);
  // A value by its kind: none as NULL, whole numbers and booleans as
  // integers, doubles as reals, bytes as a blob, anything else as text.
  void BindValue(int index, const QVariant &value);

  // Advances to the next row: true when a row is available, false when done.
  bool Step();
  // Runs a statement that returns no row (or ignores them) to its end.
  void Run();
  // Resets the statement (releasing its read lock) and clears the bindings.
  void Reset() noexcept;

  int ColumnCount() const;
  QString ColumnName(int column) const;
  bool IsNull(int column) const;
  // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
  int ColumnType(int column) const;
  std::int64_t ColumnInt64(int column) const;
  double ColumnDouble(int column) const;
  QString ColumnText(int column) const;
  QByteArray ColumnBlob(int column) const;
  // The value by the kind the engine holds it in, read without converting
  // it: an integer as qlonglong, a real as double, a text as QString, a blob
  // as QByteArray, NULL as an invalid QVariant.
  QVariant ColumnValue(int column) const;

  sqlite3_stmt *Handle() const { return m_stmt; }

 private:
  [[noreturn]] void Fail(int rc) const;

  Connection *m_connection = nullptr;
  sqlite3_stmt *m_stmt = nullptr;
};

// A transaction begun in the constructor (waiting for the busy timeout, then
// failing) and rolled back by the destructor unless Commit succeeded; the
// destructor never throws.
class Transaction {
 public:
  enum class Kind {
    // BEGIN IMMEDIATE: the write lock at once; readers still read.
    Immediate,
    // BEGIN EXCLUSIVE: no other connection reads or writes until it ends.
    Exclusive,
    // BEGIN and a first read: the shared lock at once (a hot journal beside
    // the file is rolled back first), so no writer commits until it ends.
    Read,
  };
  explicit Transaction(Connection &connection, Kind kind = Kind::Immediate);
  ~Transaction();
  Transaction(const Transaction &) = delete;
  Transaction &operator=(const Transaction &) = delete;

  // COMMIT; when it fails the transaction is rolled back explicitly (a failed
  // COMMIT leaves it open) and a StoreError is thrown.
  void Commit();
  // Explicit rollback; no effect once committed or rolled back.
  void Rollback() noexcept;

 private:
  Connection &m_connection;
  bool m_open = false;
};

}  // namespace q7

/*
 * Gives record-at-a-time, typed access by field name to one SQLite table kept in a file NAME.dat
 * inside a folder. Open finds the file and the table in it, reads each column's kind and the
 * primary key order, and counts the file in a process-wide registry that IsTableFileOpen consults.
 * No cursor is kept: each move queries for the first record past the saved key values of the
 * current one, in key-then-rowid order. Edit and Insert gather values in memory, with a changed
 * flag per field, until Post writes the changed ones; outside an edit, reads come from a cached
 * copy of the record.
 */
#include "store/sqlite/TableHandle.h"

#include "store/Checks.h"
#include "store/Paths.h"
#include "store/sqlite/ValueKinds.h"

#include <QFileInfo>
#include <QMutex>

#include <algorithm>
#include <cmath>

#include <limits>

namespace q7 {

namespace {

// ------------------------------------------------ registry of open files

QMutex &RegistryMutex() {
  static QMutex mutex;
  return mutex;
}
// Count of open TableHandles per canonical path; a path leaves the map when its count falls to
// zero.
QHash<QString, int> &OpenFiles() {
  static QHash<QString, int> files;
  return files;
}
void RegisterOpen(const QString &canonical) {
  QMutexLocker lock(&RegistryMutex());
  ++OpenFiles()[canonical];
}
void RegisterClose(const QString &canonical) {
  QMutexLocker lock(&RegistryMutex());
  auto it = OpenFiles().find(canonical);
  // Closing a path that was never registered changes nothing.
  if (it != OpenFiles().end() && --it.value() <= 0) OpenFiles().erase(it);
}

// ------------------------------------------------ helpers

FieldKind KindOfDeclaredType(const QString &declared) {
  // Kinds are tested in this order on the upper-cased declared type and the first match wins:
  // TIMESTAMP is a date because DATE/TIME is tested before INT, BIGINT is an integer, an empty
  // type is a blob, VARCHAR(10) is text.
  const QString t = declared.toUpper();
  if (t.contains(QLatin1String("BOOL"))) return FieldKind::Boolean;
  if (t.contains(QLatin1String("CURRENCY")) || t.contains(QLatin1String("MONEY"))) return FieldKind::Currency;
  if (t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME"))) return FieldKind::Date;
  if (t.contains(QLatin1String("INT"))) return FieldKind::Integer;
  if (t.isEmpty() || t.contains(QLatin1String("BLOB"))) return FieldKind::Blob;
  return FieldKind::Text;  // TEXT, CHAR, CLOB, and anything else read as text
}

QString KindName(FieldKind kind) {
  switch (kind) {
    case FieldKind::Text: return QStringLiteral("texto");
    case FieldKind::Integer: return QStringLiteral("entero");
    case FieldKind::Boolean: return QStringLiteral("lógico");
    case FieldKind::Currency: return QStringLiteral("moneda");
    case FieldKind::Date: return QStringLiteral("fecha");
    case FieldKind::Blob: return QStringLiteral("blob");
  }
  return {};
}

bool IsNullValue(const QVariant &value) { return !value.isValid() || value.isNull(); }

}  // namespace

FieldKind DeclaredFieldKind(const QString &declaredType) { return KindOfDeclaredType(declaredType); }
QString FieldKindName(FieldKind kind) { return KindName(kind); }

bool IsTableFileOpen(const QString &absolutePath) {
  {
    // With no table open nothing is in use, and no path need be looked up
    // (an installation asks this for every file it copies).
    QMutexLocker lock(&RegistryMutex());
    if (OpenFiles().isEmpty()) return false;
  }
  // Compared by canonical path, so another spelling of the same file still matches; a path that
  // does not resolve to an existing file is never open.
  const QString canonical = QFileInfo(ResolveExistingPath(absolutePath)).canonicalFilePath();
  if (canonical.isEmpty()) return false;
  QMutexLocker lock(&RegistryMutex());
  return OpenFiles().contains(canonical);
}

// ------------------------------------------------ TableHandle

TableHandle::TableHandle() = default;

TableHandle::~TableHandle() { Close(); }

void TableHandle::SetFolder(const QString &folder) { m_folder = folder; }

void TableHandle::SetTableName(const QString &name) { m_tableName = name; }

namespace {
// "NAME" and "NAME.dat" both name the file NAME.dat holding the table NAME.
QString BaseTableName(const QString &name) {
  // Example: " Clientes.DAT " trims to Clientes.DAT and loses its extension, whatever its letter
  // case, giving Clientes.
  QString base = NormalizeSeparators(name.trimmed());
  if (base.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive)) base.chop(4);
  return base;
}
}  // namespace

QString TableHandle::FilePath() const {
  return ResolveExistingPath(JoinFolderFile(m_folder, BaseTableName(m_tableName) + QStringLiteral(".dat")));
}

void TableHandle::Throw(const QString &message) const {
  // Before Open has succeeded the error names the expected file; afterwards it names the canonical
  // path that was opened.
  throw StoreError(message, m_openPath.isEmpty() ? FilePath() : m_openPath);
}

void TableHandle::Open() {
  // Any table open before is closed first, and an unposted edit of it is dropped.
  Close();
  const QString base = BaseTableName(m_tableName);
  // An empty name, or one that still holds a '/' after NormalizeSeparators, names no single file
  // in the folder.
  if (base.isEmpty() || base.contains(u'/'))
    throw StoreError(QStringLiteral("Nombre de tabla no válido: ") + m_tableName);

  const QString folder = ResolveExistingPath(AbsoluteFolder(m_folder));
  if (!QFileInfo(folder).isDir()) throw StoreError(QStringLiteral("No existe la carpeta"), folder);
  const QString path = FilePath();
  const QFileInfo info(path);
  if (!info.exists() || !info.isFile()) throw StoreError(QStringLiteral("No existe la tabla ") + base, path);

  auto connection = std::make_unique<Connection>(path);

  // The table inside: named as the file without ".dat", letter case aside.
  QString sqlTable;
  {
    // COLLATE NOCASE finds the table in any letter case, and ORDER BY name = ? DESC puts an
    // exact-case match first: with tables CLIENTES and Clientes in Clientes.dat, Clientes is
    // chosen.
    Statement find(*connection, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                               "name = ? COLLATE NOCASE ORDER BY name = ? DESC LIMIT 1"));
    find.BindText(1, base);
    find.BindText(2, base);
    if (find.Step()) sqlTable = find.ColumnText(0);
  }
  if (sqlTable.isEmpty()) throw StoreError(QStringLiteral("El archivo no contiene la tabla ") + base, path);

  std::vector<FieldInfo> fields;
  std::vector<std::pair<int, int>> keyOrder;  // (position in key, field index)
  {
    Statement info2(*connection, QStringLiteral("PRAGMA table_info(%1)").arg(QuoteIdentifier(sqlTable)));
    while (info2.Step()) {
      // table_info gives one row per column: column 1 is its name, 2 its declared type and 5 its
      // 1-based place in the primary key, or 0 outside it.
      FieldInfo f{info2.ColumnText(1), KindOfDeclaredType(info2.ColumnText(2)), static_cast<int>(info2.ColumnInt64(5))};
      if (f.primaryKeyPosition > 0) keyOrder.emplace_back(f.primaryKeyPosition, static_cast<int>(fields.size()));
      fields.push_back(f);
    }
  }
  // Preparing the probe is enough, since LIMIT 0 reads nothing; the prepare fails on a table that
  // has no _rowid_.
  try {
    // Records are identified by rowid; a table without one is not supported.
    Statement probe(*connection, QStringLiteral("SELECT _rowid_ FROM %1 LIMIT 0").arg(QuoteIdentifier(sqlTable)));
  } catch (const StoreError &) {
    throw StoreError(QStringLiteral("La tabla %1 no tiene rowid (WITHOUT ROWID no se admite)").arg(sqlTable), path);
  }
  // Sorted by key position, so m_keyColumns lists the key fields in key order: PRIMARY KEY (B, A)
  // gives B's index, then A's.
  std::sort(keyOrder.begin(), keyOrder.end());

  // Nothing is stored in the handle until every check has passed, so a failed Open leaves it
  // closed.
  m_connection = std::move(connection);
  m_sqlTable = sqlTable;
  m_fields = std::move(fields);
  m_keyColumns.clear();
  for (const auto &k : keyOrder) m_keyColumns.push_back(k.second);
  m_fieldIndex.clear();
  // Field lookup is by upper-cased name, so "nombre" and "NOMBRE" find the same field.
  for (int i = 0; i < static_cast<int>(m_fields.size()); ++i) m_fieldIndex.insert(m_fields[i].name.toUpper(), i);
  m_openPath = QFileInfo(path).canonicalFilePath();
  // Registered only now; a failing First below runs Close, which unregisters it again.
  RegisterOpen(m_openPath);
  m_state = State::Browse;
  try {
    First();
  } catch (...) {
    Close();
    throw;
  }
}

void TableHandle::Close() noexcept {
  // Also called from the destructor and from Open, so closing twice does nothing.
  if (m_state == State::Closed && !m_connection) return;
  if (!m_openPath.isEmpty()) RegisterClose(m_openPath);
  // The cached data_version statement is finalized before the connection it was prepared on is
  // closed.
  m_dataVersion.reset();
  m_readValues.clear();
  m_readRowid = -1;
  m_connection.reset();  // an unstored edit lives only in memory: it goes here
  m_openPath.clear();
  m_sqlTable.clear();
  m_fields.clear();
  m_keyColumns.clear();
  m_fieldIndex.clear();
  m_state = State::Closed;
  m_hasRecord = false;
  m_rowid = 0;
  m_positionKey.clear();
  m_eof = m_bof = true;
  m_editValues.clear();
  m_changed.clear();
}

void TableHandle::RequireOpen() const {
  if (m_state == State::Closed)
    throw StoreError(QStringLiteral("La tabla no está abierta"), m_openPath.isEmpty() ? FilePath() : m_openPath);
}

void TableHandle::RequireEdit(const QString &what) const {
  RequireOpen();
  if (!InEditState()) Throw(QStringLiteral("La tabla no está en edición (%1)").arg(what));
}

QString TableHandle::Quoted() const { return QuoteIdentifier(m_sqlTable); }

QString TableHandle::OrderBy(bool descending) const {
  QStringList parts;
  const QString dir = descending ? QStringLiteral(" DESC") : QString();
  for (int k : m_keyColumns) parts << QuoteIdentifier(m_fields[k].name) + dir;
  // The rowid after the key columns makes the order total even with duplicate or NULL keys, which
  // SeekCondition relies on to step one record at a time.
  parts << QStringLiteral("_rowid_") + dir;
  return QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
}

// Saves the record's key values and rowid, in OrderBy's column order, as m_positionKey; Next and
// Prior search from these values, so the position survives other records being inserted or
// deleted.
void TableHandle::StandOn(std::int64_t rowid) {
  QStringList cols;
  for (int k : m_keyColumns) cols << QuoteIdentifier(m_fields[k].name);
  cols << QStringLiteral("_rowid_");
  Statement read(*m_connection,
                 QStringLiteral("SELECT %1 FROM %2 WHERE _rowid_ = ?").arg(cols.join(QStringLiteral(", ")), Quoted()));
  read.BindInt64(1, rowid);
  if (!read.Step()) Throw(QStringLiteral("El registro ya no existe"));
  std::vector<QVariant> key;
  key.reserve(static_cast<std::size_t>(read.ColumnCount()));
  for (int i = 0; i < read.ColumnCount(); ++i) key.push_back(read.ColumnValue(i));
  read.Reset();
  m_positionKey = std::move(key);
  m_rowid = rowid;
  m_hasRecord = true;
}

bool TableHandle::MoveTo(const QString &where, const std::vector<QVariant> &binds, bool descending) {
  // The first row in the given order that matches `where` becomes the position; the bound values
  // fill its ? marks in order from 1.
  Statement find(*m_connection, QStringLiteral("SELECT _rowid_ FROM %1%2%3 LIMIT 1")
                                    .arg(Quoted(), where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where,
                                         OrderBy(descending)));
  for (std::size_t i = 0; i < binds.size(); ++i) find.BindValue(static_cast<int>(i) + 1, binds[i]);
  if (!find.Step()) return false;
  const std::int64_t rowid = find.ColumnInt64(0);
  find.Reset();
  StandOn(rowid);
  return true;
}

// Moving away from an edit posts it when any field was set, even to its old value, and otherwise
// just ends the edit.
void TableHandle::LeaveEditForMove() {
  if (!InEditState()) return;
  bool changed = false;
  for (bool c : m_changed) changed = changed || c;
  if (changed)
    Post();
  else
    Cancel();
}

void TableHandle::First() {
  RequireOpen();
  LeaveEditForMove();
  const bool found = MoveTo({}, {}, false);
  if (!found) {
    m_hasRecord = false;
    m_positionKey.clear();
  }
  // m_bof is set even when a record is found: standing on the first record counts as the start.
  m_eof = !found;
  m_bof = true;
}

void TableHandle::Last() {
  RequireOpen();
  LeaveEditForMove();
  const bool found = MoveTo({}, {}, true);
  if (!found) {
    m_hasRecord = false;
    m_positionKey.clear();
  }
  m_eof = true;
  m_bof = !found;
}

// The records after (or before) the current one in key order, NULL keys
// sorting first as SQLite sorts them: (k1, ..., kn, rowid) compared
// lexicographically with the current record's values. Returns an empty
// condition when no record can lie in that direction.
QString TableHandle::SeekCondition(bool forward, std::vector<QVariant> &binds) const {
  QStringList cols;
  for (int k : m_keyColumns) cols << QuoteIdentifier(m_fields[k].name);
  cols << QStringLiteral("_rowid_");
  QStringList terms;
  // One OR term per column: equal on the earlier columns, past the current value on this one. Key
  // k at 5, rowid 12, forward: (k > 5) OR (k IS 5 AND _rowid_ > 12). With k NULL, forward the
  // first term becomes k IS NOT NULL; backward it is dropped, leaving (k IS NULL AND (_rowid_ < 12
  // OR _rowid_ IS NULL)).
  for (int i = 0; i < cols.size(); ++i) {
    const bool isNull = IsNullValue(m_positionKey[i]);
    if (!forward && isNull) continue;  // nothing sorts before NULL
    QStringList term;
    for (int j = 0; j < i; ++j) {
      // IS rather than = so that a NULL earlier key value still matches records holding the same
      // NULL.
      term << cols[j] + QStringLiteral(" IS ?");
      binds.push_back(m_positionKey[j]);
    }
    if (forward && isNull) {
      term << cols[i] + QStringLiteral(" IS NOT NULL");
    } else {
      // Backward, NULL sorts lowest, so a NULL lies before any non-NULL value and is included.
      term << (forward ? QStringLiteral("%1 > ?") : QStringLiteral("(%1 < ? OR %1 IS NULL)")).arg(cols[i]);
      binds.push_back(m_positionKey[i]);
    }
    terms << u'(' + term.join(QStringLiteral(" AND ")) + u')';
  }
  return terms.join(QStringLiteral(" OR "));
}

void TableHandle::Next() {
  RequireOpen();
  LeaveEditForMove();
  // Without a current record, as in an empty table, the end is reached at once.
  if (!m_hasRecord) {
    m_eof = true;
    return;
  }
  std::vector<QVariant> binds;
  const QString where = SeekCondition(true, binds);
  // When nothing lies after, MoveTo leaves the position on the current record and only m_eof is
  // set.
  m_eof = !MoveTo(where, binds, false);
  m_bof = false;
}

void TableHandle::Prior() {
  RequireOpen();
  LeaveEditForMove();
  if (!m_hasRecord) {
    m_bof = true;
    return;
  }
  std::vector<QVariant> binds;
  const QString where = SeekCondition(false, binds);
  // An empty condition means nothing can lie before, and no query is run.
  const bool found = !where.isEmpty() && MoveTo(where, binds, true);
  m_bof = !found;
  m_eof = false;
}

bool TableHandle::IsEmpty() {
  RequireOpen();
  Statement any(*m_connection, QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(Quoted()));
  const bool empty = !any.Step();
  any.Reset();
  return empty;
}

int TableHandle::RecordCount() {
  RequireOpen();
  Statement count(*m_connection, QStringLiteral("SELECT count(*) FROM %1").arg(Quoted()));
  count.Step();
  const auto n = count.ColumnInt64(0);
  count.Reset();
  return static_cast<int>(n);
}

bool TableHandle::FindKey(const QString &key) {
  RequireOpen();
  // Only the first key column is searched, however many columns the key has.
  if (m_keyColumns.empty()) Throw(QStringLiteral("La tabla %1 no tiene clave primaria").arg(m_sqlTable));
  LeaveEditForMove();
  const FieldInfo &field = m_fields[m_keyColumns.front()];
  QVariant value;
  switch (field.kind) {
    case FieldKind::Integer:
    case FieldKind::Boolean: {
      bool ok = false;
      // The key text is converted to the kind the field stores, so the = compares like with like;
      // text that does not convert finds nothing and leaves the position as it was.
      const qlonglong n = key.trimmed().toLongLong(&ok);
      if (!ok) return false;
      value = n;
      break;
    }
    case FieldKind::Date: {
      const auto serial = IsoTextToSerial(key);
      if (!serial) return false;
      // A date key goes to a serial and back through SerialToIsoText, the same form SetDate
      // stores.
      value = SerialToIsoText(*serial);
      break;
    }
    case FieldKind::Currency: {
      bool ok = false;
      const double d = key.trimmed().toDouble(&ok);
      if (!ok) return false;
      // A currency key is compared in the units CurrencyToUnits gives, as SetCurrency stores it.
      value = QVariant::fromValue<qlonglong>(CurrencyToUnits(d));
      break;
    }
    default: value = key; break;
  }
  // On no match the position, m_eof and m_bof stay as they were.
  if (!MoveTo(QuoteIdentifier(field.name) + QStringLiteral(" = ?"), {value}, false)) return false;
  m_eof = m_bof = false;
  return true;
}

// ------------------------------------------------ editing

std::vector<QVariant> TableHandle::ReadRecord() {
  std::vector<QVariant> values(m_fields.size());
  if (!m_hasRecord) return values;
  QStringList cols;
  for (const FieldInfo &f : m_fields) cols << QuoteIdentifier(f.name);
  Statement read(*m_connection,
                 QStringLiteral("SELECT %1 FROM %2 WHERE _rowid_ = ?").arg(cols.join(QStringLiteral(", ")), Quoted()));
  read.BindInt64(1, m_rowid);
  if (!read.Step()) Throw(QStringLiteral("El registro ya no existe"));
  for (int i = 0; i < static_cast<int>(m_fields.size()); ++i) values[i] = read.ColumnValue(i);
  read.Reset();
  return values;
}

std::pair<std::int64_t, std::int64_t> TableHandle::DataVersion() {
  // Prepared once and reset after each step, so the statement holds nothing between calls.
  if (!m_dataVersion) m_dataVersion = std::make_unique<Statement>(*m_connection, QStringLiteral("PRAGMA data_version"));
  const std::int64_t version = m_dataVersion->Step() ? m_dataVersion->ColumnInt64(0) : -1;
  m_dataVersion->Reset();
  return {version, m_connection->TotalChanges()};
}

// A field of the current record as the file holds it now. The record is read
// whole, once, and read again only when the handle moved or the file may
// have changed since (a commit of this or any other connection).
QVariant TableHandle::ReadColumn(int index) {
  if (!m_hasRecord) return {};
  const std::pair<std::int64_t, std::int64_t> version = DataVersion();
  if (m_readRowid != m_rowid || version != m_readVersion || m_readValues.size() != m_fields.size()) {
    // Cleared before the read so that a read that throws leaves the cache marked stale.
    m_readRowid = -1;
    m_readValues = ReadRecord();
    m_readRowid = m_rowid;
    m_readVersion = version;
  }
  return m_readValues[static_cast<std::size_t>(index)];
}

void TableHandle::Edit() {
  RequireOpen();
  if (InEditState()) return;
  // Editing with no current record first moves to the first record; only in an empty table does it
  // begin a new record instead.
  if (!m_hasRecord) {
    First();
    if (!m_hasRecord) {  // empty table: editing starts its first record
      Insert();
      return;
    }
  }
  // The edit starts from the record as stored now, read directly rather than from the cache.
  m_editValues = ReadRecord();
  m_changed.assign(m_fields.size(), false);
  m_state = State::Edit;
}

void TableHandle::Insert() {
  RequireOpen();
  // An edit in progress is posted or cancelled before the new record starts.
  LeaveEditForMove();
  // Every field starts NULL and unchanged; fields never set are left out of the INSERT, so the
  // column's default applies.
  m_editValues.assign(m_fields.size(), QVariant());
  m_changed.assign(m_fields.size(), false);
  m_state = State::Insert;
}

void TableHandle::Post() {
  RequireEdit(QStringLiteral("grabar"));
  QStringList cols;
  std::vector<QVariant> binds;
  for (int i = 0; i < static_cast<int>(m_fields.size()); ++i) {
    if (!m_changed[i]) continue;
    cols << QuoteIdentifier(m_fields[i].name);
    binds.push_back(m_editValues[i]);
  }
  // An edit that changed nothing writes nothing, while an insert with no changed field still
  // inserts a record of defaults.
  if (m_state == State::Edit && cols.isEmpty()) {  // nothing changed: nothing to write
    Cancel();
    return;
  }

  std::int64_t rowid = m_rowid;
  auto write = [&] {
    if (m_state == State::Edit) {
      QStringList sets;
      for (const QString &c : cols) sets << c + QStringLiteral(" = ?");
      Statement update(
          *m_connection,
          QStringLiteral("UPDATE %1 SET %2 WHERE _rowid_ = ?").arg(Quoted(), sets.join(QStringLiteral(", "))));
      int n = 1;
      for (const QVariant &v : binds) update.BindValue(n++, v);
      update.BindInt64(n, m_rowid);
      update.Run();
      // Exactly one changed row confirms the record still exists; on the throw the handle stays in
      // edit, and in autocommit the Transaction below is rolled back by its destructor.
      if (m_connection->Changes() != 1) Throw(QStringLiteral("El registro ya no existe"));
    } else {
      QString sql;
      if (cols.isEmpty()) {
        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(Quoted());
      } else {
        QStringList marks;
        for (qsizetype i = 0; i < cols.size(); ++i) marks << QStringLiteral("?");
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(Quoted(), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
      }
      Statement insert(*m_connection, sql);
      int n = 1;
      for (const QVariant &v : binds) insert.BindValue(n++, v);
      insert.Run();
      // The rowid the engine gave the new record, used below to stand on it.
      rowid = m_connection->LastInsertRowId();
    }
  };

  if (m_connection->InAutocommit()) {
    // BEGIN IMMEDIATE takes the write lock up front, so a busy file is
    // waited for through the busy timeout instead of failing at once.
    Transaction transaction(*m_connection);
    write();
    transaction.Commit();
  } else {
    // Inside a transaction the caller already holds, the write joins it and is committed or rolled
    // back with it.
    write();
  }

  // Reached only when the write succeeded; after a throw the handle keeps its edit and values, so
  // Post can be retried or Cancel called.
  m_state = State::Browse;
  m_editValues.clear();
  m_changed.clear();
  // Standing on the written record refreshes m_positionKey, since an update may have changed its
  // key.
  StandOn(rowid);
  m_eof = m_bof = false;
}

void TableHandle::Cancel() noexcept {
  if (!InEditState()) return;
  m_state = State::Browse;
  m_editValues.clear();
  m_changed.clear();
}

// ------------------------------------------------ fields

bool TableHandle::HasField(const QString &name) const { return FindField(name) != nullptr; }

const FieldInfo *TableHandle::FindField(const QString &name) const {
  // Unlike FieldIndex this needs no open table: when closed the index is empty and every name
  // gives null.
  const auto it = m_fieldIndex.constFind(name.toUpper());
  return it == m_fieldIndex.constEnd() ? nullptr : &m_fields[it.value()];
}

int TableHandle::FieldIndex(const QString &name) const {
  RequireOpen();
  const auto it = m_fieldIndex.constFind(name.toUpper());
  if (it == m_fieldIndex.constEnd())
    Throw(QStringLiteral("No existe el campo %1 en la tabla %2").arg(name, m_sqlTable));
  return it.value();
}

const FieldInfo &TableHandle::Field(const QString &name) const { return m_fields[FieldIndex(name)]; }

QVariant TableHandle::CurrentValue(int index) {
  // During an edit the edited values are read, so a field just set reads back before Post.
  if (InEditState()) return m_editValues[index];
  return ReadColumn(index);
}

void TableHandle::SetValue(int index, const QVariant &value) {
  // No kind or edit-state check here; the typed setters make them before calling it.
  m_editValues[index] = value;
  m_changed[index] = true;
}

namespace {
[[noreturn]] void WrongKind(const FieldInfo &field, const QString &wanted, const QString &file) {
  throw StoreError(QStringLiteral("El campo %1 es de tipo %2, no %3").arg(field.name, KindName(field.kind), wanted),
                   file);
}
}  // namespace

QString TableHandle::AsText(const QString &name) {
  const int index = FieldIndex(name);
  const FieldInfo &field = m_fields[index];
  const QVariant value = CurrentValue(index);
  // A NULL field reads as empty text for every kind, a blob field included.
  if (IsNullValue(value)) return {};
  switch (field.kind) {
    case FieldKind::Blob: WrongKind(field, QStringLiteral("texto"), m_openPath);
    // A boolean reads as True or False, any non-zero value being True.
    case FieldKind::Boolean: return value.toLongLong() != 0 ? QStringLiteral("True") : QStringLiteral("False");
    // Currency is formatted with four decimals, so 1.5 reads as 1.5000.
    case FieldKind::Currency: return QString::number(UnitsToCurrency(value.toLongLong()), 'f', 4);
    default: return value.toString();
  }
}

void TableHandle::SetText(const QString &name, const QString &value) {
  const int index = FieldIndex(name);
  const FieldInfo &field = m_fields[index];
  RequireEdit(field.name);
  // An integer field also takes text, parsed after trimming as a 32-bit int: " 42 " stores 42,
  // "4.2" throws.
  if (field.kind == FieldKind::Integer) {
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    if (!ok) Throw(QStringLiteral("El texto \"%1\" no es un entero válido para el campo %2").arg(value, field.name));
    SetValue(index, QVariant::fromValue<qlonglong>(n));
    return;
  }
  if (field.kind != FieldKind::Text) WrongKind(field, QStringLiteral("texto"), m_openPath);
  // The text must be encodable in Windows-1252; other field kinds were refused above.
  if (!CanEncodeWindows1252(value))
    Throw(QStringLiteral("El campo %1 no admite el texto \"%2\": tiene caracteres fuera de Windows-1252")
              .arg(field.name, value));
  SetValue(index, value);
}

std::int32_t TableHandle::AsInteger(const QString &name) {
  const int index = FieldIndex(name);
  const FieldInfo &field = m_fields[index];
  if (field.kind != FieldKind::Integer && field.kind != FieldKind::Boolean)
    WrongKind(field, QStringLiteral("entero"), m_openPath);
  const QVariant value = CurrentValue(index);
  if (IsNullValue(value)) return 0;
  bool ok = false;
  const qlonglong n = value.toLongLong(&ok);
  // Only values that fit 32 bits are returned: 3000000000 throws instead of wrapping.
  if (!ok || n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
    Throw(QStringLiteral("El campo %1 no contiene un entero de 32 bits").arg(field.name));
  return static_cast<std::int32_t>(n);
}

void TableHandle::SetInteger(const QString &name, std::int32_t value) {
  const int index = FieldIndex(name);
  const FieldInfo &field = m_fields[index];
  RequireEdit(field.name);
  if (field.kind != FieldKind::Integer) WrongKind(field, QStringLiteral("entero"), m_openPath);
  SetValue(index, QVariant::fromValue<qlonglong>(value));
}

bool TableHandle::AsBoolean(const QString &name) {
  const int index = FieldIndex(name);
  const FieldInfo &field = m_fields[index];
  if (field.kind != FieldKind::Boolean) WrongKind(field, QStringLiteral("lógico"), m_openPath);
  const QVariant value = CurrentValue(index);
  if (IsNullValue(value)) return false;
  // Text stored in a boolean field is read too: TRUE, T or 1, trimmed and in any letter case, is
  // true, and any other text false.
  if (value.typeId() == QMetaType::QString) {
    const QString t = value.toString().trimmed().toUpper();
    return t == QLatin1String("TRUE") || t == QLatin1String("T") || t == QLatin1String("1");
  }
  return value.toLongLong() != 0;
}

void TableHandle::SetBoolean(const QString &name, bool value) {
  const int index = FieldIndex(name);
  const FieldInfo &field = m_fields[index];
  RequireEdit(field.name);
  if (field.kind != FieldKind::Boolean) WrongKind(field, QStringLiteral("lógico"), m_openPath);
  SetValue(index, QVariant::fromValue<qlonglong>(value ? 1 : 0));
}

double TableHandle::AsCurrency(const QString &name) {
  const int index = FieldIndex(name);
  const FieldInfo &field = m_fields[index];
  if (field.kind != FieldKind::Currency) WrongKind(field, QStringLiteral("moneda"), m_openPath);
  const QVariant value = CurrentValue(index);
  if (IsNullValue(value)) return 0.0;
  bool ok = false;
  const double units = value.toDouble(&ok);  // ten-thousandths
  if (!ok) Throw(QStringLiteral("El campo %1 no contiene un monto").arg(field.name));
  // The stored units are rounded to a whole number before conversion, so a real stored in the
  // column still reads.
  return UnitsToCurrency(static_cast<std::int64_t>(std::llround(units)));
}

void TableHandle::SetCurrency(const QString &name, double value) {
  const int index = FieldIndex(name);
  const FieldInfo &field = m_fields[index];
  RequireEdit(field.name);
  if (field.kind != FieldKind::Currency) WrongKind(field, QStringLiteral("moneda"), m_openPath);
  SetValue(index, QVariant::fromValue<qlonglong>(CurrencyToUnits(value)));
}

int TableHandle::AsDate(const QString &name) {
  const int index = FieldIndex(name);
  const FieldInfo &field = m_fields[index];
  if (field.kind != FieldKind::Date) WrongKind(field, QStringLiteral("fecha"), m_openPath);
  const QVariant value = CurrentValue(index);
  if (IsNullValue(value)) return kNoDate;
  const auto serial = IsoTextToSerial(value.toString());
  if (!serial) Throw(QStringLiteral("El campo %1 no contiene una fecha válida: %2").arg(field.name, value.toString()));
  return *serial;
}

void TableHandle::SetDate(const QString &name, int serial) {
  const int index = FieldIndex(name);
  const FieldInfo &field = m_fields[index];
  RequireEdit(field.name);
  if (field.kind != FieldKind::Date) WrongKind(field, QStringLiteral("fecha"), m_openPath);
  // kNoDate is the NULL date both ways: AsDate returns it for NULL, and SetDate stores NULL for
  // it.
  if (serial == kNoDate) {
    SetValue(index, QVariant());
    return;
  }
  const QDate date = SerialToDate(serial);
  if (!IsYear(date.year())) Throw(QStringLiteral("Fecha fuera de rango para el campo %1").arg(field.name));
  SetValue(index, SerialToIsoText(serial));
}

bool TableHandle::IsNull(const QString &name) {
  const int index = FieldIndex(name);
  return IsNullValue(CurrentValue(index));
}

void TableHandle::SetNull(const QString &name) {
  const int index = FieldIndex(name);
  RequireEdit(m_fields[index].name);
  SetValue(index, QVariant());
}

QByteArray TableHandle::ReadBlob(const QString &name) {
  const int index = FieldIndex(name);
  const FieldInfo &field = m_fields[index];
  if (field.kind != FieldKind::Blob) WrongKind(field, QStringLiteral("blob"), m_openPath);
  const QVariant value = CurrentValue(index);
  if (IsNullValue(value)) return {};
  // A text value in a blob field is returned as its UTF-8 bytes.
  if (value.typeId() == QMetaType::QString) return value.toString().toUtf8();
  return value.toByteArray();
}

void TableHandle::WriteBlob(const QString &name, const QByteArray &bytes) {
  const int index = FieldIndex(name);
  const FieldInfo &field = m_fields[index];
  RequireEdit(field.name);
  if (field.kind != FieldKind::Blob) WrongKind(field, QStringLiteral("blob"), m_openPath);
  SetValue(index, bytes);
}

}  // namespace q7

#include "store/history/SaveTransaction.h"

#include "store/Checks.h"
#include "store/Paths.h"
#include "store/sqlite/ResultCodes.h"
#include "store/sqlite/ValueKinds.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace q7 {

namespace {

QString BaseName(const QString &fileName) {
  QString base = fileName;
  if (base.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive)) base.chop(4);
  return base;
}

// Line ends aside: a multi-line text read with "\n" and written with CR LF
// is the same text.
QString WithoutLineEnds(QString text) {
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(u'\r', u'\n');
  return text;
}

// The super-journals SQLite names after the main file while it commits
// several files at once.
QStringList SuperJournals(const QString &mainPath) {
  const QFileInfo info(mainPath);
  return QDir(info.absolutePath()).entryList({info.fileName() + QStringLiteral("-mj*")}, QDir::Files | QDir::Hidden);
}

quint32 BigEndian32(const QByteArray &bytes, qsizetype at) {
  quint32 value = 0;
  for (qsizetype i = at; i < at + 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[i]);
  return value;
}

// The file change counter in the header of a database file (bytes 24..27,
// big-endian), read from the disk through the connection's own handle: a
// file of another handle would drop the locks of the connection when closed.
// Every commit of a rollback journal raises it by one; none when unreadable.
std::optional<quint32> ChangeCounter(const Connection &db, const QString &schema) {
  bool shortRead = false;
  const std::optional<QByteArray> bytes = db.ReadFile(schema, 24, 4, &shortRead);
  if (!bytes || shortRead) return std::nullopt;
  return BigEndian32(*bytes, 0);
}

// Whether the rollback journal beside a database file is one the next open
// plays back, putting the file's pages back as they were before the
// transaction. Not when there is none, when it is empty or its header is
// not a journal's (a committed journal kept by "persist" or "truncate"), or
// when it names a super-journal that no longer exists: a transaction over
// several files is committed the moment its super-journal is removed, and
// its journals are then only left-overs. A journal that cannot be read is
// taken as one that rolls back.
bool RollsBack(const QString &databasePath) {
  QFile journal(databasePath + QStringLiteral("-journal"));
  if (!journal.exists()) return false;
  if (!journal.open(QIODevice::ReadOnly)) return true;
  const QByteArray magic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
  if (journal.read(8) != magic) return false;
  // The super-journal record at the end: the name, its length, its
  // checksum, the magic again.
  const qint64 size = journal.size();
  if (size < 24 || !journal.seek(size - 16)) return true;
  const QByteArray tail = journal.read(16);
  if (tail.size() != 16 || tail.mid(8) != magic) return true;
  const quint32 length = BigEndian32(tail, 0);
  if (length == 0 || length > quint32(std::min<qint64>(size - 16, 512))) return true;
  if (!journal.seek(size - 16 - length)) return true;
  const QByteArray name = journal.read(length);
  if (name.size() != qsizetype(length)) return true;
  // The checksum adds the name's characters as the engine's char holds
  // them, signed or not as the platform has it.
  quint32 sum = BigEndian32(tail, 4);
  for (const char c : name)
    sum -= std::numeric_limits<char>::is_signed ? quint32(std::int32_t(static_cast<signed char>(c)))
                                                : quint32(static_cast<unsigned char>(c));
  if (sum != 0) return true;
  return QFileInfo::exists(QFile::decodeName(name));
}

QVariant StoredValue(const ColumnValue &c, const QString &table) {
  const QVariant &v = c.value;
  switch (c.kind) {
    case FieldKind::Text: {
      const QString text = v.toString();
      if (!CanEncodeWindows1252(text))
        throw StoreError(
            QStringLiteral("el texto \"%1\" del campo %2 tiene caracteres fuera de Windows-1252").arg(text, c.column),
            table);
      return text;
    }
    case FieldKind::Integer: return QVariant::fromValue<qlonglong>(v.toInt());
    case FieldKind::Boolean: return QVariant::fromValue<qlonglong>(v.toBool() ? 1 : 0);
    case FieldKind::Currency: return QVariant::fromValue<qlonglong>(CurrencyToUnits(v.toDouble()));
    case FieldKind::Date: {
      const int serial = v.toInt();
      if (serial == kNoDate) return {};
      const QDate date = SerialToDate(serial);
      if (!IsYear(date.year()))
        throw StoreError(QStringLiteral("fecha fuera de rango para el campo %1").arg(c.column), table);
      return SerialToIsoText(serial);
    }
    case FieldKind::Blob: return v.toByteArray();
  }
  return {};
}

// A value as the save would store it against the value read: the same kind
// and the same content (NULL only equals NULL).
bool SameAsStored(const QVariant &value, const QVariant &stored) {
  if (!value.isValid() || value.isNull() || !stored.isValid() || stored.isNull())
    return (!value.isValid() || value.isNull()) && (!stored.isValid() || stored.isNull());
  if (value.typeId() != stored.typeId()) return false;
  return value == stored;
}

}  // namespace

QString TableFile::Path() const { return ResolveExistingPath(JoinFolderFile(folder, name)); }

const TableFile &FindTableFile(const TableFiles &files, const QString &name) {
  for (const TableFile &file : files)
    if (file.name.compare(name, Qt::CaseInsensitive) == 0) return file;
  throw StoreError(QStringLiteral("la grabación no sabe dónde está la tabla %1").arg(name), name);
}

TableWriteError::TableWriteError(const QString &table, const QString &cause)
    : StoreError(cause, table), m_table(table) {}

QString TableWriteErrorText(const QString &table) {
  return QStringLiteral("No se pudo grabar la tabla ") + table + u'.';
}

// ------------------------------------------------------------ opening

SaveTransaction::SaveTransaction(const TableFiles &files, const QStringList &names) {
  for (const QString &name : names) {
    File file;
    file.name = name;
    try {
      file.path = FindTableFile(files, name).Path();
    } catch (const StoreError &e) {
      throw TableWriteError(name, e.Message());
    }
    const QFileInfo info(file.path);
    if (!QFileInfo(info.absolutePath()).isDir())
      throw TableWriteError(name, CauseText(CauseKind::FolderMissing, info.absolutePath()));
    if (!info.isFile()) throw TableWriteError(name, CauseText(CauseKind::Missing, file.path));
    if (const QString reason = ReadOnlyReason(file.path); !reason.isEmpty()) throw TableWriteError(name, reason);
    file.schema = m_files.empty() ? QStringLiteral("main") : QStringLiteral("t%1").arg(m_files.size());
    try {
      if (m_files.empty())
        m_db = std::make_unique<Connection>(file.path);
      else
        m_db->Attach(file.path, file.schema);
      Statement find(*m_db, QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' AND "
                                           "name = ?1 COLLATE NOCASE ORDER BY name = ?1 DESC LIMIT 1")
                                .arg(QuoteIdentifier(file.schema)));
      find.BindText(1, BaseName(QFileInfo(name).fileName()));
      if (find.Step()) file.table = find.ColumnText(0);
    } catch (const StoreError &e) {
      throw TableWriteError(name, ErrorCause(e));
    }
    if (file.table.isEmpty()) throw TableWriteError(name, CauseText(CauseKind::NotATable, file.path));
    m_files.push_back(file);
  }
  if (m_files.empty()) throw StoreError(QStringLiteral("una grabación sin tablas"));

  if (m_files.size() > 1) {
    try {
      m_db->CheckAtomicAcrossFiles();
    } catch (const StoreError &e) {
      QString failing = m_files.front().name;
      for (const File &f : m_files)
        if (QFileInfo(f.path) == QFileInfo(e.File())) failing = f.name;
      throw TableWriteError(failing, ErrorCause(e));
    }
  }
  m_superJournalsBefore = SuperJournals(m_files.front().path);
  try {
    m_transaction = std::make_unique<Transaction>(*m_db);
  } catch (const StoreError &e) {
    throw TableWriteError(BusyFile(), ErrorCause(e));
  }
  // The transaction holds every file now: no other program commits to them
  // until it ends, so a counter that differs later is this save's commit.
  for (File &f : m_files) f.counterBefore = ChangeCounter(*m_db, f.schema);
}

SaveTransaction::~SaveTransaction() {
  if (m_committed) return;
  m_transaction.reset();  // rolls back
  CleanUpAfterFailure();
}

QString SaveTransaction::BusyFile() const {
  for (const File &f : m_files)
    if (IsHeldByAnother(f.path)) return f.name;
  return m_files.front().name;
}

const SaveTransaction::File &SaveTransaction::Find(const QString &name) const {
  for (const File &f : m_files)
    if (f.name.compare(name, Qt::CaseInsensitive) == 0) return f;
  throw StoreError(QStringLiteral("la tabla %1 no forma parte de esta grabación").arg(name), name);
}

QString SaveTransaction::DisplayName(const QString &name) const {
  for (const File &f : m_files)
    if (f.name.compare(name, Qt::CaseInsensitive) == 0) return f.name;
  return name;
}

QString SaveTransaction::Table(const QString &name) const {
  const File &f = Find(name);
  return QuoteIdentifier(f.schema) + u'.' + QuoteIdentifier(f.table);
}

QString SaveTransaction::OrderByKey(const QString &name) {
  const File &f = Find(name);
  QStringList key;
  Statement pk(*m_db, QStringLiteral("SELECT name FROM pragma_table_info(?1, ?2) WHERE pk > 0 ORDER BY pk"));
  pk.BindText(1, f.table);
  pk.BindText(2, f.schema);
  while (pk.Step()) key << QuoteIdentifier(pk.ColumnText(0));
  key << QStringLiteral("_rowid_");
  return QStringLiteral(" ORDER BY ") + key.join(QStringLiteral(", "));
}

// ------------------------------------------------------------ columns

void SaveTransaction::RequireColumns(const QString &name, const ColumnValues &columns) {
  Step(name, [&] {
    const File &f = Find(name);
    QHash<QString, FieldKind> kinds;
    Statement info(*m_db,
                   QStringLiteral("PRAGMA %1.table_info(%2)").arg(QuoteIdentifier(f.schema), QuoteIdentifier(f.table)));
    while (info.Step()) kinds.insert(info.ColumnText(1).toUpper(), DeclaredFieldKind(info.ColumnText(2)));
    for (const ColumnValue &c : columns) {
      const QString &column = c.column;
      const FieldKind kind = c.kind;
      const auto it = kinds.constFind(column.toUpper());
      if (it == kinds.constEnd()) throw TableWriteError(f.name, CauseText(CauseKind::ColumnMissing, f.path, column));
      if (it.value() != kind)
        throw TableWriteError(f.name, CauseText(CauseKind::Other, f.path,
                                                QStringLiteral("la columna %1 es de tipo %2, no %3")
                                                    .arg(column, FieldKindName(it.value()), FieldKindName(kind))));
    }
  });
}

// ------------------------------------------------------------ writing

RecordPlan SaveTransaction::PlanFirstRecord(const QString &name, const ColumnValues &values) {
  RecordPlan plan;
  plan.name = name;
  Step(name, [&] {
    const File &f = Find(name);
    QStringList columns;
    for (const ColumnValue &c : values) columns << QuoteIdentifier(c.column);

    // The first record and what it holds now.
    std::vector<QString> stored(values.size());
    std::vector<QVariant> storedValue(values.size());
    {
      Statement first(*m_db, QStringLiteral("SELECT _rowid_, %1 FROM %2%3 LIMIT 1")
                                 .arg(columns.join(QStringLiteral(", ")), Table(name), OrderByKey(name)));
      if (first.Step()) {
        plan.rowid = first.ColumnInt64(0);
        for (std::size_t i = 0; i < values.size(); ++i) {
          const int column = static_cast<int>(i) + 1;
          // The type first: reading a value as text turns the engine's copy
          // of it into text, and a blob would then compare as a text.
          storedValue[i] = first.ColumnValue(column);
          stored[i] = storedValue[i].typeId() == QMetaType::QByteArray ? QString() : first.ColumnText(column);
        }
      }
      first.Reset();
    }

    for (std::size_t i = 0; i < values.size(); ++i) {
      const ColumnValue &c = values[i];
      // What was read is written back as it was: an unchanged text keeps its
      // stored bytes (and a NULL stays NULL).
      if (plan.rowid && c.kind == FieldKind::Text && WithoutLineEnds(c.value.toString()) == WithoutLineEnds(stored[i]))
        continue;
      const QVariant value = StoredValue(c, f.path);
      if (plan.rowid && SameAsStored(value, storedValue[i])) continue;
      plan.changes.push_back({c.column, c.kind, storedValue[i], value});
    }
  });
  return plan;
}

bool SaveTransaction::WriteRecordPlan(const RecordPlan &plan) {
  if (plan.ChangesNothing()) return false;
  Step(plan.name, [&] {
    const QString table = Table(plan.name);
    Writing();
    QString sql;
    QStringList set;
    for (const ColumnChange &c : plan.changes) set << QuoteIdentifier(c.column);
    if (plan.rowid) {
      QStringList assignments;
      for (const QString &column : set) assignments << column + QStringLiteral(" = ?");
      sql = QStringLiteral("UPDATE %1 SET %2 WHERE _rowid_ = ?").arg(table, assignments.join(QStringLiteral(", ")));
    } else if (set.isEmpty()) {
      sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
    } else {
      QStringList marks;
      for (qsizetype i = 0; i < set.size(); ++i) marks << QStringLiteral("?");
      sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table, set.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    }
    Statement write(*m_db, sql);
    int n = 1;
    for (const ColumnChange &c : plan.changes) write.BindValue(n++, c.after);
    if (plan.rowid) write.BindInt64(n, *plan.rowid);
    write.Run();
  });
  return true;
}

void SaveTransaction::Writing() {
  if (!m_wrote) BeforeFirstWrite::Reached();
  m_wrote = true;
}

// ------------------------------------------------------------ first write hook

namespace {
thread_local BeforeFirstWrite *g_beforeFirstWrite = nullptr;
}

BeforeFirstWrite::BeforeFirstWrite(std::function<void()> hook) : m_hook(std::move(hook)), m_outer(g_beforeFirstWrite) {
  g_beforeFirstWrite = this;
}

BeforeFirstWrite::~BeforeFirstWrite() { g_beforeFirstWrite = m_outer; }

void BeforeFirstWrite::Reached() {
  BeforeFirstWrite *guard = g_beforeFirstWrite;
  if (!guard || guard->m_ran || !guard->m_hook) return;
  guard->m_ran = true;
  guard->m_hook();
}

// ------------------------------------------------------------ commit

void SaveTransaction::Commit() {
  if (!m_wrote) {
    // Nothing differed from what stands: the files are left as they are.
    m_transaction->Rollback();
    m_committed = true;
    return;
  }
  try {
    m_transaction->Commit();
  } catch (const StoreError &e) {
    CleanUpAfterFailure();
    // The engine reports what failed after the point where the commit could
    // no longer be taken back (the super-journal removed, then a journal
    // that could not be): the save is written, and saying otherwise would
    // be false.
    if (CommitStood()) {
      m_committed = true;
      return;
    }
    const SqliteResult result = SqliteResultOf(e.Code());
    const bool busy = result == SqliteResult::Busy || result == SqliteResult::Locked;
    throw TableWriteError(busy ? BusyFile() : m_files.front().name, ErrorCause(e));
  }
  m_committed = true;
}

bool SaveTransaction::CommitStood() const noexcept {
  bool written = false;
  for (const File &f : m_files) {
    if (RollsBack(f.path)) return false;
    const std::optional<quint32> now = ChangeCounter(*m_db, f.schema);
    if (!now || !f.counterBefore) return false;
    written = written || *now != *f.counterBefore;
  }
  return written;
}

void SaveTransaction::CleanUpAfterFailure() noexcept {
  if (!m_db || !m_db->Handle()) return;
  // A commit that failed half-way may leave the engine to roll a file back
  // at its next read: read every file now, so the journals are played back
  // while the save still knows them.
  for (const File &f : m_files) {
    try {
      m_db->Exec(QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(QuoteIdentifier(f.schema)));
    } catch (...) {
      // A file that cannot be read now is rolled back at its next open.
    }
  }
  // A super-journal that no journal refers to any more is a stray file: the
  // engine only removes it while rolling back a journal that names it. It is
  // removed only when no journal of the save is left, since a journal that
  // names a missing super-journal would count as committed.
  for (const File &f : m_files)
    if (QFileInfo::exists(f.path + QStringLiteral("-journal"))) return;
  const QString folder = QFileInfo(m_files.front().path).absolutePath();
  for (const QString &entry : SuperJournals(m_files.front().path))
    if (!m_superJournalsBefore.contains(entry)) QFile::remove(folder + u'/' + entry);
}

}  // namespace q7

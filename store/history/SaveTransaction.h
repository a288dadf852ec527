#pragma once
// One module save, one transaction. Every table file a save writes is opened
// on one connection, the first as the main database and the others attached,
// and everything is written inside one IMMEDIATE transaction: a failure at
// any point, a full disk or a kill leaves every file as it was or every file
// as it should be, never some old and some new.
//
// The save names the file that failed: a missing or read-only file or
// folder, a file that is not a table, a column the save must write and
// cannot find, a file another program holds. Everything is checked before
// the first write, so a refused save has written nothing.
#include "store/ErrorCause.h"
#include "store/sqlite/Sqlite.h"
#include "store/sqlite/TableHandle.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace q7 {

// Where one table file of a save lies: its file name as the module data
// spells it ("ssistema.dat") and its folder text ("" is the working folder;
// "\" and "/" both separate).
struct TableFile {
  QString name;
  QString folder;
  // The absolute path, matched without regard to letter case.
  QString Path() const;
};
using TableFiles = std::vector<TableFile>;

// The entry of files for a file name (letter case aside); StoreError when
// the set does not hold it.
const TableFile &FindTableFile(const TableFiles &files, const QString &name);

// A failure of a save. Table() is the table file the user's message names,
// the one that failed; Cause() says in plain Spanish what went wrong.
class TableWriteError : public StoreError {
 public:
  TableWriteError(const QString &table, const QString &cause);
  const QString &Table() const { return m_table; }
  const QString &Cause() const { return Message(); }

 private:
  QString m_table;
};

// "No se pudo grabar la tabla " + table + ".": what failed, in the save's words.
QString TableWriteErrorText(const QString &table);

// One column a save writes, with the kind it must have and the value:
// Text a QString, Integer an int, Boolean a bool, Currency a double, Date a
// day serial (0 is no date, stored as NULL), Blob a QByteArray.
struct ColumnValue {
  QString column;
  FieldKind kind;
  QVariant value;
};
using ColumnValues = std::vector<ColumnValue>;

// One column of a record whose value a write changes: the value that stands
// and the value written, both as the table keeps them (text, integer, a day as
// "YYYY-MM-DD" text, a blob; an invalid QVariant is NULL, or no record yet).
struct ColumnChange {
  QString column;
  FieldKind kind;
  QVariant before;
  QVariant after;
};

// What a write into the first record of a table will change, decided once by
// comparing every value with the one that stands: the columns whose values
// differ, and whether the table has a record yet (an empty table gets one even
// when no value differs). Nothing else is written.
struct RecordPlan {
  QString name;                       // the table file, as the save names it
  std::optional<std::int64_t> rowid;  // the first record; none: one is added
  std::vector<ColumnChange> changes;  // in the order of the values given
  bool ChangesNothing() const { return rowid.has_value() && changes.empty(); }
};

// While a guard lives, `hook` runs once, right before the first write of
// any save transaction of this thread (SaveTransaction::Writing): the wizard
// keeps the run's restore point there, so a save that finds nothing to change
// never makes one. What the hook throws fails the save before anything is
// written. Guards nest; the innermost is in force.
class BeforeFirstWrite {
 public:
  explicit BeforeFirstWrite(std::function<void()> hook);
  ~BeforeFirstWrite();
  BeforeFirstWrite(const BeforeFirstWrite &) = delete;
  BeforeFirstWrite &operator=(const BeforeFirstWrite &) = delete;
  // Runs the hook in force, once per guard; nothing without a guard.
  static void Reached();

 private:
  std::function<void()> m_hook;
  bool m_ran = false;
  BeforeFirstWrite *m_outer = nullptr;
};

class SaveTransaction {
 public:
  // Opens the files `names` of `files` (the first as the main database) and
  // begins the transaction. Refuses with a TableWriteError naming the file when
  // one is missing, read-only (the file or its folder), not a table, in a
  // journal mode that would not make several files atomic, or held by
  // another program beyond the busy timeout.
  SaveTransaction(const TableFiles &files, const QStringList &names);
  // Rolls back unless committed; never throws. A failed save leaves no
  // journal behind that the next open would not recover.
  ~SaveTransaction();
  SaveTransaction(const SaveTransaction &) = delete;
  SaveTransaction &operator=(const SaveTransaction &) = delete;

  Connection &Db() { return *m_db; }
  // The table of a file as SQL names it: "schema"."table".
  QString Table(const QString &name) const;
  // " ORDER BY" the declared primary key of that table, then rowid: the
  // order of its records.
  QString OrderByKey(const QString &name);

  // Refuses, before anything is written, unless the table of `name` has every
  // column of `columns` with its kind: the cause names the table and the column.
  // (The values of `columns` are not looked at.)
  void RequireColumns(const QString &name, const ColumnValues &columns);

  // What writing values into the first record (in key order) of the table of
  // `name` changes, without writing anything. A value equal to the stored one
  // is left out: a text equal to the stored one (line ends aside) is left as
  // stored, byte for byte, even when Windows-1252 cannot hold it; any other
  // text must be Windows-1252 (StoreError naming the column otherwise).
  RecordPlan PlanFirstRecord(const QString &name, const ColumnValues &values);
  // Writes exactly what the plan says, adding the record when the table had
  // none. Returns whether anything was written.
  bool WriteRecordPlan(const RecordPlan &plan);
  // Plans and writes at once.
  bool WriteFirstRecord(const QString &name, const ColumnValues &values) {
    return WriteRecordPlan(PlanFirstRecord(name, values));
  }

  // Runs part of the save that works on the table of `name`: whatever it
  // throws leaves as a TableWriteError naming that table, with the cause.
  template <class Work>
  void Step(const QString &name, Work &&work) {
    try {
      work();
    } catch (const TableWriteError &) {
      throw;
    } catch (const std::exception &e) {
      throw TableWriteError(DisplayName(name), ErrorCause(e));
    }
  }

  // Every statement that writes is preceded by this: the first one runs the
  // BeforeFirstWrite hook in force. What differs from what stands is written,
  // nothing else, so a save that changes nothing never calls it.
  void Writing();
  bool Wrote() const { return m_wrote; }

  // COMMIT. A failure rolls everything back and is a TableWriteError. A
  // transaction that wrote nothing ends without touching any file. An error
  // the engine reports after the commit can no longer be taken back (every
  // file written, the journals left over as the next open discards them) is
  // no failure: the save is written, and Commit returns.
  void Commit();

 private:
  struct File {
    QString name;                          // as the save names it
    QString path;                          // absolute
    QString schema;                        // "main" or the alias attached
    QString table;                         // the table inside, as stored
    std::optional<quint32> counterBefore;  // the file change counter as the transaction began
  };
  const File &Find(const QString &name) const;
  QString DisplayName(const QString &name) const;
  QString BusyFile() const;
  void CleanUpAfterFailure() noexcept;
  // After a failed COMMIT and its clean-up: whether the files hold the
  // transaction for good (a file written, no journal that the next open
  // plays back). Unknown counts as not.
  bool CommitStood() const noexcept;

  std::vector<File> m_files;
  std::unique_ptr<Connection> m_db;
  std::unique_ptr<Transaction> m_transaction;
  QStringList m_superJournalsBefore;
  bool m_committed = false;
  bool m_wrote = false;
};

}  // namespace q7

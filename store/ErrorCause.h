#pragma once
// The cause of a failure in plain Spanish: which file, and why. Message boxes
// keep their fixed text and show this as their detail; the same sentence goes
// to standard error. No widget header: the store and the window both use it.
#include <QString>

#include <exception>

namespace q7 {

class StoreError;  // store/StoreError.h

enum class CauseKind {
  Missing,        // the file does not exist
  FolderMissing,  // the folder that should hold it does not exist
  ReadOnly,       // read-only attribute (owner write bit clear) or a read-only medium
  NoPermission,   // the system refuses access
  Locked,         // another program holds the file
  NotATable,      // not a table file, or the file lacks its table
  ColumnMissing,  // the table lacks a column the program needs
  DiskFull,       // no room left to write
  RecordMissing,  // the table lacks a record the program needs
  Other,
};

// The sentence for a kind of cause. file is shown relative to the working
// folder when it lies inside it; detail is the column for ColumnMissing, the
// key for RecordMissing and the failure's own words for Other.
QString CauseText(CauseKind kind, const QString &file, const QString &detail = {});

// The kind an SQLite result code (primary or extended) stands for.
CauseKind CauseKindFromSqlite(int code);
// The kind an errno value stands for.
CauseKind CauseKindFromErrno(int error);
// What the file itself shows: Missing, FolderMissing, ReadOnly or NotATable
// (not an SQLite database); Other when it looks sound.
CauseKind CauseKindOfFile(const QString &path);

// The cause a file's own state shows (CauseKindOfFile), for a file that the
// program found unfit before the table layer raised anything.
QString FileCause(const QString &path);

// The cause of a failure of the table layer: the failure's own words when
// they tell (a missing column, a lock, a full disk, a read-only file), else
// what the file shows. Never the engine's raw text with a full path.
QString ErrorCause(const StoreError &error);
// The same for any exception; one that is not a StoreError gives its text.
QString ErrorCause(const std::exception &error);

}  // namespace q7

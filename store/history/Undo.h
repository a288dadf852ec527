#pragma once
// Undoing a save: the newest restore point not yet undone is put back.
//
// 1. Every file must still be as the save left it (its "after" SHA-256, or
//    absent when the save left it absent). When one is not, the suite has used
//    it since: the undo refuses, names the files and writes nothing, unless
//    forced.
// 2. The undo makes a restore point of its own over the same files, so an undo
//    can itself be undone.
// 3. A journal ("q7Folder/Respaldos/deshacer-en-curso.json") names the restore
//    point being put back. Each file is then put back through a temporary file
//    in its own folder, synced and renamed over it (tables with SQLite's
//    exclusive lock held, so no other program is writing them meanwhile), with
//    its permission bits as they were; files the save created are removed.
//    Every step can be done again, so an undo killed half-way is finished by
//    the next undo, which reads the journal first.
// 4. The restore point is marked undone, the undo's own restore point gets its
//    "after" hashes, and the journal is removed.
// No widget header here.
#include "store/history/RestorePoint.h"

#include <QString>
#include <QStringList>

namespace q7 {

// Exit status of the undo command.
enum UndoStatus : int {
  kUndoDone = 0,
  kUndoFailed = 2,
  kUndoRefused = 3,
};

struct UndoResult {
  enum class Outcome {
    Done,      // the restore point was put back
    Finished,  // an undo left half-way was finished (nothing else was done)
    Nothing,   // no restore point left to undo
    Refused,   // files changed since the save; nothing was written
  };
  Outcome outcome = Outcome::Nothing;
  RestorePointInfo point;    // the restore point put back (or refused)
  QString ownPoint;          // name of the restore point the undo made of its own
  QStringList changedFiles;  // Refused: the files, as UndoShownPath names them
  int restored = 0;          // files put back
  int removed = 0;           // files the save had created, removed
};

// Undoes the newest restore point not yet undone in workFolder ("" = the
// current working folder), or finishes an undo left half-way. Throws
// StoreError with the cause when something cannot be read or written, and
// RestorePointRefused, before anything is read through it, when a link lies
// among the restore points.
UndoResult UndoLatest(const QString &workFolder, bool force);

// True while an undo left half-way waits to be finished.
bool UndoUnfinished(const QString &workFolder);

// The files of a restore point that are no longer as the save left them, as
// UndoShownPath names them.
QStringList ChangedSinceSave(const QString &workFolder, const RestorePointInfo &point);

}  // namespace q7

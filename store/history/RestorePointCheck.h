#pragma once
// A restore point is untrusted input: anyone who can write the working folder
// can edit its manifest, its copies and the undo's journal. Before an undo
// writes anything, the whole point is checked, and a point that fails any
// check is refused whole, naming the entry and the reason:
//  - the manifest: a regular file of bounded size, every field of its JSON
//    type, bounded counts and lengths;
//  - the point's folder and its "copias" folder: real folders (no link)
//    inside "q7Folder/Respaldos/" of the working folder;
//  - every path: relative, without "..", and after links are resolved inside
//    the working folder, outside the restore points' folder, naming a regular
//    file or nothing (the one exception is the hotel's table beside the
//    program, recorded with its absolute path);
//  - every copy: a plain name, a regular file (no link) inside the point's
//    "copias" folder whose size and SHA-256 are the recorded ones;
//  - modes: permission bits only (0 to 0777).
// No widget header here.
#include "store/history/RestorePoint.h"
#include "store/StoreError.h"

#include <QHash>
#include <QString>

namespace q7 {

// Why a restore point (or the undo's journal) cannot be trusted.
class RestorePointRefused : public StoreError {
 public:
  // point: its folder name; entry: what failed ("files[3] DataSistema/x.dat",
  // "manifiesto", "diario"); reason: why, in plain Spanish.
  RestorePointRefused(const QString &point, const QString &entry, const QString &reason);
  const QString &Point() const { return m_point; }
  const QString &Entry() const { return m_entry; }
  const QString &Reason() const { return m_reason; }

 private:
  QString m_point, m_entry, m_reason;
};

// Refuses a restore points' folder that is itself a symbolic link, or that
// holds one (a point's folder, a journal or anything else), before anything
// is read or written through it: this program never puts a link there, and
// what one points to lies outside the working folder's restore points.
// Throws RestorePointRefused naming the link; StoreError when the folder
// itself is one.
void RefuseLinkedRestorePoints(const QString &workFolder);

// A file of a restore point as the undo names it to a person: its path in
// the working folder ("DataSistema/q7CEmpresas.dat"), the hotel's table by
// its path beside the program ("EMPRE003/DATA/q7Config.dat"); any other
// path as it is (one a tampered manifest sends elsewhere).
QString UndoShownPath(const QString &workFolder, const QString &path);

// Reads the restore point named `name` of workFolder's restore points and
// checks all of it as above; throws RestorePointRefused.
RestorePointInfo ReadCheckedRestorePoint(const QString &workFolder, const QString &name);

// A restore point's folder name as a journal or a manifest gives it: one
// plain name, not hidden, without separators. Throws RestorePointRefused.
void CheckPointName(const QString &name, const QString &entry);

// The absolute path an undo writes for a manifest path, after the checks
// above (used again right before each write). Throws RestorePointRefused.
QString CheckedUndoTarget(const QString &workFolder, const QString &pointName, const QString &entry,
                          const QString &manifestPath);

// Whether an undo could put a file back: inside the working folder after
// links are resolved and outside the restore points, or the hotel's table
// beside the program. A save leaves the others out of its restore point.
bool UndoCanReach(const QString &workFolder, const QString &path);

// The same question for many paths already looked up (real names on disk,
// absolute, as an installation plan holds them): each folder is resolved
// once, each file then costs one lstat, so thousands of installation files
// cost no more than their folders. A status the caller already read of the
// file (lstat, as FileToKeep::status holds it) spares that lstat.
class UndoReach {
 public:
  explicit UndoReach(const QString &workFolder = {});
  bool CanReach(const QString &lookedUpPath, const KnownStatus &status = {});

 private:
  QString m_work;
  QHash<QString, bool> m_folders;  // folder -> its files may be put back
};

}  // namespace q7

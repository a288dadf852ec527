#pragma once
// Restore points: before a save writes its first byte, a consistent copy of
// every file that save may change is kept in "q7Folder/Respaldos/", in a folder
// named by date, time and module, with a manifest ("manifest.json") that says
// what was saved (module, company, arguments, time) and, per file, where it
// lives, whether it existed, its size and SHA-256 before the save and, once the
// save has ended, its SHA-256 after it, plus the summary of what changed.
//
// A restore point is complete or absent: it is made in a temporary folder
// (".tmp-..." beside the finished ones), every file and the folder are synced
// to disk, and only then is it renamed into place. A temporary folder left by
// a process that was killed is removed the next time restore points are made,
// listed or undone. The newest kRestorePointsKept are kept.
//
// Tables are copied under a read transaction, their bytes read through
// SQLite's own file handle, never while another connection may be writing
// them; the copy is byte for byte the file as it stands, so putting it back
// gives the same bytes. Plain files (the installation log) are copied as they are;
// installation destinations, which the copy replaces through a rename, are
// kept by a hard link to their old inode where the file system allows it; of
// installation sources only the permission bits are kept. No widget header
// here.
#include "store/FileSystem.h"
#include "store/history/ChangePlan.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace q7 {

inline constexpr int kRestorePointsKept = 20;

// ---------------------------------------------------------------------------
// Files a save may change

enum class SavedFileKind {
  Table,  // an SQLite table file: read and copied through SQLite
  Plain,  // any other file, written where it stands: copied as it is
  // A file the save only ever replaces whole, by a new file renamed over it
  // (an installation destination): its old bytes stay in the old inode, which
  // the restore point keeps by a hard link where the file system allows it,
  // and copies where it does not.
  Replaced,
  // A file of which the save may change the permission bits alone (an
  // installation source made read-only): kept by its mode, not its bytes.
  Attributes,
};

// What a caller already knows of a file from a look of its own (lstat, and
// stat for a link), so the restore point need not ask again.
struct KnownStatus {
  bool known = false;    // false: nothing is known, the file system is asked
  bool exists = false;   // something is at the path (a dangling link counts)
  bool link = false;     // the path itself is a symbolic link
  bool regular = false;  // a regular file, or a link to one
  int mode = 0;          // permission bits of that file
  qint64 size = 0;
};

struct FileToKeep {
  QString path;  // absolute, or relative to the working folder
  SavedFileKind kind = SavedFileKind::Plain;
  // The path is absolute and already spelled as on disk (an existing file's
  // real name, or the name a new file gets): it is not looked up again.
  bool lookedUp = false;
  // The file as the caller last saw it. An Attributes file takes its mode and
  // size from here; a Replaced file is kept by what a link to it finds then,
  // whatever was seen before.
  KnownStatus status{};
};

// One file of a restore point, as its manifest records it.
struct RestoreFile {
  QString path;  // relative to the working folder with "/", absolute when outside it
  SavedFileKind kind = SavedFileKind::Plain;
  bool existed = false;
  qint64 size = 0;       // bytes before the save
  QString sha256Before;  // lower-case hex; empty when the file did not exist
  int mode = 0;          // permission bits before the save (the read-only attribute among them)
  QString copy;          // name of the copy inside the restore point; empty when it did not exist
                         // and for Attributes, which keep no bytes
  bool linked = false;   // the copy is a hard link to the file's old inode (Replaced)
  bool afterRecorded = false;
  bool existsAfter = false;
  QString sha256After;  // empty when the file does not exist after the save, and for Attributes
  int modeAfter = 0;    // permission bits after the save
};

struct RestorePointInfo {
  QString folder;       // absolute path of the restore point's folder
  QString name;         // its folder name
  qint64 sequence = 0;  // order of making: higher is newer
  QDateTime time;
  int module = 0;
  QString moduleName;  // "Contabilidad", "Alimentos && Bebidas" ...
  QString company;
  QStringList arguments;
  QString undoes;  // for the restore point an undo makes of its own: the name of the one it undoes
  QList<RestoreFile> files;
  bool afterRecorded = false;  // the save ended and the "after" hashes are recorded
  ChangeSummary summary;
  bool undone = false;
  QDateTime undoneAt;
  QString undoneBy;  // the restore point the undo made of its own

  // "Contabilidad", or "Deshacer Contabilidad" for an undo's own restore point.
  QString Description() const;
};

// What the save is about to do.
struct RestoreRequest {
  QString workFolder;  // "" = the current working folder
  int module = 0;
  QString moduleName;
  QString company;
  QStringList arguments;  // the command line after the program
  QList<FileToKeep> files;
  QString undoes;      // set by the undo for its own restore point
  QString folderName;  // a name fixed beforehand (the undo's journal); "" = from the time and module
};

// Folder name of a restore point: date, time and module, in letters any file
// system takes ("2026-12-12_20-15-33_Contabilidad").
QString RestorePointFolderName(const QDateTime &time, const QString &description);

// "<working folder>/q7Folder/Respaldos/".
QString RestorePointsFolder(const QString &workFolder);

// Makes a restore point of request.files (a file listed twice counts once;
// Table wins over Plain) and prunes the oldest beyond kRestorePointsKept.
// Throws StoreError with the cause when it cannot be made; then nothing of it
// remains. Refuses while an undo is unfinished: a save must not write over
// files an undo is still putting back.
RestorePointInfo MakeRestorePoint(const RestoreRequest &request);

// A restore point being made: its files are kept (links made, tables and
// plain files copied) by the time StartRestorePoint returns, and the rest
// (hashing the linked copies, flushing, writing the manifest and putting the
// point in place) goes on in the background, so a copy can write its
// temporary files meanwhile. Nothing may replace a kept file before InPlace()
// is true or Wait() has returned: until then the point may still be absent.
// Finish() waits for the whole of it and gives the point, or throws what
// MakeRestorePoint would have thrown (and then nothing of the point remains).
// The destructor waits too.
class PendingRestorePoint {
 public:
  ~PendingRestorePoint();
  PendingRestorePoint(const PendingRestorePoint &) = delete;
  PendingRestorePoint &operator=(const PendingRestorePoint &) = delete;
  // Without waiting: true once the point is in place; throws its failure.
  bool InPlace();
  // Waits until the point is in place; throws its failure.
  void Wait();
  // Waits until all of it is done (the oldest points pruned too).
  RestorePointInfo Finish();

  struct State;

 private:
  friend std::unique_ptr<PendingRestorePoint> StartRestorePoint(const RestoreRequest &request);
  explicit PendingRestorePoint(std::shared_ptr<State> state);
  std::shared_ptr<State> m_state;
};
std::unique_ptr<PendingRestorePoint> StartRestorePoint(const RestoreRequest &request);

// A file this process has just written whole, with the SHA-256 of the bytes
// as they were written and what identifies that very file on disk: while the
// file at that path still has this identity, its hash need not be read again.
//
// A copy that ran to its end, every file of it put in place, also gives the
// permission bits each file was left with (`mode`): such a file's status
// after the save is taken from here, without asking the file system. An
// entry without bytes (empty sha256) is a file the copy only read (a source)
// and left with that mode. -1: not known (its attributes were changed).
struct WrittenFile {
  QString sha256;
  quint64 device = 0;
  quint64 inode = 0;
  qint64 size = 0;
  qint64 mtimeNs = 0;
  int mode = -1;
};
using WrittenFiles = QHash<QString, WrittenFile>;  // by absolute path, spelled as on disk

// After the save (ended or failed): the SHA-256 of every file as it stands,
// and the summary of what changed, recorded in the manifest (replaced whole
// through a temporary file and a rename). A Replaced file found in `written`
// with its mode takes its status and hash from there (the copy put it in
// place); one without its mode takes the hash when the file still has the
// identity recorded there; any other is read. An Attributes file found in
// `written` with its mode takes that mode.
// A kept link whose file the save did not replace after all (its copy was
// refused) is turned into a copy of its own first, so no later write to the
// live file can reach the restore point.
void RecordSaveResult(RestorePointInfo &point, const ChangeSummary &summary, const WrittenFiles &written = {});

// Adds to a point already made, before the run writes them, files it did not
// hold yet (an installation run whose country changed after its first
// write): each kept as MakeRestorePoint keeps it, then the manifest is
// replaced whole. Files it holds already are left as they were kept.
void AddToRestorePoint(RestorePointInfo &point, const QList<FileToKeep> &files);

// Whether a restore point whose result is recorded holds no change: every
// file exists after as before, with the same bytes.
bool ChangedNothing(const RestorePointInfo &point);
// Removes a restore point (one that holds no change: nothing to undo).
void DiscardRestorePoint(const RestorePointInfo &point);

// Complete restore points, newest first. Removes half-made ones first.
QList<RestorePointInfo> ListRestorePoints(const QString &workFolder);
// Reads one restore point's manifest; throws StoreError.
RestorePointInfo ReadRestorePoint(const QString &folder);
// The manifest of a restore point folder as JSON (at most
// kManifestMaxBytes, a regular file); throws StoreError.
inline constexpr qint64 kManifestMaxBytes = qint64{64} * 1024 * 1024;
QJsonObject ReadManifestJson(const QString &folder);
// A manifest's JSON as a restore point of that folder. The values are taken
// as they come: store/history/RestorePointCheck.h judges them.
RestorePointInfo RestorePointFromJson(const QJsonObject &manifest, const QString &folder);
// Writes a restore point's manifest through a temporary file and a rename.
void WriteManifest(const RestorePointInfo &point);

// Removes temporary folders left by a process that ended half-way.
void RemoveHalfMadeRestorePoints(const QString &workFolder);

// The SHA-256 (lower-case hex) of a file as it stands; a table is read
// through SQLite under a read transaction (a hot journal is rolled back
// first). Empty when the file does not exist. Throws StoreError.
QString FileSha256(const QString &path, SavedFileKind kind);

// Copies a table file byte for byte through SQLite (under a read
// transaction) to `copy`, which must not exist yet.
// Returns the SHA-256 of the bytes. Throws StoreError.
QString CopyTableFile(const QString &source, const QString &copy);

// The path a manifest records for a file, and back.
QString ManifestPath(const QString &workFolder, const QString &absolutePath);
QString AbsoluteManifestPath(const QString &workFolder, const QString &manifestPath);

// Serialises the making, listing and undoing of restore points of one
// working folder between processes: a kernel lock (fcntl) on the file
// "q7Folder/Respaldos/.bloqueo", released by the kernel when the process
// ends however it ends. What the file holds is never read, so a file left
// behind never blocks. Re-entrant within a process. Throws StoreError naming
// the program that holds it, when the kernel tells, after a few seconds.
class RestorePointLock {
 public:
  explicit RestorePointLock(const QString &workFolder);
  ~RestorePointLock();
  RestorePointLock(const RestorePointLock &) = delete;
  RestorePointLock &operator=(const RestorePointLock &) = delete;

 private:
  QString m_key;
};

// Test hook: called with the name of each step of making a restore point, of
// recording the save's result and of an undo, after that step is on disk. A
// test ends the process there to see what a kill at that point leaves.
using RestorePointHook = std::function<void(const QString &step)>;
void SetRestorePointHookForTests(RestorePointHook hook);
void ReachedRestorePointStage(const QString &step);

}  // namespace q7

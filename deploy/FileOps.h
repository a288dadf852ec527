#pragma once
// File-system operations of the installation copy, with the behaviour of the
// suite's original platform on a POSIX file system:
// - names are matched without regard to letter case, and a replaced file keeps
//   the name it had;
// - the read-only attribute is the owner write bit, and this program refuses to
//   write a read-only file, or to create, replace or remove anything in a
//   folder whose owner write bit is clear, even when it runs as root;
// - a copy replaces its destination through a temporary file that is flushed
//   and renamed over it, so an interrupted copy leaves the old file whole;
// - a file this program holds open as a table is in use and is not replaced.
// No widget header here.
#include "store/ErrorCause.h"
#include "store/history/RestorePoint.h"

#include <QString>

#include <functional>
#include <optional>

#include <map>
#include <vector>
#include <set>
#include <stdexcept>
#include <string>

#include <sys/stat.h>

namespace q7 {

class FolderIndex;

// True when the path (matched without regard to case) names an existing
// regular file; folders, devices and pipes do not count.
bool IsExistingFile(const QString &path);

// True when the file exists and its owner write bit is clear.
bool IsReadOnlyFile(const QString &path);

// Sets the attributes of a regular file to none (owner write bit set again) or
// to read-only alone (every write bit cleared). Folders, symbolic links and
// missing files are left alone (a link's target is not the file named);
// failures are ignored, as the caller expects.
void ClearFileAttributes(const QString &path);
void SetFileReadOnly(const QString &path);

// Copies `source` over `destination`, replacing an existing destination.
// Returns false, with the reason in *why, when the copy is refused: missing or
// unreadable source, missing or read-only destination folder, read-only
// destination, a destination or source that is in use, a table file with a
// journal beside it, or any write error. The destination's permission bits
// and modification time are taken from the source, as an ordinary file copy
// does.
bool CopyFileOver(const QString &source, const QString &destination, QString *why = nullptr);

// Opens the file for reading and writing and returns its length in bytes.
// Throws std::runtime_error when the file is missing, is not a regular file, is
// read-only, is in use as a table, or cannot be opened.
qint64 FileLengthOpenedForWriting(const QString &path);

// The copies of one installation, put in place in batches. Each copy is
// written to a temporary file in its destination's folder, and the disk
// starts writing it at once; when a batch is full (or a later copy reads or
// replaces one of its files, or the installation ends), its files are
// flushed together and only then renamed over their destinations, in the
// order they were made. So the disk writes while the next files are read,
// and waits once per batch instead of once per file. Each folder is flushed
// once, after all the renames into it. Until its rename a destination is
// untouched; after it, it is whole and new, its bytes already on the disk.
// A kill leaves only temporary files, which the next copy into the folder
// removes.
class CopyBatch {
 public:
  // window: how many copies a batch holds at most (it is also put in place
  // once its files hold kBatchBytes).
  explicit CopyBatch(std::size_t window = 256) : m_window(window) {}
  static constexpr qint64 kBatchBytes = qint64{64} * 1024 * 1024;
  CopyBatch(const CopyBatch &) = delete;
  CopyBatch &operator=(const CopyBatch &) = delete;
  // Puts in place what still waits and flushes the folders; a failure here is
  // lost, so callers that must know call Finish first.
  ~CopyBatch();

  // A copy of `size` bytes written to `temp` (open as fd, write-back
  // started, on the file system `device`) for `destination` in `folder`: it
  // waits for its batch to be put in place. Never throws: a failure is kept
  // for ThrowIfFailed.
  void Add(int fd, std::string temp, std::string destination, std::string folder, qint64 size, dev_t device);
  // Puts every waiting copy in place first when the path (as spelled, or the
  // native bytes) is the destination of one: a later step reads what was
  // copied, not what stood before.
  // True when it did.
  bool SettleIfWaiting(const QString &path);
  // Puts every waiting copy in place, then flushes every folder once.
  void Finish();
  // Throws std::runtime_error, naming the file and the reason, when a copy
  // could not be flushed or renamed (its destination then stayed as it was).
  void ThrowIfFailed() const;
  // What must be so before the first copy is put in place (the restore point
  // of the copy in place). A full batch asks it without waiting, and while it
  // says no the copies go on being written and wait, up to kMaxWaiting of
  // them; putting copies in place waits for it. What it throws ends the copy:
  // the waiting copies are dropped, their destinations left as they were, and
  // ThrowIfFailed throws it.
  using Gate = std::function<bool(bool wait)>;
  // The folders' listings of the run: a journal that no listing holds is
  // not asked for, file by file.
  void SetIndex(const FolderIndex *index) { m_index = index; }
  const FolderIndex *Index() const { return m_index; }
  // The folder's own status, asked once per batch run.
  bool FolderStatus(const std::string &nativeFolder, struct stat &st);
  void SetGate(Gate gate) { m_gate = std::move(gate); }
  static constexpr std::size_t kMaxWaiting = 512;
  // True the first time a folder is named: its leftovers of an interrupted
  // earlier copy are then removed once per batch.
  bool FirstVisit(const std::string &nativeFolder) { return m_visited.insert(nativeFolder).second; }

 private:
  struct Waiting {
    int fd;
    std::string temp, destination, folder;
    dev_t device;
  };
  void PutAllInPlace();
  bool GateOpen(bool wait);

  std::size_t m_window;
  std::vector<Waiting> m_waiting;
  qint64 m_waitingBytes = 0;
  std::set<std::string> m_waitingDestinations;
  std::set<std::string> m_folders;
  std::set<std::string> m_visited;
  std::string m_failure;
  Gate m_gate;
  const FolderIndex *m_index = nullptr;
  std::map<std::string, struct stat> m_folderStatus;
};

// The same operations on paths already looked up: each path is taken exactly
// as spelled, and nothing lists a folder.
namespace spelled {

// True when the path names a regular file (a link to one counts).
bool IsExistingFile(const QString &path);

// True when the folder exists and its owner write bit is clear.
bool IsReadOnlyFolder(const QString &folder);

// A table this program holds open, or a file with a pending journal beside
// it: it is neither replaced nor copied, and its attributes stay as they are.
bool IsFileInUse(const QString &path);

void ClearFileAttributes(const QString &path);
void SetFileReadOnly(const QString &path);
// `known`, when given, is the file's status as just read by the caller: the
// file is still opened for writing (what refuses it refuses the measure),
// and its length is the one known.
qint64 FileLengthOpenedForWriting(const QString &path, const struct stat *known = nullptr);

// A destination's status as the caller has just read it: nullopt when
// nothing is there.
using KnownDestination = std::optional<struct stat>;

// As CopyFileOver; with `batch`, the copy is put in place by the batch (see
// CopyBatch) instead of being flushed and renamed at once. With `written`, the SHA-256 of
// the bytes as they were copied and the identity of the new file are stored
// there: the copy reads each byte once, and its hash comes with it.
// `knownSource`, when given, is the source's status as just read by the
// caller (a regular file), and it is not asked again; so is
// `knownDestination`. `written` also gets the permission bits the new file
// has. `failure`, when given, gets the kind of cause of a refusal: the
// destination folder missing (FolderMissing), a read-only destination or
// folder (ReadOnly), a full disk (DiskFull), what errno said otherwise.
bool CopyFileOver(const QString &source, const QString &destination, CopyBatch *batch, QString *why = nullptr,
                  WrittenFile *written = nullptr, const struct stat *knownSource = nullptr,
                  const KnownDestination *knownDestination = nullptr, CauseKind *failure = nullptr);

}  // namespace spelled

}  // namespace q7

#pragma once
// The few file-system operations every writer of the program shares: the
// working folder as one absolute path, the system's own words for an error,
// the flush of a folder after a rename into it, and a file replaced whole or
// not at all. The restore points, the undo, the installation copy and the
// answers writer all write through AtomicFile, so a kill leaves every file
// either as it was or as it was meant to be. No widget header here.
#include <QByteArray>
#include <QString>

#include <cerrno>
#include <string>

namespace q7 {

// The working folder: the one given, or the current one when empty,
// absolute and without "." or ".." steps.
QString WorkFolderPath(const QString &workFolder = {});

// The operating system's words for an error number ("No such file or
// directory", in the user's language when the system has it).
QString NativeErrorText(int error = errno);

// Flushes a folder's entries to the disk (after a rename, a creation or a
// removal in it). A folder that cannot be opened or flushed changes nothing:
// the files themselves were flushed before.
void SyncFolder(const QString &folder);
void SyncFolderNative(const std::string &nativeFolder);

// A file written whole or not at all: the bytes go to a temporary file in the
// destination's folder, which Commit flushes, gives its permission bits and
// renames over the destination, then flushes the folder. Until Commit the
// destination is untouched. The temporary file is `tempPath`: a name ending
// in "XXXXXX" gets six random characters there (whoever next writes in the
// folder removes such leftovers of a kill by their pattern); any other name is
// taken as it is, a leftover of a kill at it removed first. By default it is
// ".NAME.q7tmp" beside the destination. Errors throw StoreError naming the
// file and the system's reason.
class AtomicFile {
 public:
  explicit AtomicFile(const QString &destination, const QString &tempPath = {});
  ~AtomicFile();  // removes the temporary file unless it was committed or released
  AtomicFile(const AtomicFile &) = delete;
  AtomicFile &operator=(const AtomicFile &) = delete;

  int Handle() const { return m_fd; }
  const std::string &TempNative() const { return m_temp; }
  const std::string &DestinationNative() const { return m_destination; }
  const std::string &FolderNative() const { return m_folder; }

  void Write(const char *data, std::size_t size);
  void Write(const QByteArray &bytes) { Write(bytes.constData(), static_cast<std::size_t>(bytes.size())); }

  // Permission bits only (set-user-id, set-group-id and sticky never);
  // without a call the file gets 0666 less the process's umask.
  void SetMode(int mode);
  // Flushes the bytes, renames the file over the destination and, unless
  // told otherwise, flushes the folder.
  void Commit(bool syncFolder = true);
  // Hands the open temporary file to the caller (who flushes and renames it
  // later, with others): this object then neither removes nor closes it.
  void Release();

 private:
  [[noreturn]] void Fail(const QString &what, const std::string &path) const;

  std::string m_destination, m_folder, m_temp;
  int m_fd = -1;
  bool m_done = false;
};

// Writes `bytes` as the whole new content of `path` through AtomicFile;
// mode < 0 keeps the permission bits of the file replaced (a new file gets
// 0666 less the umask).
void WriteFileAtomically(const QString &path, const QByteArray &bytes, int mode = -1);

}  // namespace q7

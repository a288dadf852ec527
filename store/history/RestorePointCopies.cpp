// Restore points: the kept files, copied (a table through SQLite), linked
// or kept by their mode alone, and hashed.
#include "store/history/RestorePoint.h"

#include "store/FileSystem.h"
#include "store/StoreError.h"
#include "store/history/RestorePointParts.h"
#include "store/history/Sha256.h"
#include "store/sqlite/ReadSnapshot.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <thread>
#include <mutex>
#include <atomic>
#include <cerrno>
#include <vector>

namespace q7 {

using namespace restore_point_parts;

namespace {

constexpr qint64 kChunk = qint64{64} * 1024;

// Flushes a file written and closed to disk.
void FsyncFile(const QString &path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw StoreError(QStringLiteral("No se puede abrir para sincronizar: ") + NativeError(), path);
  const int rc = ::fsync(fd);
  ::close(fd);
  if (rc != 0) throw StoreError(QStringLiteral("No se puede sincronizar con el disco: ") + NativeError(), path);
}

QString PlainSha256(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw StoreError(QStringLiteral("No se puede leer: ") + file.errorString(), path);
  Sha256 hash;
  while (!file.atEnd()) {
    const QByteArray chunk = file.read(kChunk);
    if (chunk.isEmpty() && file.error() != QFileDevice::NoError)
      throw StoreError(QStringLiteral("No se puede leer: ") + file.errorString(), path);
    hash.Add(chunk);
  }
  return hash.Hex();
}

struct CopyResult {
  qint64 size = 0;
  QString sha256;
  int mode = 0;  // permission bits of a kept link
};

// Copies a plain file into `copy` (a new file), hashing on the way, and syncs it.
CopyResult CopyPlain(const QString &source, const QString &copy) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) throw StoreError(QStringLiteral("No se puede leer: ") + in.errorString(), source);
  QFile out(copy);
  if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
    throw StoreError(QStringLiteral("No se puede crear la copia: ") + out.errorString(), copy);
  Sha256 hash;
  CopyResult result;
  while (!in.atEnd()) {
    const QByteArray chunk = in.read(kChunk);
    if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
      throw StoreError(QStringLiteral("No se puede leer: ") + in.errorString(), source);
    if (out.write(chunk) != chunk.size())
      throw StoreError(QStringLiteral("No se puede escribir la copia: ") + out.errorString(), copy);
    hash.Add(chunk);
    result.size += chunk.size();
  }
  if (!out.flush()) throw StoreError(QStringLiteral("No se puede escribir la copia: ") + out.errorString(), copy);
  out.close();
  FsyncFile(copy);
  result.sha256 = hash.Hex();
  return result;
}

// Keeps a file that the save replaces through a rename: a hard link to its
// inode, which the rename leaves as it is. Its bytes are read once, for the
// hash. Any of them still waiting in memory are written out here, without a
// flush of the disk's cache of its own: the flush of the copies' folder,
// which also puts the links on disk, covers them all at once. False when the
// file system takes no link here (another file system, or one without hard
// links); the caller then copies.
// Reads a kept file once: its size, permission bits and SHA-256 into
// `result`, and the disk starts writing what of it is not written yet (the
// point waits for all its links at once, FlushLinkedFiles, before its
// manifest names them). The link is the file as it stood when it was made,
// whatever was seen of it before; anything but a regular file (a pipe or a
// device linked in its place) is refused, without waiting on it.
void HashKept(const QString &copy, const QString &source, CopyResult &result) {
  const int fd = ::open(QFile::encodeName(copy).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) throw StoreError(QStringLiteral("No se puede leer: ") + NativeError(), source);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw StoreError(QStringLiteral("No es un archivo regular"), source);
  }
  result.mode = static_cast<int>(st.st_mode & 07777);
  Sha256 hash;
  std::vector<char> buffer(std::size_t{256} * 1024);
  result.size = 0;
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const QString why = NativeError();
      ::close(fd);
      throw StoreError(QStringLiteral("No se puede leer: ") + why, source);
    }
    if (got == 0) break;
    hash.Add(buffer.data(), static_cast<std::size_t>(got));
    result.size += got;
  }
  ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  ::close(fd);
  result.sha256 = hash.Hex();
}

// Keeps a file the save replaces through a rename by a hard link to it (its
// old bytes stay in the old inode). False where the file system cannot link
// (another file system): the caller copies instead. The link's hash is left
// to HashLinkedCopies, which reads the links of a point side by side.
bool LinkKept(const QString &source, const QString &copy, int *error = nullptr) {
  const bool linked = ::linkat(AT_FDCWD, QFile::encodeName(source).constData(), AT_FDCWD,
                               QFile::encodeName(copy).constData(), AT_SYMLINK_FOLLOW) == 0;
  if (error) *error = linked ? 0 : errno;
  return linked;
}

}  // namespace

namespace restore_point_parts {

// Hashes the linked copies of a point not hashed yet, on as many threads as
// the machine has cores (two at most: the disk and the hashing overlap): the
// first error ends the work and is thrown.
void HashLinkedCopies(QList<RestoreFile> &files, const QString &copies, const QString &work) {
  std::vector<RestoreFile *> pending;
  for (RestoreFile &file : files)
    if (file.linked && file.sha256Before.isEmpty()) pending.push_back(&file);
  if (pending.empty()) return;
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failureMutex;
  auto worker = [&] {
    for (std::size_t i = next++; i < pending.size(); i = next++) {
      {
        std::lock_guard<std::mutex> guard(failureMutex);
        if (failure) return;
      }
      RestoreFile &file = *pending[i];
      try {
        CopyResult result;
        HashKept(copies + u'/' + file.copy, AbsoluteManifestPath(work, file.path), result);
        file.size = result.size;
        file.sha256Before = result.sha256;
        file.mode = result.mode;
      } catch (...) {
        std::lock_guard<std::mutex> guard(failureMutex);
        if (!failure) failure = std::current_exception();
        return;
      }
    }
  };
  const unsigned threads = std::min<unsigned>(2, std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::thread> helpers;
  for (unsigned t = 1; t < threads && t < pending.size(); ++t) helpers.emplace_back(worker);
  worker();
  for (std::thread &helper : helpers) helper.join();
  if (failure) std::rethrow_exception(failure);
}

// The bytes of every linked file are on the disk before the point is in
// place: one flush of the file system they share with the point, where one
// wait per file would wait for the disk once per file.
void FlushLinkedFiles(const QList<RestoreFile> &files, const QString &copies) {
  if (std::none_of(files.begin(), files.end(), [](const RestoreFile &f) { return f.linked; })) return;
  const int fd = ::open(QFile::encodeName(copies).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw StoreError(QStringLiteral("No se puede abrir para sincronizar: ") + NativeError(), copies);
  const int synced = ::syncfs(fd);
  const QString why = synced != 0 ? NativeError() : QString();
  ::close(fd);
  if (synced != 0) throw StoreError(QStringLiteral("No se puede sincronizar con el disco: ") + why, copies);
}

// How fully a kind keeps a file: lower keeps more.
int KeepRank(SavedFileKind kind) {
  switch (kind) {
    case SavedFileKind::Table: return 0;
    case SavedFileKind::Plain: return 1;
    case SavedFileKind::Replaced: return 2;
    case SavedFileKind::Attributes: return 3;
  }
  return 1;
}

}  // namespace restore_point_parts

namespace {

// Copies a table under the read transaction of `reader`, which no writer can
// commit past: its bytes, read through SQLite's own file handle (opening
// another handle on the file and closing it would drop the process's locks
// on it), are written to the copy and hashed on the way. The copy is the file
// byte for byte, as an undo puts it back.
CopyResult CopyTable(ReadSnapshot &reader, const QString &copy) {
  CopyResult result;
  result.size = reader.Size();
  QFile out(copy);
  if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
    throw StoreError(QStringLiteral("No se puede crear la copia: ") + out.errorString(), copy);
  Sha256 hash;
  reader.ReadAll([&](const QByteArray &chunk) {
    if (out.write(chunk) != chunk.size())
      throw StoreError(QStringLiteral("No se puede escribir la copia: ") + out.errorString(), copy);
    hash.Add(chunk);
  });
  if (!out.flush()) throw StoreError(QStringLiteral("No se puede escribir la copia: ") + out.errorString(), copy);
  out.close();
  result.sha256 = hash.Hex();
  FsyncFile(copy);
  return result;
}

}  // namespace

// ------------------------------------------------------------ hashing

QString FileSha256(const QString &path, SavedFileKind kind) {
  if (!QFileInfo(path).isFile()) return {};
  if (kind == SavedFileKind::Table) {
    try {
      ReadSnapshot reader(path);
      Sha256 hash;
      reader.ReadAll([&](const QByteArray &chunk) { hash.Add(chunk); });
      return hash.Hex();
    } catch (const StoreError &e) {
      // A file that is no database (any more) is read as it is.
      if (!e.IsNotADatabase()) throw;
    }
  }
  return PlainSha256(path);
}

QString CopyTableFile(const QString &source, const QString &copy) {
  ReadSnapshot reader(source);
  return CopyTable(reader, copy).sha256;
}

// ------------------------------------------------------------ making

namespace restore_point_parts {

// Keeps one file in a point's copies folder as `kind` asks, as the index-th
// copy: its mode alone, a link to it (a file the save replaces through a
// rename), a consistent copy of a table, or a copy of its bytes.
//
// Of an Attributes file whose status the caller knows, that status is
// recorded. A Replaced file is linked first, without a look of its own: the
// link holds whatever stands at the path at that moment (a file that changed
// or appeared since the caller looked included), and its status is read from
// the link when it is hashed. Only where no link can be made is it looked at
// and copied.
RestoreFile KeepFile(const QString &work, const QString &copies, const QString &absolute, SavedFileKind kind, int index,
                     const KnownStatus &known) {
  RestoreFile file;
  file.path = ManifestPath(work, absolute);
  file.kind = kind;
  if (kind == SavedFileKind::Attributes && known.known) {
    file.existed = known.exists && known.regular;
    if (file.existed) {
      file.mode = known.mode & 07777;
      file.size = known.size;
    }
    return file;
  }
  const QString copyName =
      QStringLiteral("%1_%2").arg(index, 3, 10, QLatin1Char('0')).arg(QFileInfo(absolute).fileName());
  // What was seen to be no regular file (a folder, a pipe) is not linked:
  // the look below leaves it out, as it leaves out anything else.
  if (kind == SavedFileKind::Replaced && !(known.known && known.exists && !known.regular)) {
    int error = 0;
    if (LinkKept(absolute, copies + u'/' + copyName, &error)) {
      // Size, mode and hash come from the link (HashLinkedCopies).
      file.existed = true;
      file.linked = true;
      file.copy = copyName;
      return file;
    }
    if (error == ENOENT || error == ENOTDIR) return file;  // nothing there: it did not exist
    // Another file system, or a file that takes no link: looked at below.
  }
  struct stat st {};
  file.existed = ::stat(QFile::encodeName(absolute).constData(), &st) == 0 && S_ISREG(st.st_mode);
  if (file.existed && kind == SavedFileKind::Attributes) {
    file.mode = static_cast<int>(st.st_mode & 07777);
    file.size = static_cast<qint64>(st.st_size);
  } else if (file.existed) {
    file.mode = static_cast<int>(st.st_mode & 07777);
    file.copy = copyName;
    const QString copy = copies + u'/' + file.copy;
    CopyResult copied;
    // A linked copy is hashed afterwards, with the point's other links.
    if (kind == SavedFileKind::Replaced) file.linked = LinkKept(absolute, copy);
    bool asTable = kind == SavedFileKind::Table;
    if (asTable) {
      try {
        ReadSnapshot reader(absolute);
        copied = CopyTable(reader, copy);
      } catch (const StoreError &e) {
        if (!e.IsNotADatabase()) throw;
        QFile::remove(copy);
        asTable = false;
      }
    }
    if (!asTable && !file.linked) copied = CopyPlain(absolute, copy);
    if (!file.linked) {
      file.size = copied.size;
      file.sha256Before = copied.sha256;
    }
  }
  return file;
}

// A kept link that is still the live file (the save did not replace it) is
// replaced by a copy of its own, through a temporary file and a rename, so
// it is a link or a copy of the same bytes at every moment. True when it was.
bool Unshare(const QString &kept, const struct stat &live) {
  struct stat st {};
  if (::stat(QFile::encodeName(kept).constData(), &st) != 0 || st.st_dev != live.st_dev || st.st_ino != live.st_ino)
    return false;
  const QString temp =
      QFileInfo(kept).absolutePath() + QStringLiteral("/.") + QFileInfo(kept).fileName() + QStringLiteral(".tmp");
  QFile::remove(temp);
  CopyPlain(kept, temp);
  if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(kept).constData()) != 0) {
    const QString why = NativeError();
    QFile::remove(temp);
    throw StoreError(QStringLiteral("No se puede reemplazar: ") + why, kept);
  }
  return true;
}

}  // namespace restore_point_parts

}  // namespace q7

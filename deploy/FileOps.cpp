#include "deploy/FileOps.h"

#include "deploy/FolderIndex.h"

#include <QFile>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "store/ErrorCause.h"
#include "store/FileSystem.h"
#include "store/Paths.h"
#include "store/StoreError.h"
#include "store/history/Sha256.h"
#include "store/sqlite/TableHandle.h"

namespace q7 {

namespace {

// Paths are looked up without regard to letter case; what does not exist
// keeps the spelling it was formed with. A name with a NUL in it names no
// file and is not looked up.
QString ResolveFilePath(const QString &path) { return path.contains(QChar(u'\0')) ? path : ResolveExistingPath(path); }

// The bytes the operating system gets for a path; false for a path that no
// file can have (an embedded NUL would silently cut the name short).
bool NativePath(const QString &path, std::string &out) {
  if (path.isEmpty() || path.contains(QChar(u'\0'))) return false;
  const QByteArray bytes = QFile::encodeName(path);
  out.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
  return true;
}

bool StatPath(const QString &path, struct stat &st) {
  std::string native;
  return NativePath(path, native) && ::stat(native.c_str(), &st) == 0;
}

bool ExistsExactly(const QString &path) {
  struct stat st;
  return StatPath(path, st);
}

// A table file of this program is in use while a table handle holds it open.
bool InUseAsTable(const QString &resolvedPath) { return IsTableFileOpen(resolvedPath); }

// A rollback journal or write-ahead log beside a file means its last
// transaction is still pending: SQLite would replay that journal onto
// whatever file then carries the name, so such a file is neither copied nor
// replaced.
bool HasPendingJournal(const QString &resolvedPath, const FolderIndex *index = nullptr) {
  const auto exists = [&](const QString &path) { return (!index || index->MayExist(path)) && ExistsExactly(path); };
  return exists(resolvedPath + QStringLiteral("-journal")) || exists(resolvedPath + QStringLiteral("-wal"));
}

QString ErrnoText(int err) { return NativeErrorText(err); }

// Copies the open source into the temporary file, adding the bytes to `hash`
// when there is one; false on a read error (a write error throws StoreError).
bool CopyContent(int from, AtomicFile &to, Sha256 *hash) {
  static thread_local std::vector<char> buffer(std::size_t{256} * 1024);
  for (;;) {
    const ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) return true;
    if (hash) hash->Add(buffer.data(), static_cast<size_t>(got));
    to.Write(buffer.data(), static_cast<size_t>(got));
  }
}

}  // namespace

CopyBatch::~CopyBatch() { Finish(); }

void CopyBatch::Add(int fd, std::string temp, std::string destination, std::string folder, qint64 size, dev_t device) {
  m_waitingDestinations.insert(destination);
  m_waiting.push_back({fd, std::move(temp), std::move(destination), std::move(folder), device});
  m_waitingBytes += size;
  if (m_waiting.size() < m_window && m_waitingBytes < kBatchBytes) return;
  if (m_waiting.size() < kMaxWaiting && !GateOpen(false)) return;
  PutAllInPlace();
}

bool CopyBatch::GateOpen(bool wait) {
  if (!m_gate) return true;
  try {
    if (!m_gate(wait)) return false;
  } catch (const std::exception &error) {
    if (m_failure.empty()) m_failure = error.what();
  }
  m_gate = nullptr;
  return true;
}

void CopyBatch::PutAllInPlace() {
  if (m_waiting.empty()) return;
  GateOpen(true);
  // The batch's files are flushed together: one flush of each file system
  // they lie on (their write-back started as each was written), where a
  // flush per file would wait for the disk once per file. syncfs reports a
  // write-back error of any file of that file system since the last flush.
  std::set<dev_t> flushed;
  std::set<dev_t> failed;
  int err = 0;
  for (const Waiting &copy : m_waiting) {
    if (!flushed.insert(copy.device).second) continue;
    if (::syncfs(copy.fd) != 0) {
      err = errno;
      failed.insert(copy.device);
    }
  }
  for (Waiting &copy : m_waiting) {
    // After the first failure the disk is not trusted: what waits is
    // dropped, its destinations stay as they were.
    bool ok = m_failure.empty() && failed.count(copy.device) == 0;
    if (::close(copy.fd) != 0 && ok) ok = false, err = errno;
    if (ok && ::rename(copy.temp.c_str(), copy.destination.c_str()) != 0) ok = false, err = errno;
    if (!ok) {
      ::unlink(copy.temp.c_str());
      if (m_failure.empty())
        m_failure =
            "No se pudo poner en su lugar " + copy.destination + ": " + NativeErrorText(err ? err : EIO).toStdString();
      continue;
    }
    m_folders.insert(copy.folder);
  }
  m_waiting.clear();
  m_waitingDestinations.clear();
  m_waitingBytes = 0;
}

bool CopyBatch::SettleIfWaiting(const QString &path) {
  if (m_waitingDestinations.empty()) return false;
  std::string native;
  if (!NativePath(path, native) || m_waitingDestinations.count(native) == 0) return false;
  PutAllInPlace();
  return true;
}

bool CopyBatch::FolderStatus(const std::string &nativeFolder, struct stat &st) {
  const auto known = m_folderStatus.find(nativeFolder);
  if (known != m_folderStatus.end()) {
    st = known->second;
    return true;
  }
  if (::stat(nativeFolder.c_str(), &st) != 0) return false;
  m_folderStatus.emplace(nativeFolder, st);
  return true;
}

void CopyBatch::Finish() {
  PutAllInPlace();
  for (const std::string &folder : m_folders) SyncFolderNative(folder);
  m_folders.clear();
}

void CopyBatch::ThrowIfFailed() const {
  if (!m_failure.empty()) throw std::runtime_error(m_failure);
}

namespace spelled {

bool IsExistingFile(const QString &path) {
  struct stat st;
  return StatPath(path, st) && S_ISREG(st.st_mode);
}

bool IsReadOnlyFolder(const QString &folder) {
  struct stat st;
  return StatPath(folder, st) && S_ISDIR(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

bool IsFileInUse(const QString &path) { return ExistsExactly(path) && (InUseAsTable(path) || HasPendingJournal(path)); }

void ClearFileAttributes(const QString &path) {
  std::string native;
  struct stat st;
  if (!NativePath(path, native) || ::lstat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  ::chmod(native.c_str(), (st.st_mode & 07777) | S_IWUSR);
}

void SetFileReadOnly(const QString &path) {
  std::string native;
  struct stat st;
  if (!NativePath(path, native) || ::lstat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  ::chmod(native.c_str(), st.st_mode & 07777 & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH));
}

// A copy killed between its temporary file and the rename leaves
// ".q7copy-XXXXXX" behind (mkstemp's six characters); the next copy into the
// same folder removes such leftovers. Nothing else is touched.
static void RemoveStaleCopies(const std::string &folderNative) {
  DIR *dir = ::opendir(folderNative.c_str());
  if (!dir) return;
  static const char prefix[] = ".q7copy-";
  const std::size_t prefixLength = sizeof prefix - 1;
  // readdir is safe here: each thread reads its own directory stream.
  while (const dirent *entry = ::readdir(dir)) {  // NOLINT(concurrency-mt-unsafe)
    const std::string name = entry->d_name;
    if (name.size() != prefixLength + 6 || name.compare(0, prefixLength, prefix) != 0) continue;
    if (!std::all_of(name.begin() + prefixLength, name.end(), [](unsigned char c) { return std::isalnum(c) != 0; }))
      continue;
    std::string path = folderNative;
    path += '/';
    path += name;
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
  }
  ::closedir(dir);
}

bool CopyFileOver(const QString &from, const QString &to, CopyBatch *batch, QString *why, WrittenFile *written,
                  const struct stat *knownSource, const KnownDestination *knownDestination, CauseKind *failure) {
  auto refuse = [why, failure](const QString &reason, CauseKind kind = CauseKind::Other) {
    if (why) *why = reason;
    if (failure) *failure = kind;
    return false;
  };
  // A system call's failure, by what its errno says.
  auto refuseErrno = [&refuse](int err) { return refuse(ErrnoText(err), CauseKindFromErrno(err)); };

  std::string fromNative;
  struct stat fromStat;
  if (knownSource) fromStat = *knownSource;
  if (!NativePath(from, fromNative) || (!knownSource && ::stat(fromNative.c_str(), &fromStat) != 0) ||
      !S_ISREG(fromStat.st_mode))
    return refuse(QStringLiteral("no existe el archivo de origen"), CauseKind::Missing);
  const FolderIndex *index = batch ? batch->Index() : nullptr;
  if (InUseAsTable(from) || HasPendingJournal(from, index))
    return refuse(QStringLiteral("el archivo de origen está en uso"), CauseKind::Locked);

  std::string toNative;
  if (!NativePath(to, toNative) || to.endsWith(u'/')) return refuse(QStringLiteral("nombre de destino no válido"));
  // A name its folder's listing does not hold is a new file: not asked for.
  struct stat toStat;
  const bool toExists = knownDestination ? knownDestination->has_value() && (toStat = **knownDestination, true)
                                         : (!index || index->MayExist(to)) && ::stat(toNative.c_str(), &toStat) == 0;
  if (toExists) {
    if (!S_ISREG(toStat.st_mode)) return refuse(QStringLiteral("el destino no es un archivo"));
    if ((toStat.st_mode & S_IWUSR) == 0)
      return refuse(QStringLiteral("el destino es de solo lectura"), CauseKind::ReadOnly);
    if (InUseAsTable(to) || HasPendingJournal(to, index))
      return refuse(QStringLiteral("el archivo de destino está en uso"), CauseKind::Locked);
  }

  const qsizetype slash = to.lastIndexOf(u'/');
  const QString folder = slash < 0 ? QStringLiteral(".") : (slash == 0 ? QStringLiteral("/") : to.left(slash));
  std::string folderNative;
  struct stat folderStat;
  if (!NativePath(folder, folderNative) ||
      !(batch ? batch->FolderStatus(folderNative, folderStat) : ::stat(folderNative.c_str(), &folderStat) == 0) ||
      !S_ISDIR(folderStat.st_mode))
    return refuse(QStringLiteral("no existe la carpeta de destino"), CauseKind::FolderMissing);
  // Root may write into any folder; the attribute holds for everyone.
  if ((folderStat.st_mode & S_IWUSR) == 0)
    return refuse(QStringLiteral("la carpeta de destino es de solo lectura"), CauseKind::ReadOnly);
  // A copy still waiting in the batch for this destination or source is put
  // in place first: this copy reads and replaces what the earlier one wrote.
  if (batch) {
    batch->SettleIfWaiting(from);
    batch->SettleIfWaiting(to);
  }
  if (!batch || batch->FirstVisit(folderNative)) RemoveStaleCopies(folderNative);
  const int in = ::open(fromNative.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (in < 0) return refuseErrno(errno);
  struct stat outStat {};
  std::optional<Sha256> hash;
  bool inOpen = true;
  try {
    AtomicFile out(to, QFile::decodeName(folderNative.c_str()) + QStringLiteral("/.q7copy-XXXXXX"));
    if (written) hash.emplace();
    const bool copied = CopyContent(in, out, hash ? &*hash : nullptr);
    const int err = copied ? 0 : errno;
    ::close(in);
    inOpen = false;
    if (!copied) return refuseErrno(err);
    out.SetMode(static_cast<int>(fromStat.st_mode & 0777));
    const struct timespec times[2] = {fromStat.st_atim, fromStat.st_mtim};
    ::futimens(out.Handle(), times);  // times are a courtesy of the copy, not its purpose
    if (written && ::fstat(out.Handle(), &outStat) != 0) return refuseErrno(errno);
    if (batch) {
      // The disk starts writing now; the batch flushes and renames it later.
      ::sync_file_range(out.Handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
      // The temporary file lies in the folder, on the folder's file system.
      batch->Add(out.Handle(), out.TempNative(), toNative, folderNative, static_cast<qint64>(fromStat.st_size),
                 folderStat.st_dev);
      out.Release();
    } else {
      out.Commit();
    }
  } catch (const StoreError &error) {
    // The temporary file could not be made or written: errno still tells why.
    const int err = errno;
    if (inOpen) ::close(in);
    return refuse(error.Message(), CauseKindFromErrno(err));
  }
  if (written) {
    written->sha256 = hash->Hex();
    written->device = static_cast<quint64>(outStat.st_dev);
    written->inode = static_cast<quint64>(outStat.st_ino);
    written->size = static_cast<qint64>(outStat.st_size);
    written->mtimeNs = qint64(outStat.st_mtim.tv_sec) * 1000000000 + outStat.st_mtim.tv_nsec;
    written->mode = static_cast<int>(outStat.st_mode & 07777);
  }
  return true;
}

qint64 FileLengthOpenedForWriting(const QString &path, const struct stat *known) {
  std::string native;
  struct stat st;
  if (known) st = *known;
  if (!NativePath(path, native) || (!known && ::stat(native.c_str(), &st) != 0))
    throw std::runtime_error("No existe el archivo " + path.toStdString());
  if (!S_ISREG(st.st_mode)) throw std::runtime_error("No es un archivo: " + path.toStdString());
  if ((st.st_mode & S_IWUSR) == 0) throw std::runtime_error("Archivo de solo lectura: " + path.toStdString());
  // Opening a table file beside SQLite and closing it again would drop
  // SQLite's locks on it, so a file in use is not touched at all.
  if (InUseAsTable(path)) throw std::runtime_error("Archivo en uso: " + path.toStdString());
  const int fd = ::open(native.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0)
    throw std::runtime_error("No se pudo abrir " + path.toStdString() + ": " + NativeErrorText().toStdString());
  if (known) {
    ::close(fd);
    return static_cast<qint64>(st.st_size);
  }
  struct stat opened;
  const int rc = ::fstat(fd, &opened);
  ::close(fd);
  if (rc != 0 || !S_ISREG(opened.st_mode)) throw std::runtime_error("No se pudo medir " + path.toStdString());
  return static_cast<qint64>(opened.st_size);
}

}  // namespace spelled

bool IsExistingFile(const QString &path) { return spelled::IsExistingFile(ResolveFilePath(path)); }

bool IsReadOnlyFile(const QString &path) {
  struct stat st;
  return StatPath(ResolveFilePath(path), st) && (st.st_mode & S_IWUSR) == 0;
}

void ClearFileAttributes(const QString &path) { spelled::ClearFileAttributes(ResolveFilePath(path)); }

void SetFileReadOnly(const QString &path) { spelled::SetFileReadOnly(ResolveFilePath(path)); }

bool CopyFileOver(const QString &source, const QString &destination, QString *why) {
  return spelled::CopyFileOver(ResolveFilePath(source), ResolveFilePath(destination), nullptr, why);
}

qint64 FileLengthOpenedForWriting(const QString &path) {
  return spelled::FileLengthOpenedForWriting(ResolveFilePath(path));
}

}  // namespace q7

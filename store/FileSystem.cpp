#include "store/FileSystem.h"

#include "store/StoreError.h"

#include <QDir>
#include <QFile>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace q7 {

QString WorkFolderPath(const QString &workFolder) {
  return QDir::cleanPath(QDir(workFolder.isEmpty() ? QDir::currentPath() : workFolder).absolutePath());
}

// strerror_r, not strerror: the restore point works on a thread of its own.
// The GNU form returns the text, in the buffer or in a constant string.
QString NativeErrorText(int error) {
  char buffer[256];
  return QString::fromLocal8Bit(strerror_r(error, buffer, sizeof buffer));
}

void SyncFolderNative(const std::string &nativeFolder) {
  const int fd = ::open(nativeFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

void SyncFolder(const QString &folder) { SyncFolderNative(QFile::encodeName(folder).toStdString()); }

namespace {

// The process's file-creation mask, read once. Reading it by setting it
// would change it for a moment under every other thread creating files (a
// restore point is finished on a thread of its own), so it is read where the
// kernel shows it, and only where it does not, set and put back once.
mode_t ProcessUmask() {
  static const mode_t mask = [] {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
      for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("Umask:")) {
          bool ok = false;
          const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
          if (ok) return static_cast<mode_t>(value & 0777);
        }
    const mode_t old = ::umask(0);
    ::umask(old);
    return old;
  }();
  return mask;
}

}  // namespace

AtomicFile::AtomicFile(const QString &destination, const QString &tempPath) {
  m_destination = QFile::encodeName(destination).toStdString();
  const std::size_t slash = m_destination.rfind('/');
  m_folder =
      slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : m_destination.substr(0, slash));
  const std::string name = slash == std::string::npos ? m_destination : m_destination.substr(slash + 1);
  m_temp = tempPath.isEmpty() ? m_folder + "/." + name + ".q7tmp" : QFile::encodeName(tempPath).toStdString();
  if (m_temp.size() >= 6 && m_temp.compare(m_temp.size() - 6, 6, "XXXXXX") == 0) {
    m_fd = ::mkstemp(m_temp.data());
    if (m_fd >= 0) ::fcntl(m_fd, F_SETFD, FD_CLOEXEC);
  } else {
    ::unlink(m_temp.c_str());
    m_fd = ::open(m_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  }
  if (m_fd < 0) Fail(QStringLiteral("No se puede crear un archivo temporal: "), m_temp);
  // mkstemp makes 0600; a new file gets what an ordinary creation gives.
  ::fchmod(m_fd, 0666 & ~ProcessUmask());
}

AtomicFile::~AtomicFile() {
  if (m_done || m_fd < 0) return;
  ::close(m_fd);
  ::unlink(m_temp.c_str());
}

void AtomicFile::Fail(const QString &what, const std::string &path) const {
  throw StoreError(what + NativeErrorText(errno), QFile::decodeName(path.c_str()));
}

void AtomicFile::Write(const char *data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(m_fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      Fail(QStringLiteral("No se puede escribir: "), m_temp);
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

void AtomicFile::SetMode(int mode) {
  if (::fchmod(m_fd, static_cast<mode_t>(mode & 0777)) != 0)
    Fail(QStringLiteral("No se pueden poner los permisos: "), m_temp);
}

void AtomicFile::Commit(bool syncFolder) {
  if (::fsync(m_fd) != 0) Fail(QStringLiteral("No se puede sincronizar con el disco: "), m_temp);
  if (::close(m_fd) != 0) {
    m_fd = -1;
    const int error = errno;
    ::unlink(m_temp.c_str());
    m_done = true;
    errno = error;
    Fail(QStringLiteral("No se puede escribir: "), m_temp);
  }
  m_fd = -1;
  m_done = true;
  if (::rename(m_temp.c_str(), m_destination.c_str()) != 0) {
    const int error = errno;
    ::unlink(m_temp.c_str());
    errno = error;
    Fail(QStringLiteral("No se puede reemplazar: "), m_destination);
  }
  if (syncFolder) SyncFolderNative(m_folder);
}

void AtomicFile::Release() { m_done = true; }

void WriteFileAtomically(const QString &path, const QByteArray &bytes, int mode) {
  AtomicFile file(path);
  struct stat st {};
  if (mode < 0 && ::stat(QFile::encodeName(path).constData(), &st) == 0) mode = static_cast<int>(st.st_mode & 0777);
  if (mode >= 0) file.SetMode(mode);
  file.Write(bytes);
  file.Commit();
}

}  // namespace q7

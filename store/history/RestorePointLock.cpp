// Restore points: the lock that serialises them between processes.
#include "store/history/RestorePoint.h"

#include "store/FileSystem.h"
#include "store/StoreError.h"
#include "store/history/RestorePointParts.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QMutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>

namespace q7 {

using namespace restore_point_parts;

namespace {

// The lock file held open with a kernel lock on it; depth counts the
// holders within this process.
struct ProcessLock {
  int fd = -1;
  int depth = 0;
};
QMutex &LockMutex() {
  static QMutex mutex;
  return mutex;
}
std::map<QString, ProcessLock> &Locks() {
  static std::map<QString, ProcessLock> locks;
  return locks;
}

constexpr const char *kLockName = ".bloqueo";
constexpr int kLockWaitMs = 5000;

// Opens the lock file, creating it when missing. Whatever it holds is never
// read: a file left by a process that died, empty or with any text in it,
// is simply locked again. Something that is not a plain file under that
// name (a link, a folder) is removed first.
int OpenLockFile(const QString &path) {
  const QByteArray native = QFile::encodeName(path);
  struct stat st {};
  if (::lstat(native.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode) ? ::rmdir(native.constData()) != 0 : ::unlink(native.constData()) != 0)
      throw StoreError(
          QStringLiteral("No se puede quitar lo que ocupa el lugar del archivo de bloqueo: ") + NativeError(), path);
  }
  const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0644);
  if (fd < 0) throw StoreError(QStringLiteral("No se puede abrir el archivo de bloqueo: ") + NativeError(), path);
  return fd;
}

struct flock WholeFile(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  return lock;
}

// "q7UpdateModulo (proceso 1234)": the program holding the kernel lock, as
// the kernel names it; empty when it cannot tell.
QString LockHolder(int fd) {
  struct flock probe = WholeFile(F_WRLCK);
  if (::fcntl(fd, F_GETLK, &probe) != 0 || probe.l_type == F_UNLCK || probe.l_pid <= 0) return {};
  QString program;
  QFile comm(QStringLiteral("/proc/%1/comm").arg(probe.l_pid));
  if (comm.open(QIODevice::ReadOnly)) program = QString::fromLocal8Bit(comm.read(64)).trimmed();
  return program.isEmpty() ? QStringLiteral("proceso %1").arg(probe.l_pid)
                           : QStringLiteral("%1, proceso %2").arg(program).arg(probe.l_pid);
}

}  // namespace

// The lock is a POSIX record lock on the whole lock file: the kernel holds it
// for this process and drops it when the process ends, however it ends, so no
// file left behind can block the next run.
RestorePointLock::RestorePointLock(const QString &workFolder) {
  const QString root = RestorePointsFolder(workFolder);
  if (!QDir().mkpath(root)) throw StoreError(QStringLiteral("No se puede crear la carpeta de respaldos"), root);
  m_key = root;
  QMutexLocker guard(&LockMutex());
  ProcessLock &lock = Locks()[m_key];
  if (lock.depth == 0) {
    try {
      lock.fd = OpenLockFile(root + QLatin1String(kLockName));
    } catch (...) {
      Locks().erase(m_key);
      throw;
    }
    QElapsedTimer waited;
    waited.start();
    for (;;) {
      struct flock take = WholeFile(F_WRLCK);
      if (::fcntl(lock.fd, F_SETLK, &take) == 0) break;
      if ((errno != EACCES && errno != EAGAIN && errno != EINTR) || waited.elapsed() >= kLockWaitMs) {
        const int error = errno;
        const QString holder = (error == EACCES || error == EAGAIN) ? LockHolder(lock.fd) : QString();
        ::close(lock.fd);
        Locks().erase(m_key);
        if (error != EACCES && error != EAGAIN)
          throw StoreError(QStringLiteral("No se puede bloquear la carpeta de respaldos: ") + NativeErrorText(error),
                           root);
        throw StoreError(QStringLiteral("Otro proceso está usando los puntos de restauración") +
                             (holder.isEmpty() ? QString() : QStringLiteral(" (") + holder + u')'),
                         root);
      }
      ::usleep(50 * 1000);
    }
  }
  ++lock.depth;
}

RestorePointLock::~RestorePointLock() {
  QMutexLocker guard(&LockMutex());
  auto it = Locks().find(m_key);
  if (it == Locks().end()) return;
  if (--it->second.depth == 0) {
    ::close(it->second.fd);  // closing the file releases the kernel lock
    Locks().erase(it);
  }
}

}  // namespace q7

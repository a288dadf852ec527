#include "store/BoundedInput.h"

#include "store/FileSystem.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace q7 {

namespace {

QString SizeText(qint64 bytes) {
  constexpr qint64 kMiB = qint64{1024} * 1024;
  if (bytes % kMiB == 0) return QStringLiteral("%1 MiB").arg(bytes / kMiB);
  if (bytes % 1024 == 0) return QStringLiteral("%1 KiB").arg(bytes / 1024);
  return QStringLiteral("%1 bytes").arg(bytes);
}

BoundedInput Refused(BoundedInput::Status status, const QString &why) {
  BoundedInput result;
  result.status = status;
  result.why = why;
  return result;
}

// Reads fd to its end, refusing more than maxBytes.
BoundedInput ReadAll(int fd, qint64 maxBytes) {
  BoundedInput result;
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {  // a non-blocking pipe with nothing (yet)
        ::usleep(10 * 1000);
        continue;
      }
      return Refused(BoundedInput::Refused, QStringLiteral("no se puede leer: ") + NativeErrorText());
    }
    if (result.bytes.size() + n > maxBytes)
      return Refused(BoundedInput::Refused, QStringLiteral("mayor que ") + SizeText(maxBytes));
    result.bytes.append(chunk, static_cast<qsizetype>(n));
  }
  return result;
}

}  // namespace

BoundedInput ReadBoundedInput(const QString &path, qint64 maxBytes) {
  if (path == QLatin1String("-")) return ReadAll(STDIN_FILENO, maxBytes);

  const QByteArray native = QFile::encodeName(path);
  struct stat st {};
  if (::stat(native.constData(), &st) != 0) {
    // A folder on the way that may not be searched hides whether the file exists.
    if (errno == EACCES) return Refused(BoundedInput::Missing, QStringLiteral("sin permiso para leer la carpeta"));
    return Refused(BoundedInput::Missing, QStringLiteral("no existe"));
  }
  // O_NONBLOCK: opening a FIFO without a writer, or a device, never waits.
  const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT) return Refused(BoundedInput::Missing, QStringLiteral("no existe"));
    if (error == EACCES) return Refused(BoundedInput::Refused, QStringLiteral("sin permiso para leer el archivo"));
    return Refused(BoundedInput::Refused, QStringLiteral("no se puede abrir: ") + NativeErrorText(error));
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  // Judged on what was opened, not on the name.
  if (::fstat(fd, &st) != 0)
    return Refused(BoundedInput::Refused, QStringLiteral("no se puede leer: ") + NativeErrorText());
  if (S_ISDIR(st.st_mode))
    return Refused(BoundedInput::Refused, QStringLiteral("no es un archivo regular (es una carpeta)"));
  if (!S_ISREG(st.st_mode)) return Refused(BoundedInput::Refused, QStringLiteral("no es un archivo regular"));
  if (st.st_size > maxBytes) return Refused(BoundedInput::Refused, QStringLiteral("mayor que ") + SizeText(maxBytes));
  return ReadAll(fd, maxBytes);  // a file that grows meanwhile is still held to the bound
}

}  // namespace q7

#include "store/ErrorCause.h"

#include "store/FileSystem.h"
#include "store/StoreError.h"
#include "store/sqlite/ResultCodes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <sys/stat.h>

namespace q7 {

namespace {

// The cause's words for a read or write the disk itself failed.
QString IoErrorWords() { return QStringLiteral("error de lectura o escritura en el disco"); }

// A path as a person at this working folder would type it.
QString ShownPath(const QString &file) {
  if (file.isEmpty()) return file;
  const QString absolute = QFileInfo(file).absoluteFilePath();
  const QString relative = QDir::current().relativeFilePath(absolute);
  return relative.startsWith(QLatin1String("..")) ? absolute : relative;
}

bool OwnerWriteBitClear(const QString &path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
  return (st.st_mode & S_IWUSR) == 0;
}

// The column a "missing column" failure names, or empty when it names none.
QString MissingColumn(const QString &message) {
  static const QRegularExpression patterns[] = {
      QRegularExpression(QStringLiteral("no such column: *\"?([A-Za-z0-9_]+)")),
      QRegularExpression(QStringLiteral("has no column named \"?([A-Za-z0-9_]+)")),
      QRegularExpression(QStringLiteral("No existe el campo \"?([A-Za-z0-9_]+)")),
      QRegularExpression(QStringLiteral("[Ff]alta la columna \"?([A-Za-z0-9_]+)")),
  };
  for (const QRegularExpression &p : patterns) {
    const QRegularExpressionMatch m = p.match(message);
    if (m.hasMatch()) return m.captured(1);
  }
  return {};
}

bool Says(const QString &message, std::initializer_list<const char *> words) {
  for (const char *w : words)
    if (message.contains(QLatin1String(w), Qt::CaseInsensitive)) return true;
  return false;
}

// The failure's own words without the file they were about.
QString WithoutPath(QString message, const QString &file) {
  if (!file.isEmpty()) {
    message.remove(QStringLiteral(" (") + file + u')');
    message.remove(file);
  }
  return message.trimmed();
}

}  // namespace

QString CauseText(CauseKind kind, const QString &file, const QString &detail) {
  const QString shown = ShownPath(file);
  switch (kind) {
    case CauseKind::Missing: return QStringLiteral("No existe el archivo %1.").arg(shown);
    case CauseKind::FolderMissing: return QStringLiteral("No existe la carpeta %1.").arg(shown);
    case CauseKind::ReadOnly: return QStringLiteral("El archivo %1 es de solo lectura.").arg(shown);
    case CauseKind::NoPermission: return QStringLiteral("No hay permiso para usar el archivo %1.").arg(shown);
    case CauseKind::Locked: return QStringLiteral("El archivo %1 está bloqueado por otro programa.").arg(shown);
    case CauseKind::NotATable: return QStringLiteral("El archivo %1 no es una tabla.").arg(shown);
    case CauseKind::ColumnMissing: return QStringLiteral("A la tabla %1 le falta la columna %2.").arg(shown, detail);
    case CauseKind::RecordMissing: return QStringLiteral("La tabla %1 no tiene el registro %2.").arg(shown, detail);
    case CauseKind::DiskFull: return QStringLiteral("El disco está lleno: no se pudo escribir %1.").arg(shown);
    case CauseKind::Other: break;
  }
  if (shown.isEmpty()) return detail;
  if (detail.isEmpty()) return QStringLiteral("No se pudo usar el archivo %1.").arg(shown);
  return QStringLiteral("No se pudo usar el archivo %1: %2.").arg(shown, detail);
}

CauseKind CauseKindFromSqlite(int code) {
  switch (SqliteResultOf(code)) {
    case SqliteResult::Busy:
    case SqliteResult::Locked: return CauseKind::Locked;
    case SqliteResult::ReadOnly: return CauseKind::ReadOnly;
    case SqliteResult::Permission: return CauseKind::NoPermission;
    case SqliteResult::NotADatabase:
    case SqliteResult::Corrupt: return CauseKind::NotATable;
    case SqliteResult::Full: return CauseKind::DiskFull;
    case SqliteResult::CantOpen: return CauseKind::Missing;
    case SqliteResult::IoError:
    case SqliteResult::Other: break;
  }
  return CauseKind::Other;
}

CauseKind CauseKindFromErrno(int error) {
  switch (error) {
    case ENOENT: return CauseKind::Missing;
    case ENOTDIR: return CauseKind::FolderMissing;
    case EROFS: return CauseKind::ReadOnly;
    case EACCES:
    case EPERM: return CauseKind::NoPermission;
    case ETXTBSY:
    case EBUSY:
    case EAGAIN: return CauseKind::Locked;
    case ENOSPC:
    case EDQUOT: return CauseKind::DiskFull;
    default: return CauseKind::Other;
  }
}

CauseKind CauseKindOfFile(const QString &path) {
  const QFileInfo info(path);
  if (!info.exists()) return info.absoluteDir().exists() ? CauseKind::Missing : CauseKind::FolderMissing;
  if (info.isDir()) return CauseKind::Other;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return CauseKind::NoPermission;
  const QByteArray header = file.read(16);
  file.close();
  // An empty file is a database SQLite would create, not a table of the suite.
  if (header != QByteArray("SQLite format 3\0", 16)) return CauseKind::NotATable;
  if (OwnerWriteBitClear(path)) return CauseKind::ReadOnly;
  return CauseKind::Other;
}

QString FileCause(const QString &path) {
  const CauseKind kind = CauseKindOfFile(path);
  if (kind == CauseKind::FolderMissing) return CauseText(kind, QFileInfo(path).absolutePath());
  return CauseText(kind, path);
}

QString ErrorCause(const StoreError &error) {
  const QString &message = error.Message();
  const QString &file = error.File();
  const QString column = MissingColumn(message);
  if (!column.isEmpty()) return CauseText(CauseKind::ColumnMissing, file, column);
  // The engine's own result code, when it raised the failure, says what
  // happened whatever its words.
  if (error.Code() != 0) {
    const CauseKind kind = CauseKindFromSqlite(error.Code());
    if (kind == CauseKind::Locked || kind == CauseKind::DiskFull || kind == CauseKind::ReadOnly ||
        kind == CauseKind::NoPermission || kind == CauseKind::NotATable)
      return CauseText(kind, file);
    if (SqliteResultOf(error.Code()) == SqliteResult::IoError) return CauseText(CauseKind::Other, file, IoErrorWords());
  }
  if (Says(message, {"database is locked", "database table is locked", "busy"}))
    return CauseText(CauseKind::Locked, file);
  if (Says(message, {"disk is full", "disk full", "disco lleno"})) return CauseText(CauseKind::DiskFull, file);
  if (file.isEmpty()) return message;
  // The store's own file writers (restore points, manifests, copies) word a
  // failed call with the system's text for its errno: a full disk or an I/O
  // error is what happened, whatever the file looks like now (a manifest's
  // half-written temporary file is no table, and never was one).
  for (const int full : {ENOSPC, EDQUOT})
    if (message.contains(NativeErrorText(full))) return CauseText(CauseKind::DiskFull, file);
  if (message.contains(NativeErrorText(EIO))) return CauseText(CauseKind::Other, file, IoErrorWords());
  // A folder the failure names stands there: what went wrong with it is in
  // the failure's own words (it was said to be missing).
  if (QFileInfo(file).isDir()) {
    const QString detail = WithoutPath(message, file);
    return detail.isEmpty() ? QStringLiteral("No se pudo usar la carpeta %1.").arg(ShownPath(file))
                            : QStringLiteral("No se pudo usar la carpeta %1: %2.").arg(ShownPath(file), detail);
  }
  const CauseKind kind = CauseKindOfFile(file);
  if (kind == CauseKind::Missing || kind == CauseKind::FolderMissing) return FileCause(file);
  if (kind == CauseKind::NotATable || Says(message, {"no contiene la tabla"}))
    return CauseText(CauseKind::NotATable, file);
  if (Says(message, {"readonly", "read-only", "solo lectura", "attempt to write"}))
    return CauseText(CauseKind::ReadOnly, file);
  if (kind == CauseKind::NoPermission || Says(message, {"permission", "access"}))
    return CauseText(CauseKind::NoPermission, file);
  return CauseText(CauseKind::Other, file, WithoutPath(message, file));
}

QString ErrorCause(const std::exception &error) {
  if (const auto *store = dynamic_cast<const StoreError *>(&error)) return ErrorCause(*store);
  return QString::fromUtf8(error.what());
}

}  // namespace q7

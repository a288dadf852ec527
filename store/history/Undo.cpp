#include "store/history/Undo.h"

#include "store/BoundedInput.h"
#include "store/Paths.h"
#include "store/history/RestorePointCheck.h"
#include "store/sqlite/Sqlite.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace q7 {

namespace {

constexpr const char *kJournalName = "deshacer-en-curso.json";

QString NativeError() { return NativeErrorText(errno); }

bool OwnerWriteBitClear(const QString &path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
  return (st.st_mode & S_IWUSR) == 0;
}

struct Journal {
  QString target;  // folder name of the restore point being put back
  QString own;     // folder name of the undo's own restore point
};

QString JournalPath(const QString &work) { return RestorePointsFolder(work) + QLatin1String(kJournalName); }

// The journal is checked as the restore points are: a regular file of a few
// kilobytes, a JSON object naming two restore point folders by plain names.
std::optional<Journal> ReadJournal(const QString &work) {
  const QString path = JournalPath(work);
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
  const QString entry = QStringLiteral("diario");
  // Never read through a link or from something that is no file.
  if (!S_ISREG(st.st_mode)) throw RestorePointRefused(QString(), entry, QStringLiteral("no es un archivo regular"));
  const BoundedInput input = ReadBoundedInput(path, qint64{64} * 1024);
  if (input.status != BoundedInput::Read)
    throw RestorePointRefused(QString(), entry,
                              input.why.isEmpty() ? QStringLiteral("no es un archivo regular") : input.why);
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(input.bytes, &error);
  const QJsonObject o = doc.object();
  if (error.error != QJsonParseError::NoError || !doc.isObject() || !o.value(QStringLiteral("target")).isString() ||
      !o.value(QStringLiteral("own")).isString())
    throw RestorePointRefused(QString(), entry, QStringLiteral("no es un objeto JSON con «target» y «own» de texto"));
  Journal journal{o.value(QStringLiteral("target")).toString(), o.value(QStringLiteral("own")).toString()};
  CheckPointName(journal.target, entry + QStringLiteral(" «target»"));
  CheckPointName(journal.own, entry + QStringLiteral(" «own»"));
  if (journal.target == journal.own)
    throw RestorePointRefused(journal.target, entry, QStringLiteral("«target» y «own» son el mismo punto"));
  return journal;
}

void WriteJournal(const QString &work, const Journal &journal) {
  QJsonObject o;
  o[QStringLiteral("target")] = journal.target;
  o[QStringLiteral("own")] = journal.own;
  const QString path = JournalPath(work);
  AtomicFile file(path, path + QStringLiteral(".tmp"));
  file.Write(QJsonDocument(o).toJson());
  file.Commit();
}

void RemoveJournal(const QString &work) {
  QFile::remove(JournalPath(work));
  SyncFolder(RestorePointsFolder(work));
}

QString Existing(const QString &work, const RestoreFile &file) {
  return ResolveExistingPath(AbsoluteManifestPath(work, file.path));
}

// Opens a table once through SQLite (a hot journal beside it is rolled back
// now, before the file is replaced) and holds its lock while the file is
// swapped: the exclusive lock, or on a read-only file the shared one, which
// still keeps any writer from committing meanwhile.
class LockedTable {
 public:
  explicit LockedTable(const QString &path) {
    try {
      m_db.emplace(path);
      m_lock.emplace(*m_db, m_db->IsReadOnly() ? Transaction::Kind::Read : Transaction::Kind::Exclusive);
    } catch (const StoreError &e) {
      if (!e.IsNotADatabase()) throw;
      // Something that is no database (any more) is simply replaced; a journal
      // left beside it belongs to no database and would spoil the file put back.
      m_lock.reset();
      m_db.reset();
      QFile::remove(path + QStringLiteral("-journal"));
    }
  }

 private:
  std::optional<Connection> m_db;
  // Ends first, rolled back: nothing was written through it.
  std::optional<Transaction> m_lock;
};

// Puts one file back from its copy: a temporary file in the destination's
// folder, synced, given its old permission bits, renamed over the file. The
// copy's bytes are hashed on the way and must still be the ones recorded
// (checked before the undo began; a copy swapped since is refused before the
// rename), and the destination is checked again right before it is replaced.
void PutBack(const QString &work, const RestorePointInfo &point, const QString &entry, const QString &copy,
             const RestoreFile &file) {
  const QString destination = CheckedUndoTarget(work, point.name, entry, file.path);
  const QFileInfo info(destination);
  const QString folder = info.absolutePath();
  if (!QDir().mkpath(folder)) throw StoreError(QStringLiteral("No se puede crear la carpeta"), folder);
  AtomicFile out(destination, folder + QStringLiteral("/.") + info.fileName() + QStringLiteral(".q7deshacer"));
  {
    const int fd = ::open(QFile::encodeName(copy).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      if (fd >= 0) ::close(fd);
      throw RestorePointRefused(point.name, entry, QStringLiteral("la copia ya no es un archivo regular"));
    }
    QFile in;
    if (!in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
      throw StoreError(QStringLiteral("No se puede leer la copia: ") + in.errorString(), copy);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    while (!in.atEnd()) {
      const QByteArray chunk = in.read(qint64{64} * 1024);
      if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
        throw StoreError(QStringLiteral("No se puede leer la copia: ") + in.errorString(), copy);
      hash.addData(chunk);
      out.Write(chunk);
    }
    if (QString::fromLatin1(hash.result().toHex()) != file.sha256Before)
      throw RestorePointRefused(point.name, entry, QStringLiteral("la copia cambió durante el deshacer"));
  }
  // Permission bits only: never set-user-id, set-group-id or sticky.
  out.SetMode(file.mode & 0777);

  std::optional<LockedTable> lock;
  if (file.kind == SavedFileKind::Table && info.isFile()) lock.emplace(destination);
  CheckedUndoTarget(work, point.name, entry, file.path);
  out.Commit();
}

// A file of which the save changed the permission bits alone gets its old
// ones back (permission bits only); its bytes were never the save's to change.
void PutModeBack(const QString &work, const RestorePointInfo &point, const QString &entry, const RestoreFile &file) {
  const QString path = CheckedUndoTarget(work, point.name, entry, file.path);
  struct stat st {};
  const QByteArray native = QFile::encodeName(path);
  if (::lstat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  if (::chmod(native.constData(), static_cast<mode_t>(file.mode & 0777)) != 0)
    throw StoreError(QStringLiteral("No se pueden poner los permisos: ") + NativeError(), path);
}

void RemoveCreated(const QString &work, const RestorePointInfo &point, const QString &entry, const RestoreFile &file) {
  const QString path = CheckedUndoTarget(work, point.name, entry, file.path);
  if (!QFileInfo(path).isFile()) return;
  if (::unlink(QFile::encodeName(path).constData()) != 0)
    throw StoreError(QStringLiteral("No se puede eliminar: ") + NativeError(), path);
  SyncFolder(QFileInfo(path).absolutePath());
}

// Every folder the undo writes into must take the write: checked before
// anything is written, so a refusal leaves everything as it was.
void CheckWritable(const QString &work, const RestorePointInfo &point) {
  for (const RestoreFile &file : point.files) {
    const QString path = Existing(work, file);
    QString folder = QFileInfo(path).absolutePath();
    while (!QFileInfo(folder).isDir() && folder != QLatin1String("/")) folder = QFileInfo(folder).absolutePath();
    if (OwnerWriteBitClear(folder))
      throw StoreError(QStringLiteral("La carpeta es de sólo lectura; no se puede devolver el archivo"), path);
  }
}

RestorePointInfo FindPoint(const QString &work, const QString &name) { return ReadCheckedRestorePoint(work, name); }

// Steps 2 to 4 above, from the journal on; each can run again.
UndoResult Carry(const QString &work, const Journal &journal) {
  UndoResult result;
  RestorePointInfo target = FindPoint(work, journal.target);
  const QString root = RestorePointsFolder(work);

  RestorePointInfo own;
  if (QFileInfo::exists(root + journal.own)) {
    own = FindPoint(work, journal.own);
  } else {
    // Nothing has been put back yet: the files stand as the save left them.
    RestoreRequest request;
    request.workFolder = work;
    request.module = target.module;
    request.moduleName = target.moduleName;
    request.company = target.company;
    request.arguments = target.arguments;
    request.undoes = target.name;
    request.folderName = journal.own;
    for (const RestoreFile &file : target.files)
      request.files.append({AbsoluteManifestPath(work, file.path), file.kind});
    own = MakeRestorePoint(request);
  }
  ReachedRestorePointStage(QStringLiteral("undo:own-point-made"));

  for (qsizetype i = 0; i < target.files.size(); ++i) {
    const RestoreFile &file = target.files[i];
    const QString entry = QStringLiteral("files[%1] %2").arg(i).arg(UndoShownPath(work, file.path));
    const QString path = Existing(work, file);
    if (file.existed && file.kind == SavedFileKind::Attributes) {
      PutModeBack(work, target, entry, file);
      ++result.restored;
    } else if (file.existed) {
      PutBack(work, target, entry, target.folder + QStringLiteral("/copias/") + file.copy, file);
      ++result.restored;
    } else if (QFileInfo(path).isFile()) {
      RemoveCreated(work, target, entry, file);
      ++result.removed;
    }
    ReachedRestorePointStage(QStringLiteral("undo:file-put-back"));
  }

  target.undone = true;
  target.undoneAt = QDateTime::currentDateTime();
  target.undoneBy = own.name;
  WriteManifest(target);
  ReachedRestorePointStage(QStringLiteral("undo:marked"));

  ChangeSummary summary;
  int restored = 0, removed = 0;
  for (const RestoreFile &file : target.files) (file.existed ? restored : removed)++;
  if (restored)
    summary.items.append({QString(),
                          restored,
                          restored == 1 ? QStringLiteral("{0} archivo devuelto a como estaba antes de la grabación")
                                        : QStringLiteral("{0} archivos devueltos a como estaban antes de la grabación"),
                          {{double(restored), 0, false}}});
  if (removed)
    summary.items.append({QString(),
                          removed,
                          removed == 1 ? QStringLiteral("{0} archivo creado por la grabación eliminado")
                                       : QStringLiteral("{0} archivos creados por la grabación eliminados"),
                          {{double(removed), 0, false}}});
  RecordSaveResult(own, summary);
  RemoveJournal(work);

  result.point = target;
  result.ownPoint = own.name;
  return result;
}

}  // namespace

bool UndoUnfinished(const QString &workFolder) { return QFileInfo::exists(JournalPath(WorkFolderPath(workFolder))); }

QStringList ChangedSinceSave(const QString &workFolder, const RestorePointInfo &point) {
  const QString work = WorkFolderPath(workFolder);
  QStringList changed;
  for (const RestoreFile &file : point.files) {
    const QString path = Existing(work, file);
    struct stat st {};
    const bool exists = ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
    if (file.kind == SavedFileKind::Attributes) {
      // Only the permission bits were kept, and only they are compared.
      const int mode = exists ? static_cast<int>(st.st_mode & 07777) : 0;
      const bool same = file.afterRecorded ? exists == file.existsAfter && mode == file.modeAfter
                                           : exists == file.existed && mode == file.mode;
      if (!same) changed << UndoShownPath(work, file.path);
      continue;
    }
    const QString now = exists ? FileSha256(path, file.kind) : QString();
    bool same;
    if (file.afterRecorded) {
      same = exists == file.existsAfter && now == file.sha256After;
    } else {
      // The save did not record its end: a file is as the save left it only
      // when it is still as it was before (a save is all or nothing).
      same = exists == file.existed && now == file.sha256Before;
    }
    if (!same) changed << UndoShownPath(work, file.path);
  }
  return changed;
}

UndoResult UndoLatest(const QString &workFolder, bool force) {
  const QString work = WorkFolderPath(workFolder);
  const QString root = RestorePointsFolder(work);
  if (!QFileInfo(root).isDir()) return {};
  // Before the lock, whose file lies in that folder: nothing is read or
  // written through a link.
  RefuseLinkedRestorePoints(work);
  RestorePointLock lock(work);
  RemoveHalfMadeRestorePoints(work);

  if (const std::optional<Journal> journal = ReadJournal(work)) {
    UndoResult result = Carry(work, *journal);
    result.outcome = UndoResult::Outcome::Finished;
    return result;
  }

  const QList<RestorePointInfo> points = ListRestorePoints(work);
  const RestorePointInfo *target = nullptr;
  for (const RestorePointInfo &point : points) {
    if (!point.undone) {
      target = &point;
      break;
    }
  }
  // A folder whose manifest cannot even be read as a restore point's refuses
  // the undo: it may be the newest save, and an older one must not be put
  // back in its place.
  for (const QString &name : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
    if (name.startsWith(u'.') || !QFileInfo::exists(root + name + QStringLiteral("/manifest.json"))) continue;
    bool listed = false;
    for (const RestorePointInfo &point : points) listed = listed || point.name == name;
    if (!listed) ReadCheckedRestorePoint(work, name);
  }
  UndoResult result;
  if (!target) return result;

  // Everything the undo would read or write is checked before anything is:
  // --force never passes over this.
  result.point = ReadCheckedRestorePoint(work, target->name);
  result.changedFiles = ChangedSinceSave(work, result.point);
  if (!result.changedFiles.isEmpty() && !force) {
    result.outcome = UndoResult::Outcome::Refused;
    return result;
  }
  CheckWritable(work, result.point);

  // The own restore point's name is fixed before it exists, so an undo taken
  // up again knows it.
  Journal journal;
  journal.target = target->name;
  const QDateTime now = QDateTime::currentDateTime();
  const QString description =
      QStringLiteral("Deshacer ") + QString(target->moduleName).replace(QStringLiteral("&&"), QStringLiteral("&"));
  journal.own = RestorePointFolderName(now, description);
  for (int n = 2; QFileInfo::exists(root + journal.own); ++n)
    journal.own = RestorePointFolderName(now, description) + u'_' + QString::number(n);
  WriteJournal(work, journal);
  ReachedRestorePointStage(QStringLiteral("undo:journal-written"));

  const QStringList changed = result.changedFiles;
  result = Carry(work, journal);
  result.changedFiles = changed;
  result.outcome = UndoResult::Outcome::Done;
  return result;
}

}  // namespace q7

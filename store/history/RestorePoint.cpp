#include "store/history/RestorePoint.h"

#include "store/FileSystem.h"
#include "store/StoreError.h"
#include "store/Paths.h"
#include "store/history/RestorePointParts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <thread>
#include <condition_variable>
#include <mutex>
#include <cerrno>
#include <vector>

namespace q7 {

using namespace restore_point_parts;

namespace {

RestorePointHook &Hook() {
  static RestorePointHook hook;
  return hook;
}

}  // namespace

namespace restore_point_parts {

QString NativeError() { return NativeErrorText(errno); }

}  // namespace restore_point_parts

QString RestorePointInfo::Description() const {
  const QString shown = QString(moduleName).replace(QStringLiteral("&&"), QStringLiteral("&"));
  return undoes.isEmpty() ? shown : QStringLiteral("Deshacer ") + shown;
}

struct PendingRestorePoint::State {
  RestorePointInfo point;
  QString work, root, temp;
  QList<RestorePointInfo> existing;  // the folder's points before this one, newest first
  std::unique_ptr<RestorePointLock> lock;
  std::mutex mutex;
  std::condition_variable changed;
  bool inPlace = false;
  bool done = false;
  std::exception_ptr failure;
  std::thread worker;
};

namespace {

using PointState = PendingRestorePoint::State;

// The first half of making a point: every file kept in the point's temporary
// folder (a link, a copy, or its mode alone). Throws with nothing of the
// point left.
std::shared_ptr<PointState> KeepPointFiles(const RestoreRequest &request) {
  auto state = std::make_shared<PointState>();
  const QString work = WorkFolderPath(request.workFolder);
  state->work = work;
  state->lock = std::make_unique<RestorePointLock>(work);
  const QString root = RestorePointsFolder(work);
  state->root = root;
  RemoveHalfMadeIn(root);
  if (request.undoes.isEmpty() && QFileInfo::exists(root + QLatin1String(kUndoJournalName)))
    throw StoreError(QStringLiteral("Hay un deshacer sin terminar; ejecute «q7UpdateModulo --undo» para terminarlo"),
                     root + QLatin1String(kUndoJournalName));

  QList<RestorePointInfo> &existing = state->existing;
  existing = ReadAll(root, false);

  RestorePointInfo &point = state->point;
  point.sequence = existing.isEmpty() ? 1 : existing.first().sequence + 1;
  point.time = QDateTime::currentDateTime();
  point.module = request.module;
  point.moduleName = request.moduleName;
  point.company = request.company;
  point.arguments = request.arguments;
  point.undoes = request.undoes;

  // The files, each once, with the real name of an existing file. A file
  // named twice is kept the fullest way asked: a table before a plain file,
  // a plain one before a replaced one, that before its attributes alone.
  struct Kept {
    QString absolute;
    SavedFileKind kind;
    KnownStatus status;
  };
  std::vector<Kept> files;
  QHash<QString, std::size_t> seen;
  for (const FileToKeep &target : request.files) {
    const QString absolute = target.lookedUp
                                 ? QDir::cleanPath(target.path)
                                 : ResolveExistingPath(AbsoluteManifestPath(work, NormalizeSeparators(target.path)));
    const auto found = seen.constFind(absolute);
    if (found != seen.cend()) {
      Kept &kept = files[*found];
      if (KeepRank(target.kind) < KeepRank(kept.kind)) kept.kind = target.kind;
      if (!kept.status.known) kept.status = target.status;
      continue;
    }
    seen.insert(absolute, files.size());
    files.push_back({absolute, target.kind, target.status});
  }

  QString name = request.folderName;
  if (name.isEmpty()) {
    name = RestorePointFolderName(point.time, point.Description());
    for (int n = 2; QFileInfo::exists(root + name); ++n)
      name = RestorePointFolderName(point.time, point.Description()) + u'_' + QString::number(n);
  } else if (QFileInfo::exists(root + name)) {
    throw StoreError(QStringLiteral("Ya existe el punto de restauración"), root + name);
  }
  point.name = name;
  point.folder = root + name;

  const QString temp = root + QLatin1String(kTempPrefix) + name;
  state->temp = temp;
  try {
    if (!QDir().mkpath(temp + u'/' + QLatin1String(kCopiesFolder)))
      throw StoreError(QStringLiteral("No se puede crear la carpeta del punto de restauración"), temp);
    int index = 0;
    for (const Kept &kept : files) {
      point.files << KeepFile(work, temp + u'/' + QLatin1String(kCopiesFolder), kept.absolute, kept.kind, ++index,
                              kept.status);
      ReachedRestorePointStage(QStringLiteral("restore-point:file-copied"));
    }
  } catch (...) {
    QDir(temp).removeRecursively();
    throw;
  }
  return state;
}

// The second half: the linked copies hashed and flushed, the manifest
// written, the point renamed into place, the oldest points pruned. Throws
// with nothing of the point left, unless only the pruning failed.
void CompletePoint(PointState &state) {
  RestorePointInfo &point = state.point;
  const QString &temp = state.temp;
  try {
    HashLinkedCopies(point.files, temp + u'/' + QLatin1String(kCopiesFolder), state.work);
    FlushLinkedFiles(point.files, temp + u'/' + QLatin1String(kCopiesFolder));
    SyncFolder(temp + u'/' + QLatin1String(kCopiesFolder));
    // The write flushes the point's folder after its rename, and with it the
    // entry of the copies' folder.
    WriteManifestFile(temp + u'/' + QLatin1String(kManifestName), ManifestBytes(point));
    ReachedRestorePointStage(QStringLiteral("restore-point:manifest-written"));
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(point.folder).constData()) != 0)
      throw StoreError(QStringLiteral("No se puede poner en su lugar el punto de restauración: ") + NativeError(),
                       point.folder);
    SyncFolder(state.root);
  } catch (...) {
    QDir(temp).removeRecursively();
    throw;
  }
  ReachedRestorePointStage(QStringLiteral("restore-point:in-place"));
  // The folder as it is now: the new point, newest, before those read first.
  state.existing.prepend(point);
  Prune(state.root, state.existing);
}

}  // namespace

RestorePointInfo MakeRestorePoint(const RestoreRequest &request) {
  const std::shared_ptr<PointState> state = KeepPointFiles(request);
  CompletePoint(*state);
  return state->point;
}

std::unique_ptr<PendingRestorePoint> StartRestorePoint(const RestoreRequest &request) {
  std::shared_ptr<PointState> state = KeepPointFiles(request);
  state->worker = std::thread([state = state.get()] {
    std::exception_ptr failure;
    try {
      CompletePoint(*state);
    } catch (...) {
      failure = std::current_exception();
    }
    std::lock_guard<std::mutex> guard(state->mutex);
    state->failure = failure;
    state->inPlace = !failure;
    state->done = true;
    state->changed.notify_all();
  });
  return std::unique_ptr<PendingRestorePoint>(new PendingRestorePoint(std::move(state)));
}

PendingRestorePoint::PendingRestorePoint(std::shared_ptr<State> state) : m_state(std::move(state)) {}

PendingRestorePoint::~PendingRestorePoint() {
  if (m_state->worker.joinable()) m_state->worker.join();
}

bool PendingRestorePoint::InPlace() {
  std::lock_guard<std::mutex> guard(m_state->mutex);
  if (m_state->failure) std::rethrow_exception(m_state->failure);
  return m_state->inPlace;
}

void PendingRestorePoint::Wait() {
  std::unique_lock<std::mutex> guard(m_state->mutex);
  m_state->changed.wait(guard, [&] { return m_state->done; });
  if (m_state->failure) std::rethrow_exception(m_state->failure);
}

RestorePointInfo PendingRestorePoint::Finish() {
  if (m_state->worker.joinable()) m_state->worker.join();
  m_state->lock.reset();
  if (m_state->failure) std::rethrow_exception(m_state->failure);
  return m_state->point;
}

namespace {

bool IsWrittenFile(const WrittenFile &written, const struct stat &st) {
  return written.device == static_cast<quint64>(st.st_dev) && written.inode == static_cast<quint64>(st.st_ino) &&
         written.size == static_cast<qint64>(st.st_size) &&
         written.mtimeNs == qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

}  // namespace

void AddToRestorePoint(RestorePointInfo &point, const QList<FileToKeep> &files) {
  const QString work = QDir::cleanPath(point.folder + QStringLiteral("/../../.."));
  RestorePointLock lock(work);
  QSet<QString> held;
  int index = 0;
  for (const RestoreFile &file : point.files) {
    held.insert(AbsoluteManifestPath(work, file.path));
    index = std::max(index, file.copy.left(3).toInt());
  }
  const QString copies = point.folder + u'/' + QLatin1String(kCopiesFolder);
  bool added = false;
  for (const FileToKeep &target : files) {
    const QString absolute = target.lookedUp
                                 ? QDir::cleanPath(target.path)
                                 : ResolveExistingPath(AbsoluteManifestPath(work, NormalizeSeparators(target.path)));
    if (held.contains(absolute)) continue;
    held.insert(absolute);
    // The copy is written before the manifest names it: a kill leaves the
    // point as it was, with an unnamed copy in it at most.
    point.files << KeepFile(work, copies, absolute, target.kind, ++index, target.status);
    added = true;
  }
  if (!added) return;
  HashLinkedCopies(point.files, copies, work);
  FlushLinkedFiles(point.files, copies);
  SyncFolder(copies);
  WriteManifest(point);
}

void RecordSaveResult(RestorePointInfo &point, const ChangeSummary &summary, const WrittenFiles &written) {
  const QString work = QDir::cleanPath(point.folder + QStringLiteral("/../../.."));
  RestorePointLock lock(work);
  const QString copies = point.folder + u'/' + QLatin1String(kCopiesFolder);
  bool unshared = false;
  for (RestoreFile &file : point.files) {
    // Installation files were recorded by their names on disk: not looked up
    // again, so thousands of them cost no folder listing each.
    const bool spelled = file.kind == SavedFileKind::Replaced || file.kind == SavedFileKind::Attributes;
    const QString absolute =
        spelled ? AbsoluteManifestPath(work, file.path) : ResolveExistingPath(AbsoluteManifestPath(work, file.path));
    // What the copy put in place, or only read, and left with a mode it
    // knows: no need to ask. A file it put in place is a new inode, so a
    // kept link is not shared with it.
    const auto known = spelled ? written.constFind(absolute) : written.cend();
    if (known != written.cend() && known->mode >= 0 &&
        (file.kind == SavedFileKind::Attributes || !known->sha256.isEmpty())) {
      file.existsAfter = true;
      file.modeAfter = known->mode & 07777;
      file.sha256After = file.kind == SavedFileKind::Attributes ? QString() : known->sha256;
      file.afterRecorded = true;
      continue;
    }
    struct stat st {};
    file.existsAfter = ::stat(QFile::encodeName(absolute).constData(), &st) == 0 && S_ISREG(st.st_mode);
    file.modeAfter = file.existsAfter ? static_cast<int>(st.st_mode & 07777) : 0;
    file.sha256After.clear();
    if (file.existsAfter && file.kind != SavedFileKind::Attributes) {
      if (file.linked && st.st_nlink > 1 && Unshare(copies + u'/' + file.copy, st)) {
        file.linked = false;
        unshared = true;
      }
      file.sha256After = file.kind == SavedFileKind::Replaced && known != written.cend() && !known->sha256.isEmpty() &&
                                 IsWrittenFile(*known, st)
                             ? known->sha256
                             : FileSha256(absolute, file.kind);
    }
    file.afterRecorded = true;
  }
  if (unshared) SyncFolder(copies);
  point.afterRecorded = true;
  point.summary = summary;
  WriteManifest(point);
  ReachedRestorePointStage(QStringLiteral("restore-point:after-recorded"));
}

// ------------------------------------------------------------ discarding

bool ChangedNothing(const RestorePointInfo &point) {
  if (!point.afterRecorded) return false;
  for (const RestoreFile &file : point.files)
    if (!file.afterRecorded || file.existsAfter != file.existed || file.sha256After != file.sha256Before) return false;
  return true;
}

void DiscardRestorePoint(const RestorePointInfo &point) {
  const QString work = QDir::cleanPath(point.folder + QStringLiteral("/../../.."));
  RestorePointLock lock(work);
  if (QFileInfo(point.folder).isDir()) RemoveFolderAtomically(point.folder);
}

// ------------------------------------------------------------ test hook

void SetRestorePointHookForTests(RestorePointHook hook) { Hook() = std::move(hook); }

void ReachedRestorePointStage(const QString &step) {
  if (Hook()) Hook()(step);
}

}  // namespace q7

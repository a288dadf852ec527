#include "store/history/RestorePoint.h"

#include "store/BoundedInput.h"
#include "store/FileSystem.h"
#include "store/Paths.h"
#include "store/history/Sha256.h"
#include "store/sqlite/Backup.h"
#include "store/sqlite/ReadSnapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QElapsedTimer>
#include <QMutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <thread>
#include <condition_variable>
#include <mutex>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace q7 {

namespace {

constexpr const char *kManifestName = "manifest.json";
constexpr const char *kTempPrefix = ".tmp-";
constexpr const char *kCopiesFolder = "copias";
constexpr const char *kUndoJournalName = "deshacer-en-curso.json";
constexpr qint64 kChunk = qint64{64} * 1024;

StepHook &Hook() {
  static StepHook hook;
  return hook;
}

QString NativeError() { return NativeErrorText(errno); }

// A manifest is replaced through "manifest.json.tmp" beside it, which the
// next start removes when a kill left it.
void WriteManifestFile(const QString &path, const QByteArray &bytes) {
  AtomicFile file(path, path + QStringLiteral(".tmp"));
  file.Write(bytes);
  file.Commit();
}

// Flushes a file written and closed to disk.
void FsyncFile(const QString &path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw StoreError(QStringLiteral("No se puede abrir para sincronizar: ") + NativeError(), path);
  const int rc = ::fsync(fd);
  ::close(fd);
  if (rc != 0) throw StoreError(QStringLiteral("No se puede sincronizar con el disco: ") + NativeError(), path);
}

// Removes a folder through a rename to a temporary name first, so a kill
// half-way leaves a temporary folder (removed later), never a broken one.
void RemoveFolderAtomically(const QString &folder) {
  const QFileInfo info(folder);
  const QString doomed =
      info.absolutePath() + u'/' + QLatin1String(kTempPrefix) + QStringLiteral("borrar-") + info.fileName();
  if (!QDir().rename(folder, doomed)) throw StoreError(QStringLiteral("No se puede eliminar la carpeta"), folder);
  SyncFolder(info.absolutePath());
  QDir(doomed).removeRecursively();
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

// Copies a table with SQLite's online backup under the read transaction of
// `reader`. The backup gives the copy a header of its own (schema cookie,
// change counter, library version); those 100 bytes are taken from the
// source, so the copy is the file byte for byte. Should the copy still differ
// from the file, it is rewritten from the file's bytes as read through SQLite.
CopyResult CopyTable(ReadSnapshot &reader, const QString &copy) {
  CopyResult result;
  result.size = reader.Size();
  {
    QFile create(copy);
    if (!create.open(QIODevice::WriteOnly | QIODevice::NewOnly))
      throw StoreError(QStringLiteral("No se puede crear la copia: ") + create.errorString(), copy);
  }
  if (reader.Size() >= 100) {
    BackupDatabase(reader.Db(), copy);

    QFile patch(copy);
    if (!patch.open(QIODevice::ReadWrite) || patch.write(reader.Read(0, 100)) != 100 || !patch.flush())
      throw StoreError(QStringLiteral("No se puede escribir la copia: ") + patch.errorString(), copy);
  }

  // The file's bytes through SQLite, hashed and compared with the copy.
  Sha256 sourceHash;
  bool same = true;
  {
    QFile check(copy);
    if (!check.open(QIODevice::ReadOnly))
      throw StoreError(QStringLiteral("No se puede leer la copia: ") + check.errorString(), copy);
    reader.ReadAll([&](const QByteArray &chunk) {
      sourceHash.Add(chunk);
      if (same && check.read(chunk.size()) != chunk) same = false;
    });
    if (!check.atEnd()) same = false;
  }
  result.sha256 = sourceHash.Hex();
  if (!same) {
    QFile out(copy);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
      throw StoreError(QStringLiteral("No se puede escribir la copia: ") + out.errorString(), copy);
    reader.ReadAll([&](const QByteArray &chunk) {
      if (out.write(chunk) != chunk.size())
        throw StoreError(QStringLiteral("No se puede escribir la copia: ") + out.errorString(), copy);
    });
    out.close();
    if (PlainSha256(copy) != result.sha256)
      throw StoreError(QStringLiteral("La copia de la tabla no coincide con el archivo"), reader.Db().Path());
  }
  FsyncFile(copy);
  return result;
}

// ------------------------------------------------------------ manifest

QString KindName(SavedFileKind kind) {
  switch (kind) {
    case SavedFileKind::Table: return QStringLiteral("tabla");
    case SavedFileKind::Replaced: return QStringLiteral("reemplazado");
    case SavedFileKind::Attributes: return QStringLiteral("atributos");
    case SavedFileKind::Plain: break;
  }
  return QStringLiteral("archivo");
}

SavedFileKind KindFromName(const QString &name) {
  if (name == QLatin1String("tabla")) return SavedFileKind::Table;
  if (name == QLatin1String("reemplazado")) return SavedFileKind::Replaced;
  if (name == QLatin1String("atributos")) return SavedFileKind::Attributes;
  return SavedFileKind::Plain;
}

QJsonObject FileToJson(const RestoreFile &f) {
  QJsonObject o;
  o[QStringLiteral("path")] = f.path;
  o[QStringLiteral("kind")] = KindName(f.kind);
  o[QStringLiteral("existed")] = f.existed;
  o[QStringLiteral("size")] = f.size;
  o[QStringLiteral("sha256Before")] = f.sha256Before;
  o[QStringLiteral("mode")] = QString::number(f.mode, 8);
  o[QStringLiteral("copy")] = f.copy;
  if (f.linked) o[QStringLiteral("linked")] = true;
  if (f.afterRecorded) {
    o[QStringLiteral("existsAfter")] = f.existsAfter;
    o[QStringLiteral("sha256After")] = f.sha256After;
    o[QStringLiteral("modeAfter")] = QString::number(f.modeAfter, 8);
  }
  return o;
}

RestoreFile FileFromJson(const QJsonObject &o) {
  RestoreFile f;
  f.path = o.value(QStringLiteral("path")).toString();
  f.kind = KindFromName(o.value(QStringLiteral("kind")).toString());
  f.existed = o.value(QStringLiteral("existed")).toBool();
  f.size = o.value(QStringLiteral("size")).toInteger();
  f.sha256Before = o.value(QStringLiteral("sha256Before")).toString();
  f.mode = o.value(QStringLiteral("mode")).toString().toInt(nullptr, 8);
  f.copy = o.value(QStringLiteral("copy")).toString();
  f.linked = o.value(QStringLiteral("linked")).toBool();
  f.afterRecorded = o.contains(QStringLiteral("sha256After"));
  f.modeAfter = o.value(QStringLiteral("modeAfter")).toString().toInt(nullptr, 8);
  f.existsAfter = o.value(QStringLiteral("existsAfter")).toBool();
  f.sha256After = o.value(QStringLiteral("sha256After")).toString();
  return f;
}

QJsonObject PointToJson(const RestorePointInfo &p) {
  QJsonObject o;
  o[QStringLiteral("sequence")] = p.sequence;
  o[QStringLiteral("time")] = p.time.toString(Qt::ISODateWithMs);
  o[QStringLiteral("module")] = p.module;
  o[QStringLiteral("moduleName")] = p.moduleName;
  o[QStringLiteral("company")] = p.company;
  o[QStringLiteral("arguments")] = QJsonArray::fromStringList(p.arguments);
  if (!p.undoes.isEmpty()) o[QStringLiteral("undoes")] = p.undoes;
  QJsonArray files;
  for (const RestoreFile &f : p.files) files.append(FileToJson(f));
  o[QStringLiteral("files")] = files;
  o[QStringLiteral("afterRecorded")] = p.afterRecorded;
  o[QStringLiteral("summary")] = p.summary.ToJson();
  o[QStringLiteral("summaryText")] = p.summary.Text(NumberStyle::Fixed());
  if (p.undone) {
    QJsonObject undone;
    undone[QStringLiteral("time")] = p.undoneAt.toString(Qt::ISODateWithMs);
    undone[QStringLiteral("by")] = p.undoneBy;
    o[QStringLiteral("undone")] = undone;
  }
  return o;
}

// JSON text of a string: quotes, backslashes and control characters escaped,
// the rest as UTF-8.
void AppendJsonString(QByteArray &out, const QString &text) {
  out += '"';
  for (const char c : text.toUtf8()) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      static const char hex[] = "0123456789abcdef";
      out += "\\u00";
      out += hex[u >> 4];
      out += hex[u & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

// One file of the manifest on one line, with FileToJson's fields.
void AppendFileJson(QByteArray &out, const RestoreFile &f) {
  bool first = true;
  const auto key = [&](const char *name) {
    out += first ? "{\"" : ", \"";
    first = false;
    out += name;
    out += "\": ";
  };
  const auto boolean = [](bool value) { return value ? "true" : "false"; };
  key("copy");
  AppendJsonString(out, f.copy);
  key("existed");
  out += boolean(f.existed);
  if (f.afterRecorded) {
    key("existsAfter");
    out += boolean(f.existsAfter);
  }
  key("kind");
  AppendJsonString(out, KindName(f.kind));
  if (f.linked) {
    key("linked");
    out += "true";
  }
  key("mode");
  AppendJsonString(out, QString::number(f.mode, 8));
  if (f.afterRecorded) {
    key("modeAfter");
    AppendJsonString(out, QString::number(f.modeAfter, 8));
  }
  key("path");
  AppendJsonString(out, f.path);
  if (f.afterRecorded) {
    key("sha256After");
    AppendJsonString(out, f.sha256After);
  }
  key("sha256Before");
  AppendJsonString(out, f.sha256Before);
  key("size");
  out += QByteArray::number(f.size);
  out += '}';
}

// The manifest's text: the point's fields as PointToJson has them, each file
// on a line of its own. Thousands of files are written without building a
// JSON object for each.
QByteArray ManifestBytes(const RestorePointInfo &p) {
  RestorePointInfo withoutFiles = p;
  withoutFiles.files.clear();
  QJsonObject head = PointToJson(withoutFiles);
  head.remove(QStringLiteral("files"));
  QByteArray out = "{\n";
  for (auto it = head.constBegin(); it != head.constEnd(); ++it) {
    out += "    ";
    AppendJsonString(out, it.key());
    out += ": ";
    const QByteArray value = QJsonDocument(QJsonArray{it.value()}).toJson(QJsonDocument::Compact);
    out += value.mid(1, value.size() - 2);
    out += ",\n";
  }
  out += "    \"files\": [";
  for (qsizetype i = 0; i < p.files.size(); ++i) {
    out += i == 0 ? "\n        " : ",\n        ";
    AppendFileJson(out, p.files[i]);
  }
  out += p.files.isEmpty() ? "]\n}\n" : "\n    ]\n}\n";
  return out;
}

RestorePointInfo PointFromJson(const QJsonObject &o, bool withFiles = true) {
  RestorePointInfo p;
  p.sequence = o.value(QStringLiteral("sequence")).toInteger();
  p.time = QDateTime::fromString(o.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
  p.module = o.value(QStringLiteral("module")).toInt();
  p.moduleName = o.value(QStringLiteral("moduleName")).toString();
  p.company = o.value(QStringLiteral("company")).toString();
  for (const auto &a : o.value(QStringLiteral("arguments")).toArray()) p.arguments << a.toString();
  p.undoes = o.value(QStringLiteral("undoes")).toString();
  if (withFiles)
    for (const auto &f : o.value(QStringLiteral("files")).toArray()) p.files << FileFromJson(f.toObject());
  p.afterRecorded = o.value(QStringLiteral("afterRecorded")).toBool();
  p.summary = ChangeSummary::FromJson(o.value(QStringLiteral("summary")).toArray());
  const QJsonObject undone = o.value(QStringLiteral("undone")).toObject();
  p.undone = !undone.isEmpty();
  p.undoneAt = QDateTime::fromString(undone.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
  p.undoneBy = undone.value(QStringLiteral("by")).toString();
  return p;
}

}  // namespace

QString RestorePointFolderName(const QDateTime &time, const QString &description) {
  QString module;
  for (const QChar c : description.normalized(QString::NormalizationForm_D)) {
    if (c.unicode() < 128 && c.isLetterOrNumber())
      module += c;
    else if (c == u' ' && !module.endsWith(u'-'))
      module += u'-';
  }
  return time.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss_")) + module;
}

namespace {

bool IsTemporaryName(const QString &name) { return name.startsWith(QLatin1String(kTempPrefix)); }

QStringList PointFolders(const QString &root) {
  QStringList names;
  // A link is never a point: nothing is read through it (an undo refuses it).
  for (const QString &name :
       QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDir::Name))
    if (!IsTemporaryName(name) && QFileInfo::exists(root + name + u'/' + QLatin1String(kManifestName))) names << name;
  return names;
}

// A manifest's fields without its files. One this program wrote a file to a
// line has its files last: only what stands before them is parsed. Any other
// is parsed whole.
// A manifest's bytes: bounded, and never an open that waits (a FIFO in its
// place); and the object they hold. Both throw StoreError naming the path.
QByteArray ManifestText(const QString &path) {
  const BoundedInput input = ReadBoundedInput(path, kManifestMaxBytes);
  if (input.status != BoundedInput::Read)
    throw StoreError(QStringLiteral("No se puede leer el manifiesto: ") + input.why, path);
  return input.bytes;
}

QJsonObject ParseManifest(const QByteArray &bytes, const QString &path) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject())
    throw StoreError(QStringLiteral("Manifiesto ilegible: ") + error.errorString(), path);
  return doc.object();
}

QJsonObject ReadManifestHead(const QString &folder) {
  const QString path = folder + u'/' + QLatin1String(kManifestName);
  const QByteArray bytes = ManifestText(path);
  static const QByteArray filesLine = QByteArrayLiteral(",\n    \"files\": [");
  const qsizetype files = bytes.indexOf(filesLine);
  if (files > 0) {
    QJsonParseError error{};
    const QJsonDocument head = QJsonDocument::fromJson(bytes.left(files) + "\n}", &error);
    // A manifest written with its keys in name order has "files" before
    // "sequence" and "time": its head lacks them, and it is read whole.
    if (error.error == QJsonParseError::NoError && head.isObject() &&
        head.object().contains(QStringLiteral("sequence")) && head.object().contains(QStringLiteral("time")))
      return head.object();
  }
  return ParseManifest(bytes, path);
}

// The points of a folder, newest first (a manifest that cannot be read is no
// point). Without their files, only each manifest's head is parsed, and its
// thousands of file entries are not turned into records nobody looks at.
QList<RestorePointInfo> ReadAll(const QString &root, bool withFiles = true) {
  QList<RestorePointInfo> points;
  for (const QString &name : PointFolders(root)) {
    try {
      const QString folder = root + name;
      RestorePointInfo point =
          PointFromJson(withFiles ? ReadManifestJson(folder) : ReadManifestHead(folder), withFiles);
      point.folder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
      point.name = QFileInfo(point.folder).fileName();
      points << point;
    } catch (const StoreError &) {
      // A manifest that cannot be read is not a restore point this program made.
    }
  }
  std::sort(points.begin(), points.end(), [](const RestorePointInfo &a, const RestorePointInfo &b) {
    return a.sequence != b.sequence ? a.sequence > b.sequence : a.name > b.name;
  });
  return points;
}

void RemoveHalfMadeIn(const QString &root) {
  const QDir dir(root);
  for (const QString &name : dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks))
    if (IsTemporaryName(name)) QDir(root + name).removeRecursively();
  // A manifest replacement that did not reach its rename.
  for (const QString &name : PointFolders(root))
    QFile::remove(root + name + u'/' + QLatin1String(kManifestName) + QStringLiteral(".tmp"));
}

// Keeps the newest kRestorePointsKept of `points` (the folder's, newest
// first); the one an unfinished undo is putting back is kept whatever its age.
void Prune(const QString &root, const QList<RestorePointInfo> &points) {
  QString pendingTarget;
  const BoundedInput journal = ReadBoundedInput(root + QLatin1String(kUndoJournalName), qint64{64} * 1024);
  if (journal.status == BoundedInput::Read)
    pendingTarget = QJsonDocument::fromJson(journal.bytes).object().value(QStringLiteral("target")).toString();
  for (qsizetype i = kRestorePointsKept; i < points.size(); ++i)
    if (points[i].name != pendingTarget) RemoveFolderAtomically(points[i].folder);
}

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

}  // namespace

QString RestorePointInfo::Description() const {
  const QString shown = QString(moduleName).replace(QStringLiteral("&&"), QStringLiteral("&"));
  return undoes.isEmpty() ? shown : QStringLiteral("Deshacer ") + shown;
}

// ------------------------------------------------------------ paths

QString RestorePointsFolder(const QString &workFolder) {
  return WorkFolderPath(workFolder) + QStringLiteral("/q7Folder/Respaldos/");
}

QString ManifestPath(const QString &workFolder, const QString &absolutePath) {
  const QString work = WorkFolderPath(workFolder) + u'/';
  const QString path = QDir::cleanPath(absolutePath);
  return path.startsWith(work) ? path.mid(work.size()) : path;
}

QString AbsoluteManifestPath(const QString &workFolder, const QString &manifestPath) {
  if (QDir::isAbsolutePath(manifestPath)) return QDir::cleanPath(manifestPath);
  return QDir::cleanPath(WorkFolderPath(workFolder) + u'/' + manifestPath);
}

// ------------------------------------------------------------ lock

namespace {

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
                     const KnownStatus &known = {}) {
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
  for (const SaveTarget &target : request.files) {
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
      ReachedStep(QStringLiteral("restore-point:file-copied"));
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
    WriteManifestFile(temp + u'/' + QLatin1String(kManifestName), ManifestBytes(point));
    SyncFolder(temp);
    ReachedStep(QStringLiteral("restore-point:manifest-written"));
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(point.folder).constData()) != 0)
      throw StoreError(QStringLiteral("No se puede poner en su lugar el punto de restauración: ") + NativeError(),
                       point.folder);
    SyncFolder(state.root);
  } catch (...) {
    QDir(temp).removeRecursively();
    throw;
  }
  ReachedStep(QStringLiteral("restore-point:in-place"));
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

}  // namespace

void AddToRestorePoint(RestorePointInfo &point, const QList<SaveTarget> &files) {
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
  for (const SaveTarget &target : files) {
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
  ReachedStep(QStringLiteral("restore-point:after-recorded"));
}

void WriteManifest(const RestorePointInfo &point) {
  WriteManifestFile(point.folder + u'/' + QLatin1String(kManifestName), ManifestBytes(point));
}

RestorePointInfo RestorePointFromJson(const QJsonObject &manifest, const QString &folder) {
  RestorePointInfo point = PointFromJson(manifest);
  point.folder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  point.name = QFileInfo(point.folder).fileName();
  return point;
}

QJsonObject ReadManifestJson(const QString &folder) {
  const QString path = folder + u'/' + QLatin1String(kManifestName);
  return ParseManifest(ManifestText(path), path);
}

RestorePointInfo ReadRestorePoint(const QString &folder) {
  return RestorePointFromJson(ReadManifestJson(folder), folder);
}

QList<RestorePointInfo> ListRestorePoints(const QString &workFolder) {
  const QString root = RestorePointsFolder(workFolder);
  if (!QFileInfo(root).isDir()) return {};
  RestorePointLock lock(workFolder);
  RemoveHalfMadeIn(root);
  return ReadAll(root);
}

void RemoveHalfMadeRestorePoints(const QString &workFolder) {
  const QString root = RestorePointsFolder(workFolder);
  if (!QFileInfo(root).isDir()) return;
  RestorePointLock lock(workFolder);
  RemoveHalfMadeIn(root);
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

void SetStepHookForTests(StepHook hook) { Hook() = std::move(hook); }

void ReachedStep(const QString &step) {
  if (Hook()) Hook()(step);
}

}  // namespace q7

// Restore points: the manifest (written a file to a line, read head first),
// the folder's points listed and pruned, and the paths a manifest records.
#include "store/history/RestorePoint.h"

#include "store/BoundedInput.h"
#include "store/FileSystem.h"
#include "store/StoreError.h"
#include "store/history/RestorePointParts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace q7 {

using namespace restore_point_parts;

namespace restore_point_parts {

// A manifest is replaced through "manifest.json.tmp" beside it, which the
// next start removes when a kill left it.
void WriteManifestFile(const QString &path, const QByteArray &bytes) {
  AtomicFile file(path, path + QStringLiteral(".tmp"));
  file.Write(bytes);
  file.Commit();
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

}  // namespace restore_point_parts

// ------------------------------------------------------------ manifest

namespace {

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

}  // namespace

namespace restore_point_parts {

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

}  // namespace restore_point_parts

namespace {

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

}  // namespace

namespace restore_point_parts {

// The points of a folder, newest first (a manifest that cannot be read is no
// point). Without their files, only each manifest's head is parsed, and its
// thousands of file entries are not turned into records nobody looks at.
QList<RestorePointInfo> ReadAll(const QString &root, bool withFiles) {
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

}  // namespace restore_point_parts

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

}  // namespace q7

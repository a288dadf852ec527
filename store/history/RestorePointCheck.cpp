/*
 * Checks a restore point before an undo writes anything, and answers whether an undo could reach a
 * path at all. ReadCheckedRestorePoint checks the point's name and folders, reads the manifest,
 * and validates its JSON shape with CheckManifestTypes before RestorePointFromJson converts it. It
 * then passes each file's path through CheckedUndoTarget, rejects duplicate targets, and compares
 * each saved copy's size and SHA-256 with the manifest. UndoCanReach turns that same path check
 * into a yes or no, and UndoReach caches the answer per folder. Every failure throws
 * RestorePointRefused, naming the point, the entry and the reason.
 */
#include "store/history/RestorePointCheck.h"

#include "store/moduledata/ModuleData.h"
#include "store/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <sys/stat.h>

#include <cmath>

namespace q7 {

namespace {

// Upper bound on the length of any text field, also used in the error message that CheckField
// builds.
constexpr qsizetype kMaxText = 4096;
// Caps the manifest's file list, so a tampered manifest cannot make the loops below run without
// limit.
constexpr qsizetype kMaxFiles = 1000000;
constexpr qsizetype kMaxArguments = 64;
constexpr qsizetype kMaxSummaryItems = 10000;
// Mask of the plain permission bits; a mode such as "4755" sets 04000, falls outside the mask and
// is refused.
constexpr int kPermissionBits = 0777;

// Canonical form resolves every link; it is empty when the path does not exist, and Inside then
// answers false.
QString Canonical(const QString &path) { return QFileInfo(path).canonicalFilePath(); }

// Adds the trailing slash before comparing, so "/w2/x" is not inside "/w"; an empty folder
// contains nothing.
bool Inside(const QString &path, const QString &folder) {
  return !folder.isEmpty() && (path == folder || path.startsWith(folder + u'/'));
}

enum class Entry { Missing, File, Folder, Other };

// Uses lstat, so a link is reported as Other and not as what it points to; any lstat failure
// counts as Missing.
Entry EntryAt(const QString &path) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return Entry::Missing;
  if (S_ISREG(st.st_mode)) return Entry::File;
  if (S_ISDIR(st.st_mode)) return Entry::Folder;
  return Entry::Other;  // a link, a FIFO, a device
}

// Accepts lowercase hex only, so an uppercase hash is refused.
bool IsSha256(const QString &text) {
  static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
  return hex.match(text).hasMatch();
}

// ---- JSON types -------------------------------------------------------------------

enum class Type { Text, Integer, Bool, Array, Object };

// Spanish phrases that CheckField inserts into its error messages.
QString TypeName(Type type) {
  switch (type) {
    case Type::Text: return QStringLiteral("un texto");
    case Type::Integer: return QStringLiteral("un número entero");
    case Type::Bool: return QStringLiteral("verdadero o falso");
    case Type::Array: return QStringLiteral("una lista");
    case Type::Object: return QStringLiteral("un objeto");
  }
  return {};
}

// JSON numbers arrive as doubles, so Integer means finite, whole and below 9e15 in magnitude,
// which keeps the value exactly representable: 3.0 passes, 3.5 and infinity fail.
bool HasType(const QJsonValue &v, Type type) {
  switch (type) {
    case Type::Text: return v.isString() && v.toString().size() <= kMaxText;
    case Type::Integer: {
      if (!v.isDouble()) return false;
      const double d = v.toDouble();
      return std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15;
    }
    case Type::Bool: return v.isBool();
    case Type::Array: return v.isArray();
    case Type::Object: return v.isObject();
  }
  return false;
}

// "" when the object's key holds its type (or is absent and optional), else why not.
QString CheckField(const QJsonObject &o, const char *key, Type type, bool optional = false) {
  const QString name = QLatin1String(key);
  // An absent optional key is fine; an absent required key is reported by name.
  if (!o.contains(name)) return optional ? QString() : QStringLiteral("falta el campo «%1»").arg(name);
  // Only text failures mention the length limit, since a text over kMaxText fails the same test as
  // a text of the wrong type.
  if (!HasType(o.value(name), type))
    return QStringLiteral("el campo «%1» debe ser %2%3")
        .arg(name, TypeName(type),
             type == Type::Text ? QStringLiteral(" de hasta %1 caracteres").arg(kMaxText) : QString());
  return {};
}

// The manifest's shape: (entry, reason) of the first problem, or empty.
std::pair<QString, QString> CheckManifestTypes(const QJsonObject &o) {
  const QString manifest = QStringLiteral("manifiesto");
  const struct {
    const char *key;
    Type type;
    bool optional;
  } top[] = {
      {"sequence", Type::Integer, false}, {"time", Type::Text, false},       {"module", Type::Integer, false},
      {"moduleName", Type::Text, false},  {"company", Type::Text, false},    {"arguments", Type::Array, false},
      {"undoes", Type::Text, true},       {"files", Type::Array, false},     {"afterRecorded", Type::Bool, false},
      {"summary", Type::Array, true},     {"summaryText", Type::Text, true}, {"undone", Type::Object, true},
  };
  // The top-level types are checked first, so the reads below can trust them; toArray on an absent
  // optional key yields an empty array.
  for (const auto &f : top)
    if (const QString why = CheckField(o, f.key, f.type, f.optional); !why.isEmpty()) return {manifest, why};

  const QJsonArray arguments = o.value(QStringLiteral("arguments")).toArray();
  // Counted before any argument is examined.
  if (arguments.size() > kMaxArguments) return {manifest, QStringLiteral("demasiados argumentos")};
  for (const auto &a : arguments)
    if (!HasType(a, Type::Text)) return {manifest, QStringLiteral("cada argumento debe ser un texto")};
  // An absent summary reads as an empty list and passes.
  const QJsonArray summary = o.value(QStringLiteral("summary")).toArray();
  if (summary.size() > kMaxSummaryItems) return {manifest, QStringLiteral("el resumen es demasiado largo")};
  for (const auto &item : summary) {
    if (!item.isObject()) return {manifest, QStringLiteral("cada línea del resumen debe ser un objeto")};
    for (const char *key : {"file", "text"})
      if (const QString why = CheckField(item.toObject(), key, Type::Text, true); !why.isEmpty())
        return {manifest, QStringLiteral("resumen: ") + why};
    if (const QString why = CheckField(item.toObject(), "records", Type::Integer, true); !why.isEmpty())
      return {manifest, QStringLiteral("resumen: ") + why};
    for (const char *key : {"field", "column"})
      if (const QString why = CheckField(item.toObject(), key, Type::Text, true); !why.isEmpty())
        return {manifest, QStringLiteral("resumen: ") + why};
    // A value before or after: null, true or false, a number or a bounded text.
    for (const char *key : {"old", "new"}) {
      // A key missing from the summary line reads as undefined and is accepted as "no value".
      const QJsonValue value = item.toObject().value(QLatin1String(key));
      if (!(value.isUndefined() || value.isNull() || value.isBool() || HasType(value, Type::Text) ||
            (value.isDouble() && std::isfinite(value.toDouble()))))
        return {manifest, QStringLiteral("resumen: el campo «%1» debe ser un valor").arg(QLatin1String(key))};
    }
  }
  // When present, "undone" is already known to be an object, and inside it both "time" and "by"
  // are required.
  if (o.contains(QStringLiteral("undone"))) {
    const QJsonObject undone = o.value(QStringLiteral("undone")).toObject();
    for (const char *key : {"time", "by"})
      if (const QString why = CheckField(undone, key, Type::Text); !why.isEmpty())
        return {manifest, QStringLiteral("undone: ") + why};
  }

  const QJsonArray files = o.value(QStringLiteral("files")).toArray();
  if (files.size() > kMaxFiles) return {manifest, QStringLiteral("demasiados archivos (más de %1)").arg(kMaxFiles)};
  // Each entry's errors name it by index, and once its path is known to be text, by path too.
  for (qsizetype i = 0; i < files.size(); ++i) {
    const QString entry = QStringLiteral("files[%1]").arg(i);
    if (!files[i].isObject()) return {entry, QStringLiteral("debe ser un objeto")};
    const QJsonObject f = files[i].toObject();
    const struct {
      const char *key;
      Type type;
      bool optional;
    } fields[] = {
        {"path", Type::Text, false},    {"kind", Type::Text, false},         {"existed", Type::Bool, false},
        {"size", Type::Integer, false}, {"sha256Before", Type::Text, false}, {"mode", Type::Text, false},
        {"copy", Type::Text, false},    {"existsAfter", Type::Bool, true},   {"sha256After", Type::Text, true},
        {"linked", Type::Bool, true},   {"modeAfter", Type::Text, true},
    };
    for (const auto &field : fields)
      if (const QString why = CheckField(f, field.key, field.type, field.optional); !why.isEmpty()) return {entry, why};
    const QString path = f.value(QStringLiteral("path")).toString();
    const QString named = entry + u' ' + path;
    // The two "after" fields come as a pair; exactly one of them is refused.
    if (f.contains(QStringLiteral("existsAfter")) != f.contains(QStringLiteral("sha256After")))
      return {named, QStringLiteral("«existsAfter» y «sha256After» van juntos")};
    const QString kind = f.value(QStringLiteral("kind")).toString();
    static const QStringList kinds{QStringLiteral("tabla"), QStringLiteral("archivo"), QStringLiteral("reemplazado"),
                                   QStringLiteral("atributos")};
    if (!kinds.contains(kind))
      return {named, QStringLiteral("el tipo «%1» no es uno de: %2").arg(kind, kinds.join(QStringLiteral(", ")))};
    // A file kept by its mode alone has no bytes, no copy and no hashes.
    const bool bytesKept = kind != QLatin1String("atributos");
    // The type check has already proved size is a whole number, so only its sign remains to be
    // checked.
    if (f.value(QStringLiteral("size")).toDouble() < 0) return {named, QStringLiteral("tamaño negativo")};
    // Each mode must be 1 to 6 octal digits within the permission mask: "644" parses to 420 and
    // passes, "4755" does not.
    for (const char *key : {"mode", "modeAfter"}) {
      if (!f.contains(QLatin1String(key))) continue;
      const QString mode = f.value(QLatin1String(key)).toString();
      static const QRegularExpression octal(QStringLiteral("^[0-7]{1,6}$"));
      bool ok = false;
      const int bits = mode.toInt(&ok, 8);
      if (!octal.match(mode).hasMatch() || !ok || (bits & ~kPermissionBits) != 0)
        return {named, QStringLiteral("los permisos «%1» no se limitan a los bits de permiso (0 a 777)").arg(mode)};
    }
    const bool existed = f.value(QStringLiteral("existed")).toBool();
    const QString before = f.value(QStringLiteral("sha256Before")).toString();
    // Parsed as (existed && bytesKept) ? … : …, so a file that existed with its bytes kept needs a
    // valid hash, and any other file needs an empty one.
    if (existed && bytesKept ? !IsSha256(before) : !before.isEmpty())
      return {named, QStringLiteral("«sha256Before» no es un SHA-256 que corresponda")};
    if (f.contains(QStringLiteral("sha256After"))) {
      const QString after = f.value(QStringLiteral("sha256After")).toString();
      // The same rule for the state after the save, keyed on existsAfter.
      if (f.value(QStringLiteral("existsAfter")).toBool() && bytesKept ? !IsSha256(after) : !after.isEmpty())
        return {named, QStringLiteral("«sha256After» no es un SHA-256 que corresponda")};
    }
  }
  // An empty pair tells the caller that the manifest's shape is acceptable.
  return {};
}

}  // namespace

// An empty point name appears as "?" in the message, while Point() still returns it empty.
RestorePointRefused::RestorePointRefused(const QString &point, const QString &entry, const QString &reason)
    : StoreError(QStringLiteral("el punto de restauración %1 no es de fiar (%2: %3); no se escribió nada")
                     .arg(point.isEmpty() ? QStringLiteral("?") : point, entry, reason)),
      m_point(point),
      m_entry(entry),
      m_reason(reason) {}

// Rejects empty names, names over 255 characters, names with a leading dot (which covers "." and
// ".."), separators of either kind, and NUL.
void CheckPointName(const QString &name, const QString &entry) {
  if (name.isEmpty() || name.size() > 255 || name.startsWith(u'.') || name.contains(u'/') || name.contains(u'\\') ||
      name.contains(QChar(0)))
    throw RestorePointRefused(name, entry, QStringLiteral("no es el nombre de un punto de restauración"));
}

// The refuse lambda throws, so no statement after a call to it runs in that case.
QString CheckedUndoTarget(const QString &workFolder, const QString &pointName, const QString &entry,
                          const QString &manifestPath) {
  const QString work = WorkFolderPath(workFolder);
  const QString canonicalWork = Canonical(work);
  auto refuse = [&](const QString &why) { throw RestorePointRefused(pointName, entry, why); };
  if (manifestPath.isEmpty() || manifestPath.contains(QChar(0)) || manifestPath.contains(u'\\'))
    refuse(QStringLiteral("la ruta está vacía o tiene caracteres que no van en una ruta"));

  QString absolute, base;
  // The only absolute path accepted is the hotel's table, written already clean and resolving to
  // exactly the hotel path; its links are then checked against the program folder, not the working
  // folder.
  if (QDir::isAbsolutePath(manifestPath)) {
    // Only the hotel's table, which lives beside the program, is kept with
    // its absolute path.
    const QString hotel =
        ResolveExistingPath(ProgramFolder() + QLatin1String(kHotelSubfolder) + QLatin1String(kConfigTable));
    if (QDir::cleanPath(manifestPath) != manifestPath || ResolveExistingPath(manifestPath) != hotel)
      refuse(QStringLiteral("ruta absoluta fuera de la carpeta de trabajo"));
    absolute = hotel;
    base = Canonical(ProgramFolder());
  } else {
    // Each component must be a real name, so "a//b", "./a" and "a/../b" are all refused before
    // anything on disk is consulted.
    for (const QString &part : manifestPath.split(u'/'))
      if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
        refuse(QStringLiteral("la ruta no es una ruta simple dentro de la carpeta de trabajo («..», «.» o «//»)"));
    absolute = ResolveExistingPath(work + u'/' + manifestPath);
    base = canonicalWork;
  }
  // The links on the way resolved: the nearest folder that exists must lie
  // inside, and not among the restore points themselves.
  QString folder = QFileInfo(absolute).absolutePath();
  while (!QFileInfo::exists(folder) && folder != QLatin1String("/")) folder = QFileInfo(folder).absolutePath();
  // The loop above climbs to the nearest folder that exists, so a target whose folders are not yet
  // there is judged by the closest existing ancestor, with its links resolved.
  const QString real = Canonical(folder);
  if (!Inside(real, base)) refuse(QStringLiteral("tras resolver los enlaces la ruta sale de la carpeta de trabajo"));
  // The restore points lie inside the working folder, so they need a separate check, or an undo
  // could overwrite a point's own files.
  if (Inside(real, canonicalWork + QStringLiteral("/q7Folder/Respaldos")))
    refuse(QStringLiteral("la ruta está dentro de la carpeta de los puntos de restauración"));
  // The target itself is examined with lstat, so a link as its last name is refused even when its
  // folder passed.
  const Entry at = EntryAt(absolute);
  if (at != Entry::Missing && at != Entry::File)
    refuse(QStringLiteral("lo que hay en esa ruta no es un archivo regular (un enlace, una carpeta u otro)"));
  // The path returned is the resolved one, not the canonical one.
  return absolute;
}

// Runs the full check with no point name or entry, and turns only a refusal into false; any other
// StoreError still propagates.
bool UndoCanReach(const QString &workFolder, const QString &path) {
  const QString work = WorkFolderPath(workFolder);
  const QString absolute = ResolveExistingPath(AbsoluteManifestPath(work, NormalizeSeparators(path)));
  try {
    CheckedUndoTarget(work, QString(), QString(), ManifestPath(work, absolute));
    return true;
  } catch (const RestorePointRefused &) {
    return false;
  }
}

// The per-folder cache starts empty and lives as long as this object.
UndoReach::UndoReach(const QString &workFolder) : m_work(WorkFolderPath(workFolder)) {}

bool UndoReach::CanReach(const QString &lookedUpPath, const KnownStatus &status) {
  const QString absolute = QDir::cleanPath(lookedUpPath);
  const qsizetype slash = absolute.lastIndexOf(u'/');
  // A slash at position 0 or a missing slash leaves no folder worth caching, so those paths take
  // the full check.
  const QString name = absolute.mid(slash + 1);
  // Names that step between folders, and the hotel's table (the one file kept
  // by its absolute path), take the full check.
  if (slash <= 0 || name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
    return UndoCanReach(m_work, absolute);
  // The cache key is the cleaned parent folder, so every file in one folder shares a single
  // resolution.
  const QString folder = absolute.left(slash);
  auto known = m_folders.constFind(folder);
  if (known == m_folders.cend()) {
    // The folder's own rules, asked through a name no file has in it: inside
    // the working folder once links are resolved, outside the restore points.
    const bool inside = UndoCanReach(m_work, folder + QStringLiteral("/.q7-sin-archivo"));
    // Probing a made-up file name inside the folder gives the folder's verdict alone, without the
    // lstat of a real target.
    known = m_folders.insert(folder, inside);
  }
  // A folder that fails still lets the file take the full check, since the hotel's table passes
  // only by its own absolute path.
  if (!*known) return UndoCanReach(m_work, absolute);
  // A status the caller already has is trusted: unknown means a fresh lstat, known-missing means
  // Missing, a link or any non-regular entry means Other.
  const Entry at = !status.known                    ? EntryAt(absolute)
                   : !status.exists                 ? Entry::Missing
                   : status.link || !status.regular ? Entry::Other
                                                    : Entry::File;
  return at == Entry::Missing || at == Entry::File;
}

void RefuseLinkedRestorePoints(const QString &workFolder) {
  QString root = RestorePointsFolder(WorkFolderPath(workFolder));
  if (root.endsWith(u'/')) root.chop(1);  // the link itself, not where it leads
  const QString why = QStringLiteral("es un enlace simbólico, y nada se lee a través de él");
  struct stat st {};
  // A restore points' folder that does not exist holds no link, so there is nothing to refuse.
  if (::lstat(QFile::encodeName(root).constData(), &st) != 0) return;
  if (S_ISLNK(st.st_mode))
    throw StoreError(QStringLiteral("la carpeta q7Folder/Respaldos ") + why + QStringLiteral("; no se escribió nada"));
  // Hidden and system entries are listed too, so a link named with a leading dot is still found,
  // and sorting by name makes the reported link the same on every run.
  const QStringList names =
      QDir(root).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  // An entry that lstat cannot read is skipped, not refused.
  for (const QString &name : names)
    if (::lstat(QFile::encodeName(root + u'/' + name).constData(), &st) == 0 && S_ISLNK(st.st_mode))
      throw RestorePointRefused(name, QStringLiteral("carpeta"), why);
}

// Relative paths pass through unchanged. With work "/w", "/w/DataSistema/x.dat" becomes
// "DataSistema/x.dat", and a path under the hotel folder is shown with the hotel subfolder prefix.
QString UndoShownPath(const QString &workFolder, const QString &path) {
  if (!QDir::isAbsolutePath(path)) return path;
  QString clean = QDir::cleanPath(path);
  const QString work = WorkFolderPath(workFolder) + u'/';
  if (clean.startsWith(work)) return clean.mid(work.size());
  const QString hotel = QDir::cleanPath(ProgramFolder() + QLatin1String(kHotelSubfolder)) + u'/';
  if (clean.startsWith(hotel)) return QLatin1String(kHotelSubfolder) + clean.mid(hotel.size());
  return clean;
}

RestorePointInfo ReadCheckedRestorePoint(const QString &workFolder, const QString &name) {
  const QString work = WorkFolderPath(workFolder);
  CheckPointName(name, QStringLiteral("nombre"));
  auto refuse = [&](const QString &entry, const QString &why) { throw RestorePointRefused(name, entry, why); };

  // The root is joined to the name with no separator, so it carries its own trailing slash.
  const QString root = RestorePointsFolder(work);
  const QString folderEntry = QStringLiteral("carpeta");
  // Comparing canonical forms catches q7Folder or Respaldos being a link that leads somewhere
  // else.
  if (Canonical(root) != Canonical(work) + QStringLiteral("/q7Folder/Respaldos"))
    refuse(folderEntry, QStringLiteral("la carpeta de respaldos es un enlace a otro lugar"));
  const QString folder = root + name;
  if (EntryAt(folder) != Entry::Folder) refuse(folderEntry, QStringLiteral("no es una carpeta (o es un enlace)"));
  const QString copies = folder + QStringLiteral("/copias");
  // A point may have no "copias" folder at all; anything other than a real folder or nothing is
  // refused.
  const Entry copiesAt = EntryAt(copies);
  if (copiesAt != Entry::Folder && copiesAt != Entry::Missing)
    refuse(QStringLiteral("copias"), QStringLiteral("no es una carpeta (o es un enlace)"));

  QJsonObject manifest;
  try {
    // Any read failure, such as a missing file or bad JSON, becomes a refusal of the manifest
    // entry.
    manifest = ReadManifestJson(folder);
  } catch (const StoreError &e) {
    refuse(QStringLiteral("manifiesto"), e.Message());
  }
  // The shape is checked before RestorePointFromJson, so the conversion only ever sees well-typed,
  // bounded fields.
  if (const auto [entry, why] = CheckManifestTypes(manifest); !why.isEmpty()) refuse(entry, why);
  RestorePointInfo point = RestorePointFromJson(manifest, folder);

  // Keyed by the resolved target, so two manifest paths that reach the same file on disk count as
  // a duplicate.
  QSet<QString> seen;
  for (qsizetype i = 0; i < point.files.size(); ++i) {
    const RestoreFile &file = point.files[i];
    const QString entry = QStringLiteral("files[%1] %2").arg(i).arg(UndoShownPath(work, file.path));
    const QString target = CheckedUndoTarget(work, name, entry, file.path);
    if (seen.contains(target)) refuse(entry, QStringLiteral("el archivo aparece dos veces"));
    seen.insert(target);
    // A file that did not exist, or that was kept only by its mode, has nothing to copy back, so
    // its copy name must be empty.
    if (!file.existed || file.kind == SavedFileKind::Attributes) {
      if (!file.copy.isEmpty())
        refuse(entry, QStringLiteral("un archivo que no existía, o guardado sólo por sus permisos, no tiene copia"));
      continue;
    }
    // The same plain-name rule as point names, so a copy cannot step out of "copias".
    if (file.copy.isEmpty() || file.copy.size() > 255 || file.copy.startsWith(u'.') || file.copy.contains(u'/') ||
        file.copy.contains(u'\\') || file.copy.contains(QChar(0)))
      refuse(entry, QStringLiteral("el nombre de la copia «%1» no es un nombre simple").arg(file.copy));
    const QString copy = copies + u'/' + file.copy;
    // lstat-based, so a link put in place of a copy is refused.
    if (EntryAt(copy) != Entry::File)
      refuse(entry, QStringLiteral("la copia %1 falta o no es un archivo regular").arg(file.copy));
    // The cheap size comparison runs before hashing, so a copy of the wrong length is refused
    // without being read.
    if (QFileInfo(copy).size() != file.size)
      refuse(entry, QStringLiteral("la copia %1 no tiene el tamaño anotado").arg(file.copy));
    // The copy is hashed as plain bytes and compared with the recorded value, which
    // CheckManifestTypes has already proved to be a lowercase SHA-256.
    if (FileSha256(copy, SavedFileKind::Plain) != file.sha256Before)
      refuse(entry, QStringLiteral("la copia %1 no es la que se guardó (su SHA-256 no coincide)").arg(file.copy));
  }
  // The point is returned only after every file has passed, so any refusal leaves the caller with
  // nothing.
  return point;
}

}  // namespace q7

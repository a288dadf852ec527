/*
 * Works out what the installation step of a save would do, without copying anything.
 * PlanInstallation reads the list with the same reader the copy uses and splits each line. For
 * each member extension it looks up the source in the country folder and the destination from the
 * working folder, keeping each file's lstat status and whether the destination folder takes files.
 * The plan's FolderIndex is kept so the copy of the same run can reuse those lookups. OutcomeOf
 * turns a plan or a copy result into one InstallOutcome, and Summary renders it as the Spanish
 * lines, so a preview and the finished save read alike.
 */
#include "deploy/InstallPlan.h"

#include "deploy/FileOps.h"
#include "deploy/InstallCopy.h"
#include "store/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <sys/stat.h>

namespace q7 {

namespace {

// An absolute path is only cleaned; a relative one is taken from the working folder, so
// "DataSistema/a.dat" under "/w" gives "/w/DataSistema/a.dat", and "../x" under "/w/y" cleans to
// "/w/x".
QString Absolute(const QString &workingFolder, const QString &path) {
  const QString normal = NormalizeSeparators(path);
  if (normal.startsWith(u'/')) return QDir::cleanPath(normal);
  return QDir::cleanPath(workingFolder + u'/' + normal);
}

// The list's lines as the copy reads them; a list the copy could not read
// leaves its reason in `error`.
QStringList ListLines(const QString &listPath, QString &error) {
  // The reader's exception becomes text, so the plan carries it in listError and yields no lines
  // instead of throwing; the copy would fail with the same message.
  try {
    return ReadInstallList(listPath);
  } catch (const InstallCopyError &failure) {
    error = QString::fromUtf8(failure.what());
    return {};
  }
}

// A file as lstat sees it, and the file a link leads to. `st` gets what
// lstat gave.
KnownStatus LookAt(const QString &path, struct stat &st) {
  // known is set before lstat is asked, so a path lstat cannot see comes back known and not
  // existing, rather than unknown.
  KnownStatus status;
  status.known = true;
  const QByteArray native = QFile::encodeName(path);
  if (::lstat(native.constData(), &st) != 0) return status;
  status.exists = true;
  status.link = S_ISLNK(st.st_mode);
  // For a plain file target starts as lstat's result, so the same fields serve both cases; only a
  // link costs a second call, to stat.
  struct stat target = st;
  // A link whose target stat cannot reach comes back existing and a link but not regular, so the
  // planner skips it as a source.
  if (status.link && ::stat(native.constData(), &target) != 0) return status;  // leads nowhere
  status.regular = S_ISREG(target.st_mode);
  // Only the permission and special bits are kept (07777); the file type bits are dropped.
  status.mode = static_cast<int>(target.st_mode & 07777);
  status.size = static_cast<qint64>(target.st_size);
  return status;
}

// Why a folder takes no files: FolderMissing (nothing there, or no folder)
// or ReadOnly (owner write bit clear); Other when it takes them.
CauseKind FolderRefuses(const QString &folder) {
  struct stat st {};
  // stat follows links, so a link to a folder counts as a folder; a failed stat and anything that
  // is not a folder both give FolderMissing.
  if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return CauseKind::FolderMissing;
  // Only the owner write bit decides, not whether the running user could write there.
  return (st.st_mode & S_IWUSR) ? CauseKind::Other : CauseKind::ReadOnly;
}

// "{i} archivos instalados": the count as number i of the item, written in
// the reader's style when the summary is shown.
QString Files(ChangeItem &item, qint64 n, const char *one, const char *many) {
  // Each call appends one number to the item, so the placeholder is the index just added: the
  // first call gives "{0}", a second "{1}". The plural is chosen on n == 1 alone, so zero takes
  // the plural text.
  item.numbers.append({double(n), 0, false});
  return QStringLiteral("{%1} ").arg(item.numbers.size() - 1) + QString::fromUtf8(n == 1 ? one : many);
}

// The folder of a destination as a person finds it from the working folder.
QString FolderShown(const QString &working, const QString &destination) {
  // E.g. with working "/w": "/w/Reportes/r.spr" gives "Reportes/", "/w/a.dat" gives the
  // working-folder phrase, and "/otra/b.dat" gives "/otra/". The test on working + "/" keeps
  // "/w2/..." from matching "/w".
  const QString folder = QFileInfo(QDir::cleanPath(destination)).path();
  if (folder == working) return QStringLiteral("la carpeta de trabajo");
  if (folder.startsWith(working + u'/')) return folder.mid(working.size() + 1) + u'/';
  return folder + u'/';
}

void AddFolder(QStringList &folders, const QString &folder) {
  // Keeps each folder once in first-seen order; the callers sort the list afterwards.
  if (!folders.contains(folder)) folders.append(folder);
}

// Builds the lines in a fixed order: the counts line always, the folders line when any file was
// installed, the reasons line when any was not copied, and the log line when a log path is set.
QList<ChangeItem> Summary(const InstallOutcome &outcome) {
  const qint64 notCopied = outcome.NotCopied();
  // The text is filled after the item is built because Files appends to the item's own numbers.
  // E.g. 7 installed, 1 read-only and 3 not copied give "{0} archivos instalados, {1} de sólo
  // lectura, {2} no copiados".
  ChangeItem copies{QString(), outcome.installed, QString()};
  copies.text = Files(copies, outcome.installed, "archivo instalado", "archivos instalados");
  if (outcome.readOnly)
    copies.text += QStringLiteral(", ") + Files(copies, outcome.readOnly, "de sólo lectura", "de sólo lectura");
  if (notCopied) copies.text += QStringLiteral(", ") + Files(copies, notCopied, "no copiado", "no copiados");
  QList<ChangeItem> items{copies};
  if (!outcome.folders.isEmpty()) {
    // A long list of folders is cut; the log names every file.
    constexpr qsizetype kShown = 6;
    // The folders are sorted, so the first six alphabetically are shown; with 9 folders the text
    // ends in " y 3 carpetas más".
    QString text = QStringLiteral("Instalados en: ") + ChangeText(outcome.folders.mid(0, kShown).join(u", "));
    if (outcome.folders.size() > kShown)
      text += QStringLiteral(" y %1 carpetas más").arg(outcome.folders.size() - kShown);
    items.append({QString(), -1, text});
  }
  if (notCopied) {
    // The table is indexed by InstallOutcome::Reason, so its order must stay FolderMissing,
    // ReadOnly, DiskFull, Other.
    static const char *const kWhy[InstallOutcome::kReasons] = {"no existe la carpeta de destino", "de solo lectura",
                                                               "disco lleno", "otra causa"};
    ChangeItem why{QString(), notCopied, QStringLiteral("No copiados: ")};
    QStringList parts;
    // Only reasons with a nonzero count are named, each with its own placeholder: 2 missing
    // folders and 1 read-only give "{0} (no existe la carpeta de destino), {1} (de solo lectura)".
    for (int r = 0; r < InstallOutcome::kReasons; ++r) {
      if (!outcome.notCopied[r]) continue;
      why.numbers.append({double(outcome.notCopied[r]), 0, false});
      parts << QStringLiteral("{%1} (%2)").arg(why.numbers.size() - 1).arg(QString::fromUtf8(kWhy[r]));
    }
    why.text += parts.join(QStringLiteral(", "));
    // Without a log the line asks for a repeat with «LOG»; with one it points to the log's file
    // name under q7Folder.
    why.text += outcome.logPath.isEmpty()
                    ? QStringLiteral("; para la lista de archivos, repita la instalación con «LOG»")
                    : QStringLiteral("; la lista, en q7Folder/") + ChangeText(QFileInfo(outcome.logPath).fileName());
    items.append(why);
  }
  if (!outcome.logPath.isEmpty()) {
    // The log line counts the records written, under the log's file name.
    ChangeItem log{QFileInfo(outcome.logPath).fileName(), outcome.records, QString()};
    log.text = Files(log, outcome.records, "registro de la instalación", "registros de la instalación");
    items.append(log);
  }
  return items;
}

}  // namespace

InstallPlan PlanInstallation(const QString &workingFolder, const QString &countryName, bool writeLog) {
  InstallPlan plan;
  plan.country = countryName;
  plan.logRequested = writeLog;
  // An empty working folder means the current directory; making it absolute lets every later path
  // compare as absolute.
  const QString working = QDir(workingFolder.isEmpty() ? QDir::currentPath() : workingFolder).absolutePath();
  plan.workingFolder = working;
  // An empty country or a missing folder returns the plan with deploys false, no index, no log
  // path and no list read.
  QString source = ResolveExistingPath(CountrySourceFolder(working, countryName));
  if (countryName.isEmpty() || !QFileInfo(source).isDir()) return plan;
  // The trailing slash lets base name and extension be appended directly.
  if (!source.endsWith(u'/')) source += u'/';
  plan.deploys = true;
  // The log path is set only when something deploys, so a country without a folder reports no log.
  if (writeLog) plan.logPath = InstallLogPath(working);
  plan.index = std::make_shared<FolderIndex>();
  FolderIndex &index = *plan.index;
  // Destination folders repeat across lines; each is stat'ed once and the answer reused.
  QHash<QString, CauseKind> folderRefuses;  // by destination folder, each asked once

  // On a list that cannot be read, ListLines fills plan.listError and gives no lines, so copies
  // stays empty.
  for (const QString &line : ListLines(InstallListPath(working), plan.listError)) {
    if (line.isEmpty()) continue;
    const InstallLine parts = SplitInstallLine(line);
    // A name that would leave the country folder is never copied.
    if (parts.fileName.contains(u'/') || parts.fileName.contains(u'\\') || parts.fileName.contains(QLatin1String("..")))
      continue;
    // One line can plan up to three copies: "CLIENTES.DAT,DataSistema/" tries .DAT, .IDX and .BLB,
    // each kept only when its source is a regular file.
    for (const QString &member : MemberExtensions(parts.extension)) {
      PlannedCopy copy;
      copy.sourcePath = index.Resolve(source + parts.baseName + member);
      // A member its folder's listing does not hold is not asked for.
      if (!index.MayExist(copy.sourcePath)) continue;
      struct stat seen {};
      copy.source = LookAt(copy.sourcePath, seen);
      // A missing source, a folder, or a link leading nowhere plans no copy; a link to a regular
      // file passes.
      if (!copy.source.regular) continue;
      // The copy of the same run finds a plain source here, not by a look of its own.
      if (!copy.source.link) index.NoteStatus(copy.sourcePath, seen);
      // Folder, base name and extension are joined with no separator, so the list's folder must
      // end in one ("DataSistema/" + "CLIENTES" + ".IDX"); an empty folder puts the file in the
      // working folder.
      copy.destinationPath = index.Resolve(Absolute(working, parts.destinationFolder + parts.baseName + member));
      if (index.MayExist(copy.destinationPath))
        copy.destination = LookAt(copy.destinationPath, seen);
      else
        copy.destination.known = true;  // not there
      // Only a regular file counts as existing; a link to one counts too, since the status follows
      // the link.
      copy.destinationExists = copy.destination.regular;
      copy.destinationReadOnly = copy.destinationExists && (copy.destination.mode & S_IWUSR) == 0;
      const qsizetype slash = copy.destinationPath.lastIndexOf(u'/');
      // A path like "/a.dat" has its slash at 0, and its folder is the root.
      const QString folder = slash <= 0 ? QStringLiteral("/") : copy.destinationPath.left(slash);
      auto refuses = folderRefuses.find(folder);
      if (refuses == folderRefuses.end()) refuses = folderRefuses.insert(folder, FolderRefuses(folder));
      copy.destinationFolderRefuses = *refuses;
      // Writable exactly when the folder's refusal is Other.
      copy.destinationFolderWritable = *refuses == CauseKind::Other;
      plan.copies.append(copy);
    }
  }
  return plan;
}

// Two entries per planned copy, destination then source, then the log; a path planned by two lines
// appears once per line.
QList<FileToKeep> FilesInstallationMayChange(const InstallPlan &plan) {
  QList<FileToKeep> files;
  for (const PlannedCopy &copy : plan.copies) {
    files.append({copy.destinationPath, SavedFileKind::Replaced, true, copy.destination});
    files.append({copy.sourcePath, SavedFileKind::Attributes, true, copy.source});
  }
  // The log has no planned status and is kept as a plain file.
  if (!plan.logPath.isEmpty()) files.append({plan.logPath, SavedFileKind::Plain});
  return files;
}

// NoPermission joins ReadOnly; every other kind, Other included, counts as Other.
InstallOutcome::Reason InstallOutcome::ReasonOf(CauseKind kind) {
  switch (kind) {
    case CauseKind::FolderMissing: return FolderMissing;
    case CauseKind::ReadOnly:
    case CauseKind::NoPermission: return ReadOnly;
    case CauseKind::DiskFull: return DiskFull;
    default: return Other;
  }
}

qint64 InstallOutcome::NotCopied() const {
  qint64 n = 0;
  for (const qint64 count : notCopied) n += count;
  return n;
}

QJsonObject InstallOutcome::ToJson() const {
  // Same order as Reason, which indexes notCopied.
  static const char *const kKeys[kReasons] = {"folderMissing", "readOnly", "diskFull", "other"};
  QJsonObject reasons;
  // QJsonValue holds numbers as double, hence the casts.
  for (int r = 0; r < kReasons; ++r) reasons[QLatin1String(kKeys[r])] = double(notCopied[r]);
  return {{QStringLiteral("installed"), double(installed)},
          {QStringLiteral("readOnly"), double(readOnly)},
          {QStringLiteral("notCopied"), reasons},
          {QStringLiteral("folders"), QJsonArray::fromStringList(folders)},
          {QStringLiteral("log"),
           logPath.isEmpty() ? QJsonValue() : QJsonValue(QStringLiteral("q7Folder/") + QFileInfo(logPath).fileName())}};
}

// From the plan, only FolderMissing and ReadOnly can be counted as not copied: FolderRefuses gives
// those two or Other, and Other means the folder is writable. Read-only is predicted from the
// destination's owner write bit as it stands.
InstallOutcome OutcomeOf(const InstallPlan &plan) {
  InstallOutcome outcome;
  for (const PlannedCopy &copy : plan.copies) {
    if (!copy.destinationFolderWritable) {
      ++outcome.notCopied[InstallOutcome::ReasonOf(copy.destinationFolderRefuses)];
      continue;
    }
    ++outcome.installed;
    if (copy.destinationReadOnly) ++outcome.readOnly;
    AddFolder(outcome.folders, FolderShown(plan.workingFolder, copy.destinationPath));
  }
  outcome.folders.sort();
  outcome.logPath = plan.logPath;
  // One log record per planned copy.
  outcome.records = plan.copies.size();
  return outcome;
}

InstallOutcome OutcomeOf(const InstallCopyResult &result, const QString &logPath) {
  InstallOutcome outcome;
  const QString working = QDir::cleanPath(result.workingFolder);
  for (const InstallCopyEntry &entry : result.entries) {
    // Neither copy made: counted under the reason the last attempt was refused.
    if (!entry.copiedFirst && !entry.copiedSecond) {
      ++outcome.notCopied[InstallOutcome::ReasonOf(entry.notCopied)];
      continue;
    }
    ++outcome.installed;
    // A file installed only by the second copy is the one left read-only.
    if (!entry.copiedFirst) ++outcome.readOnly;
    // The on-disk spelling is used, so a name matched without regard to case shows as the file
    // system has it.
    AddFolder(outcome.folders, FolderShown(working, entry.destinationOnDisk));
  }
  outcome.folders.sort();
  // The log is named only when it was really written.
  if (result.logWritten) outcome.logPath = logPath;
  // Every file found has a record, and every abandoned line an E record.
  outcome.records = result.filesFound + result.lineErrors.size();
  return outcome;
}

QList<ChangeItem> InstallSummary(const InstallPlan &plan) {
  // No country gives no lines at all; a country without a folder gives NotInstalledSummary.
  if (!plan.deploys)
    return plan.country.isEmpty() ? QList<ChangeItem>{} : NotInstalledSummary(plan.country, plan.logRequested);
  return Summary(OutcomeOf(plan));
}

QList<ChangeItem> InstallSummary(const InstallCopyResult &result, const QString &logPath) {
  return Summary(OutcomeOf(result, logPath));
}

QList<ChangeItem> NotInstalledSummary(const QString &country, bool logRequested) {
  QList<ChangeItem> items{
      {QString(), 0, QStringLiteral("Nada instalado para %1: no existe la carpeta q7Folder/%1/").arg(country)}};
  if (logRequested)
    items.append({QStringLiteral("LOGINSTALL.txt"), 0, QStringLiteral("no se escribió, no hubo nada que instalar")});
  return items;
}

}  // namespace q7

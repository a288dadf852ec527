#include "deploy/InstallPlan.h"

#include "deploy/FileOps.h"
#include "deploy/InstallCopy.h"
#include "store/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace q7 {

namespace {

QString Absolute(const QString &workingFolder, const QString &path) {
  const QString normal = NormalizeSeparators(path);
  if (normal.startsWith(u'/')) return QDir::cleanPath(normal);
  return QDir::cleanPath(workingFolder + u'/' + normal);
}

// The list's lines as the copy reads them; a list the copy could not read
// leaves its reason in `error`.
QStringList ListLines(const QString &listPath, QString &error) {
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
  KnownStatus status;
  status.known = true;
  const QByteArray native = QFile::encodeName(path);
  if (::lstat(native.constData(), &st) != 0) return status;
  status.exists = true;
  status.link = S_ISLNK(st.st_mode);
  struct stat target = st;
  if (status.link && ::stat(native.constData(), &target) != 0) return status;  // leads nowhere
  status.regular = S_ISREG(target.st_mode);
  status.mode = static_cast<int>(target.st_mode & 07777);
  status.size = static_cast<qint64>(target.st_size);
  return status;
}

bool FolderTakesFiles(const QString &folder) {
  struct stat st {};
  return ::stat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_IWUSR);
}

// "{i} archivos instalados": the count as number i of the item, written in
// the reader's style when the summary is shown.
QString Files(ChangeItem &item, qint64 n, const char *one, const char *many) {
  item.numbers.append({double(n), 0, false});
  return QStringLiteral("{%1} ").arg(item.numbers.size() - 1) + QString::fromUtf8(n == 1 ? one : many);
}

QList<ChangeItem> Summary(qint64 installed, qint64 readOnly, qint64 notCopied, const QString &logPath, qint64 records) {
  ChangeItem copies{QString(), installed, QString()};
  copies.text = Files(copies, installed, "archivo instalado", "archivos instalados");
  if (readOnly) copies.text += QStringLiteral(", ") + Files(copies, readOnly, "de sólo lectura", "de sólo lectura");
  if (notCopied) copies.text += QStringLiteral(", ") + Files(copies, notCopied, "no copiado", "no copiados");
  QList<ChangeItem> items{copies};
  if (!logPath.isEmpty()) {
    ChangeItem log{QFileInfo(logPath).fileName(), records, QString()};
    log.text = Files(log, records, "registro de la instalación", "registros de la instalación");
    items.append(log);
  }
  return items;
}

}  // namespace

InstallPlan PlanInstallation(const QString &workingFolder, const QString &countryName, bool writeLog) {
  InstallPlan plan;
  plan.country = countryName;
  plan.logRequested = writeLog;
  const QString working = QDir(workingFolder.isEmpty() ? QDir::currentPath() : workingFolder).absolutePath();
  QString source = ResolveExistingPath(CountrySourceFolder(working, countryName));
  if (countryName.isEmpty() || !QFileInfo(source).isDir()) return plan;
  if (!source.endsWith(u'/')) source += u'/';
  plan.deploys = true;
  if (writeLog) plan.logPath = InstallLogPath(working);
  plan.index = std::make_shared<FolderIndex>();
  FolderIndex &index = *plan.index;
  QHash<QString, bool> folderTakesFiles;  // by destination folder, each asked once

  for (const QString &line : ListLines(InstallListPath(working), plan.listError)) {
    if (line.isEmpty()) continue;
    const InstallLine parts = SplitInstallLine(line);
    // A name that would leave the country folder is never copied.
    if (parts.fileName.contains(u'/') || parts.fileName.contains(u'\\') || parts.fileName.contains(QLatin1String("..")))
      continue;
    for (const QString &member : MemberExtensions(parts.extension)) {
      PlannedCopy copy;
      copy.sourcePath = index.Resolve(source + parts.baseName + member);
      // A member its folder's listing does not hold is not asked for.
      if (!index.MayExist(copy.sourcePath)) continue;
      struct stat seen {};
      copy.source = LookAt(copy.sourcePath, seen);
      if (!copy.source.regular) continue;
      // The copy of the same run finds a plain source here, not by a look of its own.
      if (!copy.source.link) index.NoteStatus(copy.sourcePath, seen);
      copy.destinationPath = index.Resolve(Absolute(working, parts.destinationFolder + parts.baseName + member));
      if (index.MayExist(copy.destinationPath))
        copy.destination = LookAt(copy.destinationPath, seen);
      else
        copy.destination.known = true;  // not there
      copy.destinationExists = copy.destination.regular;
      copy.destinationReadOnly = copy.destinationExists && (copy.destination.mode & S_IWUSR) == 0;
      const qsizetype slash = copy.destinationPath.lastIndexOf(u'/');
      const QString folder = slash <= 0 ? QStringLiteral("/") : copy.destinationPath.left(slash);
      auto takes = folderTakesFiles.find(folder);
      if (takes == folderTakesFiles.end()) takes = folderTakesFiles.insert(folder, FolderTakesFiles(folder));
      copy.destinationFolderWritable = *takes;
      plan.copies.append(copy);
    }
  }
  return plan;
}

QList<SaveTarget> FilesInstallationMayChange(const InstallPlan &plan) {
  QList<SaveTarget> files;
  for (const PlannedCopy &copy : plan.copies) {
    files.append({copy.destinationPath, SavedFileKind::Replaced, true, copy.destination});
    files.append({copy.sourcePath, SavedFileKind::Attributes, true, copy.source});
  }
  if (!plan.logPath.isEmpty()) files.append({plan.logPath, SavedFileKind::Plain});
  return files;
}

QList<ChangeItem> InstallSummary(const InstallPlan &plan) {
  if (!plan.deploys)
    return plan.country.isEmpty() ? QList<ChangeItem>{} : NotInstalledSummary(plan.country, plan.logRequested);
  qint64 installed = 0, readOnly = 0, notCopied = 0;
  for (const PlannedCopy &copy : plan.copies) {
    if (!copy.destinationFolderWritable) {
      ++notCopied;
      continue;
    }
    ++installed;
    if (copy.destinationReadOnly) ++readOnly;
  }
  return Summary(installed, readOnly, notCopied, plan.logPath, plan.copies.size());
}

QList<ChangeItem> InstallSummary(const InstallCopyResult &result, const QString &logPath) {
  qint64 installed = 0, readOnly = 0, notCopied = 0;
  for (const InstallCopyEntry &entry : result.entries) {
    if (entry.copiedFirst) {
      ++installed;
    } else if (entry.copiedSecond) {
      ++installed;
      ++readOnly;
    } else {
      ++notCopied;
    }
  }
  return Summary(installed, readOnly, notCopied, result.logWritten ? logPath : QString(),
                 result.filesFound + result.lineErrors.size());
}

QList<ChangeItem> NotInstalledSummary(const QString &country, bool logRequested) {
  QList<ChangeItem> items{
      {QString(), 0, QStringLiteral("Nada instalado para %1: no existe la carpeta q7Folder/%1/").arg(country)}};
  if (logRequested)
    items.append({QStringLiteral("LOGINSTALL.txt"), 0, QStringLiteral("no se escribió, no hubo nada que instalar")});
  return items;
}

}  // namespace q7

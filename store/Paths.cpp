/*
 * Turns folder and file texts into absolute "/"-separated paths, finds the real spelling of a path
 * whose components differ from the disk only in letter case, and names the folder of the suite's
 * programs. Two function-local statics hold the shared state, each built on first use: a
 * mutex-guarded override of the program folder and an atomic count of folder listings.
 * ResolveExistingPath calls CountFolderListing before each listing it makes, so FolderListingsMade
 * shows what case-blind lookups have cost.
 */
#include "store/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>

#include <atomic>

namespace q7 {

namespace {
QMutex &ProgramFolderMutex() {
  static QMutex mutex;
  return mutex;
}
QString &ProgramFolderOverride() {
  static QString folder;
  return folder;
}

std::atomic<qint64> &ListingCount() {
  static std::atomic<qint64> count{0};
  return count;
}

QString WithTrailingSlash(QString path) {
  if (!path.endsWith(u'/')) path += u'/';
  return path;
}
}  // namespace

QString NormalizeSeparators(const QString &path) {
  QString out = path;
  out.replace(u'\\', u'/');
  return out;
}

QString AbsoluteFolder(const QString &folder) {
  const QString normal = NormalizeSeparators(folder);
  QString absolute = QDir::isAbsolutePath(normal) ? normal : QDir::currentPath() + u'/' + normal;
  // cleanPath drops a trailing "/", so it is added back; with working folder "/w", "data\x"
  // becomes "/w/data/x/".
  return WithTrailingSlash(QDir::cleanPath(absolute));
}

QString JoinFolderFile(const QString &folder, const QString &fileName) {
  // The folder already ends in "/", and a leading "/" in the file name only doubles it, which
  // cleanPath collapses: "/w/" + "/f" gives "/w/f".
  return QDir::cleanPath(AbsoluteFolder(folder) + NormalizeSeparators(fileName));
}

QString ResolveExistingPath(const QString &path) {
  QString normal = NormalizeSeparators(path);
  if (!QDir::isAbsolutePath(normal)) normal = QDir::currentPath() + u'/' + normal;
  normal = QDir::cleanPath(normal);
  // A path that exists as spelled is returned without listing any folder.
  if (QFileInfo::exists(normal)) return normal;

  const QStringList parts = normal.split(u'/', Qt::SkipEmptyParts);
  QString current = QStringLiteral("/");
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const QString &part = parts[i];
    const QString exact = WithTrailingSlash(current) + part;
    // The exact spelling is tried first, so it wins over a case variant.
    if (QFileInfo::exists(exact)) {
      current = exact;
      continue;
    }
    QString match;
    if (part != QLatin1String(".") && part != QLatin1String("..")) {
      QDir dir(current);
      CountFolderListing();
      const QStringList entries =
          dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
      for (const QString &entry : entries) {
        // Entries come sorted by name, so when several differ only in case, the first in that
        // order is taken.
        if (entry.compare(part, Qt::CaseInsensitive) == 0) {
          match = entry;
          break;
        }
      }
    }
    if (match.isEmpty()) {
      // Nothing matches: the rest stays as formed.
      QString formed = exact;
      // The unmatched component and all after it keep their spelling: "/w/Data/X" with no "data"
      // entry stays "/w/Data/X".
      for (qsizetype j = i + 1; j < parts.size(); ++j) formed += u'/' + parts[j];
      return formed;
    }
    current = WithTrailingSlash(current) + match;
  }
  return current;
}

qint64 FolderListingsMade() { return ListingCount().load(); }

void CountFolderListing() { ++ListingCount(); }

QString ProgramFolder() {
  {
    QMutexLocker lock(&ProgramFolderMutex());
    // The lock covers only reading the override; the lookup below runs unlocked.
    if (!ProgramFolderOverride().isEmpty()) return ProgramFolderOverride();
  }
  const QString folder = QCoreApplication::applicationDirPath();
  return IsInstalledProgramFolder(folder) ? AbsoluteFolder(QString()) : WithTrailingSlash(folder);
}

bool IsInstalledProgramFolder(const QString &folder) {
  const QDir bin(folder);
  // Needs both the folder name "bin" and the desktop entry two levels up.
  return bin.dirName() == QLatin1String("bin") &&
         QFileInfo::exists(bin.absoluteFilePath(QStringLiteral("../share/applications/q7UpdateModulo.desktop")));
}

void SetProgramFolderForTests(const QString &folder) {
  QMutexLocker lock(&ProgramFolderMutex());
  // Made absolute when set, so later changes of the working folder do not move it.
  ProgramFolderOverride() = folder.isEmpty() ? QString() : AbsoluteFolder(folder);
}

}  // namespace q7

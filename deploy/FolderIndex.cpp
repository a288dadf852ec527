#include "deploy/FolderIndex.h"

#include "store/Paths.h"

#include <QFile>

#include <dirent.h>

namespace q7 {

namespace {

QString Join(const QString &folder, const QString &name) {
  return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

}  // namespace

QString FolderIndex::ResolveFolder(const QString &folderText) {
  const auto known = m_folderTexts.constFind(folderText);
  if (known != m_folderTexts.cend()) return *known;
  QString resolved = ResolveExistingPath(folderText.isEmpty() ? QStringLiteral("/") : folderText);
  m_folderTexts.insert(folderText, resolved);
  return resolved;
}

FolderIndex::Folder &FolderIndex::Listed(const QString &resolvedFolder) {
  Folder &folder = m_folders[resolvedFolder];
  if (folder.listed) return folder;
  folder.listed = true;
  CountFolderListing();
  DIR *dir = ::opendir(QFile::encodeName(resolvedFolder).constData());
  if (!dir) return folder;  // a missing folder has no names
  // readdir is safe here: each caller reads its own directory stream.
  while (const dirent *entry = ::readdir(dir)) {  // NOLINT(concurrency-mt-unsafe)
    const QString name = QFile::decodeName(entry->d_name);
    if (name == QLatin1String(".") || name == QLatin1String("..")) continue;
    folder.spelled.insert(name);
    // Of names that differ only in case, the first in name order is taken,
    // as a lookup that lists the folder sorted would take it.
    QString &kept = folder.names[name.toCaseFolded()];
    if (kept.isEmpty() || name < kept) kept = name;
  }
  ::closedir(dir);
  return folder;
}

QString FolderIndex::Resolve(const QString &absolutePath) {
  // A name with a NUL in it names no file and is not looked up.
  if (absolutePath.contains(QChar(u'\0'))) return absolutePath;
  const qsizetype slash = absolutePath.lastIndexOf(u'/');
  const QString name = absolutePath.mid(slash + 1);
  // Names that step between folders are left to the general lookup.
  if (slash < 0 || name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
    return ResolveExistingPath(absolutePath);

  const QString folder = ResolveFolder(absolutePath.left(slash));
  const Folder &index = Listed(folder);
  if (index.spelled.contains(name)) return Join(folder, name);
  const auto found = index.names.constFind(name.toCaseFolded());
  return Join(folder, found != index.names.cend() ? *found : name);
}

void FolderIndex::NoteStatus(const QString &resolvedPath, const struct stat &status) {
  m_statuses.insert(resolvedPath, status);
}

const struct stat *FolderIndex::Status(const QString &resolvedPath) const {
  const auto found = m_statuses.constFind(resolvedPath);
  return found == m_statuses.cend() ? nullptr : &*found;
}

void FolderIndex::Forget(const QString &resolvedPath) { m_statuses.remove(resolvedPath); }

void FolderIndex::NoteCreated(const QString &resolvedPath) {
  Forget(resolvedPath);
  const qsizetype slash = resolvedPath.lastIndexOf(u'/');
  if (slash < 0) return;
  const auto folder = m_folders.find(slash == 0 ? QStringLiteral("/") : resolvedPath.left(slash));
  if (folder == m_folders.end()) return;  // listed later, the file is found then
  const QString name = resolvedPath.mid(slash + 1);
  folder->spelled.insert(name);
  const QString key = name.toCaseFolded();
  if (!folder->names.contains(key)) folder->names.insert(key, name);
}

bool FolderIndex::MayExist(const QString &resolvedPath) const {
  const qsizetype slash = resolvedPath.lastIndexOf(u'/');
  if (slash < 0) return true;
  const auto folder = m_folders.constFind(slash == 0 ? QStringLiteral("/") : resolvedPath.left(slash));
  if (folder == m_folders.cend() || !folder->listed) return true;
  return folder->spelled.contains(resolvedPath.mid(slash + 1));
}

}  // namespace q7

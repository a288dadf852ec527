/*
 * Makes private copies of table files for a save preview inside one temporary folder. FolderOf
 * gives each resolved table path its own numbered subfolder, copying the file with its mode on
 * first use and making the subfolder read-only when the real folder lacks owner write permission;
 * the destructor opens those subfolders again.
 */
#include "store/history/SavePreview.h"

#include "store/Paths.h"
#include "store/history/RestorePoint.h"
#include "store/StoreError.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace q7 {

namespace {

// Permission bits including the set-id and sticky bits; -1 when stat fails.
int ModeOf(const QString &path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
  return static_cast<int>(st.st_mode & 07777);
}

}  // namespace

PreviewCopies::PreviewCopies() : m_dir(QDir::tempPath() + QStringLiteral("/q7vistaprevia-XXXXXX")) {
  if (!m_dir.isValid()) throw StoreError(QStringLiteral("No se puede crear la carpeta temporal de la vista previa"));
}

// Runs before the QTemporaryDir member's destructor, so every subfolder is writable again when it
// removes them.
PreviewCopies::~PreviewCopies() {
  // Folders made read-only like the tables' own take no removal otherwise.
  QDirIterator it(m_dir.path(), QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) ::chmod(QFile::encodeName(it.next()).constData(), 0700);
}

QString PreviewCopies::FolderOf(const QString &path) {
  const QString real = ResolveExistingPath(path);
  const auto found = m_folders.find(real);
  if (found != m_folders.end()) return found->second;

  // Subfolders are numbered by count, "1/" for the first table and "2/" for the second, so equal
  // file names from different folders never collide.
  QString folder = m_dir.path() + u'/' + QString::number(m_folders.size() + 1) + u'/';
  if (!QDir().mkpath(folder)) throw StoreError(QStringLiteral("No se puede crear la carpeta temporal"), folder);
  const QFileInfo info(real);
  if (info.isFile()) {
    const QString copy = folder + info.fileName();
    CopyTableFile(real, copy);
    ::chmod(QFile::encodeName(copy).constData(), static_cast<mode_t>(ModeOf(real)));
  }
  const int folderMode = ModeOf(info.absolutePath());
  // A negative mode, from a folder stat cannot read, leaves the copy folder writable.
  if (folderMode >= 0 && !(folderMode & S_IWUSR)) ::chmod(QFile::encodeName(folder).constData(), 0555);
  m_folders.emplace(real, folder);
  return folder;
}

}  // namespace q7

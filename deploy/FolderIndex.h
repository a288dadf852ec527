#pragma once
// Lookup of file names without regard to letter case, for one installation
// run (its plan and its copy). Each folder is resolved and listed at most
// once; the names of the files the copy creates are added as it goes, so a
// later line finds them as it would find a file that was there from the
// start. A lookup costs no system call once its folder is listed: the work
// grows with the number of names looked up, not with the size of their
// folders. No widget header here.
#include <QHash>
#include <QSet>
#include <QString>

#include <sys/stat.h>

namespace q7 {

class FolderIndex {
 public:
  // The real path of an absolute path ("/" separators): the folder part is
  // looked up as ResolveExistingPath does, the last name in the folder's
  // listing. The exact spelling wins when it is listed; otherwise a listed
  // name that differs only in case (the first in name order); otherwise the
  // path as formed, in the folder found.
  QString Resolve(const QString &absolutePath);

  // A file now exists at `resolvedPath` (as returned by Resolve), created by
  // the caller; later lookups of any spelling of its name find it.
  void NoteCreated(const QString &resolvedPath);

  // False when the folder of `resolvedPath` (as returned by Resolve) is
  // listed and holds no name spelled so: then no file is there, and nobody
  // need ask the file system. True when a file may be there.
  bool MayExist(const QString &resolvedPath) const;

  // A file's status (lstat) as a step of the run has just read it, for a
  // later step to take instead of asking again. The run forgets it when it
  // changes the file itself (creates it, changes its attributes).
  void NoteStatus(const QString &resolvedPath, const struct stat &status);
  const struct stat *Status(const QString &resolvedPath) const;  // null when none is noted
  void Forget(const QString &resolvedPath);

 private:
  struct Folder {
    bool listed = false;
    QHash<QString, QString> names;  // case-folded name -> name on disk
    QSet<QString> spelled;          // every name on disk, as spelled
  };

  QString ResolveFolder(const QString &folderText);
  Folder &Listed(const QString &resolvedFolder);

  QHash<QString, QString> m_folderTexts;   // folder as formed -> real folder
  QHash<QString, Folder> m_folders;        // real folder -> its names
  QHash<QString, struct stat> m_statuses;  // resolved path -> status noted
};

}  // namespace q7

#pragma once
// A preview of a save writes nothing of the suite's: the save runs as it
// would, on private copies of the tables it writes, in a temporary folder
// outside the working folder that is removed afterwards. Each copy is the
// table byte for byte (through SQLite) with its permission bits, in a folder
// that takes files exactly when the table's own folder does, so the preview
// fails where the save would. No widget header here.
#include <QString>
#include <QTemporaryDir>

#include <map>

namespace q7 {

class PreviewCopies {
 public:
  PreviewCopies();
  ~PreviewCopies();
  PreviewCopies(const PreviewCopies &) = delete;
  PreviewCopies &operator=(const PreviewCopies &) = delete;

  // The folder (ending in "/") holding the copy of the table file at path,
  // under the same file name; made on first use. A missing file is not
  // copied, so the save meets a missing file as it would. Throws StoreError.
  QString FolderOf(const QString &path);

 private:
  QTemporaryDir m_dir;
  std::map<QString, QString> m_folders;
};

}  // namespace q7

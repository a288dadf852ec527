#pragma once
// The failure every part of the store raises: the table layer, the restore
// points, the undo and the file writers alike. It carries the message, the
// file it concerns and, when SQLite raised it, the engine's result code, so
// store/ErrorCause can say in plain Spanish which file failed and why.
#include <QString>

#include <stdexcept>

namespace q7 {

// Failure of the store: the engine's (or the store's own) message and the
// file it concerns (may be empty).
class StoreError : public std::runtime_error {
 public:
  explicit StoreError(const QString &message, const QString &file = {}, int code = 0);
  const QString &Message() const { return m_message; }
  const QString &File() const { return m_file; }
  // SQLite's extended result code when the engine raised it; 0 otherwise.
  int Code() const { return m_code; }
  // The file is no SQLite database (or its header is damaged): the engine's
  // primary result code, whatever words its message uses.
  bool IsNotADatabase() const;

 private:
  QString m_message;
  QString m_file;
  int m_code = 0;
};

}  // namespace q7

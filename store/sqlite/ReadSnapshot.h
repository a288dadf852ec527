#pragma once
// A database file held still for reading: it is opened with a read
// transaction held (the shared lock, a hot journal rolled back first), so no
// writer can commit to it until the snapshot ends, and its bytes are read
// through the connection's own file handle (Connection::ReadFile).
#include "store/sqlite/Sqlite.h"

#include <QByteArray>
#include <QString>

#include <algorithm>

namespace q7 {

class ReadSnapshot {
 public:
  // Opens the existing file and takes the shared lock; throws StoreError.
  explicit ReadSnapshot(const QString &path);
  ReadSnapshot(const ReadSnapshot &) = delete;
  ReadSnapshot &operator=(const ReadSnapshot &) = delete;

  // The file's size in bytes as it stands under the lock.
  qint64 Size() const { return m_size; }
  Connection &Db() { return m_db; }

  // Reads [offset, offset + length) of the file as it stands (zeros past its
  // end); throws StoreError.
  QByteArray Read(qint64 offset, qint64 length);

  // Streams the whole file to `sink`, 64 KiB at a time.
  template <typename Sink>
  void ReadAll(Sink &&sink) {
    constexpr qint64 kChunk = qint64{64} * 1024;
    for (qint64 offset = 0; offset < m_size; offset += kChunk) sink(Read(offset, std::min(kChunk, m_size - offset)));
  }

 private:
  Connection m_db;
  Transaction m_read;
  qint64 m_size = 0;
};

}  // namespace q7

/*
 * Opens a table file under a read transaction, measures its main database file once, then serves
 * byte ranges of that file, throwing StoreError naming the path when the size or the bytes cannot
 * be had.
 */
#include "store/sqlite/ReadSnapshot.h"

namespace q7 {

ReadSnapshot::ReadSnapshot(const QString &path) : m_db(path), m_read(m_db, Transaction::Kind::Read) {
  const std::optional<qint64> size = m_db.FileSize(QStringLiteral("main"));
  if (!size) throw StoreError(QStringLiteral("No se puede medir el archivo de la tabla"), m_db.Path());
  m_size = *size;
}

QByteArray ReadSnapshot::Read(qint64 offset, qint64 length) {
  std::optional<QByteArray> bytes = m_db.ReadFile(QStringLiteral("main"), offset, length);
  if (!bytes) throw StoreError(QStringLiteral("No se puede leer el archivo de la tabla"), m_db.Path());
  // Moving the bytes out of the optional avoids copying the buffer.
  return *std::move(bytes);
}

}  // namespace q7

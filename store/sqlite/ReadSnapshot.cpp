#include "store/sqlite/ReadSnapshot.h"

#include <sqlite3.h>

namespace q7 {

ReadSnapshot::ReadSnapshot(const QString &path) : m_db(path), m_read(m_db, Transaction::Kind::Read) {
  if (sqlite3_file_control(m_db.Handle(), "main", SQLITE_FCNTL_FILE_POINTER, &m_file) != SQLITE_OK || !m_file ||
      !m_file->pMethods)
    throw StoreError(QStringLiteral("No se puede leer el archivo de la tabla"), m_db.Path());
  sqlite3_int64 size = 0;
  if (m_file->pMethods->xFileSize(m_file, &size) != SQLITE_OK)
    throw StoreError(QStringLiteral("No se puede medir el archivo de la tabla"), m_db.Path());
  m_size = size;
}

QByteArray ReadSnapshot::Read(qint64 offset, qint64 length) {
  QByteArray buffer(static_cast<qsizetype>(length), '\0');
  const int rc = m_file->pMethods->xRead(m_file, buffer.data(), static_cast<int>(length), offset);
  if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
    throw StoreError(QStringLiteral("No se puede leer el archivo de la tabla"), m_db.Path());
  return buffer;
}

}  // namespace q7

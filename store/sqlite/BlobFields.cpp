/*
 * Moves fixed-size byte images between a caller's buffer and a blob field of the handle's current
 * record. Each routine catches every exception, shows it in an error box and returns false, so the
 * caller decides whether to go on.
 */
#include "store/sqlite/BlobFields.h"

#include "store/ErrorCause.h"
#include "store/Messages.h"
#include "store/sqlite/TableHandle.h"

#include <cstring>
#include <exception>

namespace q7 {

bool ReadBlobField(const QString &field, std::size_t size, const QString &suffix, TableHandle &table,
                   std::uint8_t *buffer) {
  // Zeroing first means a failed read still leaves a defined, all-zero buffer.
  if (buffer && size > 0) std::memset(buffer, 0, size);
  try {
    if (!table.FindField(field)) throw StoreError(QStringLiteral("No existe el campo ") + field, table.FilePath());
    const QByteArray bytes = table.ReadBlob(field);
    // Size 192 and a 150-byte blob copy 150 bytes and leave the last 42 zero.
    const std::size_t n = std::min(size, static_cast<std::size_t>(bytes.size()));
    if (n > 0) std::memcpy(buffer, bytes.constData(), n);
    return true;
  } catch (const std::exception &e) {
    ShowMessage(MsgType::Error, MbOK, QStringLiteral("Problemas durante la lectura de los períodos ") + suffix,
                ErrorCause(e));
    return false;
  }
}

bool WriteBlobField(const QString &field, std::size_t size, const QString &suffix, TableHandle &table,
                    const std::uint8_t *buffer) {
  try {
    if (!table.FindField(field)) throw StoreError(QStringLiteral("No existe el campo ") + field, table.FilePath());
    // Exactly size bytes are written, whatever the field held before.
    table.WriteBlob(field, QByteArray(reinterpret_cast<const char *>(buffer), static_cast<qsizetype>(size)));
    return true;
  } catch (const std::exception &e) {
    ShowMessage(MsgType::Error, MbOK, QStringLiteral("No se pudo actualizar el archivo de ") + suffix, ErrorCause(e));
    return false;
  }
}

}  // namespace q7

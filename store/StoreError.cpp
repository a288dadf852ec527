/*
 * Builds the store's exception, whose what() adds " (file)" to the message only when the file is
 * named.
 */
#include "store/StoreError.h"

#include "store/sqlite/ResultCodes.h"

namespace q7 {

StoreError::StoreError(const QString &message, const QString &file, int code)
    : std::runtime_error((file.isEmpty() ? message : message + QStringLiteral(" (") + file + u')').toStdString()),
      m_message(message),
      m_file(file),
      m_code(code) {}

bool StoreError::IsNotADatabase() const { return SqliteResultOf(m_code) == SqliteResult::NotADatabase; }

}  // namespace q7

/*
 * Maps an SQLite result code to its SqliteResult by the low byte only, so an extended code such as
 * SQLITE_IOERR_SHORT_READ gives IoError and SQLITE_BUSY_SNAPSHOT gives Busy; unlisted codes give
 * Other.
 */
#include "store/sqlite/ResultCodes.h"

#include <sqlite3.h>

namespace q7 {

SqliteResult SqliteResultOf(int code) {
  switch (code & 0xff) {
    case SQLITE_BUSY: return SqliteResult::Busy;
    case SQLITE_LOCKED: return SqliteResult::Locked;
    case SQLITE_READONLY: return SqliteResult::ReadOnly;
    case SQLITE_PERM:
    case SQLITE_AUTH: return SqliteResult::Permission;
    case SQLITE_NOTADB: return SqliteResult::NotADatabase;
    case SQLITE_CORRUPT: return SqliteResult::Corrupt;
    case SQLITE_FULL: return SqliteResult::Full;
    case SQLITE_CANTOPEN: return SqliteResult::CantOpen;
    case SQLITE_IOERR: return SqliteResult::IoError;
    default: return SqliteResult::Other;
  }
}

}  // namespace q7

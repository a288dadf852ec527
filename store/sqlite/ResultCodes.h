#pragma once
// What an SQLite result code says, named here so that the rest of the store
// reads a failure's code without the engine's own header.
namespace q7 {

enum class SqliteResult {
  Busy,          // another connection holds a lock the statement needs
  Locked,        // a conflict within the same connection or shared cache
  ReadOnly,      // the database (or its medium) takes no writes
  Permission,    // the system or an authorizer refuses access
  NotADatabase,  // the file is no SQLite database (or its header is damaged)
  Corrupt,       // the database's pages are damaged
  Full,          // no room left to write
  CantOpen,      // the file cannot be opened (missing, or its folder)
  IoError,       // the operating system failed a read or a write
  Other,
};

// The kind of a primary or extended result code (the extended bits are
// looked through).
SqliteResult SqliteResultOf(int code);

}  // namespace q7

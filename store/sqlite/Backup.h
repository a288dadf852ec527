#pragma once
// A copy of a database through SQLite's online backup, which reads the
// source page by page under whatever lock its connection holds, never by
// reading a file another connection may be writing.
#include "store/sqlite/Sqlite.h"

#include <QString>

namespace q7 {

// Copies the main database of `source` into `copy`, an existing empty file.
// The copy is written without a journal and without a flush (the caller
// flushes it once it is complete) and gets a header of its own (schema
// cookie, change counter, library version). Throws StoreError naming the
// source when the engine cannot copy.
void BackupDatabase(Connection &source, const QString &copy);

}  // namespace q7

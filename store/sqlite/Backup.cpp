/*
 * Copies the main database of an open connection into another file through SQLite's online backup,
 * on a private destination connection whose holder closes it on every exit, the throw included.
 */
#include "store/sqlite/Backup.h"

#include <QFile>

#include <sqlite3.h>

namespace q7 {

namespace {

// The copy's own connection, closed however the backup ends.
struct CopyHandle {
  sqlite3 *db = nullptr;
  CopyHandle() = default;
  // sqlite3_close_v2 on a null handle does nothing, so an open that never ran is fine.
  ~CopyHandle() { sqlite3_close_v2(db); }
  CopyHandle(const CopyHandle &) = delete;
  CopyHandle &operator=(const CopyHandle &) = delete;
};

}  // namespace

void BackupDatabase(Connection &source, const QString &copy) {
  CopyHandle dest;
  const QByteArray copyName = QFile::encodeName(copy);
  // Without SQLITE_OPEN_CREATE the copy must already exist; a missing file fails here.
  int rc = sqlite3_open_v2(copyName.constData(), &dest.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_exec(dest.db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_backup *backup = sqlite3_backup_init(dest.db, "main", source.Handle(), "main");
    if (!backup) {
      rc = sqlite3_errcode(dest.db);
    } else {
      do {
        // Copies 256 pages per step; any result other than SQLITE_OK ends the loop, and only
        // SQLITE_DONE counts as a finished copy.
        rc = sqlite3_backup_step(backup, 256);
      } while (rc == SQLITE_OK);
      const int finish = sqlite3_backup_finish(backup);
      // After a complete copy the result of finish decides; an earlier error is kept as it was.
      if (rc == SQLITE_DONE) rc = finish;
    }
  }
  if (rc != SQLITE_OK) {
    const QString engine = dest.db ? QString::fromUtf8(sqlite3_errmsg(dest.db)) : QString();
    throw StoreError(QStringLiteral("No se puede copiar la tabla: ") + engine, source.Path());
  }
}

}  // namespace q7

/*
 * Replaces SQLite's default file system layer with a shim that passes every call to the layer that
 * was the default before, while counting each write, truncation, sync, removal and sync of a
 * removed file's folder. FailsNow does the counting in the single global State. When the count
 * reaches the chosen operation, the shim returns the chosen code instead of calling the real
 * layer. Each opened file is one allocation: a ShimFile header followed by the real layer's file,
 * and the methods in kMethods reach the real file through Real(). Reads, locks, file controls and
 * closes are never counted and never fail. Only connections opened while the shim is registered go
 * through it.
 */
#include "support/FailingVfs.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace q7test {

namespace {

// Shared by every shim callback and by the FailingVfs accessors; the constructor resets it, so a
// second FailingVfs would wipe the first one's settings.
struct State {
  sqlite3_vfs *real = nullptr;
  // Zero or less disables failing, and FailsNow then returns before counting, so Operations()
  // stays 0.
  int failAt = 0;
  int code = SQLITE_IOERR;
  int seen = 0;
  bool failed = false;
  bool persistent = false;  // every operation from failAt on fails
};
State g_state;

// base must stay the first member: SQLite hands back the sqlite3_file pointer, and Real() casts it
// to ShimFile.
struct ShimFile {
  sqlite3_file base;
  sqlite3_file *real;  // the real layer's file, allocated right after this struct
};

sqlite3_file *Real(sqlite3_file *file) { return reinterpret_cast<ShimFile *>(file)->real; }

// Counts one operation that changes the disk; true when it is the one to fail.
bool FailsNow() {
  if (g_state.failAt <= 0) return false;
  ++g_state.seen;
  // With failAt 3 and one-shot, operations 1 and 2 pass, 3 fails and 4 passes again; with
  // persistent set, 1 and 2 pass and 3, 4 and every later one fail.
  if (g_state.persistent ? g_state.seen < g_state.failAt : g_state.seen != g_state.failAt) return false;
  g_state.failed = true;
  return true;
}

int Close(sqlite3_file *f) {
  sqlite3_file *r = Real(f);
  // A real file whose open left no methods has nothing to close.
  const int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
  return rc;
}
int Read(sqlite3_file *f, void *buffer, int amount, sqlite3_int64 offset) {
  return Real(f)->pMethods->xRead(Real(f), buffer, amount, offset);
}
int Write(sqlite3_file *f, const void *buffer, int amount, sqlite3_int64 offset) {
  if (FailsNow()) return g_state.code;
  return Real(f)->pMethods->xWrite(Real(f), buffer, amount, offset);
}
int Truncate(sqlite3_file *f, sqlite3_int64 size) {
  if (FailsNow()) return g_state.code;
  return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file *f, int flags) {
  if (FailsNow()) return g_state.code;
  return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file *f, sqlite3_int64 *size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file *f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file *f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file *f, int *out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file *f, int op, void *arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file *f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file *f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }

// Version 1: no shared memory and no memory mapping, which rollback-journal
// files do not need.
const sqlite3_io_methods kMethods = {1,
                                     &Close,
                                     &Read,
                                     &Write,
                                     &Truncate,
                                     &Sync,
                                     &FileSize,
                                     &Lock,
                                     &Unlock,
                                     &CheckReservedLock,
                                     &FileControl,
                                     &SectorSize,
                                     &DeviceCharacteristics,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr};

// SQLite allocates szOsFile bytes for the file, which the constructor sized as the header plus the
// real layer's file, so the real file starts right after the header.
int Open(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags) {
  auto *shim = reinterpret_cast<ShimFile *>(file);
  shim->real = reinterpret_cast<sqlite3_file *>(shim + 1);
  // Zeroed so the real layer starts from a blank struct even when its open fails early.
  std::memset(shim->real, 0, static_cast<std::size_t>(g_state.real->szOsFile));
  const int rc = g_state.real->xOpen(g_state.real, name, shim->real, flags, outFlags);
  // A null pMethods tells SQLite the file never opened, so it will not call Close on it.
  shim->base.pMethods = shim->real->pMethods ? &kMethods : nullptr;
  return rc;
}
// A removal is one operation and the sync of its folder another: the file
// may be gone while the folder's sync fails, as after a super-journal is
// removed on a disk that then fails.
int Delete(sqlite3_vfs *, const char *name, int syncDir) {
  if (FailsNow()) return g_state.code;
  // The real removal is asked not to sync the folder, so that this function can do the sync itself
  // and count it as a second operation. For example, with FailAt(2) and syncDir set, the file is
  // removed and then the folder sync fails.
  const int rc = g_state.real->xDelete(g_state.real, name, 0);
  if (rc != SQLITE_OK || !syncDir) return rc;
  if (FailsNow()) return g_state.code;
  const std::string folder = std::filesystem::path(name).parent_path().string();
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that cannot be opened is not synced, and success is still reported.
  if (fd < 0) return SQLITE_OK;
  const int synced = ::fsync(fd);
  ::close(fd);
  return synced == 0 ? SQLITE_OK : SQLITE_IOERR_DIR_FSYNC;
}
int Access(sqlite3_vfs *, const char *name, int flags, int *out) {
  return g_state.real->xAccess(g_state.real, name, flags, out);
}
int FullPathname(sqlite3_vfs *, const char *name, int size, char *out) {
  return g_state.real->xFullPathname(g_state.real, name, size, out);
}
void *DlOpen(sqlite3_vfs *, const char *name) { return g_state.real->xDlOpen(g_state.real, name); }
void DlError(sqlite3_vfs *, int size, char *out) { g_state.real->xDlError(g_state.real, size, out); }
void (*DlSym(sqlite3_vfs *, void *handle, const char *symbol))(void) {
  return g_state.real->xDlSym(g_state.real, handle, symbol);
}
void DlClose(sqlite3_vfs *, void *handle) { g_state.real->xDlClose(g_state.real, handle); }
int Randomness(sqlite3_vfs *, int size, char *out) { return g_state.real->xRandomness(g_state.real, size, out); }
int Sleep(sqlite3_vfs *, int microseconds) { return g_state.real->xSleep(g_state.real, microseconds); }
int CurrentTime(sqlite3_vfs *, double *out) { return g_state.real->xCurrentTime(g_state.real, out); }
int GetLastError(sqlite3_vfs *, int size, char *out) {
  // Version 1 layers may leave this hook null; 0 is reported then.
  return g_state.real->xGetLastError ? g_state.real->xGetLastError(g_state.real, size, out) : 0;
}

// Has static storage because SQLite keeps the pointer for as long as the layer is registered.
sqlite3_vfs g_vfs;

}  // namespace

FailingVfs::FailingVfs() {
  // Initializing first makes sqlite3_vfs_find return the built-in default even before any
  // connection exists.
  sqlite3_initialize();
  g_state = State{};
  g_state.real = sqlite3_vfs_find(nullptr);
  g_vfs = sqlite3_vfs{};
  // Version 1 keeps SQLite from looking for the later hooks, which stay null here.
  g_vfs.iVersion = 1;
  g_vfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + g_state.real->szOsFile;
  g_vfs.mxPathname = g_state.real->mxPathname;
  g_vfs.zName = "q7failing";
  g_vfs.xOpen = &Open;
  g_vfs.xDelete = &Delete;
  g_vfs.xAccess = &Access;
  g_vfs.xFullPathname = &FullPathname;
  g_vfs.xDlOpen = &DlOpen;
  g_vfs.xDlError = &DlError;
  g_vfs.xDlSym = &DlSym;
  g_vfs.xDlClose = &DlClose;
  g_vfs.xRandomness = &Randomness;
  g_vfs.xSleep = &Sleep;
  g_vfs.xCurrentTime = &CurrentTime;
  g_vfs.xGetLastError = &GetLastError;
  // The second argument makes this the default layer, so connections that name no layer use it.
  sqlite3_vfs_register(&g_vfs, 1);
}

FailingVfs::~FailingVfs() {
  sqlite3_vfs_unregister(&g_vfs);
  // Puts the layer found in the constructor back as the default.
  sqlite3_vfs_register(g_state.real, 1);
}

// Also resets the count and the failed flag, so Operations() counts from this call on.
void FailingVfs::FailAt(int n, int code) {
  g_state.failAt = n;
  g_state.code = code;
  g_state.seen = 0;
  g_state.failed = false;
  g_state.persistent = false;
}

void FailingVfs::FailFrom(int n, int code) {
  FailAt(n, code);
  // Set after FailAt, because FailAt clears it.
  g_state.persistent = true;
}

int FailingVfs::Operations() const { return g_state.seen; }

bool FailingVfs::Failed() const { return g_state.failed; }

}  // namespace q7test

/* Ends the process as a kill does, at a chosen write or sync, or makes every
 * such call fail from a chosen one on, as a disk that fills up and stays full.
 *
 * Loaded with LD_PRELOAD into the program under test. Every call that
 * changes a file's bytes, names or attributes on disk, or flushes it, counts
 * as one step: write and its kin on regular files, fsync, fdatasync,
 * sync_file_range, ftruncate, rename, link, unlink, mkdir, rmdir, chmod.
 * With Q7_KILL_AT=N the process sends itself SIGKILL right before the N-th
 * step (so it never happens); with Q7_KILL_COUNT=FILE it runs to its end and
 * writes the number of steps it made to FILE. With Q7_FAIL_FROM=N the N-th
 * step and every later one fail without happening, with the error number
 * Q7_FAIL_ERRNO (ENOSPC when not given). With Q7_FAIL_MATCH=TEXT as well,
 * only the failing steps on an open file whose path holds TEXT fail (its
 * bytes find the disk full), and the steps that name a path never do.
 * Writes to pipes, terminals and event counters do not count: they change
 * nothing on disk. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

static long steps = 0;
static long kill_at = -1;
static long fail_from = -1;
static int fail_errno = ENOSPC;
static const char *count_file = NULL;
static const char *fail_match = NULL;

__attribute__((constructor)) static void start(void) {
  const char *at = getenv("Q7_KILL_AT");
  if (at) kill_at = atol(at);
  const char *from = getenv("Q7_FAIL_FROM");
  if (from) fail_from = atol(from);
  const char *code = getenv("Q7_FAIL_ERRNO");
  if (code) fail_errno = atoi(code);
  count_file = getenv("Q7_KILL_COUNT");
  fail_match = getenv("Q7_FAIL_MATCH");
}

__attribute__((destructor)) static void end(void) {
  if (!count_file) return;
  FILE *out = fopen(count_file, "w");
  if (!out) return;
  fprintf(out, "%ld\n", steps);
  fclose(out);
}

/* Counts a step; true when it is to fail instead of happening. */
static int step(void) {
  ++steps;
  if (steps == kill_at) raise(SIGKILL);
  return fail_from > 0 && steps >= fail_from;
}

/* A step on the open file fd; true when it is to fail. */
static int step_on(int fd) {
  if (!step()) return 0;
  if (!fail_match) return 1;
  char link[64], path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n < 0) return 0;
  path[n] = '\0';
  return strstr(path, fail_match) != NULL;
}

/* A step that names a path; true when it is to fail. */
static int step_on_path(void) { return step() && !fail_match; }

static int fail(void) {
  errno = fail_errno;
  return -1;
}

static int regular(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

#define NEXT(name)                      \
  static __typeof__(name) *next_##name; \
  if (!next_##name) *(void **)(&next_##name) = dlsym(RTLD_NEXT, #name)

ssize_t write(int fd, const void *buf, size_t n) {
  NEXT(write);
  if (regular(fd) && step_on(fd)) return fail();
  return next_write(fd, buf, n);
}
ssize_t pwrite(int fd, const void *buf, size_t n, off_t off) {
  NEXT(pwrite);
  if (regular(fd) && step_on(fd)) return fail();
  return next_pwrite(fd, buf, n, off);
}
ssize_t pwrite64(int fd, const void *buf, size_t n, off64_t off) {
  NEXT(pwrite64);
  if (regular(fd) && step_on(fd)) return fail();
  return next_pwrite64(fd, buf, n, off);
}
ssize_t writev(int fd, const struct iovec *iov, int count) {
  NEXT(writev);
  if (regular(fd) && step_on(fd)) return fail();
  return next_writev(fd, iov, count);
}
int fsync(int fd) {
  NEXT(fsync);
  if (step_on(fd)) return fail();
  return next_fsync(fd);
}
int fdatasync(int fd) {
  NEXT(fdatasync);
  if (step_on(fd)) return fail();
  return next_fdatasync(fd);
}
int sync_file_range(int fd, off64_t off, off64_t n, unsigned int flags) {
  NEXT(sync_file_range);
  if (step_on(fd)) return fail();
  return next_sync_file_range(fd, off, n, flags);
}
int ftruncate(int fd, off_t len) {
  NEXT(ftruncate);
  if (step_on(fd)) return fail();
  return next_ftruncate(fd, len);
}
int ftruncate64(int fd, off64_t len) {
  NEXT(ftruncate64);
  if (step_on(fd)) return fail();
  return next_ftruncate64(fd, len);
}
int rename(const char *a, const char *b) {
  NEXT(rename);
  if (step_on_path()) return fail();
  return next_rename(a, b);
}
int renameat(int da, const char *a, int db, const char *b) {
  NEXT(renameat);
  if (step_on_path()) return fail();
  return next_renameat(da, a, db, b);
}
int renameat2(int da, const char *a, int db, const char *b, unsigned int flags) {
  NEXT(renameat2);
  if (step_on_path()) return fail();
  return next_renameat2(da, a, db, b, flags);
}
int link(const char *a, const char *b) {
  NEXT(link);
  if (step_on_path()) return fail();
  return next_link(a, b);
}
int linkat(int da, const char *a, int db, const char *b, int flags) {
  NEXT(linkat);
  if (step_on_path()) return fail();
  return next_linkat(da, a, db, b, flags);
}
int unlink(const char *path) {
  NEXT(unlink);
  if (step_on_path()) return fail();
  return next_unlink(path);
}
int unlinkat(int d, const char *path, int flags) {
  NEXT(unlinkat);
  if (step_on_path()) return fail();
  return next_unlinkat(d, path, flags);
}
int mkdir(const char *path, mode_t mode) {
  NEXT(mkdir);
  if (step_on_path()) return fail();
  return next_mkdir(path, mode);
}
int rmdir(const char *path) {
  NEXT(rmdir);
  if (step_on_path()) return fail();
  return next_rmdir(path);
}
int chmod(const char *path, mode_t mode) {
  NEXT(chmod);
  if (step_on_path()) return fail();
  return next_chmod(path, mode);
}
int fchmod(int fd, mode_t mode) {
  NEXT(fchmod);
  if (step_on(fd)) return fail();
  return next_fchmod(fd, mode);
}

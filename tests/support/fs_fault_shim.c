// Test-only fault injection, loaded with LD_PRELOAD into the program under
// test (never linked into it). Counted over every thread of the process:
//
//   ARDOVEN_TEST_KILL_AT_CHANGE=N  the process kills itself (SIGKILL) just
//                                  before its N-th change of a name: rename,
//                                  unlink, rmdir or remove, in any form
//   ARDOVEN_TEST_FAIL_CHANGE_AT=N  the N-th such change fails with EIO
//   ARDOVEN_TEST_FAIL_SYNC_AT=N    the N-th fsync or fdatasync fails with EIO
//                                  without flushing anything
//
// N counts from 1; without a variable nothing changes.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdlib.h>
#include <unistd.h>

static long kill_at_change;
static long fail_change_at;
static long fail_sync_at;
static atomic_long changes;
static atomic_long syncs;

static long number_in(const char* name) {
  const char* v = getenv(name);
  return v != NULL ? atol(v) : 0;
}

__attribute__((constructor)) static void read_settings(void) {
  kill_at_change = number_in("ARDOVEN_TEST_KILL_AT_CHANGE");
  fail_change_at = number_in("ARDOVEN_TEST_FAIL_CHANGE_AT");
  fail_sync_at = number_in("ARDOVEN_TEST_FAIL_SYNC_AT");
}

static void* next(const char* name) { return dlsym(RTLD_NEXT, name); }

// 0 to go on, -1 (errno set) to fail the change.
static int before_change(void) {
  const long n = atomic_fetch_add(&changes, 1) + 1;
  if (n == kill_at_change) kill(getpid(), SIGKILL);
  if (n == fail_change_at) {
    errno = EIO;
    return -1;
  }
  return 0;
}

static int before_sync(void) {
  const long n = atomic_fetch_add(&syncs, 1) + 1;
  if (n == fail_sync_at) {
    errno = EIO;
    return -1;
  }
  return 0;
}

int rename(const char* from, const char* to) {
  if (before_change() != 0) return -1;
  return ((int (*)(const char*, const char*))next("rename"))(from, to);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  if (before_change() != 0) return -1;
  return ((int (*)(int, const char*, int, const char*))next("renameat"))(from_dir, from, to_dir, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
  if (before_change() != 0) return -1;
  return ((int (*)(int, const char*, int, const char*, unsigned))next("renameat2"))(from_dir, from, to_dir, to, flags);
}

int unlink(const char* path) {
  if (before_change() != 0) return -1;
  return ((int (*)(const char*))next("unlink"))(path);
}

int unlinkat(int dir, const char* path, int flags) {
  if (before_change() != 0) return -1;
  return ((int (*)(int, const char*, int))next("unlinkat"))(dir, path, flags);
}

int rmdir(const char* path) {
  if (before_change() != 0) return -1;
  return ((int (*)(const char*))next("rmdir"))(path);
}

int remove(const char* path) {
  if (before_change() != 0) return -1;
  return ((int (*)(const char*))next("remove"))(path);
}

int fsync(int fd) {
  if (before_sync() != 0) return -1;
  return ((int (*)(int))next("fsync"))(fd);
}

int fdatasync(int fd) {
  if (before_sync() != 0) return -1;
  return ((int (*)(int))next("fdatasync"))(fd);
}

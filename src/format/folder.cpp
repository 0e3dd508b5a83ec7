/*
 * Does file work relative to an open folder descriptor, so operations keep acting on the same
 * folder even if its path is renamed or replaced meanwhile. Writing has two stages: write_unsynced
 * fills a temporary file and hands it over as a PendingFile, then finish flushes it and renames it
 * into place, or abandon closes and deletes it. Calls that return int give 0 or an error number;
 * the writing calls return an empty string or a reason.
 */
#include "format/folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

namespace ardoven {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Callers read 0 as success, so a failure with errno unset is reported as EIO. Call it before
// anything else that may change errno.
int last_error() { return errno != 0 ? errno : EIO; }

// A name of the same folder that no other writer (thread or process) picks:
// a hidden ".<name>.<stamp>-<counter>.tmp".
std::string temporary_name(const std::string& name, unsigned attempt) {
  // Shared by all threads of the process, so two calls with the same clock stamp still get
  // different numbers.
  static std::atomic<unsigned> counter{0};
  const auto stamp = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::string tmp = ".";
  tmp += name;
  tmp += '.';
  tmp += std::to_string(stamp);
  tmp += '-';
  tmp += std::to_string(counter.fetch_add(1) + attempt);
  tmp += ".tmp";
  return tmp;
}

// Writes every part, many at a time; 0 or the error number.
int write_all(int fd, std::span<const std::span<const std::uint8_t>> parts) {
  std::vector<iovec> pieces;
  pieces.reserve(parts.size());
  for (const auto& part : parts) {
    // Empty parts are dropped, so each writev call has at least one byte to write and the loop
    // makes progress.
    if (!part.empty()) pieces.push_back({const_cast<std::uint8_t*>(part.data()), part.size()});
  }
  std::size_t next = 0;
  while (next < pieces.size()) {
    // writev rejects more than IOV_MAX pieces in one call.
    const int count = static_cast<int>(std::min<std::size_t>(pieces.size() - next, IOV_MAX));
    const ssize_t n = ::writev(fd, pieces.data() + next, count);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return last_error();
    // Skip what was written; a short write resumes inside a piece.
    auto left = static_cast<std::size_t>(n);
    while (next < pieces.size() && left >= pieces[next].iov_len) left -= pieces[next++].iov_len;
    // With pieces of 100 and 50 bytes and 120 written, the first is skipped and 20 bytes are left
    // over; the second then starts 20 bytes further on with 30 still to write.
    if (left > 0) {
      pieces[next].iov_base = static_cast<std::uint8_t*>(pieces[next].iov_base) + left;
      pieces[next].iov_len -= left;
    }
  }
  return 0;
}

}  // namespace

std::string reason_of(int err) {
  if (err == 0) err = EIO;  // a failing call that left errno unset
  return std::generic_category().message(err);
}

Folder::~Folder() { close(); }

Folder::Folder(Folder&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) { other.fd_ = -1; }

Folder& Folder::operator=(Folder&& other) noexcept {
  // Without this test, self-assignment would close the descriptor it is about to keep.
  if (this != &other) {
    close();
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

void Folder::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// `out` is changed only after the open succeeds, so on failure it still holds its earlier folder.
// Links in the path are followed here, unlike in open_child.
int Folder::open(const std::filesystem::path& path, Folder& out) {
  const std::string name = path.empty() ? std::string(".") : path.string();
  const int fd = ::open(name.c_str(), kFolderFlags);
  if (fd < 0) return last_error();
  out.close();
  out.fd_ = fd;
  out.path_ = path;
  return 0;
}

int Folder::open_child(const std::string& name, Folder& out) const {
  // O_NOFOLLOW makes a link with this name fail, so a walk down through children does not leave
  // the tree by way of a link.
  const int fd = ::openat(fd_, name.c_str(), kFolderFlags | O_NOFOLLOW);
  if (fd < 0) return last_error();
  out.close();
  out.fd_ = fd;
  out.path_ = path_ / name;
  return 0;
}

int Folder::make_child(const std::string& name) const {
  return ::mkdirat(fd_, name.c_str(), 0777) == 0 ? 0 : last_error();
}

int Folder::stat_of(const std::string& name, struct stat& st) const {
  return ::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : last_error();
}

int Folder::stat_self(struct stat& st) const { return ::fstat(fd_, &st) == 0 ? 0 : last_error(); }

// Missing is also returned when the entry could not be examined. Only `err` tells the cases apart:
// it is 0 if the name does not exist and the error number otherwise.
EntryKind Folder::kind_of(const std::string& name, int* err) const {
  struct stat st {};
  const int e = stat_of(name, st);
  if (err != nullptr) *err = e == ENOENT ? 0 : e;
  if (e != 0) return EntryKind::Missing;
  if (S_ISREG(st.st_mode)) return EntryKind::File;
  if (S_ISDIR(st.st_mode)) return EntryKind::Folder;
  if (S_ISLNK(st.st_mode)) return EntryKind::Link;
  return EntryKind::Other;
}

int Folder::entries(std::vector<std::string>& names) const {
  names.clear();
  // A descriptor of its own: reading a folder moves its position.
  const int fd = ::openat(fd_, ".", kFolderFlags);
  if (fd < 0) return last_error();
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    // Saved before close, which may overwrite errno.
    const int err = last_error();
    ::close(fd);
    return err;
  }
  // readdir returns null both at the end and on failure, and only errno separates them. It is
  // cleared again after each entry because adding a name may change it.
  errno = 0;
  while (const dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
    errno = 0;
  }
  const int err = errno;
  ::closedir(dir);
  return err;
}

std::string Folder::write_file(const std::string& name, std::span<const std::span<const std::uint8_t>> parts) const {
  PendingFile file;
  if (std::string e = write_unsynced(name, parts, file); !e.empty()) return e;
  return finish(file);
}

std::string Folder::write_unsynced(const std::string& name, std::span<const std::span<const std::uint8_t>> parts,
                                   PendingFile& out) const {
  // An `out` still holding an earlier pending file would otherwise leak its descriptor and leave
  // its temporary file behind.
  abandon(out);
  if (name.empty()) return reason_of(EISDIR);
  std::string tmp;
  int fd = -1;
  for (unsigned attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    tmp = temporary_name(name, attempt);
    // O_EXCL fails if the name exists, so another file is never overwritten; EEXIST leads to
    // another name, up to 16 times.
    fd = ::openat(fd_, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return reason_of(errno);
  }
  if (fd < 0) return reason_of(EEXIST);
  // From here `out` owns the descriptor and the temporary name, so the failure path below can
  // clean up through abandon.
  out = {fd, tmp, name};
  if (const int err = write_all(fd, parts); err != 0) {
    abandon(out);
    return reason_of(err);
  }
  // Only a start: the disk takes the bytes while the caller goes on.
  ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  return "";
}

std::string Folder::finish(PendingFile& file) const {
  if (!file.pending()) return "";
  // The flush must precede the rename; otherwise a crash could leave the final name pointing at
  // contents that never reached the disk.
  int err = ::fsync(file.fd) == 0 ? 0 : last_error();
  if (err == 0) {
    // renameat would silently replace a link or a special file, so the target's kind is checked
    // first.
    const EntryKind there = kind_of(file.name);
    if (there != EntryKind::Missing && there != EntryKind::File) {
      abandon(file);
      return "a link, folder or special file is in its place (only a regular file is ever replaced)";
    }
    if (::renameat(fd_, file.temporary.c_str(), fd_, file.name.c_str()) != 0) err = last_error();
  }
  if (err != 0) {
    abandon(file);
    return reason_of(err);
  }
  ::close(file.fd);
  file = {};
  return "";
}

void Folder::abandon(PendingFile& file) const {
  if (!file.pending()) return;
  ::close(file.fd);
  ::unlinkat(fd_, file.temporary.c_str(), 0);
  file = {};
}

int Folder::read_file(const std::string& name, std::string& out, std::size_t limit) const {
  out.clear();
  // O_NONBLOCK keeps the open from waiting on a FIFO; the fstat check then refuses it with EINVAL.
  const int fd = ::openat(fd_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return last_error();
  struct stat st {};
  int err = 0;
  if (::fstat(fd, &st) != 0) {
    err = last_error();
  } else if (!S_ISREG(st.st_mode)) {
    err = EINVAL;
  } else {
    char buf[8192];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        err = last_error();
        break;
      }
      if (n == 0) break;
      // A file of exactly `limit` bytes is accepted. On EFBIG or a read error, `out` may hold the
      // part read so far, so use it only when the result is 0.
      if (out.size() + static_cast<std::size_t>(n) > limit) {
        err = EFBIG;
        break;
      }
      out.append(buf, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  return err;
}

// An existing file at the target is replaced. Moving between file systems fails with EXDEV.
int Folder::move(const std::string& name, const Folder& to, const std::string& to_name) const {
  return ::renameat(fd_, name.c_str(), to.fd_, to_name.c_str()) == 0 ? 0 : last_error();
}

int Folder::remove_file(const std::string& name) const {
  return ::unlinkat(fd_, name.c_str(), 0) == 0 ? 0 : last_error();
}

int Folder::remove_tree(const std::string& name) const {
  const EntryKind kind = kind_of(name);
  if (kind == EntryKind::Missing) return 0;
  // A link is removed itself, and what it points to is left alone.
  if (kind != EntryKind::Folder) return remove_file(name);
  Folder inside;
  if (const int err = open_child(name, inside); err != 0) return err;
  std::vector<std::string> names;
  if (const int err = inside.entries(names); err != 0) return err;
  int first_error = 0;
  for (const std::string& n : names) {
    // Goes on after a failure, so as much as possible is removed, but reports the first error. The
    // folder itself is removed only if its contents all went, since AT_REMOVEDIR needs it empty.
    const int err = inside.remove_tree(n);
    if (first_error == 0) first_error = err;
  }
  if (first_error != 0) return first_error;
  return ::unlinkat(fd_, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : last_error();
}

// Flushes the folder's entries, such as names changed by finish or move; finish itself flushes
// only the file's contents.
int Folder::sync() const { return ::fsync(fd_) == 0 ? 0 : last_error(); }

// Creating or renaming entries takes both write and search permission. AT_EACCESS tests the
// effective user, as the real operations do.
int Folder::check_writable() const { return ::faccessat(fd_, ".", W_OK | X_OK, AT_EACCESS) == 0 ? 0 : last_error(); }

}  // namespace ardoven

/*
 * Opens map files for reading only if they are regular files, and turns failures into MapReadError
 * with the caller's label in front. The RegularFile constructor checks the path, opens it and
 * checks the descriptor again; read_at then reads at explicit offsets, and read_regular_file
 * combines the two for a single read.
 */
#include "format/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace ardoven {

namespace {

// An empty string means a regular file, so callers test the result with empty().
std::string kind_of_mode(mode_t mode) {
  if (S_ISREG(mode)) return "";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "a special file";
}

std::string not_regular(const std::string& label, const std::string& kind) {
  return label + ": " + kind + ", not a regular file";
}

// Closes the descriptor on every way out.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

// A path that cannot be examined, for example a missing one, also gives "".
std::string special_file_kind(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "";
  return kind_of_mode(st.st_mode);
}

RegularFile::RegularFile(const std::filesystem::path& path, const std::string& label) : label_(label) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) throw MapReadError(label + ": " + std::strerror(errno));
  if (const std::string kind = kind_of_mode(st.st_mode); !kind.empty()) throw MapReadError(not_regular(label, kind));
  // Non-blocking, so that a FIFO put in the file's place after the check
  // cannot make the open wait; the second check catches it.
  Descriptor file;
  file.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (file.fd < 0) throw MapReadError(label + ": cannot open the file: " + std::strerror(errno));
  if (::fstat(file.fd, &st) != 0) throw MapReadError(label + ": " + std::strerror(errno));
  if (const std::string kind = kind_of_mode(st.st_mode); !kind.empty()) throw MapReadError(not_regular(label, kind));
  size_ = static_cast<std::uint64_t>(st.st_size);
  // Ownership passes to the object only after the last check. If the constructor throws earlier,
  // ~RegularFile does not run, and Descriptor closes the file instead.
  fd_ = std::exchange(file.fd, -1);
}

RegularFile::~RegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

// Leaves -1 in the source, so that only one of the two destructors closes the descriptor.
RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_), label_(std::move(other.label_)) {}

std::size_t RegularFile::read_at(std::uint64_t offset, std::uint8_t* out, std::size_t n) const {
  std::size_t done = 0;
  while (done < n) {
    // pread leaves the descriptor's file position alone, so calls do not depend on each other's
    // order. It may return less than asked, hence the loop.
    const ssize_t got = ::pread(fd_, out + done, n - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw MapReadError(label_ + ": cannot read the file: " + std::strerror(errno));
    if (got == 0) break;  // the end of the file (perhaps shortened since it was opened)
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::vector<std::uint8_t> read_regular_file(const std::filesystem::path& path, const std::string& label,
                                            std::uint64_t* file_size, std::size_t max_bytes) {
  const RegularFile file(path, label);
  if (file_size != nullptr) *file_size = file.size();
  // With max_bytes 4096, a file of 10000 bytes gets a 4096-byte buffer, while *file_size still
  // reports 10000.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min<std::uint64_t>(file.size(), max_bytes)));
  // Drops the unused tail if the file became shorter after it was opened.
  bytes.resize(file.read_at(0, bytes.data(), bytes.size()));
  return bytes;
}

}  // namespace ardoven

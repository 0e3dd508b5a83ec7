#include "format/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ardoven {

namespace {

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

std::string special_file_kind(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "";
  return kind_of_mode(st.st_mode);
}

std::vector<std::uint8_t> read_regular_file(const std::filesystem::path& path, const std::string& label,
                                            std::uint64_t* file_size, std::size_t max_bytes) {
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
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (file_size != nullptr) *file_size = size;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min<std::uint64_t>(size, max_bytes)));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(file.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw MapReadError(label + ": cannot read the file: " + std::strerror(errno));
    if (n == 0) break;  // shortened while read
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

}  // namespace ardoven

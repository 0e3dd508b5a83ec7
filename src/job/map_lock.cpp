#include "job/map_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace ardoven {

namespace {
std::string reason_of(int err) { return std::generic_category().message(err); }
}  // namespace

std::string MapLock::acquire(const std::filesystem::path& folder) {
  release();
  // O_CLOEXEC: a program the job starts must not inherit (and keep) the lock.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return "Cannot open the map folder " + folder.string() + ": " + reason_of(errno);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) {
      return "Another job is writing the map " + folder.string() + " now; wait until it has ended";
    }
    return "Cannot lock the map folder " + folder.string() + ": " + reason_of(err);
  }
  // A job that ended just before may have removed the folder we opened: the
  // lock must be on the folder that is there now.
  struct stat locked {};
  struct stat now {};
  if (::fstat(fd, &locked) != 0 || ::stat(folder.c_str(), &now) != 0 || locked.st_dev != now.st_dev ||
      locked.st_ino != now.st_ino) {
    ::close(fd);
    return "The map folder " + folder.string() + " was removed while it was being locked; try again";
  }
  fd_ = fd;
  return "";
}

void MapLock::release() {
  if (fd_ >= 0) {
    ::close(fd_);  // closing the only descriptor releases the lock
    fd_ = -1;
  }
}

}  // namespace ardoven

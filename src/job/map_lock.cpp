#include "job/map_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace ardoven {

std::string MapLock::acquire(const std::filesystem::path& folder) {
  release();
  busy_ = false;
  // Opened close-on-exec: a program the job starts must not inherit (and
  // keep) the lock.
  Folder opened;
  if (const int err = Folder::open(folder, opened); err != 0) {
    return "Cannot open the map folder " + folder.string() + ": " + reason_of(err);
  }
  if (::flock(opened.fd(), LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    if (err == EWOULDBLOCK) {
      busy_ = true;
      return "Another job is writing the map " + folder.string() + " now; wait until it has ended";
    }
    return "Cannot lock the map folder " + folder.string() + ": " + reason_of(err);
  }
  // A job that ended just before may have removed the folder we opened: the
  // lock must be on the folder that is there now.
  struct stat locked {};
  struct stat now {};
  if (opened.stat_self(locked) != 0 || ::stat(folder.c_str(), &now) != 0 || locked.st_dev != now.st_dev ||
      locked.st_ino != now.st_ino) {
    return "The map folder " + folder.string() + " was removed while it was being locked; try again";
  }
  folder_ = std::move(opened);
  return "";
}

// Closing the only descriptor releases the lock.
void MapLock::release() { folder_ = Folder(); }

}  // namespace ardoven

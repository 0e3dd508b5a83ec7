#pragma once
// One job per map: an exclusive lock on the map folder itself, held for the
// whole job. The kernel releases it when the process ends, however it ends,
// so a killed job never leaves a stale lock behind.
#include <filesystem>
#include <string>

#include "format/folder.h"

namespace ardoven {

class MapLock {
 public:
  MapLock() = default;
  ~MapLock() { release(); }
  MapLock(const MapLock&) = delete;
  MapLock& operator=(const MapLock&) = delete;

  // Locks the existing folder without waiting. Returns "" when the lock is
  // held, otherwise the message to show (another job holds it, or the folder
  // cannot be opened).
  std::string acquire(const std::filesystem::path& folder);
  void release();
  bool held() const { return folder_.is_open(); }
  // The last acquire() failed because another job holds the lock.
  bool busy() const { return busy_; }
  // The locked folder, held open: what the job does in it goes through this.
  const Folder& folder() const { return folder_; }

 private:
  Folder folder_;
  bool busy_ = false;
};

}  // namespace ardoven

#pragma once
// One job per map: an exclusive lock on the map folder itself, held for the
// whole job. The kernel releases it when the process ends, however it ends,
// so a killed job never leaves a stale lock behind.
#include <filesystem>
#include <string>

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
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace ardoven

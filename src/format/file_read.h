#pragma once
// Reading a map's files without being led astray by what lies in the
// folder: a FIFO, a device or a socket named like a map file is refused
// before it is opened (opening a FIFO for reading waits for a writer;
// opening a device may act on it), and so is a folder.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "format/map_read_error.h"

namespace ardoven {

// What a path is, in words for messages: "a folder", "a FIFO", ... or ""
// for a regular file (links are followed).
std::string special_file_kind(const std::filesystem::path& path);

// Reads the first `max_bytes` bytes of a regular file (all of it by default)
// and its size. Throws MapReadError, `label` in front, when the path is no
// regular file or cannot be read.
std::vector<std::uint8_t> read_regular_file(const std::filesystem::path& path, const std::string& label,
                                            std::uint64_t* file_size = nullptr,
                                            std::size_t max_bytes = static_cast<std::size_t>(-1));

// A regular file held open for reading parts of it where they lie, so that
// a large file need not be held in memory whole. Opened with the same checks
// as read_regular_file.
class RegularFile {
 public:
  // Throws MapReadError, `label` in front, when the path is no regular file
  // or cannot be opened.
  RegularFile(const std::filesystem::path& path, const std::string& label);
  ~RegularFile();
  RegularFile(RegularFile&& other) noexcept;
  RegularFile& operator=(RegularFile&&) = delete;
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  std::uint64_t size() const { return size_; }  // when opened
  // Reads up to `n` bytes at `offset` into `out`; fewer only where the file
  // ends. Throws MapReadError when the read fails.
  std::size_t read_at(std::uint64_t offset, std::uint8_t* out, std::size_t n) const;

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::string label_;
};

}  // namespace ardoven

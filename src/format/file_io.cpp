/*
 * Splits a path into its folder and file name and leaves the actual write to Folder.
 */
#include "format/file_io.h"

#include <cerrno>

#include "format/folder.h"

namespace ardoven {

std::string write_file_atomically(const std::filesystem::path& path,
                                  std::initializer_list<std::span<const std::uint8_t>> parts) {
  return write_file_atomically(path, std::span<const std::span<const std::uint8_t>>(parts.begin(), parts.size()));
}

std::string write_file_atomically(const std::filesystem::path& path,
                                  std::span<const std::span<const std::uint8_t>> parts) {
  // A path such as "maps/" has no file name. A bare "level.dat" has an empty parent, which
  // Folder::open takes as the current folder.
  if (path.filename().empty()) return reason_of(EISDIR);
  Folder folder;
  if (const int err = Folder::open(path.parent_path(), folder); err != 0) return reason_of(err);
  return folder.write_file(path.filename().string(), parts);
}

}  // namespace ardoven

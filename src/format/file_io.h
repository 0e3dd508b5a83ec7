#pragma once
// File writing that never leaves a half-written file: the bytes go to a
// temporary name in the same folder, are flushed to the disk, and the file is
// then renamed into place.
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <string>

namespace ardoven {

// Writes the parts one after another. Returns an empty string on success,
// otherwise the reason (for example "No space left on device"); on failure
// the temporary file is removed and an earlier file at `path` is untouched.
// Only a regular file (or nothing) at `path` is replaced: a link, a folder, a
// device or a pipe there is refused, never written through or over.
std::string write_file_atomically(const std::filesystem::path& path,
                                  std::span<const std::span<const std::uint8_t>> parts);
std::string write_file_atomically(const std::filesystem::path& path,
                                  std::initializer_list<std::span<const std::uint8_t>> parts);

}  // namespace ardoven

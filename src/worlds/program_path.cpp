/*
 * Locates the running program by reading Linux's /proc/self/exe link.
 */
#include "worlds/program_path.h"

#include <system_error>

namespace ardoven {

std::filesystem::path program_path() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : p;
}

// An empty program path gives an empty folder.
std::filesystem::path program_folder() { return program_path().parent_path(); }

}  // namespace ardoven

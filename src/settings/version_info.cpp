/*
 * Supplies the program's own version record and splits a version text into four numbers.
 */
#include "settings/version_info.h"

#include <charconv>

namespace ardoven {

const VersionInfo& program_version_info() {
#ifdef ARDOVEN_DEVELOPMENT_BUILD
  static const VersionInfo info{"Ardoven", "Minecraft map generator", kDevelopmentFileVersion};
#else
  static const VersionInfo info{"Ardoven", "Minecraft map generator", "0.8.0.0"};
#endif
  return info;
}

std::array<int, 4> parse_file_version(const std::string& text) {
  std::array<int, 4> parts{0, 0, 0, 0};
  const char* p = text.data();
  const char* end = p + text.size();
  for (int& part : parts) {
    int value = 0;
    auto [next, ec] = std::from_chars(p, end, value);
    // On a malformed number next stays at p and part keeps its 0; the loop below then skips to the
    // point, so "1.x.3" gives 1, 0, 3, 0.
    if (ec == std::errc()) part = value;
    p = next;
    while (p < end && *p != '.') ++p;
    if (p == end) break;
    ++p;
  }
  return parts;
}

}  // namespace ardoven

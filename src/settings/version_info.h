#pragma once
// The program's version information: what the settings report prints and the
// settings SID stores, and what the loader compares a file's version with.
#include <array>
#include <string>

namespace ardoven {

struct VersionInfo {
  std::string product_name;
  std::string file_description;
  std::string file_version;  // four numbers separated by points
};

// The file version that marks a development build: the report says "Not
// released version" and the SID stores 0.0.0.
inline constexpr const char* kDevelopmentFileVersion = "10.100.1000.0";

// The running program's version information. Release builds report 0.8.0.0;
// a build configured with ARDOVEN_DEVELOPMENT_BUILD reports the development
// marker.
const VersionInfo& program_version_info();

// The four numbers of a version text; missing or malformed numbers read as 0.
std::array<int, 4> parse_file_version(const std::string& text);

}  // namespace ardoven

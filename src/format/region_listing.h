#pragma once
// What a map folder holds on disk: its region files by region position.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ardoven {

struct RegionFileRef {
  int rx = 0;
  int rz = 0;
  std::filesystem::path path;
};

// The region position of a file name "r.<x>.<z>.mcr", or nullopt for any
// other name.
std::optional<std::pair<int, int>> parse_region_file_name(std::string_view name);

struct RegionListing {
  std::vector<RegionFileRef> files;  // regular files, sorted by z, then x
  // What cannot be read as a region file although its name says it is one
  // (a folder, a FIFO, a broken link), and a region folder that cannot be
  // listed: "region/r.0.0.mcr: a folder, not a regular file".
  std::vector<std::string> problems;
};

// The region files of map_folder/region. A map without a region folder has
// none, and that is no problem.
RegionListing scan_region_folder(const std::filesystem::path& map_folder);

// scan_region_folder(map_folder).files.
std::vector<RegionFileRef> list_region_files(const std::filesystem::path& map_folder);

}  // namespace ardoven

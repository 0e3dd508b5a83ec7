#pragma once
// What a map folder holds on disk: its region files by region position.
#include <filesystem>
#include <optional>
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

// The region files of map_folder/region, sorted by z, then x. Empty when the
// folder has none (or no region folder).
std::vector<RegionFileRef> list_region_files(const std::filesystem::path& map_folder);

// The map positions of the chunks a region file's location table lists,
// read from its first 4 KiB alone (nothing is checked; RegionReader does
// that). Empty when the file is shorter than the table.
std::vector<std::pair<int, int>> region_chunk_positions(const RegionFileRef& file);

}  // namespace ardoven

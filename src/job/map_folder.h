#pragma once
// A map folder on disk: what makes a folder an existing map, the hidden
// staging folder a job writes the new map into, the swap that replaces the
// old map's files with the new ones once the new map is complete, and the
// removal of what killed jobs left behind.
#include <filesystem>
#include <string>
#include <string_view>

namespace ardoven {

// The hidden folder inside the map folder where a job writes its map
// (settings.txt, region/, level.dat) until the map is complete.
inline constexpr const char* kStagingFolderName = ".ardoven-staging";

// A folder holds a map when it has level.dat, settings.txt or a region file
// in region/: such a folder is only rewritten after the user confirmed it.
bool map_exists(const std::filesystem::path& map_folder);

// "r.<x>.<z>.mcr" (or ".mca", the later format) with whole numbers x and z.
bool is_region_file_name(std::string_view name);

// The hidden name a file gets while it is being written
// (".<name>.<stamp>-<counter>.tmp", see file_io.h).
bool is_temporary_file_name(std::string_view name);

// Removes what an earlier job that was killed left in the map folder: the
// staging folder and hidden temporary files in the map and region folders.
// Call only while holding the map's lock.
void remove_leftovers(const std::filesystem::path& map_folder);

// Replaces the map's files with the complete map in `staging`: every new
// region file goes into region/ (replacing the old one of that name), region
// files of the old map that the new map has not are removed, then
// settings.txt and, last, level.dat are replaced. Files that are not the
// map's (players/, data/, notes) are never touched. Everything that could
// stop the swap is checked before the first change. Returns "" on success,
// otherwise the reason.
std::string install_staged_map(const std::filesystem::path& staging, const std::filesystem::path& map_folder);

}  // namespace ardoven

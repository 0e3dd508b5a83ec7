#pragma once
// "info MAP_FOLDER": what a map folder holds.
#include <filesystem>
#include <iosfwd>

namespace ardoven::cli {

// Prints level.dat's values, the region files' totals and, when present,
// the settings report's summary. 0 when everything could be read, 1 when a
// file is missing or damaged (what could be read is still shown).
int show_map_info(const std::filesystem::path& map_folder, std::ostream& out, std::ostream& err);

}  // namespace ardoven::cli

#pragma once
// "info MAP_FOLDER": what a map folder holds.
#include <filesystem>
#include <iosfwd>

namespace ardoven::cli {

struct MapInfoOptions {
  bool check = false;    // read every chunk record, not only the region files' headers
  bool verbose = false;  // name every damaged chunk, not one line per region file
};

// Prints level.dat's values, the region files' totals and, when present,
// the settings report's summary. Every region file's header is checked
// against its size (with `check`, every chunk is read as well). 0 when
// everything could be read, 1 when a file is missing or damaged (what could
// be read is still shown).
int show_map_info(const std::filesystem::path& map_folder, std::ostream& out, std::ostream& err,
                  const MapInfoOptions& options = {});

}  // namespace ardoven::cli

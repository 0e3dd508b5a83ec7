#pragma once
// What a map folder holds, as "info MAP_FOLDER" prints it and the map view
// shows it.
#include <filesystem>
#include <iosfwd>
#include <string>

#include "job/map_folder.h"

namespace ardoven {

struct MapInfoOptions {
  bool check = false;    // read every chunk record, not only the region files' headers
  bool verbose = false;  // name every damaged chunk, not one line per region file
};

// Says what the first look at a map did (recover_map_folder): the completed
// swap on `out`, a failure as an error on `err`. False when it failed.
bool report_recovery(const RecoveryResult& recovered, std::ostream& out, std::ostream& err);
bool report_recovery(const RecoveryResult& recovered);

// Completes a swap an interrupted job left half-done (see map_folder.h),
// then prints level.dat's values, the region files' totals and, when
// present, the settings report's summary. Every region file's header is
// checked against its size (with `check`, every chunk is read as well). 0
// when everything could be read, 1 when a file is missing or damaged (what
// could be read is still shown) or the swap cannot be completed.
int show_map_info(const std::filesystem::path& map_folder, std::ostream& out, std::ostream& err,
                  const MapInfoOptions& options = {});

// What the load window shows for a settings file; 0 on success, 1 when the
// file cannot be read (the reason goes to err).
int print_settings_summary(const std::string& file, std::ostream& out, std::ostream& err);

}  // namespace ardoven

#pragma once
#include <CLI/CLI.hpp>
#include <filesystem>
#include <string>

#include "render/map_render.h"

namespace ardoven::cli {

class StopSignals;

struct RenderRequest {
  std::filesystem::path map_folder;
  std::filesystem::path png;  // empty: MAP_FOLDER/map.png
  RenderOptions options;
  bool quiet = false;
  bool verbose = false;  // every damaged chunk, not a line per region file
  bool legend = false;   // a strip naming the colours of the most common blocks
};

// Draws the picture with progress on the terminal and writes the PNG file.
// 0 when written without damage, 1 when the map is damaged (the picture of
// the rest is still written) or nothing could be drawn or written, 2 for a
// usage error, 128 + n when stopped by signal n (nothing is written).
// `signals`: the caller's stop signals, if it has them installed already.
int render_map_folder(const RenderRequest& request, const StopSignals* signals = nullptr);

// Adds "render MAP_FOLDER [--png FILE] [--scale 1|2|4] [--view top|height|cave] [--y LEVEL] [--legend]".
void add_render_command(CLI::App& app);

}  // namespace ardoven::cli

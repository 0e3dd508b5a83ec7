#pragma once
// Top-down pictures of a map folder in the McRegion layout (this program's
// maps and any other): one pixel per scale x scale block columns.
//   top:    the top visible block's colour, shaded by the height step towards
//           the north-west (light from the north-west, as on a relief map),
//           water drawn translucent over what lies beneath;
//   height: the height of the top block as grey, black at 0, white at 127;
//   cave:   a slice at one level: the block's colour, air dark.
// Chunks absent from the map are transparent. Region files are read on
// several threads; chunks never share pixels, so the threads draw into the
// picture without locks.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "format/map_damage.h"

namespace ardoven {

enum class RenderView { Top, Height, Cave };

struct RenderOptions {
  RenderView view = RenderView::Top;
  int scale = 1;  // blocks per pixel along each axis: 1, 2 or 4
  int y = 64;     // the slice of the cave view, 0..127
  int threads = 1;
};

// Progress, read by the front end while render_map runs.
struct RenderProgress {
  std::atomic<std::int64_t> chunks_total{0};
  std::atomic<std::int64_t> chunks_done{0};
  std::atomic<int> regions_total{0};
  std::atomic<int> regions_done{0};
};

struct MapPicture {
  int width = 0;  // pixels
  int height = 0;
  std::vector<std::uint8_t> rgba;  // rows from north (low z) to south, west to east
  int chunk_x_min = 0;             // the chunk at the picture's top-left corner
  int chunk_z_min = 0;
  std::int64_t chunks = 0;  // chunks drawn
  std::int64_t listed = 0;  // chunks the region files' headers list
  DamageReport damage;      // damaged files and chunks, left out

  std::uint32_t pixel(int x, int z) const;  // 0xRRGGBBAA
};

// Checks the options; an empty string when they are usable, else the reason.
std::string check_render_options(const RenderOptions& options);

// Draws the map. A folder without region files gives an empty picture (0 x 0)
// and no damage; damaged files and chunks are listed in `damage` and left
// transparent; every readable chunk is drawn. The picture spans the chunks
// whose location entries are usable, and is made (width > 0) only once a
// chunk could be drawn: a map of nothing but damage stays 0 x 0. `stop`
// (optional) ends the work early.
MapPicture render_map(const std::filesystem::path& map_folder, const RenderOptions& options,
                      RenderProgress* progress = nullptr, const std::atomic<bool>* stop = nullptr);

}  // namespace ardoven

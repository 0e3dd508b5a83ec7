#pragma once
// Top-down pictures of a map folder in the McRegion layout (this program's
// maps and any other): one pixel per scale x scale block columns.
//   top:    the top visible block's colour, shaded by the height step towards
//           the north-west (light from the north-west, as on a relief map);
//           water, glass, ice and the other see-through blocks drawn
//           translucent over what lies beneath;
//   height: the height of the top block as grey, black at 0, white at 127;
//   cave:   a slice at one level: the block's colour, air dark.
// Chunks absent from the map are transparent.
//
// A whole picture is drawn a chunk row at a time: worker threads read,
// inflate and draw the chunks of the next rows while the caller receives the
// finished rows in order (to encode them as they come), so that reading,
// drawing and encoding overlap and no more than a few chunk rows of pixels
// are held at once. The pixels do not depend on the number of threads.
// Parts of a map (tiles of a map view) are drawn with render_tile.
#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "format/map_damage.h"
#include "format/region_reader.h"

namespace ardoven {

enum class RenderView { Top, Height, Cave };

struct RenderOptions {
  RenderView view = RenderView::Top;
  int scale = 1;  // blocks per pixel along each axis: 1, 2 or 4
  int y = 64;     // the slice of the cave view, 0..127
  int threads = 1;
};

// Progress, read by the front end while a picture is drawn.
struct RenderProgress {
  std::atomic<std::int64_t> chunks_total{0};
  std::atomic<std::int64_t> chunks_done{0};
  std::atomic<int> regions_total{0};
  std::atomic<int> regions_done{0};
};

// How many block columns of each id the picture shows (the top block in the
// top and height views, the slice's block in the cave view).
using BlockCounts = std::array<std::int64_t, 256>;

struct MapPicture {
  int width = 0;  // pixels
  int height = 0;
  std::vector<std::uint8_t> rgba;  // rows from north (low z) to south, west to east
  int chunk_x_min = 0;             // the chunk at the picture's top-left corner
  int chunk_z_min = 0;
  std::int64_t chunks = 0;  // chunks drawn
  std::int64_t listed = 0;  // chunks the region files' headers list
  DamageReport damage;      // damaged files and chunks, left out
  BlockCounts blocks{};     // block columns drawn, by id

  std::uint32_t pixel(int x, int z) const;  // 0xRRGGBBAA
};

// Checks the options; an empty string when they are usable, else the reason.
std::string check_render_options(const RenderOptions& options);

// A map's region files with their location tables, read once and then only
// read from: several threads may draw from one MapSource at once.
class MapSource {
 public:
  // Lists the region files and checks their headers. Files and entries that
  // cannot be used are in damage(); a folder without region files is an
  // empty map.
  explicit MapSource(const std::filesystem::path& map_folder);

  struct ChunkArea {
    int cx_min = 0, cz_min = 0;
    int width = 0, length = 0;  // in chunks; 0 when no chunk is listed
  };
  // The chunks spanned by usable location entries: a stray entry of a
  // damaged header does not stretch it.
  const ChunkArea& extent() const { return extent_; }
  std::int64_t listed() const { return listed_; }
  int region_files() const { return static_cast<int>(files_.size()); }
  const DamageReport& damage() const { return damage_; }

  struct File {
    int rx = 0, rz = 0;
    std::filesystem::path path;
    std::string name;
    std::vector<RegionChunkEntry> chunks;
    std::array<std::int16_t, 1024> slot{};  // index into chunks by lz * 32 + lx, -1 for none
  };
  // The region file at (rx, rz) with usable entries, or nullptr.
  const File* file(int rx, int rz) const;

 private:
  std::vector<File> files_;
  std::map<std::pair<int, int>, std::size_t> index_;
  ChunkArea extent_;
  std::int64_t listed_ = 0;
  DamageReport damage_;
};

// A rectangle of block columns: the north-west column and the size.
struct BlockArea {
  int x = 0, z = 0;
  int width = 0, length = 0;
};

struct TileResult {
  std::int64_t chunks = 0;  // chunks drawn
  DamageReport damage;      // chunks of the area that could not be read
};

// Draws `area` of the map at options.scale into the caller's `pixels`:
// area.width / scale x area.length / scale RGBA pixels, rows `stride` bytes
// apart. Each pixel is the one the whole picture has there, shading
// included; columns of chunks the map lacks or cannot read are transparent.
// The area's corner and size must be multiples of the scale, else
// std::invalid_argument. options.threads is not used: a caller draws tiles
// on threads of its own. `stop` (optional) ends the work early.
TileResult render_tile(const MapSource& map, BlockArea area, const RenderOptions& options, std::uint8_t* pixels,
                       std::size_t stride, const std::atomic<bool>* stop = nullptr);

// What render_rows reports.
struct RenderSummary {
  int width = 0, height = 0;  // of the whole picture; 0 x 0 for a map without chunks
  int chunk_x_min = 0, chunk_z_min = 0;
  std::int64_t chunks = 0;  // chunks drawn
  std::int64_t listed = 0;
  DamageReport damage;  // the source's damage and the chunks that failed to read
  BlockCounts blocks{};
  bool stopped = false;
};

// Receives finished pixel rows in order, from the thread that called
// render_rows: `count` rows from `first_row` on, RGBA. `drawn` tells whether
// any chunk has been drawn so far (up to these rows): a receiver may wait
// for it before it sets anything up. An exception ends the drawing and is
// passed on.
using RowReceiver = std::function<void(int first_row, int count, const std::uint8_t* rgba, bool drawn)>;

// Draws the whole picture on options.threads worker threads and hands its
// rows to `receive` as they are finished. Throws std::invalid_argument for
// unusable options and std::runtime_error for a picture too large to draw.
RenderSummary render_rows(const MapSource& map, const RenderOptions& options, const RowReceiver& receive,
                          RenderProgress* progress = nullptr, const std::atomic<bool>* stop = nullptr);

// Draws the map into one picture. A folder without region files gives an
// empty picture (0 x 0) and no damage; damaged files and chunks are listed in
// `damage` and left transparent; every readable chunk is drawn. The picture
// spans the chunks whose location entries are usable, and is made (width >
// 0) only once a chunk could be drawn: a map of nothing but damage stays
// 0 x 0. `stop` (optional) ends the work early.
MapPicture render_map(const std::filesystem::path& map_folder, const RenderOptions& options,
                      RenderProgress* progress = nullptr, const std::atomic<bool>* stop = nullptr);

}  // namespace ardoven

/*
 * Computes the biome ids of a rectangle and draws them as a picture. A caller first has the
 * rectangle checked, then explores it, then hands the ids with the same width and depth to the PNG
 * writer. The exploration does not repeat the check, so the limits must have been tested before it
 * allocates and adds coordinates.
 */
#include "terrain/biome_explorer.h"

#include <algorithm>
#include <cstdlib>

#include "picture/png_image.h"
#include "terrain/biome.h"
#include "terrain/chunk_provider.h"
#include "terrain/gen_layer.h"

namespace ardoven {

std::string check_biome_rect(const BiomeRect& r) {
  if (r.scale != 1 && r.scale != 4) return "the scale must be 1 or 4";
  if (r.width < 1 || r.depth < 1) return "width and depth must be at least 1";
  if (r.width > kExplorerMaxSide || r.depth > kExplorerMaxSide) {
    return "width and depth must be at most " + std::to_string(kExplorerMaxSide);
  }
  // The side limits alone would allow 32768 x 32768 cells. With this limit 32768 x 2048 just
  // passes, being exactly 1 << 26.
  if (static_cast<std::int64_t>(r.width) * r.depth > kExplorerMaxCells) {
    return "the rectangle must hold at most " + std::to_string(kExplorerMaxCells) + " cells";
  }
  // Widened first because the absolute value of the smallest int does not fit an int.
  if (std::abs(static_cast<std::int64_t>(r.x)) > kExplorerMaxCoordinate ||
      std::abs(static_cast<std::int64_t>(r.z)) > kExplorerMaxCoordinate) {
    return "x and z must lie within +-" + std::to_string(kExplorerMaxCoordinate);
  }
  return {};
}

std::vector<int> explore_biomes(std::int64_t map_seed, const BiomeRect& r) {
  // Keeps the low 32 bits, so seeds that differ only in the high half give the same biomes; -1
  // ends up as provider seed 4294967295.
  const std::int32_t seed_low = static_cast<std::int32_t>(static_cast<std::uint64_t>(map_seed) & 0xFFFFFFFFu);
  LayerStack stack(original_provider_seed(seed_low));
  GenLayer& layer = r.scale == 4 ? stack.biomes_1to4() : stack.biomes_block();
  std::vector<int> ids(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.depth));
  // Tiles keep the layers' scratch arrays small; every cell's value depends
  // only on its position, so tiling does not change the result.
  constexpr int kTile = 256;
  for (int tz = 0; tz < r.depth; tz += kTile) {
    // The last tile of a row or column may be smaller: a side of 300 is split into 256 and 44.
    const int d = std::min(kTile, r.depth - tz);
    for (int tx = 0; tx < r.width; tx += kTile) {
      const int w = std::min(kTile, r.width - tx);
      // The previous tile has been copied into ids by now, so its scratch arrays can be reused.
      stack.pool().ReleaseIntArrays();
      const int* area = layer.GetArea(r.x + tx, r.z + tz, w, d);
      for (int k = 0; k < d; ++k) {
        // Tile rows are w apart in area but r.width apart in ids: with width 300, row 2 of the
        // tile at tx 256, tz 0 starts at element 2 * 300 + 256 = 856.
        std::copy(area + k * w, area + (k + 1) * w,
                  ids.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(tz + k) * r.width + tx));
      }
    }
  }
  return ids;
}

bool biome_png_supported() { return png_supported(); }

std::string write_biome_png(const std::string& path, const std::vector<int>& ids, int width, int depth) {
  if (width < 1 || depth < 1 || ids.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(depth)) {
    return "nothing to draw";
  }
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(depth) * 3);
  for (std::size_t i = 0; i < rgb.size() / 3; ++i) {
    const Biome* b = biome_list(ids[i]);
    const std::uint32_t c = b != nullptr ? b->color : 0;
    // Splits 0xRRGGBB into bytes, red first: Plains, 0x8DB360, gives 8D, B3, 60.
    rgb[3 * i] = static_cast<std::uint8_t>(c >> 16);
    rgb[3 * i + 1] = static_cast<std::uint8_t>(c >> 8);
    rgb[3 * i + 2] = static_cast<std::uint8_t>(c);
  }
  const std::string error = write_png(path, width, depth, rgb, PngColours::Rgb);
  return error.empty() ? error : "cannot write " + path + ": " + error;
}

}  // namespace ardoven

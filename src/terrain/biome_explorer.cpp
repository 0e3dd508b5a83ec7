#include "terrain/biome_explorer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "terrain/biome.h"
#include "terrain/chunk_provider.h"
#include "terrain/gen_layer.h"

#ifdef ARDOVEN_HAVE_PNG
#include <png.h>
#endif

namespace ardoven {

std::string check_biome_rect(const BiomeRect& r) {
  if (r.scale != 1 && r.scale != 4) return "the scale must be 1 or 4";
  if (r.width < 1 || r.depth < 1) return "width and depth must be at least 1";
  if (r.width > kExplorerMaxSide || r.depth > kExplorerMaxSide) {
    return "width and depth must be at most " + std::to_string(kExplorerMaxSide);
  }
  if (static_cast<std::int64_t>(r.width) * r.depth > kExplorerMaxCells) {
    return "the rectangle must hold at most " + std::to_string(kExplorerMaxCells) + " cells";
  }
  if (std::abs(static_cast<std::int64_t>(r.x)) > kExplorerMaxCoordinate ||
      std::abs(static_cast<std::int64_t>(r.z)) > kExplorerMaxCoordinate) {
    return "x and z must lie within +-" + std::to_string(kExplorerMaxCoordinate);
  }
  return {};
}

std::vector<int> explore_biomes(std::int64_t map_seed, const BiomeRect& r) {
  const std::int32_t seed_low = static_cast<std::int32_t>(static_cast<std::uint64_t>(map_seed) & 0xFFFFFFFFu);
  LayerStack stack(original_provider_seed(seed_low));
  GenLayer& layer = r.scale == 4 ? stack.biomes_1to4() : stack.biomes_block();
  std::vector<int> ids(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.depth));
  // Tiles keep the layers' scratch arrays small; every cell's value depends
  // only on its position, so tiling does not change the result.
  constexpr int kTile = 256;
  for (int tz = 0; tz < r.depth; tz += kTile) {
    const int d = std::min(kTile, r.depth - tz);
    for (int tx = 0; tx < r.width; tx += kTile) {
      const int w = std::min(kTile, r.width - tx);
      stack.pool().ReleaseIntArrays();
      const int* area = layer.GetArea(r.x + tx, r.z + tz, w, d);
      for (int k = 0; k < d; ++k) {
        std::copy(area + k * w, area + (k + 1) * w,
                  ids.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(tz + k) * r.width + tx));
      }
    }
  }
  return ids;
}

#ifdef ARDOVEN_HAVE_PNG

bool biome_png_supported() { return true; }

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};

}  // namespace

std::string write_biome_png(const std::string& path, const std::vector<int>& ids, int width, int depth) {
  if (width < 1 || depth < 1 || ids.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(depth)) {
    return "nothing to draw";
  }
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) return "cannot create " + path;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return "cannot start the PNG writer";
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return "cannot start the PNG writer";
  }
  std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
  // libpng reports errors by longjmp; nothing with a destructor is created
  // between here and the end of the writing.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return "cannot write " + path;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(depth), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int k = 0; k < depth; ++k) {
    for (int i = 0; i < width; ++i) {
      const Biome* b = biome_list(ids[static_cast<std::size_t>(k) * static_cast<std::size_t>(width) + i]);
      const std::uint32_t c = b != nullptr ? b->color : 0;
      png_byte* px = row.data() + static_cast<std::size_t>(i) * 3;
      px[0] = static_cast<png_byte>(c >> 16);
      px[1] = static_cast<png_byte>(c >> 8);
      px[2] = static_cast<png_byte>(c);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fclose(file.release()) != 0) return "cannot write " + path;
  return {};
}

#else

bool biome_png_supported() { return false; }

std::string write_biome_png(const std::string&, const std::vector<int>&, int, int) {
  return "this build cannot write PNG files";
}

#endif

}  // namespace ardoven

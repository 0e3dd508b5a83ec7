#pragma once
// The seed explorer: the biomes of a rectangle as the Original Map world
// type sees them, and a picture of them in the biome table's colours.
#include <cstdint>
#include <string>
#include <vector>

namespace ardoven {

struct BiomeRect {
  int x = 0, z = 0;          // first cell
  int width = 0, depth = 0;  // cells
  int scale = 1;             // 1: block columns; 4: the 1:4 grid (cells of 4 x 4 blocks)
};

// Limits that keep the layer arithmetic inside 32 bits and the result in
// memory.
inline constexpr int kExplorerMaxCoordinate = 1 << 28;
inline constexpr int kExplorerMaxSide = 1 << 15;
inline constexpr std::int64_t kExplorerMaxCells = std::int64_t{1} << 26;

// Empty when the rectangle can be explored, else why not.
std::string check_biome_rect(const BiomeRect& r);

// Biome ids of the rectangle, row by row with x fastest (element i + k *
// width is cell (x + i, z + k)). The seed is taken as the Original Map
// worker takes it: its low 32 bits as an unsigned number.
std::vector<int> explore_biomes(std::int64_t map_seed, const BiomeRect& r);

// Whether this build can write PNG files.
bool biome_png_supported();

// Writes the ids as an RGB picture (through a temporary name), one pixel per
// cell (x to the right, z down), in the biome table's colours (black for an
// id without a biome).
// Returns an empty string on success, else what went wrong.
std::string write_biome_png(const std::string& path, const std::vector<int>& ids, int width, int depth);

}  // namespace ardoven

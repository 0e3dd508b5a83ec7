#pragma once
// The ground inside BioSpheres: one 4-octave noise over the whole map gives
// the height of every column, the same inside every sphere.
#include <array>
#include <cstdint>

#include "random/noise.h"
#include "random/rnd.h"

namespace ardoven {

// Rounds to the nearest integer, halves to even.
std::int64_t nearest_int(long double v);

// 256 heights of one chunk, index local x * 16 + local z.
using HeightField = std::array<long double, 256>;

class TerrainNoise {
 public:
  // Without land noise every value is 0 (ground at 64).
  TerrainNoise(std::int64_t seed, bool use_noise);

  // The chunk's field: v * 8 + 64 clamped to 1..120.
  void chunk_height_field(int cx, int cz, HeightField& out) const;

  // The raw noise of one column, equal to its element of the chunk's
  // 16 x 1 x 16 grid (the column is sampled with the grid's own arithmetic).
  long double column_noise(int x, int z) const;

  // The height of a sphere centre: nearest(v * 8 + 64), not clamped.
  std::int32_t terrain_height(int x, int z) const;

 private:
  Rnd rnd_;
  NoiseGeneratorOctaves octaves_;
  bool use_noise_;
};

}  // namespace ardoven

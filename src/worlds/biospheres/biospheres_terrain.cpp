/*
 * Computes ground heights from one four-octave noise, either for a whole chunk or for a single
 * column. The column path repeats the grid's arithmetic step by step, so a change to scale,
 * precision or order in one path must be matched in the other.
 */
#include "worlds/biospheres/biospheres_terrain.h"

#include <cmath>

#include "job/region_buffer.h"

namespace ardoven {

namespace {

constexpr long double kHorizontalScale = 0.0075625L;
constexpr int kOctaves = 4;

// The cast truncates towards zero, so negative fractions need one step down: -2.5 becomes -2, then
// -3.
std::int64_t floor_to_int64(long double v) {
  auto i = static_cast<std::int64_t>(v);
  if (static_cast<long double>(i) > v) --i;
  return i;
}

}  // namespace

std::int64_t nearest_int(long double v) { return static_cast<std::int64_t>(std::nearbyint(v)); }

// octaves_ draws from rnd_ while being built, so rnd_ must stay declared first in the class.
TerrainNoise::TerrainNoise(std::int64_t seed, bool use_noise)
    : rnd_(seed), octaves_(rnd_, kOctaves), use_noise_(use_noise) {}

void TerrainNoise::chunk_height_field(int cx, int cz, HeightField& out) const {
  NoiseArray grid(256, 0.0L);
  octaves_.GenerateOctaves(grid, cx * 16, 0, cz * 16, 16, 1, 16, kHorizontalScale, 1.0L, kHorizontalScale, !use_noise_);
  for (std::size_t n = 0; n < 256; ++n) {
    long double v = grid[n] * 8 + 64;
    if (v < 1) v = 1;
    if (v > 120) v = 120;
    out[n] = v;
  }
}

long double TerrainNoise::column_noise(int x, int z) const {
  if (!use_noise_) return 0.0L;
  const int cx = floor_div(x, 16), cz = floor_div(z, 16);
  // Offsets stay in 0..15 for negative columns too: x = -1 lies in chunk -1 at offset 15.
  const int lx = x - cx * 16, lz = z - cz * 16;
  // The grid's octave loop for the chunk's first column, then one sample at
  // the column's offset: start + index * step is formed exactly as the grid
  // forms it, so the sums are bit for bit those of the grid.
  long double sum = 0.0L;
  long double a = 1.0L;
  for (int n = 0; n < octaves_.octave_count(); ++n) {
    long double dx = (static_cast<long double>(cx * 16) * a) * kHorizontalScale;
    long double dz = (static_cast<long double>(cz * 16) * a) * kHorizontalScale;
    std::int64_t ix = floor_to_int64(dx);
    std::int64_t iz = floor_to_int64(dz);
    dx -= static_cast<long double>(ix);
    dz -= static_cast<long double>(iz);
    // Wraps the whole part and keeps the fraction, which holds the position within a noise cell.
    ix %= NoiseGeneratorOctaves::kCoordinateWrap;
    iz %= NoiseGeneratorOctaves::kCoordinateWrap;
    dx += static_cast<long double>(ix);
    dz += static_cast<long double>(iz);
    // The step is rounded to double before it is multiplied; keeping it in long double could
    // change the low bits.
    const auto step = static_cast<double>(kHorizontalScale * a);
    const double sx = static_cast<double>(dx) + static_cast<double>(lx) * step;
    const double sz = static_cast<double>(dz) + static_cast<double>(lz) * step;
    long double cell = 0.0L;
    octaves_.octave(n).AccumulateNoise(&cell, 1, sx, 0.0, sz, 1, 1, step, 1.0, step, static_cast<double>(a));
    sum += cell;
    a /= 2;
  }
  return sum;
}

std::int32_t TerrainNoise::terrain_height(int x, int z) const {
  // Noise 8 gives 128 here, while the chunk field stops at 120.
  return static_cast<std::int32_t>(nearest_int(column_noise(x, z) * 8 + 64));
}

}  // namespace ardoven

#include "worlds/desert/desert_terrain.h"

#include <cmath>
#include <cstring>

#include "job/region_buffer.h"
#include "random/rnd.h"

namespace ardoven {

namespace {

constexpr long double kScale = 0.0229125L;
constexpr int kOctaves = 4;

std::int64_t widened(std::int32_t seed_low) { return static_cast<std::int64_t>(static_cast<std::uint32_t>(seed_low)); }

std::int64_t second_seed(std::int64_t s) {
  Rnd a(s);
  return a.NextLong();
}

}  // namespace

long double desert_nearest(long double v) { return std::nearbyint(v); }

long double desert_height(long double p, long double q) {
  long double h = 9 * p + 64 + (7 - std::fabs(p)) * q;
  if (h < kDesertFloor) h = kDesertFloor;
  if (h > kDesertPlateau) h = kDesertPlateau;
  return h;
}

DesertNoise::DesertNoise(std::int32_t seed_low)
    : s_(widened(seed_low)),
      s2_(second_seed(s_)),
      n1_([this] {
        Rnd r(s_);
        return NoiseGeneratorOctaves(r, kOctaves);
      }()),
      n2_([this] {
        Rnd r(s2_);
        return NoiseGeneratorOctaves(r, kOctaves);
      }()) {}

void DesertNoise::chunk_heights(int cx, int cz, long double* out) const {
  thread_local NoiseArray p(256);
  thread_local NoiseArray q(256);
  n1_.GenerateOctaves(p, cx * 16, 0, cz * 16, 16, 1, 16, kScale, 1.0L, kScale);
  n2_.GenerateOctaves(q, cx * 16, 0, cz * 16, 16, 1, 16, kScale, 1.0L, kScale);
  for (int k = 0; k < 256; ++k) out[k] = desert_height(p[static_cast<std::size_t>(k)], q[static_cast<std::size_t>(k)]);
}

void DesertNoise::chunk_surface(int cx, int cz, std::uint8_t* out) const {
  long double h[256];
  chunk_heights(cx, cz, h);
  for (int k = 0; k < 256; ++k) out[k] = static_cast<std::uint8_t>(desert_nearest(h[k]));
}

int DesertNoise::surface_height(int x, int z) const {
  const int cx = floor_div(x, 16);
  const int cz = floor_div(z, 16);
  std::uint8_t h[256];
  chunk_surface(cx, cz, h);
  return h[(x - cx * 16) * 16 + (z - cz * 16)];
}

void desert_chunk_terrain(int cx, int cz, std::uint8_t* blocks, const std::uint8_t* heights,
                          const DesertSettings& settings, bool repeated, SystemRandom& rng,
                          std::vector<DesertObject>& found) {
  for (int z = 0; z < 16; ++z) {
    for (int x = 0; x < 16; ++x) {
      const int k = heights[x * 16 + z];
      const int wx = cx * 16 + x;
      const int wz = cz * 16 + z;
      if (!repeated) {
        // Three draws per new column whatever the settings, so switching one
        // kind off does not move the others.
        if (rng.random() < 0.002 && settings.shrubs != 0) found.push_back({wx, k + 1, wz, kDeadBush});
        if (rng.random() < 0.001 && (k == kDesertFloor || k == kDesertPlateau))
          found.push_back({wx, k, wz, kGravelPatch});
        if (rng.random() < 0.0012 && settings.cactus != 0) found.push_back({wx, k + 1, wz, kCactus});
      }
      std::uint8_t* column = blocks + block_index(x, 0, z);
      column[0] = 7;
      if (k - 3 >= 1) std::memset(column + 1, settings.under_sand_block, static_cast<std::size_t>(k - 3));
      column[k] = 12;
      column[k - 1] = 12;
      column[k - 2] = 12;
    }
  }
}

}  // namespace ardoven

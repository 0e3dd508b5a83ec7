// Sky light and block light of one whole region (34 x 34 processed chunks).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>

#include "job/lighting.h"
#include "job/region_buffer.h"

namespace ardoven {
namespace {

void clear_block_light(RegionBuffer& buf) {
  for (int i = 0; i < kBufferChunks; ++i)
    for (int j = 0; j < kBufferChunks; ++j) std::memset(buf.at(i, j).block_light_nibbles, 0, kChunkNibbleBytes);
}

// Flat-map-like layers: bedrock, stone, dirt, grass, air above.
std::unique_ptr<RegionBuffer> flat_region() {
  auto buf = std::make_unique<RegionBuffer>();
  for (int i = 0; i < kBufferChunks; ++i)
    for (int j = 0; j < kBufferChunks; ++j)
      for (int x = 0; x < 16; ++x)
        for (int z = 0; z < 16; ++z) {
          std::uint8_t* col = buf->at(i, j).blocks + block_index(x, 0, z);
          col[0] = 7;
          // A column is contiguous in y, so runs can be set at once: stone fills y 1 to 59, dirt
          // 60 to 62.
          std::memset(col + 1, 1, 59);
          std::memset(col + 60, 3, 3);
          col[63] = 2;
        }
  return buf;
}

// Hilly terrain with a sea, caves (some flooded, some open to the sky),
// lava at the cave floors, tree crowns, glowstone in the rock, and a torch
// on the ground every few columns.
std::unique_ptr<RegionBuffer> hilly_region() {
  auto buf = std::make_unique<RegionBuffer>();
  RegionBuffer& r = *buf;
  // The fixed seed repeats the same draws each run; adding or reordering a draw changes everything
  // placed after it.
  std::mt19937 rng(12345);
  auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  constexpr int kSize = kBufferChunks * 16;
  constexpr int kSea = 62;
  // Maps buffer-wide block coordinates to a chunk's column: gx 35 is x 3 in chunk 2.
  auto column = [&](int gx, int gz) { return r.at(gx / 16, gz / 16).blocks + block_index(gx % 16, 0, gz % 16); };
  for (int gx = 0; gx < kSize; ++gx)
    for (int gz = 0; gz < kSize; ++gz) {
      // The waves add at most 26 either way, so the ground stays between y 38 and 90.
      const double h = 64 + 12 * std::sin(gx * 0.031) + 9 * std::cos(gz * 0.043) + 5 * std::sin((gx + gz) * 0.11);
      const int top = static_cast<int>(h);
      std::uint8_t* col = column(gx, gz);
      col[0] = 7;
      for (int y = 1; y < top; ++y) col[y] = y < top - 3 ? 1 : 3;
      col[top] = top < kSea ? 12 : 2;
      for (int y = top + 1; y <= kSea; ++y) col[y] = 9;
      if (top >= kSea && uni(0, 40) == 0) col[top + 1] = 50;  // a torch on the ground
    }
  // Fills a ball, clipped to the buffer and to y 1 to 126, so the bedrock at y 0 survives. Radius
  // 1 gives the centre and its six neighbours.
  auto blob = [&](int cx, int cy, int cz, int rad, std::uint8_t id) {
    for (int gx = std::max(0, cx - rad); gx <= std::min(kSize - 1, cx + rad); ++gx)
      for (int gz = std::max(0, cz - rad); gz <= std::min(kSize - 1, cz + rad); ++gz)
        for (int y = std::max(1, cy - rad); y <= std::min(126, cy + rad); ++y) {
          const int d = (gx - cx) * (gx - cx) + (gz - cz) * (gz - cz) + (y - cy) * (y - cy);
          if (d <= rad * rad) column(gx, gz)[y] = id;
        }
  };
  for (int k = 0; k < 3000; ++k) {  // caves
    const int cx = uni(0, kSize - 1), cz = uni(0, kSize - 1), cy = uni(6, 70), rad = uni(2, 4);
    blob(cx, cy, cz, rad, k % 10 == 0 ? 9 : 0);
    // Comes after the carving, which would otherwise erase the lava at the cave's lowest point.
    if (cy < 20) blob(cx, cy - rad, cz, 1, 11);
  }
  for (int k = 0; k < 1500; ++k) {  // tree crowns
    const int gx = uni(0, kSize - 1), gz = uni(0, kSize - 1);
    int y = 127;
    while (y > 0 && column(gx, gz)[y] == 0) --y;
    // The scan stops at the highest non-air block, and only grass gets a crown, so water, sand,
    // torches and earlier crowns are passed over. The crown floats, spanning y + 3 to y + 7.
    if (column(gx, gz)[y] == 2) blob(gx, y + 5, gz, 2, 18);
  }
  // Replaces whatever is there, cave air and water included. The two column arguments may be drawn
  // in either order, so positions can differ between compilers.
  for (int k = 0; k < 2000; ++k) column(uni(0, kSize - 1), uni(0, kSize - 1))[uni(5, 50)] = 89;
  return buf;
}

void BM_SkyLight(benchmark::State& state, std::unique_ptr<RegionBuffer> (*make)()) {
  auto buf = make();
  for (auto _ : state) {
    calc_sky_light(*buf, 0, 0, 31, 31);
    benchmark::ClobberMemory();
  }
}

void BM_BlockLight(benchmark::State& state, std::unique_ptr<RegionBuffer> (*make)()) {
  auto buf = make();
  for (auto _ : state) {
    state.PauseTiming();
    // Each pass must start dark; otherwise later iterations would begin with the light of the one
    // before. The reset is kept out of the measured time.
    clear_block_light(*buf);
    state.ResumeTiming();
    calc_block_light(*buf, 0, 0, 31, 31);
    benchmark::ClobberMemory();
  }
}

BENCHMARK_CAPTURE(BM_SkyLight, flat, flat_region)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SkyLight, hilly, hilly_region)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BlockLight, flat, flat_region)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BlockLight, hilly, hilly_region)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ardoven

#include "job/lighting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <tuple>
#include <vector>

#include "job/block_sets.h"
#include "job/region_buffer.h"

namespace ardoven {
namespace {

// Block coordinates across the whole buffer: gx = buffer chunk i * 16 + local
// x (0..575), likewise gz. For region (0, 0) the world x is gx - 32.
struct Buf {
  RegionBuffer buf;

  void put(int gx, int y, int gz, std::uint8_t id) { ASSERT_TRUE(set_block(buf, 0, 0, gx - 32, y, gz - 32, id)); }
  std::uint8_t block(int gx, int y, int gz) { return get_block(buf, 0, 0, gx - 32, y, gz - 32); }
  int sky(int gx, int y, int gz) { return get_sky_light(buf, 0, 0, gx - 32, y, gz - 32); }
  int light(int gx, int y, int gz) { return get_block_light(buf, 0, 0, gx - 32, y, gz - 32); }
  int height(int gx, int gz) { return get_height(buf, 0, 0, gx - 32, gz - 32); }
  void fill(int gx0, int gx1, int y0, int y1, int gz0, int gz1, std::uint8_t id) {
    for (int gx = gx0; gx <= gx1; ++gx)
      for (int gz = gz0; gz <= gz1; ++gz)
        for (int y = y0; y <= y1; ++y) put(gx, y, gz, id);
  }
};

// The lighting rules written out literally: whole sweeps until nothing
// changes, and the recursive flood. Slow, and the yardstick for the real one.
namespace literal {

bool transparent(std::uint8_t b) { return transparent_blocks.contains(b); }
bool dimming(std::uint8_t b) { return light_dimming_blocks.contains(b); }

int sky_at(RegionBuffer& r, int i, int j, int x, int y, int z) { return r.at(i, j).sky_light_at(block_index(x, y, z)); }
void set_sky(RegionBuffer& r, int i, int j, int x, int y, int z, int v) {
  r.at(i, j).set_sky_light(block_index(x, y, z), v);
}

void sky_light(RegionBuffer& r, int xf, int zf, int zl, int xl) {
  for (int i = 0; i < 36; ++i)
    for (int j = 0; j < 36; ++j) {
      std::memset(r.at(i, j).sky_light_nibbles, 0, kChunkNibbleBytes);
      std::memset(r.at(i, j).height_map, 0, kHeightMapSize);
    }
  for (int i = xf + 1; i <= xl + 3; ++i)
    for (int j = zf + 1; j <= zl + 3; ++j)
      for (int z = 0; z < 16; ++z)
        for (int x = 0; x < 16; ++x) {
          if (transparent(r.at(i, j).blocks[block_index(x, 127, z)]))
            set_sky(r, i, j, x, 127, z, 15);
          else
            r.at(i, j).height_map[z * 16 + x] = 127;
        }
  for (int i = xf + 1; i <= xl + 3; ++i)
    for (int j = zf + 1; j <= zl + 3; ++j)
      for (int z = 0; z < 16; ++z)
        for (int x = 0; x < 16; ++x)
          for (int y = 126; y >= 0; --y) {
            const std::uint8_t b = r.at(i, j).blocks[block_index(x, y, z)];
            std::uint8_t& h = r.at(i, j).height_map[z * 16 + x];
            if (!transparent(b) || dimming(b) || b == 18)
              h = std::max<std::uint8_t>(h, static_cast<std::uint8_t>(y + 1));
            if (!transparent(b)) continue;
            const int above = sky_at(r, i, j, x, y + 1, z);
            if (dimming(b))
              set_sky(r, i, j, x, y, z, static_cast<std::uint8_t>(above > 3 ? above - 3 : 0));
            else if (above == 15)
              set_sky(r, i, j, x, y, z, 15);
          }

  auto value = [&](int i, int j, int x, int y, int z) -> int {
    if (y < 0) return 0;
    if (x < 0) x += 16, --i;
    if (x > 15) x -= 16, ++i;
    if (z < 0) z += 16, --j;
    if (z > 15) z -= 16, ++j;
    return sky_at(r, i, j, x, y, z);
  };
  bool changed = false;
  auto relax = [&](int i, int j, int x, int y, int z) {
    const std::uint8_t b = r.at(i, j).blocks[block_index(x, y, z)];
    if (!transparent(b)) return;
    const int t = sky_at(r, i, j, x, y, z);
    if (t == 15) return;
    int n = t;
    const int nb[6] = {value(i, j, x + 1, y, z), value(i, j, x - 1, y, z), value(i, j, x, y, z + 1),
                       value(i, j, x, y, z - 1), value(i, j, x, y + 1, z), value(i, j, x, y - 1, z)};
    for (int v : nb) n = std::max(n, v - 1);
    if (dimming(b)) n = n > 2 ? n - 2 : 0;
    if (n > t) {
      set_sky(r, i, j, x, y, z, static_cast<std::uint8_t>(n));
      changed = true;
    }
  };
  do {
    changed = false;
    for (int i = xf + 1; i <= xl + 3; ++i)
      for (int j = zf + 1; j <= zl + 3; ++j)
        for (int z = 0; z < 16; ++z)
          for (int x = 0; x < 16; ++x)
            for (int y = 126; y >= 0; --y) relax(i, j, x, y, z);
    for (int i = xl + 3; i >= xf + 1; --i)
      for (int j = zl + 3; j >= zf + 1; --j)
        for (int z = 15; z >= 0; --z)
          for (int x = 15; x >= 0; --x)
            for (int y = 0; y <= 126; ++y) relax(i, j, x, y, z);
  } while (changed);
}

// The six neighbour directions in visiting order, as indexes into
// {y+1, y-1, x-1, x+1, z+1, z-1}.
using Order = std::array<int, 6>;
constexpr Order kRuleOrder{0, 1, 2, 3, 4, 5};

void spread(int level, RegionBuffer& r, int cx, int y, int z, int x, int cz, const Order& order) {
  Chunk& ch = r.at(cx, cz);
  if (dimming(ch.blocks[block_index(x, y, z)])) level = std::max(level - 2, 0);
  ch.set_block_light(block_index(x, y, z), level);
  if (level <= 1) return;
  for (int d : order) {
    int ncx = cx, ncz = cz, nx = x, ny = y, nz = z;
    switch (d) {
      case 0:
        if (y >= 127) continue;
        ny = y + 1;
        break;
      case 1:
        if (y <= 0) continue;
        ny = y - 1;
        break;
      case 2:
        if (x == 0)
          nx = 15, --ncx;
        else
          nx = x - 1;
        break;
      case 3:
        if (x == 15)
          nx = 0, ++ncx;
        else
          nx = x + 1;
        break;
      case 4:
        if (z == 15)
          nz = 0, ++ncz;
        else
          nz = z + 1;
        break;
      default:
        if (z == 0)
          nz = 15, --ncz;
        else
          nz = z - 1;
        break;
    }
    Chunk& n = r.at(ncx, ncz);
    const int k = block_index(nx, ny, nz);
    if (transparent(n.blocks[k]) && n.block_light_at(k) < level - 1) spread(level - 1, r, ncx, ny, nz, nx, ncz, order);
  }
}

// Sources are visited chunk by chunk, z, x, then y upwards; `y_down` visits
// each column from the top instead (only to show that the order matters).
void block_light(RegionBuffer& r, int xf, int zf, int zl, int xl, bool y_down = false) {
  for (int i = xf + 1; i <= xl + 3; ++i)
    for (int j = zf + 1; j <= zl + 3; ++j)
      for (int z = 0; z < 16; ++z)
        for (int x = 0; x < 16; ++x)
          for (int n = 0; n < 128; ++n) {
            const int y = y_down ? 127 - n : n;
            const int k = block_index(x, y, z);
            const std::uint8_t e = kLightEmission[r.at(i, j).blocks[k]];
            if (e != 0 && r.at(i, j).block_light_at(k) < e) spread(e, r, i, y, z, x, j, kRuleOrder);
          }
}

}  // namespace literal

// A random landscape over buffer chunks i0..i1, j0..j1: hills, a sea with
// ice, caves (some flooded, some open to the sky), overhangs, tree crowns,
// glass, lava, glowstone, torches and other light sources, a sprinkle of
// arbitrary ids, and some columns closed or flooded at the very top.
void random_world(RegionBuffer& r, unsigned seed, int i0, int i1, int j0, int j1) {
  std::mt19937 rng(seed);
  auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const int gx0 = i0 * 16, gx1 = i1 * 16 + 15, gz0 = j0 * 16, gz1 = j1 * 16 + 15;
  const double fx = uni(3, 9) / 100.0, fz = uni(3, 9) / 100.0, ph = uni(0, 100) / 10.0;
  const int sea = 44;
  for (int gx = gx0; gx <= gx1; ++gx)
    for (int gz = gz0; gz <= gz1; ++gz) {
      const int h = 44 + static_cast<int>(10 * std::sin(gx * fx + ph) + 8 * std::cos(gz * fz)) + uni(0, 2);
      std::uint8_t* col = r.at(gx / 16, gz / 16).blocks + block_index(gx % 16, 0, gz % 16);
      col[0] = 7;
      for (int y = 1; y < h; ++y) col[y] = y < h - 3 ? 1 : 3;
      col[h] = h < sea ? 12 : 2;
      for (int y = h + 1; y <= sea; ++y) col[y] = 9;
      if (h < sea && uni(0, 3) == 0) col[sea] = 79;
      const int top = uni(0, 60);
      if (top == 0) col[127] = 1;
      if (top == 1) col[127] = 9;
      if (top == 2) col[127] = 20;
      if (top == 3) col[127] = 18;
    }
  auto blob = [&](int cx, int cy, int cz, int rad, std::uint8_t id, bool only_solid) {
    for (int gx = std::max(gx0, cx - rad); gx <= std::min(gx1, cx + rad); ++gx)
      for (int gz = std::max(gz0, cz - rad); gz <= std::min(gz1, cz + rad); ++gz)
        for (int y = std::max(0, cy - rad); y <= std::min(127, cy + rad); ++y) {
          const int d = (gx - cx) * (gx - cx) + (gz - cz) * (gz - cz) + (y - cy) * (y - cy);
          std::uint8_t& b = r.at(gx / 16, gz / 16).blocks[block_index(gx % 16, y, gz % 16)];
          if (d <= rad * rad && (!only_solid || b == 1 || b == 3)) b = id;
        }
  };
  const int area = (i1 - i0 + 1) * (j1 - j0 + 1);
  for (int k = 0; k < 12 * area; ++k) {  // caves, a few breaking the surface
    const int cx = uni(gx0, gx1), cz = uni(gz0, gz1), cy = uni(8, 50), rad = uni(2, 5);
    blob(cx, cy, cz, rad, k % 5 == 0 ? 9 : 0, false);
    if (k % 3 == 0) blob(cx, cy - rad, cz, 1, 11, true);  // lava pool below
  }
  for (int k = 0; k < 4 * area; ++k) {  // overhangs
    const int cx = uni(gx0, gx1), cz = uni(gz0, gz1), y = uni(56, 70);
    for (int gx = std::max(gx0, cx - 3); gx <= std::min(gx1, cx + 4); ++gx)
      for (int gz = std::max(gz0, cz - 2); gz <= std::min(gz1, cz + 3); ++gz)
        r.at(gx / 16, gz / 16).blocks[block_index(gx % 16, y, gz % 16)] = 1;
  }
  for (int k = 0; k < 4 * area; ++k) blob(uni(gx0, gx1), uni(60, 75), uni(gz0, gz1), 2, 18, false);
  const std::uint8_t sources[] = {50, 50, 50, 89, 10, 11, 39, 51, 62, 74, 76, 90, 91, 94, 95};
  for (int k = 0; k < 40 * area; ++k) {
    const int gx = uni(gx0, gx1), gz = uni(gz0, gz1), y = uni(1, 126);
    std::uint8_t& b = r.at(gx / 16, gz / 16).blocks[block_index(gx % 16, y, gz % 16)];
    const int what = uni(0, 9);
    if (what < 5)
      b = sources[uni(0, sizeof(sources) - 1)];
    else if (what < 7)
      b = 20;
    else if (what < 8)
      b = 79;
    else
      b = static_cast<std::uint8_t>(uni(0, 120));
  }
}

struct Window {
  int xf, zf, zl, xl;
};

// Lights copy a with the real passes and copy b with the literal ones and
// compares every light value and height of the whole buffer.
void expect_same_as_literal(unsigned seed, Window w) {
  Buf a, b;
  const int i0 = w.xf, i1 = w.xl + 4, j0 = w.zf, j1 = w.zl + 4;
  random_world(a.buf, seed, i0, i1, j0, j1);
  random_world(b.buf, seed, i0, i1, j0, j1);
  calc_sky_light(a.buf, w.xf, w.zf, w.zl, w.xl);
  ChunkMask reached;
  calc_block_light(a.buf, w.xf, w.zf, w.zl, w.xl, &reached);
  literal::sky_light(b.buf, w.xf, w.zf, w.zl, w.xl);
  literal::block_light(b.buf, w.xf, w.zf, w.zl, w.xl);
  int sky_diff = 0, light_diff = 0, height_diff = 0, unmarked = 0;
  for (int i = 0; i < 36; ++i)
    for (int j = 0; j < 36; ++j) {
      const Chunk& ca = a.buf.at(i, j);
      const Chunk& cb = b.buf.at(i, j);
      const bool marked = reached.test(static_cast<std::size_t>(i * kBufferChunks + j));
      for (int k = 0; k < kChunkBlocks; ++k) {
        // The loop clears only marked chunks before the next region.
        if (cb.block_light_at(k) != 0 && !marked && unmarked++ < 5)
          ADD_FAILURE() << "block light in unmarked chunk " << i << "," << j;
        if (ca.sky_light_at(k) != cb.sky_light_at(k) && sky_diff++ < 5)
          ADD_FAILURE() << "sky light at chunk " << i << "," << j << " index " << k << ": " << int(ca.sky_light_at(k))
                        << " vs " << int(cb.sky_light_at(k));
        if (ca.block_light_at(k) != cb.block_light_at(k) && light_diff++ < 5)
          ADD_FAILURE() << "block light at chunk " << i << "," << j << " index " << k << ": "
                        << int(ca.block_light_at(k)) << " vs " << int(cb.block_light_at(k));
      }
      for (int k = 0; k < kHeightMapSize; ++k)
        if (ca.height_map[k] != cb.height_map[k] && height_diff++ < 5)
          ADD_FAILURE() << "height at chunk " << i << "," << j << " column " << k;
    }
  EXPECT_EQ(sky_diff, 0);
  EXPECT_EQ(light_diff, 0);
  EXPECT_EQ(height_diff, 0);
  EXPECT_EQ(unmarked, 0);
}

class LightingRandomTest : public ::testing::TestWithParam<std::tuple<unsigned, Window>> {};

TEST_P(LightingRandomTest, EqualsLiteralRules) {
  expect_same_as_literal(std::get<0>(GetParam()), std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Windows, LightingRandomTest,
                         ::testing::Combine(::testing::Values(1u, 2u, 3u, 4u),
                                            ::testing::Values(Window{0, 0, 0, 0},       // region corner, ring at 0
                                                              Window{31, 30, 31, 31},   // far corner, ring at 35
                                                              Window{10, 4, 6, 11},     // a few columns inside
                                                              Window{3, 20, 23, 6})));  // 4 x 4 chunks

// Entering water can lower a value, so the result depends on the order in
// which the sources are flooded; the random worlds must be able to tell the
// rule's order from another one, or the comparison above would prove little.
TEST(LightingRandom, WorldsTellTheSourceOrderApart) {
  int differing = 0;
  for (unsigned seed = 1; seed <= 4; ++seed) {
    Buf a, b;
    random_world(a.buf, seed, 0, 6, 0, 6);
    random_world(b.buf, seed, 0, 6, 0, 6);
    literal::block_light(a.buf, 0, 0, 2, 2);
    literal::block_light(b.buf, 0, 0, 2, 2, true);
    for (int i = 0; i < 7; ++i)
      for (int j = 0; j < 7; ++j)
        differing +=
            std::memcmp(a.buf.at(i, j).block_light_nibbles, b.buf.at(i, j).block_light_nibbles, kChunkNibbleBytes) != 0;
  }
  EXPECT_GT(differing, 0);
}

// Queues too small for the raises mark columns instead; the light must not
// change. Floating slabs over the sea throw wide shadows lit from the side,
// as planets do.
TEST(SkyLight, FullQueuesGiveTheSameLight) {
  for (unsigned seed = 1; seed <= 3; ++seed) {
    Buf want;
    random_world(want.buf, seed, 0, 4, 0, 4);
    for (int k = 0; k < 3; ++k) {
      const int g = 10 + 18 * k + static_cast<int>(seed);
      want.fill(g, g + 20, 80 + 5 * k, 82 + 5 * k, g + 4, g + 26, 1);
    }
    Buf a;
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < 5; ++j) std::memcpy(a.buf.at(i, j).blocks, want.buf.at(i, j).blocks, kChunkBlocks);
    calc_sky_light(want.buf, 0, 0, 0, 0);
    for (const std::size_t limit : {0, 1, 50}) {
      SkyScratch scratch(limit);
      SkyLightPass pass(a.buf, 0, 0, 0, 0, scratch);
      pass.columns(0, kBufferChunks - 1);
      pass.spread();
      for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
          ASSERT_EQ(
              std::memcmp(a.buf.at(i, j).sky_light_nibbles, want.buf.at(i, j).sky_light_nibbles, kChunkNibbleBytes), 0)
              << "seed " << seed << " limit " << limit << " chunk " << i << "," << j;
          ASSERT_EQ(std::memcmp(a.buf.at(i, j).height_map, want.buf.at(i, j).height_map, kHeightMapSize), 0);
        }
      for (const auto& bucket : scratch.buckets) EXPECT_LE(bucket.capacity(), std::max<std::size_t>(limit, 1) * 2);
    }
  }
}

// Buffer block coordinates of the middle of a one-chunk window (0, 0):
// processed chunks 1..3, the in-map chunk is 2 (gx 32..47).
constexpr int kMid = 40;

TEST(SkyLight, AirColumnIsFullyLitWithHeightZero) {
  Buf b;
  calc_sky_light(b.buf, 0, 0, 0, 0);
  for (int y = 0; y < 128; ++y) EXPECT_EQ(b.sky(kMid, y, kMid), 15) << y;
  EXPECT_EQ(b.height(kMid, kMid), 0);
}

TEST(SkyLight, StoneAtTheTop) {
  Buf b;
  // One stone block at the top of an open area: light comes in from the sides.
  b.put(kMid, 127, kMid, 1);
  calc_sky_light(b.buf, 0, 0, 0, 0);
  EXPECT_EQ(b.height(kMid, kMid), 127);
  EXPECT_EQ(b.sky(kMid, 127, kMid), 0);
  for (int y = 0; y < 127; ++y) EXPECT_EQ(b.sky(kMid, y, kMid), 14) << y;

  // A roof over every processed chunk: no light anywhere below it.
  Buf roof;
  roof.fill(16, 63, 127, 127, 16, 63, 1);
  calc_sky_light(roof.buf, 0, 0, 0, 0);
  for (int gx = 16; gx < 64; gx += 5)
    for (int gz = 16; gz < 64; gz += 3) {
      EXPECT_EQ(roof.height(gx, gz), 127);
      for (int y = 0; y < 128; ++y) ASSERT_EQ(roof.sky(gx, y, gz), 0) << gx << "," << y << "," << gz;
    }
}

TEST(SkyLight, WaterPondTakesThreePerBlock) {
  Buf b;
  b.fill(16, 63, 0, 64, 16, 63, 1);
  b.fill(kMid - 3, kMid + 3, 60, 64, kMid - 3, kMid + 3, 9);  // surface at 64, five deep
  calc_sky_light(b.buf, 0, 0, 0, 0);
  const int expected[5] = {12, 9, 6, 3, 0};
  for (int d = 0; d < 5; ++d) {
    EXPECT_EQ(b.sky(kMid, 64 - d, kMid), expected[d]) << d;
    EXPECT_EQ(b.sky(kMid - 3, 64 - d, kMid + 3), expected[d]) << d;  // edge of the pond
  }
  EXPECT_EQ(b.height(kMid, kMid), 65);
  EXPECT_EQ(b.height(kMid + 5, kMid), 65);
}

TEST(SkyLight, LeavesPassFullLightButCountForHeight) {
  Buf b;
  b.fill(16, 63, 0, 63, 16, 63, 3);
  b.fill(16, 63, 64, 64, 16, 63, 2);
  b.fill(kMid - 2, kMid + 2, 68, 70, kMid - 2, kMid + 2, 18);
  calc_sky_light(b.buf, 0, 0, 0, 0);
  for (int y = 65; y <= 70; ++y) EXPECT_EQ(b.sky(kMid, y, kMid), 15) << y;
  EXPECT_EQ(b.sky(kMid, 64, kMid), 0);
  EXPECT_EQ(b.height(kMid, kMid), 71);
  EXPECT_EQ(b.height(kMid + 3, kMid), 65);
}

TEST(SkyLight, CaveOpenAtOneSide) {
  // Solid ground up to y 70 with a straight tunnel at y 50 along +x that
  // opens into a pit open to the sky; the second half of the tunnel holds water.
  Buf b;
  b.fill(16, 63, 0, 70, 16, 63, 1);
  b.fill(20, 23, 50, 70, 20, 23, 0);  // the pit, open above
  b.fill(24, 50, 50, 50, 21, 21, 0);  // the tunnel
  b.fill(30, 50, 50, 50, 21, 21, 9);  // water from gx 30 on
  calc_sky_light(b.buf, 0, 0, 0, 0);
  EXPECT_EQ(b.sky(22, 50, 21), 15);
  for (int d = 1; d <= 6; ++d) EXPECT_EQ(b.sky(23 + d, 50, 21), 15 - d) << d;  // 14 .. 9
  EXPECT_EQ(b.sky(30, 50, 21), 6);                                             // 9 - 3
  EXPECT_EQ(b.sky(31, 50, 21), 3);
  EXPECT_EQ(b.sky(32, 50, 21), 0);
}

TEST(BlockLight, TorchInAClosedRoom) {
  Buf b;
  b.fill(0, 95, 0, 127, 0, 95, 1);
  b.fill(20, 75, 20, 100, 20, 75, 0);  // a room of air well over 27 blocks wide
  const int tx = 48, ty = 60, tz = 48;
  b.put(tx, ty, tz, 50);
  calc_sky_light(b.buf, 0, 0, 2, 2);
  calc_block_light(b.buf, 0, 0, 2, 2);
  EXPECT_EQ(b.light(tx, ty, tz), 14);
  struct Probe {
    int dx, dy, dz;
  };
  for (Probe p : {Probe{1, 0, 0},
                  {0, -1, 0},
                  {0, 1, 0},
                  {3, 4, -2},
                  {-5, 5, 2},
                  {0, 0, 13},
                  {-6, 7, 0},
                  {4, -4, -5},
                  {0, 0, 14},
                  {7, 7, 0},
                  {-10, 5, 5},
                  {0, 20, 0}}) {
    const int d = std::abs(p.dx) + std::abs(p.dy) + std::abs(p.dz);
    EXPECT_EQ(b.light(tx + p.dx, ty + p.dy, tz + p.dz), std::max(14 - d, 0)) << p.dx << "," << p.dy << "," << p.dz;
  }
  EXPECT_EQ(b.sky(tx, ty, tz), 0);
}

TEST(BlockLight, GlowstoneInStoneLightsOnlyItself) {
  Buf b;
  b.fill(16, 63, 0, 80, 16, 63, 1);
  b.put(kMid, 40, kMid, 89);
  calc_sky_light(b.buf, 0, 0, 0, 0);
  calc_block_light(b.buf, 0, 0, 0, 0);
  EXPECT_EQ(b.light(kMid, 40, kMid), 15);
  EXPECT_EQ(b.light(kMid + 1, 40, kMid), 0);
  EXPECT_EQ(b.light(kMid, 41, kMid), 0);
  EXPECT_EQ(b.light(kMid, 39, kMid), 0);
}

TEST(BlockLight, EnteringWaterStoresThreeLess) {
  // A torch under a single water block: the water is entered from the torch
  // with 13 and stores 11.
  Buf b;
  b.fill(16, 63, 0, 80, 16, 63, 1);
  b.fill(kMid - 1, kMid + 1, 40, 42, kMid - 1, kMid + 1, 0);
  b.put(kMid, 40, kMid, 50);
  b.put(kMid, 41, kMid, 9);
  calc_block_light(b.buf, 0, 0, 0, 0);
  EXPECT_EQ(b.light(kMid, 41, kMid), 11);
  EXPECT_EQ(b.light(kMid + 1, 40, kMid), 13);
  EXPECT_EQ(b.light(kMid + 1, 41, kMid), 12);
}

TEST(BlockLight, LaterWeakerFloodLowersWaterByOne) {
  // A closed one-block tunnel along x: torch, air, water, air, air, torch.
  // The first torch leaves 10 in the water (13 - 3); the second torch's
  // flood reaches it from a block at 12, passes the test 10 < 11 and stores
  // 12 - 3 = 9.
  Buf b;
  b.fill(16, 63, 0, 80, 16, 63, 1);
  b.fill(34, 39, 40, 40, kMid, kMid, 0);
  b.put(34, 40, kMid, 50);
  b.put(36, 40, kMid, 9);
  b.put(39, 40, kMid, 50);
  calc_block_light(b.buf, 0, 0, 0, 0);
  const int expected[] = {14, 13, 9, 12, 13, 14};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(b.light(34 + k, 40, kMid), expected[k]) << k;
}

TEST(Lighting, RegionEdgeMatchesAWiderWindow) {
  // The same blocks lit with a window ending at chunk column 15 and with the
  // full window: the in-map chunks of the narrow window get the same light
  // as in the wide one, up to its last in-map column.
  Buf narrow, wide;
  random_world(narrow.buf, 7, 14, 21, 0, 5);
  random_world(wide.buf, 7, 14, 21, 0, 5);
  calc_sky_light(narrow.buf, 0, 0, 1, 15);
  calc_block_light(narrow.buf, 0, 0, 1, 15);
  calc_sky_light(wide.buf, 0, 0, 1, 31);
  calc_block_light(wide.buf, 0, 0, 1, 31);
  for (int i = 15; i <= 17; ++i)  // the last three in-map columns of the narrow window
    for (int j = 2; j <= 3; ++j) {
      EXPECT_EQ(
          std::memcmp(narrow.buf.at(i, j).sky_light_nibbles, wide.buf.at(i, j).sky_light_nibbles, kChunkNibbleBytes), 0)
          << i;
      EXPECT_EQ(std::memcmp(narrow.buf.at(i, j).block_light_nibbles, wide.buf.at(i, j).block_light_nibbles,
                            kChunkNibbleBytes),
                0)
          << i;
      EXPECT_EQ(std::memcmp(narrow.buf.at(i, j).height_map, wide.buf.at(i, j).height_map, kHeightMapSize), 0) << i;
    }
}

TEST(Lighting, PartialWindowLightsOnlyItsColumnsAndOneMargin) {
  Buf b;
  for (int i = 0; i < 36; ++i)
    for (int j = 0; j < 36; ++j) {
      for (int x = 0; x < 16; ++x)
        for (int z = 0; z < 16; ++z) std::memset(b.buf.at(i, j).blocks + block_index(x, 0, z), 1, 61);
      b.buf.at(i, j).set_sky_light(5, 9);  // stale light must be cleared
    }
  // Torches set into the ground at local (3, 3) of a few chunks.
  const int torch_chunks[][2] = {{8, 13}, {5, 13}, {11, 13}, {8, 16}, {8, 10}};
  for (const auto& tc : torch_chunks) b.put(tc[0] * 16 + 3, 60, tc[1] * 16 + 3, 50);
  // In-map columns x 5..7, z 10..12: processed buffer chunks x 6..10, z 11..15.
  calc_sky_light(b.buf, 5, 10, 12, 7);
  calc_block_light(b.buf, 5, 10, 12, 7);
  for (int i = 0; i < 36; ++i)
    for (int j = 0; j < 36; ++j) {
      const bool processed = i >= 6 && i <= 10 && j >= 11 && j <= 15;
      const int gx = i * 16 + 8, gz = j * 16 + 8;
      EXPECT_EQ(b.sky(gx, 100, gz), processed ? 15 : 0) << i << "," << j;
      EXPECT_EQ(b.height(gx, gz), processed ? 61 : 0) << i << "," << j;
      EXPECT_EQ(b.buf.at(i, j).sky_light_at(5), 0);
    }
  for (const auto& tc : torch_chunks) {
    const bool processed = tc[0] == 8 && tc[1] == 13;
    EXPECT_EQ(b.light(tc[0] * 16 + 3, 60, tc[1] * 16 + 3), processed ? 14 : 0) << tc[0] << "," << tc[1];
    EXPECT_EQ(b.light(tc[0] * 16 + 3, 61, tc[1] * 16 + 3), processed ? 13 : 0) << tc[0] << "," << tc[1];
  }
}

TEST(Lighting, RunningAgainChangesNothing) {
  Buf b;
  random_world(b.buf, 11, 0, 4, 0, 4);
  calc_sky_light(b.buf, 0, 0, 0, 0);
  calc_block_light(b.buf, 0, 0, 0, 0);
  std::vector<std::uint8_t> sky, light, heights;
  auto snapshot = [&](std::vector<std::uint8_t>& s, std::vector<std::uint8_t>& l, std::vector<std::uint8_t>& h) {
    s.clear(), l.clear(), h.clear();
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < 5; ++j) {
        const Chunk& c = b.buf.at(i, j);
        s.insert(s.end(), c.sky_light_nibbles, c.sky_light_nibbles + kChunkNibbleBytes);
        l.insert(l.end(), c.block_light_nibbles, c.block_light_nibbles + kChunkNibbleBytes);
        h.insert(h.end(), c.height_map, c.height_map + kHeightMapSize);
      }
  };
  snapshot(sky, light, heights);
  calc_sky_light(b.buf, 0, 0, 0, 0);
  calc_block_light(b.buf, 0, 0, 0, 0);
  std::vector<std::uint8_t> sky2, light2, heights2;
  snapshot(sky2, light2, heights2);
  EXPECT_EQ(sky, sky2);
  EXPECT_EQ(light, light2);
  EXPECT_EQ(heights, heights2);
}

}  // namespace
}  // namespace ardoven

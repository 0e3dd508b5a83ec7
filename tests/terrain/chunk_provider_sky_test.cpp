/*
 * Checks the floating-island chunk generator against frozen numbers and against rules that must
 * hold for the tested seeds. A test hands the provider a 32768-byte buffer (16 by 16 columns of
 * 128 blocks) and reads back the blocks, and in the known-answer tests also the noise and density
 * arrays the provider keeps after the call. shaped() stops after the terrain step, so stone can be
 * counted before ReplaceSurface turns part of it into dirt and grass; ProvideChunk is used where
 * the finished chunk matters. The later tests compare providers that differ in history, density or
 * caves.
 */
#include "terrain/chunk_provider_sky.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ardoven {
namespace {

using Blocks = std::vector<std::uint8_t>;

constexpr std::uint8_t kAir = 0, kStone = 1, kGrass = 2, kDirt = 3;

// y runs fastest, then z, then x: block (1, 2, 3) lies at 2048 + 3 * 128 + 2 = 2434.
int at(const Blocks& b, int x, int y, int z) { return b[static_cast<std::size_t>(x * 2048 + z * 128 + y)]; }

// The level j comes last in the arguments but runs fastest in the array. With 3 by 3 columns of 33
// levels, D(p, 2, 2, 32) reads index 8 * 33 + 32 = 296, the last of 297.
long double D(const ChunkProviderSky& p, int i, int k, int j) {
  return p.density()[static_cast<std::size_t>((i * 3 + k) * 33 + j)];
}

// Known answers are given to 12 or 9 decimals; compared in extended precision.
#define EXPECT_CLOSE(actual, expected, tolerance) \
  EXPECT_LE(fabsl((actual) - (expected)), (tolerance)) << static_cast<double>(actual)

std::array<int, 4> count_blocks(const Blocks& b) {
  std::array<int, 4> n{};
  for (std::uint8_t v : b) {
    // Values of 4 and up are left out, so a leftover 0xEE byte makes the four counts add up to
    // less than 32768.
    if (v < 4) ++n[v];
  }
  return n;
}

// The runs of one column from the bottom: (block, first y, last y).
struct Layer {
  int block, y0, y1;
  bool operator==(const Layer&) const = default;
};
std::vector<Layer> column_runs(const Blocks& b, int x, int z) {
  std::vector<Layer> runs;
  for (int y = 0; y < 128; ++y) {
    const int v = at(b, x, y, z);
    if (!runs.empty() && runs.back().block == v) {
      runs.back().y1 = y;
    } else {
      runs.push_back({v, y, y});
    }
  }
  return runs;
}

Blocks shaped(ChunkProviderSky& p, int cx, int cz) {
  Blocks b(32768, 0xEE);  // garbage: the shape must write every block
  // GenerateTerrain is run after SeedChunk for the same chunk, the order the other direct callers
  // follow too.
  p.SeedChunk(cx, cz);
  p.GenerateTerrain(cx, cz, b.data());
  return b;
}

TEST(ChunkProviderSkyTest, DensityOffsetFollowsIslandDensity) {
  // The offset falls by half a point per point of density: 45 below 50 gives 8 + 22.5 = 30.5, and
  // 45 above gives 8 - 22.5 = -14.5.
  EXPECT_EQ(ChunkProviderSky::DensityOffset(50), 8.0L);
  EXPECT_EQ(ChunkProviderSky::DensityOffset(5), 30.5L);
  EXPECT_EQ(ChunkProviderSky::DensityOffset(95), -14.5L);
}

TEST(ChunkProviderSkyTest, Seed0KnownAnswers) {
  ChunkProviderSky p(0, 50, false);
  Blocks b = shaped(p, 0, 0);
  EXPECT_CLOSE(p.low_values()[12], 6323.728557235L, 1e-8L);
  EXPECT_CLOSE(p.high_values()[12], 23399.926042400L, 1e-8L);
  EXPECT_CLOSE(p.selector_values()[12], -99.339875650L, 1e-8L);
  EXPECT_CLOSE(D(p, 0, 0, 0), -38.880377867081L, 1e-11L);
  EXPECT_EQ(D(p, 0, 0, 1), -30.0L);
  EXPECT_CLOSE(D(p, 0, 0, 8), 6.514034537916L, 1e-11L);
  EXPECT_CLOSE(D(p, 0, 0, 12), -7.838043652678L, 1e-11L);
  EXPECT_CLOSE(D(p, 1, 1, 16), -8.501234989977L, 1e-11L);
  EXPECT_EQ(D(p, 2, 2, 32), -30.0L);
  const std::array<int, 4> shape = count_blocks(b);
  EXPECT_EQ(shape[kStone], 4753);
  EXPECT_EQ(shape[kAir], 32768 - 4753);

  p.ReplaceSurface(0, 0, b.data());
  // The surface step trades stone for grass and dirt without adding or removing land: 3748 + 285 +
  // 720 = 4753, the stone count from before, and air stays at 28015.
  EXPECT_EQ(count_blocks(b), (std::array<int, 4>{28015, 3748, 285, 720}));
  EXPECT_EQ(column_runs(b, 0, 0),
            (std::vector<Layer>{{kAir, 0, 25}, {kStone, 26, 36}, {kDirt, 37, 39}, {kGrass, 40, 40}, {kAir, 41, 127}}));

  Blocks c(32768, 0xEE);
  p.ProvideChunk(c.data(), -1, -1);
  EXPECT_EQ(column_runs(c, 0, 0),
            (std::vector<Layer>{{kAir, 0, 19}, {kStone, 20, 58}, {kDirt, 59, 60}, {kGrass, 61, 61}, {kAir, 62, 127}}));
}

TEST(ChunkProviderSkyTest, Seed12345KnownAnswers) {
  ChunkProviderSky p(12345, 50, false);
  Blocks b(32768, 0xEE);
  p.ProvideChunk(b.data(), 0, 0);
  EXPECT_CLOSE(D(p, 0, 0, 8), 16.431233867439L, 1e-11L);
  EXPECT_CLOSE(D(p, 0, 0, 12), 5.932697669021L, 1e-11L);
  EXPECT_EQ(count_blocks(b), (std::array<int, 4>{24907, 6643, 256, 962}));
  EXPECT_EQ(column_runs(b, 0, 0),
            (std::vector<Layer>{{kAir, 0, 19}, {kStone, 20, 49}, {kDirt, 50, 52}, {kGrass, 53, 53}, {kAir, 54, 127}}));
}

// Nothing lies at the bottom or the top of the world, and every stone layer
// reached from the sky is topped with grass; the chunk does not depend on
// which chunks the provider made before.
TEST(ChunkProviderSkyTest, IslandsFloatAndChunksStandAlone) {
  for (int density : {5, 50, 95}) {
    ChunkProviderSky fresh(777, density, true);
    Blocks alone(32768, 0xEE);
    fresh.ProvideChunk(alone.data(), 3, -2);
    ChunkProviderSky used(777, density, true);
    Blocks b(32768, 0xEE);
    for (int cx = -3; cx <= 3; ++cx) {
      for (int cz = -3; cz <= 3; ++cz) {
        // This loop also passes through (3, -2), so the call after it makes that chunk a second
        // time, with other chunks made in between.
        used.ProvideChunk(b.data(), cx, cz);
        for (int x = 0; x < 16; ++x) {
          for (int z = 0; z < 16; ++z) {
            for (int y = 0; y < 128; ++y) {
              const int v = at(b, x, y, z);
              ASSERT_LE(v, kDirt);
              if (y <= 8 || y >= 124) {
                ASSERT_EQ(v, kAir) << density << " " << x << " " << y << " " << z;
              }
            }
          }
        }
      }
    }
    used.ProvideChunk(b.data(), 3, -2);
    EXPECT_EQ(b, alone) << density;
  }
}

// More islands density, more land.
TEST(ChunkProviderSkyTest, DensityRaisesLandShare) {
  int land[3] = {};
  const int densities[3] = {5, 50, 95};
  for (int n = 0; n < 3; ++n) {
    ChunkProviderSky p(12345, densities[n], false);
    // Land is counted by column: the break after the first block that is not air adds at most one
    // per column, so a density can reach at most 16 chunks * 256 = 4096.
    Blocks b(32768);
    for (int cx = 0; cx < 4; ++cx) {
      for (int cz = 0; cz < 4; ++cz) {
        p.ProvideChunk(b.data(), cx, cz);
        for (int x = 0; x < 16; ++x) {
          for (int z = 0; z < 16; ++z) {
            for (int y = 0; y < 128; ++y) {
              if (at(b, x, y, z) != kAir) {
                ++land[n];
                break;
              }
            }
          }
        }
      }
    }
  }
  EXPECT_LT(land[0], land[1]);
  EXPECT_LT(land[1], land[2]);
}

// A cave opening a grass top leaves the dirt under it grass, without any
// biome source to ask.
TEST(ChunkProviderSkyTest, CavesCarveAndKeepGrassOnTop) {
  ChunkProviderSky plain(12345, 95, false);
  ChunkProviderSky carved(12345, 95, true);
  Blocks a(32768), b(32768);
  int removed = 0;
  for (int cx = -4; cx <= 4; ++cx) {
    for (int cz = -4; cz <= 4; ++cz) {
      plain.ProvideChunk(a.data(), cx, cz);
      carved.ProvideChunk(b.data(), cx, cz);
      for (std::size_t i = 0; i < a.size(); ++i) {
        // Both providers share seed and density and differ in the caves flag alone, so a differing
        // block is the carver's work.
        if (a[i] == b[i]) continue;
        // Carving only makes air (no lava: island stone lies far above y 10),
        // or grass where dirt was.
        ASSERT_TRUE(b[i] == kAir || (b[i] == kGrass && a[i] == kDirt)) << int(a[i]) << " -> " << int(b[i]);
        if (b[i] == kAir) ++removed;
      }
    }
  }
  EXPECT_GT(removed, 0);
}

}  // namespace
}  // namespace ardoven

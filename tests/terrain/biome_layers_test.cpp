/*
 * Tests the biome layers from single random draws up to whole rectangles compared with stored game
 * answers. A layer needs InitWorldSeed first, then InitCellSeed for a cell, and only then draws
 * with NextInt, so many tests replay the same calls to predict a result. Layers of a stack share
 * one IntArrayPool, and GetArea results are copied or compared before the next release, which lets
 * the pool hand the arrays out again. The pool, the hash map behind the biome cache and the biome
 * table have tests of their own.
 */
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "terrain/biome.h"
#include "terrain/gen_layer.h"
#include "terrain/int_array_pool.h"
#include "terrain/long_hash_map.h"
#include "terrain/world_chunk_manager.h"

namespace ardoven {
namespace {

// ---------------------------------------------------------------- seeds

TEST(GenLayerSeedTest, BaseSeedOfConstantOne) {
  IntArrayPool pool;
  LayerIsland layer(1, pool);
  // InitWorldSeed has not been called, so this depends on the constructor's constant alone. World
  // seeds are stepped with it, so a change here would change them too.
  EXPECT_EQ(layer.base_seed(), 3107951898966440229LL);
}

TEST(GenLayerSeedTest, WorldSeedRunsDownParentsAndRepeats) {
  IntArrayPool pool;
  LayerIsland source(1, pool);
  GenLayerZoom zoom(2000, pool, &source);
  zoom.InitWorldSeed(12345);
  std::int64_t expect = 12345;
  // The source's world seed is three steps from the map seed, each using the layer's own base
  // seed.
  for (int n = 0; n < 3; ++n) expect = GenLayer::SeedStep(expect, source.base_seed());
  EXPECT_EQ(source.world_seed(), expect);
  const std::int64_t once = zoom.world_seed();
  // A second call must start again from its argument, not from the world seed left by the first.
  zoom.InitWorldSeed(12345);
  EXPECT_EQ(zoom.world_seed(), once);
}

// The climate input of a mixer is not a parent: the map seed stops at it.
TEST(GenLayerSeedTest, ClimateInputsKeepWorldSeedZero) {
  IntArrayPool pool;
  LayerIsland biomes(1, pool);
  GenLayerSmoothZoom climate(1000, pool, &biomes);
  GenLayerTemperatureMix mix(&climate, &biomes, 0, pool);
  mix.InitWorldSeed(777);
  // Shows that the seed did reach the parent, so the zero below is not just a call that did
  // nothing.
  EXPECT_NE(biomes.world_seed(), 0);
  EXPECT_EQ(climate.world_seed(), 0);
}

TEST(GenLayerSeedTest, NextIntIsNonNegativeAndStepsTheCellSeed) {
  IntArrayPool pool;
  LayerIsland layer(1, pool);
  layer.InitWorldSeed(-5);
  for (int x = -50; x < 50; ++x) {
    layer.InitCellSeed(x, -x * 7);
    const std::int64_t before = layer.cell_seed();
    const int r = layer.NextInt(10);
    // The % operator keeps the sign of a negative seed (-3 % 10 is -3), so the draw has to be
    // brought back into 0 to 9.
    EXPECT_GE(r, 0);
    EXPECT_LT(r, 10);
    // One draw is one step, so an extra or omitted draw changes the later ones in the same cell.
    EXPECT_EQ(layer.cell_seed(), GenLayer::SeedStep(before, layer.world_seed()));
  }
}

// ---------------------------------------------------------------- choices

TEST(GenLayerChoiceTest, ModeOrRandom) {
  IntArrayPool pool;
  LayerIsland layer(1, pool);
  layer.InitWorldSeed(1);
  struct Case {
    int a, b, c, d, expect;  // expect -1: drawn (four different values or two pairs)
  };
  // A value held by three corners, or by the only pair, wins without a draw: 5, 6, 7, 7 gives 7.
  // Two pairs are a tie and are drawn like four different values.
  const Case cases[] = {
      {5, 5, 7, 8, 5}, {5, 6, 7, 7, 7}, {1, 2, 2, 2, 2},  {3, 3, 3, 4, 3},  {3, 4, 3, 3, 3},  {4, 3, 5, 3, 3},
      {6, 5, 5, 7, 5}, {6, 7, 5, 5, 5}, {5, 5, 7, 7, -1}, {5, 7, 5, 7, -1}, {5, 7, 7, 5, -1}, {5, 6, 7, 8, -1},
  };
  for (const Case& c : cases) {
    layer.InitCellSeed(3, 4);
    const std::int64_t before = layer.cell_seed();
    const int v = layer.ModeOrRandom(c.a, c.b, c.c, c.d);
    if (c.expect >= 0) {
      EXPECT_EQ(v, c.expect) << c.a << c.b << c.c << c.d;
      EXPECT_EQ(layer.cell_seed(), before) << "no draw for " << c.a << c.b << c.c << c.d;
    } else {
      // Going back to the same cell repeats the draw. It picks a position, not a distinct value:
      // for 5, 7, 7, 5, positions 0 and 3 both give 5.
      layer.InitCellSeed(3, 4);
      const int pick = layer.NextInt(4);
      const std::array<int, 4> values{c.a, c.b, c.c, c.d};
      EXPECT_EQ(v, values[static_cast<std::size_t>(pick)]);
    }
  }
}

// The island layer's corner draw: only non-zero corners advance the bound.
// A lone SE corner draws NextInt(1) (always 0, so it is taken).
class IslandProbe : public GenLayerIsland {
 public:
  using GenLayerIsland::GenLayerIsland;
  // Hands a window straight to cell, so no input layer is read and the parent can be null.
  int run(const Window3& w, int x, int z) { return cell(w, x, z); }
};

TEST(GenLayerIslandTest, CornerBoundsAdvanceOnlyForNonZeroCorners) {
  IntArrayPool pool;
  IslandProbe layer(1, pool, nullptr);
  layer.InitWorldSeed(3141592653LL);
  int kept = 0;
  for (int x = 0; x < 300; ++x) {
    // Lone SE corner 12 (Ice Plains): the result is 12 when NextInt(3) = 0,
    // else Frozen Ocean; never plain Ocean, since v is always the corner.
    const Window3 w{0, 0, 0, 0, 12, 0, 0, 0, 0};
    const int v = layer.run(w, x, 7);
    ASSERT_TRUE(v == 12 || v == kFrozenOcean) << v;
    // Replay: NextInt(1), then NextInt(3).
    layer.InitCellSeed(x, 7);
    // The value is known, but the draw still steps the cell seed; without it NextInt(3) would give
    // a different number.
    EXPECT_EQ(layer.NextInt(1), 0);
    const bool keep = layer.NextInt(3) == 0;
    EXPECT_EQ(v, keep ? 12 : kFrozenOcean);
    kept += keep;
  }
  // One in three of 300 cells should keep the corner, about 100, so 50 leaves ample room.
  EXPECT_GT(kept, 50);

  // Two non-zero corners NE and SW draw NextInt(1) and NextInt(2).
  for (int x = 0; x < 50; ++x) {
    const Window3 w{0, 0, 4, 5, 0, 0, 0, 0, 0};
    const int v = layer.run(w, x, -3);
    layer.InitCellSeed(x, -3);
    // NE is taken first, because NextInt(1) is 0. SW then replaces it when NextInt(2) is 0, and
    // the last draw turns two results in three into 0.
    int expect = 4;
    layer.NextInt(1);
    if (layer.NextInt(2) == 0) expect = 5;
    if (layer.NextInt(3) != 0) expect = 0;
    EXPECT_EQ(v, expect);
  }
}

// The temperature results fit b + (a - b) / (2n + 1): 50007 and 50000 with n = 1 give 50000 + 7 /
// 3 = 50002. Division must truncate toward zero, since rounding -1 / 3 down would give 49999. The
// downfall results fit a divisor of n + 1: 32768 - 6554 / 2 = 29491.
TEST(GenLayerMixTest, TemperatureMixDividesAsIntegers) {
  EXPECT_EQ(GenLayerTemperatureMix::mix(49999, 50000, 1), 50000);
  EXPECT_EQ(GenLayerTemperatureMix::mix(50000 + 7, 50000, 1), 50002);
  EXPECT_EQ(GenLayerTemperatureMix::mix(0, 10, 0), 0);
  EXPECT_EQ(GenLayerDownfallMix::mix(26214, 32768, 1), 29491);
  EXPECT_EQ(GenLayerDownfallMix::mix(32768 + 3, 32768, 3), 32768);
}

TEST(GenLayerAreaTest, IslandSourceHasLandAtOrigin) {
  IntArrayPool pool;
  LayerIsland layer(1, pool);
  for (std::int64_t seed : {0LL, 1LL, 99LL, -7LL}) {
    layer.InitWorldSeed(seed);
    pool.ReleaseIntArrays();
    const int* a = layer.GetArea(-3, -2, 5, 4);
    // The rectangle starts at (-3, -2) and is 5 wide, so the origin is column 3 of row 2, index
    // 13.
    EXPECT_EQ(a[3 + 2 * 5], 1);
  }
}

// Any rectangle is computed on its own: a sub-rectangle of a large request
// equals a direct request of it, for every output of the stack, at odd and
// negative positions.
TEST(GenLayerAreaTest, RectanglesAreIndependent) {
  LayerStack stack(2102363);
  GenLayer* outputs[] = {&stack.biomes_1to4(), &stack.biomes_block(), &stack.temperature(), &stack.rainfall()};
  for (GenLayer* layer : outputs) {
    stack.pool().ReleaseIntArrays();
    const int* big = layer->GetArea(-37, -21, 60, 45);
    // Copied because the release before each smaller query frees the array behind big.
    std::vector<int> whole(big, big + 60 * 45);
    for (const auto& [x, z, w, d] :
         {std::tuple{-37, -21, 1, 1}, std::tuple{-30, -3, 7, 9}, std::tuple{0, 0, 23, 24}, std::tuple{-1, 13, 4, 2}}) {
      stack.pool().ReleaseIntArrays();
      const int* part = layer->GetArea(x, z, w, d);
      // Cell (0, 0) of the part at (0, 0) is column 37 of row 21 in the whole, index 37 + 21 * 60
      // = 1297. Each part must lie inside the large rectangle.
      for (int k = 0; k < d; ++k)
        for (int i = 0; i < w; ++i)
          ASSERT_EQ(part[i + k * w], whole[static_cast<std::size_t>((x + 37 + i) + (z + 21 + k) * 60)])
              << x << "," << z << " cell " << i << "," << k;
    }
  }
}

// ---------------------------------------------------------------- pool

TEST(IntArrayPoolTest, ReuseAndRelease) {
  IntArrayPool pool;
  int* a = pool.TakeIntArray(10);
  // A request for 256 still counts as small. Small arrays are interchangeable, so the later
  // request for 3 can get this one.
  int* b = pool.TakeIntArray(256);
  EXPECT_NE(a, b);
  EXPECT_EQ(pool.small_in_use(), 2u);
  pool.ReleaseIntArrays();  // nothing free to drop; both become free
  EXPECT_EQ(pool.small_free(), 2u);
  EXPECT_EQ(pool.small_in_use(), 0u);
  EXPECT_EQ(pool.TakeIntArray(3), b) << "the most recently freed array comes first";
  pool.ReleaseIntArrays();  // drops a (the last free one), frees b
  EXPECT_EQ(pool.small_free(), 1u);
  EXPECT_EQ(pool.TakeIntArray(1), b);
}

TEST(IntArrayPoolTest, LargerRequestReplacesAllLargeArrays) {
  IntArrayPool pool;
  int* first = pool.TakeIntArray(300);
  first[299] = 42;
  pool.TakeIntArray(300);
  EXPECT_EQ(pool.large_size(), 300);
  EXPECT_EQ(pool.large_in_use(), 2u);
  // Exceeds the large size of 300, so the size rises to 1000 and both older arrays leave the
  // lists; only this one counts as in use.
  int* big = pool.TakeIntArray(1000);
  EXPECT_EQ(pool.large_size(), 1000);
  EXPECT_EQ(pool.large_in_use(), 1u);
  EXPECT_EQ(pool.large_free(), 0u);
  // Arrays dropped from the lists stay readable until the next release.
  EXPECT_EQ(first[299], 42);
  big[999] = 1;
  pool.TakeIntArray(500);  // a new array of the current large size
  EXPECT_EQ(pool.large_in_use(), 2u);
  pool.ReleaseIntArrays();
  EXPECT_EQ(pool.large_free(), 2u);
  int* again = pool.TakeIntArray(900);
  again[999] = 7;  // every large array has the large size
  EXPECT_EQ(pool.large_free(), 1u);
}

// ---------------------------------------------------------------- hash map

TEST(LongHashMapTest, HashAndGrowth) {
  EXPECT_EQ(LongHashMap<int>::Hash(0), 0);
  LongHashMap<int> map;
  // Twelve entries reach the threshold, three quarters of 16 buckets, without passing it; the next
  // Add doubles the table.
  for (int n = 0; n < 12; ++n) map.Add(BiomeCache::Key(n, -n), n);
  EXPECT_EQ(map.bucket_count(), 16u);
  EXPECT_EQ(map.threshold(), 12);
  map.Add(BiomeCache::Key(100, 100), 100);  // count 12 >= threshold 12
  EXPECT_EQ(map.bucket_count(), 32u);
  EXPECT_EQ(map.threshold(), 24);
  EXPECT_EQ(map.count(), 13);
  // Growth must keep the older entries reachable among the new buckets.
  for (int n = 0; n < 12; ++n) ASSERT_NE(map.Lookup(BiomeCache::Key(n, -n)), nullptr);
  EXPECT_EQ(*map.Lookup(BiomeCache::Key(5, -5)), 5);
  EXPECT_EQ(map.Lookup(BiomeCache::Key(5, 5)), nullptr);
  // Adding a present key updates it (and adds a second entry).
  map.Add(BiomeCache::Key(5, -5), 55);
  EXPECT_EQ(*map.Lookup(BiomeCache::Key(5, -5)), 55);
  EXPECT_EQ(map.count(), 14);
}

TEST(LongHashMapTest, KeyOfNegativeChunk) {
  EXPECT_EQ(static_cast<std::uint64_t>(BiomeCache::Key(-1, -1)), 0xFFFFFFFFFFFFFFFFULL);
  EXPECT_EQ(BiomeCache::Key(3, 1), (1LL << 32) + 3);
  // x fills the low 32 bits and z the high ones. A negative x has to be cut to 32 bits, or its
  // sign would overwrite the z half.
  EXPECT_EQ(BiomeCache::Key(-2, 0), 0xFFFFFFFELL);
}

// ---------------------------------------------------------------- biomes

TEST(BiomeTableTest, TableAndClimateGuard) {
  ASSERT_NE(biome_list(14), nullptr);
  EXPECT_EQ(biome_list(14)->name, "MushroomIsland");
  EXPECT_EQ(biome_list(14)->top_block, 110);
  EXPECT_EQ(biome_list(2)->filler_block, 12);
  // An id without a biome and a negative id both give null, so callers must check before using the
  // result.
  EXPECT_EQ(biome_list(16), nullptr);
  EXPECT_EQ(biome_list(-1), nullptr);
  EXPECT_EQ(biome_list(5)->temperature, 0.3L);
  // 0.8 * 65536 is 52428.8, and the fraction is dropped.
  EXPECT_EQ(biome_list(1)->int_temperature(), 52428);
  Biome b;
  try {
    b.set_climate(0.15L, 0.5L);
    FAIL() << "accepted 0.15";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Avoid temperatures in range 0.1 and 0.2 because of snow");
  }
  // Both ends of the refused range are themselves allowed.
  EXPECT_NO_THROW(b.set_climate(0.1L, 0.5L));
  EXPECT_NO_THROW(b.set_climate(0.2L, 0.5L));
}

TEST(WorldChunkManagerTest, CacheAndDirectAgree) {
  // The cache limit of 3 is below the five chunks visited, so older entries have to make way.
  WorldChunkManager manager(2102363, 3);
  std::vector<const Biome*> cached, direct, shifted;
  for (int cx : {0, -1, 5, -33, 7}) {
    manager.GetChunkBiomes(cached, cx * 16, 32, 16, 16);
    manager.GetBiomes(direct, cx * 16, 32, 16, 16, false);
    EXPECT_EQ(cached, direct);
    // Compares addresses: both queries must give the same Biome object. Index 3 + 16 * 9 is x
    // offset 3 in row 9.
    EXPECT_EQ(&manager.GetBiomeAt(cx * 16 + 3, 32 + 9), cached[3 + 16 * 9]);
  }
  EXPECT_LE(manager.cache().size(), 3) << "the cache is bounded";
  // Not chunk-aligned: served by the layer directly.
  manager.GetChunkBiomes(shifted, 8, 32, 16, 16);
  manager.GetBiomes(direct, 8, 32, 16, 16, false);
  EXPECT_EQ(shifted, direct);
}

TEST(WorldChunkManagerTest, TemperaturesAreScaledAndCapped) {
  WorldChunkManager manager(2102363);
  manager.layers().pool().ReleaseIntArrays();
  const int* raw = manager.layers().temperature().GetArea(-40, 8, 64, 16);
  // Copied before GetTemperatures, which works with the same manager and its pool.
  std::vector<int> values(raw, raw + 64 * 16);
  const NoiseArray& t = manager.GetTemperatures(-40, 8, 64, 16);
  bool capped = false;
  for (std::size_t n = 0; n < values.size(); ++n) {
    if (values[n] > 65536) {
      EXPECT_EQ(t[n], 1.0L);
      capped = true;
    } else {
      // 65536 stands for 1.0, so a raw 32768 becomes 0.5.
      EXPECT_EQ(t[n], values[n] / 65536.0L);
    }
  }
  (void)capped;
}

// ---------------------------------------------------------------- game answers

struct Rect {
  // Position and size count cells of the given scale, since they go to the layer of that scale
  // unchanged.
  int scale, x, z, w, d;
  std::vector<int> ids;
};

std::vector<Rect> load_answers(const std::string& name) {
  std::ifstream in(std::string(ARDOVEN_TEST_DATA) + "/biomes-1.0/" + name);
  std::vector<Rect> rects;
  Rect r;
  // Ends at the first header that cannot be read. An absent file therefore gives an empty list,
  // which the caller's count check catches.
  while (in >> r.scale >> r.x >> r.z >> r.w >> r.d) {
    r.ids.resize(static_cast<std::size_t>(r.w * r.d));
    for (int& v : r.ids) in >> v;
    rects.push_back(r);
  }
  return rects;
}

class GameBiomesTest : public ::testing::TestWithParam<std::uint32_t> {};

// The game's own biomes for two seeds, at block scale and at 1:4, cell for
// cell. The biome source is seeded with the low 32 bits as unsigned.
TEST_P(GameBiomesTest, MatchCellForCell) {
  const std::uint32_t seed = GetParam();
  const std::vector<Rect> rects = load_answers("biomes-" + std::to_string(seed) + ".txt");
  ASSERT_EQ(rects.size(), 13u);
  // Widened from unsigned, so 3141592653 stays positive; through a signed 32-bit value it would
  // become -1153374643.
  WorldChunkManager manager(static_cast<std::int64_t>(seed));
  for (const Rect& r : rects) {
    manager.layers().pool().ReleaseIntArrays();
    GenLayer& layer = r.scale == 1 ? manager.layers().biomes_block() : manager.layers().biomes_1to4();
    const int* got = layer.GetArea(r.x, r.z, r.w, r.d);
    int wrong = 0;
    for (int n = 0; n < r.w * r.d; ++n) {
      // Only the first five mismatches are printed, but wrong goes on counting them all.
      if (got[n] != r.ids[static_cast<std::size_t>(n)] && ++wrong <= 5) {
        ADD_FAILURE() << "scale " << r.scale << " at " << r.x + n % r.w << "," << r.z + n / r.w << ": got " << got[n]
                      << ", game " << r.ids[static_cast<std::size_t>(n)];
      }
    }
    EXPECT_EQ(wrong, 0) << "rectangle " << r.scale << " " << r.x << " " << r.z;
    // Runs after got has been compared, because this query uses the same manager. A block-scale
    // record 16 wide must also be 16 deep, as 256 ids are read.
    if (r.scale == 1 && r.w == 16) {
      // The chunk query through the cache gives the same.
      std::vector<const Biome*> chunk;
      manager.GetChunkBiomes(chunk, r.x, r.z, 16, 16);
      for (int n = 0; n < 256; ++n) ASSERT_EQ(chunk[static_cast<std::size_t>(n)]->biome_id, r.ids[n]);
    }
  }
}

// Each seed names its answer file, so a new one needs a biomes-<seed>.txt with 13 rectangles.
INSTANTIATE_TEST_SUITE_P(Seeds, GameBiomesTest, ::testing::Values(2102363u, 3141592653u));

}  // namespace
}  // namespace ardoven

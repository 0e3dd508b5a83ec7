#include "terrain/chunk_provider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <thread>
#include <vector>

#include "terrain/map_gen_caves.h"

namespace ardoven {
namespace {

using Blocks = std::vector<std::uint8_t>;

constexpr std::int64_t kSeed = 2102363;

Blocks make_chunk(ChunkProviderGenerate& p, int cx, int cz) {
  Blocks b(32768, 0xEE);  // garbage: every block must be written
  p.ProvideChunk(b.data(), cx, cz);
  return b;
}

std::uint64_t fnv1a(const Blocks& b) {
  std::uint64_t h = 1469598103934665603ULL;
  for (std::uint8_t v : b) h = (h ^ v) * 1099511628211ULL;
  return h;
}

int at(const Blocks& b, int x, int y, int z) { return b[static_cast<std::size_t>(x * 2048 + z * 128 + y)]; }

TEST(ChunkProviderTest, ChunkSeeds) {
  EXPECT_EQ(ChunkProviderGenerate::ChunkSeed(0, 0), 0);
  EXPECT_EQ(ChunkProviderGenerate::ChunkSeed(1, 0), 341873128712LL);
  EXPECT_EQ(ChunkProviderGenerate::ChunkSeed(0, -1), -132897987541LL);
  EXPECT_EQ(ChunkProviderGenerate::ChunkSeed(-3, 7), -3 * 341873128712LL + 7 * 132897987541LL);
}

// A chunk depends only on the seed and its position: not on which chunks
// the provider made before, nor on what its bounded biome cache still holds.
TEST(ChunkProviderTest, ChunkIndependentOfHistory) {
  ChunkProviderGenerate fresh(kSeed);
  const Blocks alone = make_chunk(fresh, 5, -3);
  ChunkProviderGenerate used(kSeed, 2);
  for (const auto& [cx, cz] : {std::pair{0, 0}, std::pair{6, -3}, std::pair{-40, 2}, std::pair{5, -2}}) {
    make_chunk(used, cx, cz);
  }
  EXPECT_EQ(make_chunk(used, 5, -3), alone);
  EXPECT_EQ(make_chunk(used, 5, -3), alone);
}

// A carver keeps the walks of the origins it used last, by position modulo
// 32 chunks: chunks 32 apart, and chunks made one after another on one
// provider across the map, must still replay their own origins.
TEST(ChunkProviderTest, ChunksFarApartOnOneProviderMatchFreshOnes) {
  const std::vector<std::pair<int, int>> chunks = {{0, 0},   {32, 0}, {0, 32},    {32, 32}, {-32, 5}, {3, -29},
                                                   {64, 64}, {1, 1},  {-31, -31}, {33, 1},  {16, 16}, {0, 0}};
  ChunkProviderGenerate used(kSeed);
  for (const auto& [cx, cz] : chunks) {
    ChunkProviderGenerate fresh(kSeed);
    EXPECT_EQ(make_chunk(used, cx, cz), make_chunk(fresh, cx, cz)) << cx << "," << cz;
  }
}

// Providers of several threads share their cave and ravine walks: chunks made
// at the same time on two threads, with a shared store far too small to keep
// every origin (so walks are dropped while another thread replays them), and
// a provider of another seed on the same store, all match fresh providers.
TEST(ChunkProviderTest, SharedWalksGiveTheSameChunks) {
  const SharedWalks tiny{std::make_shared<OriginWalks>(6), std::make_shared<OriginWalks>(6)};
  const std::vector<std::pair<int, int>> chunks = {{0, 0}, {1, 0}, {0, 1}, {-7, 0}, {5, -3}, {6, -3}};
  std::vector<Blocks> expected;
  for (const auto& [cx, cz] : chunks) {
    ChunkProviderGenerate fresh(kSeed);
    expected.push_back(make_chunk(fresh, cx, cz));
  }
  std::vector<Blocks> made(chunks.size() * 2);
  auto run = [&](std::size_t first) {
    ChunkProviderGenerate p(kSeed, BiomeCache::kDefaultCapacity, tiny);
    for (std::size_t k = 0; k < chunks.size(); ++k) {
      made[first + k] = make_chunk(p, chunks[k].first, chunks[k].second);
    }
  };
  std::thread a(run, 0);
  std::thread b(run, chunks.size());
  a.join();
  b.join();
  for (std::size_t k = 0; k < made.size(); ++k) EXPECT_EQ(made[k], expected[k % chunks.size()]) << k;

  ChunkProviderGenerate other_seed(kSeed + 1, BiomeCache::kDefaultCapacity, tiny);
  ChunkProviderGenerate other_fresh(kSeed + 1);
  EXPECT_EQ(make_chunk(other_seed, 1, 0), make_chunk(other_fresh, 1, 0));
  ChunkProviderGenerate back(kSeed, BiomeCache::kDefaultCapacity, tiny);
  EXPECT_EQ(make_chunk(back, 1, 0), expected[1]);
}

// Values of this implementation, frozen to catch unintended changes of the
// terrain, surface or carvers.
TEST(ChunkProviderTest, FrozenChunks) {
  ChunkProviderGenerate p(kSeed);
  EXPECT_EQ(fnv1a(make_chunk(p, 0, 0)), 6752045107653263951ULL);
  EXPECT_EQ(fnv1a(make_chunk(p, -7, 0)), 8442712990770148670ULL);
  EXPECT_EQ(fnv1a(make_chunk(p, 37, -81)), 3866459093024585158ULL);
}

TEST(ChunkProviderTest, BedrockFloor) {
  ChunkProviderGenerate p(kSeed);
  for (const auto& [cx, cz] : {std::pair{0, 0}, std::pair{-7, 9}}) {
    const Blocks b = make_chunk(p, cx, cz);
    int high = 0;
    for (int x = 0; x < 16; ++x)
      for (int z = 0; z < 16; ++z) {
        EXPECT_EQ(at(b, x, 0, z), 7);
        for (int y = 5; y < 128; ++y) ASSERT_NE(at(b, x, y, z), 7) << x << "," << y << "," << z;
        high += at(b, x, 4, z) == 7;
      }
    EXPECT_GT(high, 10) << "bedrock reaches y 4 with falling probability";
    EXPECT_LT(high, 100);
  }
}

TEST(ChunkProviderTest, DensityTopIsMinusTen) {
  ChunkProviderGenerate p(kSeed);
  Blocks b(32768);
  p.SeedChunk(3, 4);
  p.GenerateTerrain(3, 4, b.data());
  const NoiseArray& d = p.density();
  for (int column = 0; column < 25; ++column) EXPECT_EQ(d[static_cast<std::size_t>(column * 17 + 16)], -10.0L);
  // Hence the top layer is air everywhere.
  for (int x = 0; x < 16; ++x)
    for (int z = 0; z < 16; ++z) EXPECT_EQ(at(b, x, 127, z), 0);
}

TEST(ChunkProviderTest, TerrainShapeUsesStoneWaterAndAir) {
  ChunkProviderGenerate p(kSeed);
  Blocks b(32768, 0xEE);
  for (const auto& [cx, cz] : {std::pair{0, 0}, std::pair{-33, 20}, std::pair{12, 12}}) {
    p.SeedChunk(cx, cz);
    p.GenerateTerrain(cx, cz, b.data());
    for (int x = 0; x < 16; ++x)
      for (int z = 0; z < 16; ++z)
        for (int y = 0; y < 128; ++y) {
          const int id = at(b, x, y, z);
          ASSERT_TRUE(id == 1 || (id == 9 && y < 63) || (id == 0 && y >= 63)) << id << " at y " << y;
        }
  }
}

// In a desert column the filler turns to sandstone after the sand run, and
// that filler carries over to the next stone run below an air gap unless
// the run starts between y 59 and 64, where the biome's blocks come back.
TEST(ChunkProviderTest, SurfaceCarriesFillerAcrossRuns) {
  ChunkProviderGenerate p(kSeed);
  std::vector<const Biome*> biomes;
  p.manager().GetChunkBiomes(biomes, 0, 0, 16, 16);
  ASSERT_EQ(biomes[0]->biome_id, kDesert);  // column x 0, z 0 of chunk (0, 0)

  for (const int lower_top : {50, 60}) {
    Blocks b(32768, 0);
    for (int y = 0; y <= lower_top; ++y) b[static_cast<std::size_t>(y)] = 1;
    for (int y = 80; y <= 100; ++y) b[static_cast<std::size_t>(y)] = 1;
    p.SeedChunk(0, 0);
    p.ReplaceSurface(0, 0, b.data());
    EXPECT_EQ(at(b, 0, 100, 0), 12) << "top of the upper run is sand";
    EXPECT_EQ(at(b, 0, 80, 0), 1) << "the upper run ends in stone";
    if (lower_top == 50) {
      EXPECT_EQ(at(b, 0, 50, 0), 24) << "carried-over filler (sandstone) below y 59";
    } else {
      EXPECT_EQ(at(b, 0, 60, 0), 12) << "reset to the biome's filler (sand) at y 59..64";
    }
  }
}

// ---------------------------------------------------------------- carvers

class CarverTest : public ::testing::Test {
 protected:
  CarverTest() : manager_(kSeed), caves_(manager_) {}

  Blocks stone() const { return Blocks(32768, 1); }
  static int changed(const Blocks& a, const Blocks& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
  }

  WorldChunkManager manager_;
  MapGenCaves caves_;
};

// A carver asked for another map seed replays that seed's origins, not the
// walks it kept for the first.
TEST_F(CarverTest, AnotherSeedGetsItsOwnWalks) {
  auto carve = [](MapGenCaves& caves, std::int64_t seed) {
    Blocks b(32768, 1);
    caves.Generate(3, -2, b.data(), seed);
    return b;
  };
  const Blocks first = carve(caves_, kSeed);
  for (std::int64_t seed : {std::int64_t{42}, kSeed + 1}) {
    MapGenCaves fresh(manager_);
    const Blocks expected = carve(fresh, seed);
    EXPECT_NE(expected, first);  // a chunk these seeds carve differently
    EXPECT_EQ(carve(caves_, seed), expected) << seed;
  }
}

TEST_F(CarverTest, LavaUpToHeightTenAirAbove) {
  Blocks b = stone();
  caves_.CarveTunnel(12345, 0, 0, b.data(), {7.5L, 10.5L, 8.5L, 5.0L, 0, 0, -1, -1, 0.5L});
  int lava = 0, air = 0;
  for (int x = 0; x < 16; ++x)
    for (int z = 0; z < 16; ++z)
      for (int y = 0; y < 128; ++y) {
        const int id = at(b, x, y, z);
        if (id == 10) {
          ++lava;
          EXPECT_LE(y, 10);
        } else if (id == 0) {
          ++air;
          EXPECT_GE(y, 11);
        }
      }
  EXPECT_GT(lava, 0);
  EXPECT_GT(air, 0);
  EXPECT_EQ(at(b, 8, 10, 8), 10);
  EXPECT_EQ(at(b, 8, 11, 8), 0);
}

// Water on the box's shell stops a step from carving; a single room then
// goes on to its next step instead of ending.
TEST_F(CarverTest, RoomGoesOnAfterSkippedSteps) {
  const TunnelStart room{8.5L, 60.5L, 8.5L, 3.0L, 0, 0, -1, -1, 0.5L};
  Blocks dry = stone();
  caves_.CarveTunnel(777, 0, 0, dry.data(), room);
  ASSERT_GT(changed(dry, stone()), 0);

  // Water on the layer above the early steps' boxes (x up to 10): those
  // steps are skipped, and the room carves once it has walked east of it.
  Blocks wet = stone();
  for (int x = 0; x <= 10; ++x)
    for (int z = 0; z < 16; ++z) wet[static_cast<std::size_t>(x * 2048 + z * 128 + 64)] = 9;
  const Blocks wet_before = wet;
  caves_.CarveTunnel(777, 0, 0, wet.data(), room);
  EXPECT_GT(changed(wet, wet_before), 0);
  for (int x = 0; x <= 10; ++x)
    for (int z = 0; z < 16; ++z)
      for (int y = 0; y < 128; ++y) ASSERT_EQ(at(wet, x, y, z), at(wet_before, x, y, z)) << x << "," << y << "," << z;
}

TEST_F(CarverTest, WaterInsideTheBoxIsNotTestedAndNotCarved) {
  Blocks b = stone();
  b[static_cast<std::size_t>(9 * 2048 + 8 * 128 + 60)] = 9;  // the room's centre
  caves_.CarveTunnel(777, 0, 0, b.data(), {8.5L, 60.5L, 8.5L, 3.0L, 0, 0, -1, -1, 0.5L});
  EXPECT_EQ(at(b, 9, 60, 8), 9);
  EXPECT_GT(changed(b, stone()), 10);
}

// The box bounds are floored as the game does, so a room carves the same
// blocks wherever it stands: moved two chunks west (to negative x), with the
// same water around it, it must carve exactly what it carved before. With
// truncation the box would reach one block further east at negative x, find
// the water there and skip steps.
TEST_F(CarverTest, BoxIsTheSameAtNegativeCoordinates) {
  int rooms_near_water = 0;
  for (int plane = 9; plane <= 13; ++plane) {
    for (long double fx : {0.05L, 0.3L, 0.55L, 0.8L}) {
      Blocks east = stone();
      for (int z = 0; z < 16; ++z)
        for (int y = 0; y < 128; ++y) east[static_cast<std::size_t>(plane * 2048 + z * 128 + y)] = 9;
      Blocks west = east;
      const Blocks before = east;
      const TunnelStart room{8.0L + fx, 60.5L, 8.5L, 3.0L, 0, 0, -1, -1, 0.5L};
      TunnelStart moved = room;
      moved.x -= 32;
      caves_.CarveTunnel(777, 0, 0, east.data(), room);
      caves_.CarveTunnel(777, -2, 0, west.data(), moved);
      ASSERT_EQ(west, east) << "plane " << plane << ", x " << static_cast<double>(room.x);
      rooms_near_water += changed(east, before) < changed(
                                                      [&] {
                                                        Blocks dry = stone();
                                                        caves_.CarveTunnel(777, 0, 0, dry.data(), room);
                                                        return dry;
                                                      }(),
                                                      stone());
    }
  }
  EXPECT_GT(rooms_near_water, 0) << "some rooms must lose steps to the water";
}

// Seed 42, chunk (7, -7): the one block of y 40..69 that the box bounds
// decide. The truncated box, shifted a block toward zero in z, opened it; the
// floored box holds water on its shell, so its step carves nothing.
TEST(CaveBoxTest, Seed42Chunk7Minus7) {
  ChunkProviderGenerate p(42);
  const Blocks b = make_chunk(p, 7, -7);
  EXPECT_EQ(at(b, 15, 56, 9), 1);
}

TEST_F(CarverTest, OpenedGrassLeavesBiomeTopOnDirt) {
  // Stone up to 59, dirt at 60 and 61, grass at 62: a room right under the
  // surface cuts the grass away and the dirt under an opened column turns
  // into the biome's top block (sand in this desert chunk).
  Blocks b(32768, 0);
  for (int x = 0; x < 16; ++x)
    for (int z = 0; z < 16; ++z) {
      std::uint8_t* col = b.data() + x * 2048 + z * 128;
      for (int y = 0; y < 60; ++y) col[y] = 1;
      col[60] = 3;
      col[61] = 3;
      col[62] = 2;
    }
  caves_.CarveTunnel(4242, 0, 0, b.data(), {8.5L, 62.0L, 8.5L, 4.0L, 0, 0, -1, -1, 0.5L});
  int turned = 0;
  for (int x = 0; x < 16; ++x)
    for (int z = 0; z < 16; ++z) {
      if (at(b, x, 62, z) != 0) continue;  // grass still there
      const int below = [&] {
        for (int y = 61; y >= 0; --y)
          if (at(b, x, y, z) != 0) return at(b, x, y, z);
        return 0;
      }();
      const int top = manager_.GetBiomeAt(x, z).top_block;
      EXPECT_EQ(below, top) << x << "," << z;
      turned += below == top && top == 12;
    }
  EXPECT_GT(turned, 0);
}

TEST(RavineTest, CutsATallGorge) {
  // A ravine started in chunk (-5, 2) of this seed crosses chunk (-7, 0).
  ChunkProviderGenerate p(kSeed);
  Blocks b(32768);
  p.SeedChunk(-7, 0);
  p.GenerateTerrain(-7, 0, b.data());
  p.ReplaceSurface(-7, 0, b.data());
  const Blocks before = b;
  MapGenRavine ravine(p.manager());
  ravine.Generate(-7, 0, b.data(), kSeed);
  int low = 128, high = -1, n = 0;
  for (int i = 0; i < 32768; ++i) {
    if (b[static_cast<std::size_t>(i)] != before[static_cast<std::size_t>(i)]) {
      low = std::min(low, i % 128);
      high = std::max(high, i % 128);
      ++n;
    }
  }
  EXPECT_GT(n, 1000);
  EXPECT_GT(high - low, 20);
}

TEST(SineTableTest, TableLookups) {
  EXPECT_EQ(TableSin(0), 0.0L);
  EXPECT_EQ(TableCos(0), 1.0L);
  EXPECT_NEAR(static_cast<double>(TableSin(1.0L)), 0.8414709848, 1e-4);
  // Negative angles wrap through the mask.
  EXPECT_NEAR(static_cast<double>(TableSin(-1.0L)), -0.8414709848, 1e-4);
  EXPECT_NEAR(static_cast<double>(TableCos(3.141593L)), -1.0, 1e-6);
}

}  // namespace
}  // namespace ardoven

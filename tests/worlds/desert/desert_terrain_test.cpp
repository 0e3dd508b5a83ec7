#include "worlds/desert/desert_terrain.h"

#include <gtest/gtest.h>

#include "job/region_buffer.h"
#include "random/rnd.h"

namespace ardoven {
namespace {

TEST(DesertHeight, ClampsToTheValleyFloorAndThePlateauTop) {
  struct Case {
    long double p, q, h;
  } cases[] = {
      {0, 0, 64},        // the mid height
      {1, 2, 85},        // 9 + 64 + 6 * 2
      {-1, -2, 43},      // |p| is used in the second term
      {-10, 0, 10},      // far below: the valley floor
      {10, 0, 117},      // far above: the plateau top
      {0, 7, 113},       // q alone
      {6, 100, 117},     // (7 - 6) * 100 lifts it over the top
      {-6.5L, -20, 10},  // and below the floor
  };
  for (const Case& c : cases) EXPECT_EQ(desert_height(c.p, c.q), c.h) << c.p << " " << c.q;
}

TEST(DesertNoise, SeedsAreFrozen) {
  // Known answers for one seed: the second seed and a few column heights.
  // They change only when the noise or the height rule changes.
  const DesertNoise noise(12345);
  EXPECT_EQ(noise.s(), 12345);
  Rnd a(12345);
  EXPECT_EQ(noise.s2(), a.NextLong());
  EXPECT_EQ(noise.s2(), 6674089274190705457LL);
  EXPECT_EQ(noise.surface_height(0, 0), 89);
  EXPECT_EQ(noise.surface_height(100, -200), 71);
  EXPECT_EQ(noise.surface_height(-1000, 777), 69);
  EXPECT_EQ(noise.surface_height(5000, 5000), 54);
  long double raw[256];
  noise.chunk_heights(3, -7, raw);
  EXPECT_NEAR(static_cast<double>(raw[0]), 97.598131977315688762, 1e-12);
  EXPECT_NEAR(static_cast<double>(raw[255]), 105.92959606925811544, 1e-12);
  const DesertNoise negative(-1);
  EXPECT_EQ(negative.s(), 4294967295LL);  // the low 32 bits read unsigned
  std::uint8_t h[256];
  noise.chunk_surface(0, 0, h);
  EXPECT_EQ(noise.surface_height(0, 0), h[0]);
  noise.chunk_surface(-1, 2, h);
  EXPECT_EQ(noise.surface_height(-16 + 3, 32 + 5), h[3 * 16 + 5]);
  for (std::uint8_t v : h) {
    EXPECT_GE(v, 10);
    EXPECT_LE(v, 117);
  }
}

TEST(DesertChunkTerrain, ColumnsAreSandOverTheChosenBlockOverBedrock) {
  OwnedChunk owned;
  std::uint8_t* blocks = owned.chunk().blocks;
  std::uint8_t heights[256];
  for (int k = 0; k < 256; ++k) heights[k] = static_cast<std::uint8_t>(k % 2 == 0 ? 10 : 117);
  DesertSettings s;
  s.under_sand_block = 24;
  SystemRandom rng(1);
  std::vector<DesertObject> found;
  desert_chunk_terrain(0, 0, blocks, heights, s, true, rng, found);
  // Column (0, 0) at the floor: sand 10..8, the chosen block 7..1, bedrock 0.
  for (int y = 0; y < 128; ++y) {
    const std::uint8_t want = y == 0 ? 7 : y <= 7 ? 24 : y <= 10 ? 12 : 0;
    EXPECT_EQ(blocks[block_index(0, y, 0)], want) << y;
  }
  // Column (0, 1) on the plateau: sand 117..115, air above.
  EXPECT_EQ(blocks[block_index(0, 117, 1)], 12);
  EXPECT_EQ(blocks[block_index(0, 115, 1)], 12);
  EXPECT_EQ(blocks[block_index(0, 114, 1)], 24);
  EXPECT_EQ(blocks[block_index(0, 118, 1)], 0);
  EXPECT_TRUE(found.empty());
  EXPECT_EQ(rng.state(), 1u) << "a repeated chunk draws nothing";
}

TEST(DesertChunkTerrain, ThreeDrawsPerNewColumnWhateverTheSettings) {
  std::uint8_t heights[256];
  for (int k = 0; k < 256; ++k) heights[k] = static_cast<std::uint8_t>(k % 3 == 0 ? 10 : 60);
  auto run = [&](std::uint8_t shrubs, std::uint8_t cactus, std::uint32_t& state) {
    OwnedChunk owned;
    DesertSettings s;
    s.shrubs = shrubs;
    s.cactus = cactus;
    SystemRandom rng(4242);
    std::vector<DesertObject> found;
    for (int c = 0; c < 40; ++c) desert_chunk_terrain(c, -3, owned.chunk().blocks, heights, s, false, rng, found);
    state = rng.state();
    return found;
  };
  std::uint32_t all_state = 0, no_shrubs_state = 0, none_state = 0;
  const auto all = run(1, 1, all_state);
  const auto no_shrubs = run(0, 1, no_shrubs_state);
  const auto none = run(0, 0, none_state);
  SystemRandom expect(4242);
  for (int k = 0; k < 40 * 256 * 3; ++k) expect.random();
  EXPECT_EQ(all_state, expect.state());
  EXPECT_EQ(no_shrubs_state, expect.state());
  EXPECT_EQ(none_state, expect.state());

  auto of_kind = [](const std::vector<DesertObject>& v, std::uint8_t kind) {
    std::vector<DesertObject> out;
    for (const auto& o : v)
      if (o.kind == kind) out.push_back(o);
    return out;
  };
  EXPECT_FALSE(of_kind(all, kDeadBush).empty());
  EXPECT_FALSE(of_kind(all, kCactus).empty());
  EXPECT_TRUE(of_kind(no_shrubs, kDeadBush).empty());
  // Switching shrubs off does not move the cacti or the gravel patches.
  EXPECT_EQ(of_kind(no_shrubs, kCactus), of_kind(all, kCactus));
  EXPECT_EQ(of_kind(none, kGravelPatch), of_kind(all, kGravelPatch));
  for (const auto& g : of_kind(all, kGravelPatch)) EXPECT_EQ(g.y, 10) << "gravel only on the floor or the top";
  for (const auto& c : of_kind(all, kCactus)) EXPECT_TRUE(c.y == 11 || c.y == 61);
}

}  // namespace
}  // namespace ardoven

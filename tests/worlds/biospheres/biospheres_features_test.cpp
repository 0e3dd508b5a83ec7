/*
 * Checks the feature step of biosphere worlds by building a region buffer with known ground,
 * running spots or single builders on it, and reading blocks, data values and tile entities back.
 * Most cases place shell, netherrack or sand first, because what a spot does depends on what it
 * stands on or runs into. Where a result is random, two runs with the same seed and spot numbers
 * are compared instead of fixed positions. The last two cases cover the spot store: which spots it
 * selects for a region, and that acting on them equals walking the full list.
 */
#include "worlds/biospheres/biospheres_features.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "format/entities.h"
#include "random/rnd.h"

namespace ardoven {
namespace {

// Keeps posts in arrival order, so comparing two sinks compares order as well as content.
class RecordingSink : public MessageSink {
 public:
  void post(int number, std::int32_t w, std::int32_t l) override { posted.push_back({number, w, l}); }
  std::vector<std::array<std::int32_t, 3>> posted;
};

// A region buffer for region (0, 0) with stone up to y 63 and grass at 64
// in every column.
std::unique_ptr<RegionBuffer> grassland() {
  auto buf = std::make_unique<RegionBuffer>();
  for (int i = 0; i < kBufferChunks; ++i) {
    for (int j = 0; j < kBufferChunks; ++j) {
      std::uint8_t* b = buf->at(i, j).blocks;
      for (int x = 0; x < 16; ++x) {
        for (int z = 0; z < 16; ++z) {
          for (int y = 0; y < 64; ++y) b[block_index(x, y, z)] = 1;
          b[block_index(x, 64, z)] = 2;
        }
      }
    }
  }
  return buf;
}

// Compares block ids and data values exactly, but tile entities only by their count in each chunk.
bool same_blocks(RegionBuffer& a, RegionBuffer& b) {
  for (int i = 0; i < kBufferChunks; ++i) {
    for (int j = 0; j < kBufferChunks; ++j) {
      const Chunk& ca = a.at(i, j);
      const Chunk& cb = b.at(i, j);
      if (!std::equal(ca.blocks, ca.blocks + kChunkBlocks, cb.blocks)) return false;
      if (!std::equal(ca.data_nibbles, ca.data_nibbles + kChunkNibbleBytes, cb.data_nibbles)) return false;
      if (ca.tile_entities.size() != cb.tile_entities.size()) return false;
    }
  }
  return true;
}

// Takes the height between x and z as the tests write it, while the entry stores x, z, then y.
FeatureStore::Entry entry(std::uint64_t n, int x, int y, int z, std::uint8_t kind) {
  return {n, x, z, static_cast<std::int16_t>(y), kind};
}

TEST(BiospheresFeatures, OakLeavesDoNotReplaceTheShellAndTheTreeIsOtherwiseTheSame) {
  const BiospheresSettings s;  // glass shell
  const std::int64_t seed = 1000;
  const std::uint64_t n = 7;
  // Draws the height ahead of the run, from seed 1000 + 7 = 1007, because the shell has to sit at
  // the wide leaf levels. With h = 5 those are y 67 and 68.
  Rnd r(seed + static_cast<std::int64_t>(n));
  const int h = r.NextInt(3) + 5;
  const int x = 100, y = 65, z = 100;
  auto open = grassland();
  auto shelled = grassland();
  // Shell two blocks east of the trunk, at the two wide leaf levels only
  // (the room check looks one block out there).
  for (int yy = y + h - 3; yy <= y + h - 2; ++yy) {
    for (int dz = -2; dz <= 2; ++dz) set_block(*shelled, 0, 0, x + 2, yy, z + dz, 20);
  }
  // Each run gets its own search, so nothing carries over from the open tree to the shelled one.
  SpawnSearch a, b;
  run_feature_step(*open, 0, 0, s, seed, {entry(n, x, y, z, kOakSpot)}, a);
  run_feature_step(*shelled, 0, 0, s, seed, {entry(n, x, y, z, kOakSpot)}, b);
  EXPECT_EQ(get_block(*open, 0, 0, x, y, z), 17);
  EXPECT_EQ(get_block(*shelled, 0, 0, x, y, z), 17);
  for (int dx = -3; dx <= 3; ++dx) {
    for (int dz = -3; dz <= 3; ++dz) {
      for (int yy = y - 1; yy <= y + h + 1; ++yy) {
        const std::uint8_t here = get_block(*shelled, 0, 0, x + dx, yy, z + dz);
        // Exactly the cells glazed above. They must still be glass, and every other cell must
        // match the open tree, which shows that blocked leaves do not shift the rest.
        const bool shell = dx == 2 && std::abs(dz) <= 2 && yy >= y + h - 3 && yy <= y + h - 2;
        EXPECT_EQ(here, shell ? 20 : get_block(*open, 0, 0, x + dx, yy, z + dz)) << dx << " " << yy << " " << dz;
      }
    }
  }
  // Without the shell the leaves reach there.
  EXPECT_EQ(get_block(*open, 0, 0, x + 2, y + h - 3, z), 18);
}

TEST(BiospheresFeatures, SmallPlantsAndFireLeaveTheShellAlone) {
  BiospheresSettings s;
  s.outer_block = 49;  // obsidian
  auto buf = grassland();
  set_block(*buf, 0, 0, 10, 65, 10, 49);  // fern spot on the shell
  // Both fire spots stand on netherrack, so the shell block at y 65 is the only difference between
  // them.
  set_block(*buf, 0, 0, 20, 64, 20, 87);
  set_block(*buf, 0, 0, 20, 65, 20, 49);  // fire spot on the shell
  set_block(*buf, 0, 0, 30, 64, 30, 87);  // fire spot in the open
  run_feature_step(*buf, 0, 0, s, 0,
                   {entry(0, 10, 65, 10, kFernSpot), entry(1, 20, 65, 20, kFireSpot), entry(2, 30, 65, 30, kFireSpot),
                    entry(3, 40, 65, 40, kFernSpot), entry(4, 50, 65, 50, kGrassSpot)},
                   *std::make_unique<SpawnSearch>());
  EXPECT_EQ(get_block(*buf, 0, 0, 10, 65, 10), 49);
  EXPECT_EQ(get_block(*buf, 0, 0, 20, 65, 20), 49);
  EXPECT_EQ(get_block(*buf, 0, 0, 30, 65, 30), 51);
  EXPECT_EQ(get_block_data(*buf, 0, 0, 30, 65, 30), 15);
  EXPECT_EQ(get_block(*buf, 0, 0, 40, 65, 40), 31);
  // Fern and tall grass share id 31 and differ only in data: 2 for the fern, 1 for the grass.
  EXPECT_EQ(get_block_data(*buf, 0, 0, 40, 65, 40), 2);
  EXPECT_EQ(get_block_data(*buf, 0, 0, 50, 65, 50), 1);
}

TEST(BiospheresFeatures, NetherSpawnersTwoBelowTheSpot) {
  const BiospheresSettings s;
  auto buf = grassland();
  // The spots stand at h + 1 = 65 on netherrack ground; the spawner takes
  // the place of the netherrack two below the spot.
  set_block(*buf, 0, 0, 5, 64, 5, 87);
  set_block(*buf, 0, 0, 6, 64, 5, 87);
  set_block(*buf, 0, 0, 5, 63, 5, 87);
  set_block(*buf, 0, 0, 6, 63, 5, 87);
  run_feature_step(*buf, 0, 0, s, 0,
                   {entry(0, 5, 65, 5, kPigZombieSpawnerSpot), entry(1, 6, 65, 5, kGhastSpawnerSpot),
                    entry(2, 7, 65, 5, kGhastSpawnerSpot)},
                   *std::make_unique<SpawnSearch>());
  EXPECT_EQ(get_block(*buf, 0, 0, 5, 63, 5), 52);
  EXPECT_EQ(get_block(*buf, 0, 0, 6, 63, 5), 52);
  EXPECT_EQ(get_block(*buf, 0, 0, 7, 63, 5), 1);  // stone there: nothing
  // The buffer starts at chunk -2 on both axes, so index (2, 2) is chunk (0, 0), which holds
  // blocks 5 to 7.
  const auto& tiles = buf->at(2, 2).tile_entities;
  ASSERT_EQ(tiles.size(), 2u);
  const auto& pig = std::get<MobSpawnerTileEntityData>(tiles[0].kind_data);
  EXPECT_EQ(pig.entity_id, "PigZombie");
  EXPECT_EQ(pig.delay, 100);
  EXPECT_EQ(tiles[0].y, 63);
  EXPECT_EQ(std::get<MobSpawnerTileEntityData>(tiles[1].kind_data).entity_id, "Ghast");
}

TEST(BiospheresFeatures, SkyholeGlazesFromTheShellUpOrNothing) {
  const BiospheresSettings s;
  auto buf = grassland();
  make_skyhole(*buf, 0, 0, s, 3, 65, 3);  // nothing above
  for (int y = 65; y <= 127; ++y) ASSERT_EQ(get_block(*buf, 0, 0, 3, y, 3), 0);
  // Shell at 90 with a leaf block at 100 above it: glass must run from 90 to 127 and replace the
  // leaves too, while 65 to 89 stays air.
  set_block(*buf, 0, 0, 3, 90, 3, 20);
  set_block(*buf, 0, 0, 3, 100, 3, 18);
  make_skyhole(*buf, 0, 0, s, 3, 65, 3);
  for (int y = 65; y < 90; ++y) EXPECT_EQ(get_block(*buf, 0, 0, 3, y, 3), 0);
  for (int y = 90; y <= 127; ++y) EXPECT_EQ(get_block(*buf, 0, 0, 3, y, 3), 20);
}

TEST(BiospheresFeatures, CoalOnlyInStoneAndNeverAtTheFloorOrTop) {
  auto buf = std::make_unique<RegionBuffer>();
  // Stone in a slab around the bottom and the top, dirt in between.
  for (int x = 0; x < 64; ++x) {
    for (int z = 0; z < 64; ++z) {
      for (int y = 0; y < 128; ++y) set_block(*buf, 0, 0, x, y, z, y < 10 || y > 117 ? 1 : 3);
    }
  }
  SystemRandom rnd(3);
  // Starts alternate between y -3, below the world, and y 120, near its top, so veins run over
  // both height limits.
  for (int n = 0; n < 40; ++n) {
    coal_vein(*buf, 0, 0, rnd, rnd.random(40), n % 2 == 0 ? -3 : 120, rnd.random(40), 16, 16);
  }
  int coal = 0;
  for (int x = 0; x < 64; ++x) {
    for (int z = 0; z < 64; ++z) {
      for (int y = 0; y < 128; ++y) {
        const std::uint8_t id = get_block(*buf, 0, 0, x, y, z);
        if (id != 16) continue;
        ++coal;
        // The stone lies at 0 to 9 and 118 to 127, so with the floor and top layers excluded coal
        // may appear only at 1 to 9 and 118 to 126.
        EXPECT_TRUE(y >= 1 && y < 127 && (y < 10 || y > 117)) << y;
      }
    }
  }
  // Without enough coal the height check above would pass by having nothing to look at.
  EXPECT_GT(coal, 100);
}

TEST(BiospheresFeatures, StoreSelectsTheBufferInListOrderAndReleasesPassedRegions) {
  FeatureStore store;
  // A spot's number n is its index in this list, counted from 0.
  const std::vector<BioFeatureSpot> spots{{-40, 65, 0, 2},   {600, 65, 5, 2},   {-33, 65, 530, 2},
                                          {527, 65, -32, 2}, {-32, 65, -32, 2}, {5000, 65, 0, 2}};
  store.append(spots);
  std::vector<FeatureStore::Entry> got;
  store.select(0, 0, got);
  // Chunks -2 .. 33 on both axes: -40 is chunk -3 (out), 600 is 37 (out),
  // (-33, 530) is (-3, 33) (out), (527, -32) is (32, -2), (-32, -32) is (-2, -2).
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].n, 3u);
  EXPECT_EQ(got[1].n, 4u);
  // From region column 2 on, the spots of region columns 0 and below can
  // no longer be reached; those of column 1 stay for region column 2.
  store.release_before(2);
  store.select(0, 0, got);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].n, 3u);
  // Region column 1 reaches over chunks 30 to 65, so x 600 and x 527 are both in and x 5000 is
  // out. The selection replaces what the vector held before.
  store.select(1, 0, got);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].n, 1u);
  EXPECT_EQ(got[1].n, 3u);
  // Releasing regions does not lower the size: all six added spots still count.
  EXPECT_EQ(store.size(), 6u);
}

TEST(BiospheresFeatures, ActingOnTheSelectionEqualsWalkingTheWholeList) {
  // Spots of every kind scattered over and beyond the buffer of region
  // (0, 0); those whose column lies outside it change nothing.
  BiospheresSettings s;
  s.outer_block = 49;
  SystemRandom rnd(21);
  FeatureStore store;
  std::vector<FeatureStore::Entry> all;
  for (std::uint64_t n = 0; n < 3000; ++n) {
    // Braced initializers are evaluated left to right, so x, z and kind come from the generator in
    // a fixed order. Both coordinates run from -100 to 599, past the buffer's blocks -32 to 543 on
    // either side.
    BioFeatureSpot f{rnd.random(700) - 100, 65, rnd.random(700) - 100, static_cast<std::uint8_t>(rnd.random(15))};
    store.add(f);
    // The number must equal the store's own, since random features are seeded from it.
    all.push_back(entry(n, f.x, f.y, f.z, f.kind));
  }
  auto whole = grassland();
  auto indexed = grassland();
  for (auto* b : {whole.get(), indexed.get()}) {
    // Patches of netherrack, sand and shell give spots that need special ground a chance to act.
    // Both buffers get the same ones.
    for (int n = 0; n < 400; ++n) set_block(*b, 0, 0, n % 40, 64, n / 40, 87);
    for (int n = 0; n < 300; ++n) set_block(*b, 0, 0, 50 + n % 30, 64, n / 30, 12);
    for (int n = 0; n < 200; ++n) set_block(*b, 0, 0, 100, 65 + n % 10, 100 + n / 10, 49);
  }
  RecordingSink sink_a, sink_b;
  SpawnSearch spawn_a{false, 0, &sink_a}, spawn_b{false, 0, &sink_b};
  run_feature_step(*whole, 0, 0, s, 99, all, spawn_a);
  std::vector<FeatureStore::Entry> selected;
  store.select(0, 0, selected);
  // Guards the comparison: if the store left nothing out, both runs would walk the same list.
  EXPECT_LT(selected.size(), all.size());
  run_feature_step(*indexed, 0, 0, s, 99, selected, spawn_b);
  EXPECT_TRUE(same_blocks(*whole, *indexed));
  EXPECT_EQ(sink_a.posted, sink_b.posted);
  // A fixed count, since two empty lists would also be equal.
  EXPECT_EQ(sink_a.posted.size(), 3u);
}

}  // namespace
}  // namespace ardoven

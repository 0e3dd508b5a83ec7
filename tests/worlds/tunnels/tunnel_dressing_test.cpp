#include "worlds/tunnels/tunnel_dressing.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "job/region_buffer.h"
#include "worlds/tunnels/tunnel_geometry.h"

namespace ardoven {
namespace {

// One buffer for the suite (it is large); tests fill the chunks they use.
class TunnelDressing : public ::testing::Test {
 public:
  static RegionBuffer& buffer() {
    static RegionBuffer b;
    return b;
  }
  // Buffer chunks [i0..i1][j0..j1] become solid stone.
  static void stone(int i0, int i1, int j0, int j1) {
    for (int i = i0; i <= i1; ++i) {
      for (int j = j0; j <= j1; ++j) {
        buffer().at(i, j).clear();
        std::memset(buffer().at(i, j).blocks, 1, kChunkBlocks);
      }
    }
  }
  PlantSite site(int rx = 0, int rz = 0) { return {buffer(), rx, rz}; }
  std::uint8_t get(int x, int y, int z, int rx = 0, int rz = 0) { return get_block(buffer(), rx, rz, x, y, z); }
  void set(int x, int y, int z, std::uint8_t id, int rx = 0, int rz = 0) { set_block(buffer(), rx, rz, x, y, z, id); }
};

TEST_F(TunnelDressing, SkyholeSpotsCloseTogetherAreThinned) {
  SystemRandom rng(11);
  std::vector<SkyholeSpot> job;
  std::vector<SkyholeSpot> region = {{100, 100, 0}, {105, 100, 0}, {200, 200, 0}, {208, 200, 0}};
  merge_skyhole_spots(region, job, rng);
  EXPECT_TRUE(region.empty());
  ASSERT_EQ(job.size(), 3u);  // one of the pair 5 apart, both of the pair 8 apart
  EXPECT_TRUE(job[0].x == 100 || job[0].x == 105);
  EXPECT_EQ(job[1].x, 200);
  EXPECT_EQ(job[2].x, 208);
  // A new spot within 7 of a kept one is dropped without a draw.
  std::vector<SkyholeSpot> next = {{207, 193, 0}, {300, 300, 0}};
  const std::uint32_t state = rng.state();
  merge_skyhole_spots(next, job, rng);
  EXPECT_EQ(rng.state(), state);
  ASSERT_EQ(job.size(), 4u);
  EXPECT_EQ(job[3].x, 300);
}

TEST_F(TunnelDressing, SkyholeShaftsStopAtTheTunnelAndPoolsMerge) {
  stone(2, 12, 2, 12);  // blocks 0..175 of region (0, 0)
  // A tunnel room at y 40..60 lined with gravel at its ceiling (y 61).
  for (int x = 80; x <= 140; ++x) {
    for (int z = 80; z <= 120; ++z) {
      for (int y = 40; y <= 60; ++y) set(x, y, z, 0);
      set(x, 61, z, 13);
    }
  }
  std::vector<SkyholeSpot> spots = {{100, 100, 0}, {108, 100, 0}};
  dig_skyholes(site(), spots);
  EXPECT_EQ(spots[0].mark, 0);
  EXPECT_EQ(spots[1].mark, kSkyholeDropped);  // its check area holds the first one's lava
  for (int y = 62; y <= 127; ++y) EXPECT_EQ(get(100, y, 100), 20) << y;
  EXPECT_EQ(get(100, 61, 100), 0);  // the gravel is cleared down to the air
  EXPECT_EQ(get(101, 61, 100), 13);
  // The pool: lava inside, bedrock rim and floor.
  EXPECT_EQ(get(101, 125, 100), 11);
  EXPECT_EQ(get(106, 125, 100), 7);
  EXPECT_EQ(get(101, 122, 100), 7);
}

TEST_F(TunnelDressing, LightsNeedSupportAndNoEqualLightOrCactusBeside) {
  stone(2, 3, 2, 3);
  for (int x = 10; x <= 30; ++x) {
    for (int z = 10; z <= 30; ++z) {
      for (int y = 50; y <= 70; ++y) set(x, y, z, 0);
    }
  }
  set(12, 60, 12, 89);  // an existing light
  set(20, 56, 25, 81);  // a cactus
  set(20, 56, 23, 1);   // support for the entry beside the cactus
  set(11, 58, 11, 1);   // support for the entry diagonal to the light
  const std::vector<BlockSpot> lights = {
      {10, 60, 20, 89},  // against the wall at x 9: set
      {20, 60, 20, 89},  // floating in air: not set
      {13, 60, 12, 89},  // beside another glowstone: not set
      {11, 59, 11, 89},  // supported, but diagonal to that glowstone: not set
      {20, 56, 24, 89},  // cactus beside at its height: not set
      {10, 61, 20, 89},  // next to the first one set just before: not set
  };
  const std::vector<int> ids = {0, 1, 2, 3, 4, 5};
  place_lights(site(), lights, ids);
  EXPECT_EQ(get(10, 60, 20), 89);
  EXPECT_EQ(get(20, 60, 20), 0);
  EXPECT_EQ(get(13, 60, 12), 0);
  EXPECT_EQ(get(11, 59, 11), 0);
  EXPECT_EQ(get(20, 56, 24), 0);
  EXPECT_EQ(get(10, 61, 20), 0);
  EXPECT_TRUE(is_light_support(255));
  EXPECT_FALSE(is_light_support(20));
}

TEST_F(TunnelDressing, PatchesAreSizedByTheStoneAround) {
  // Open space: no stone is counted, so a grass patch keeps its drawn size
  // and a gravel patch is 5 x 3 x 5 without a draw.
  for (int i = 2; i <= 5; ++i) {
    for (int j = 2; j <= 5; ++j) buffer().at(i, j).clear();
  }
  std::vector<Ellipsoid> patches(3);
  patches[0].x = 20, patches[0].y = 40, patches[0].z = 20, patches[0].fill_block = kPatchGravel;
  patches[1].x = 40, patches[1].y = 40, patches[1].z = 40, patches[1].fill_block = kPatchGrass;
  patches[2] = patches[1];
  patches[2].radius_y = 4;  // already sized: skipped
  std::vector<int> unsized = {0, 1};
  size_patches(site(), patches, unsized, 1234);
  EXPECT_TRUE(unsized.empty());
  EXPECT_EQ(patches[0].radius_x, 5);
  EXPECT_EQ(patches[0].radius_z, 5);
  EXPECT_EQ(patches[0].radius_y, 3);
  EXPECT_EQ(patches[0].y, 41);  // y + h - 2
  EXPECT_GE(patches[1].radius_x, 10);
  EXPECT_LE(patches[1].radius_x, 30);
  EXPECT_GE(patches[1].radius_y, 3);
  EXPECT_EQ(patches[0].chunks, (ChunkBox{0, 0, 1, 1}));

  // Buried in stone: the counts shrink it below the limits, it stays unsized.
  stone(2, 5, 2, 5);
  std::vector<Ellipsoid> buried(1);
  buried[0].x = 30, buried[0].y = 40, buried[0].z = 30, buried[0].fill_block = kPatchSand;
  std::vector<int> left = {0};
  size_patches(site(), buried, left, 1234);
  EXPECT_EQ(left, std::vector<int>{0});
  EXPECT_EQ(buried[0].radius_y, 0);
}

TEST_F(TunnelDressing, SnowPatchFreezesWaterAndCoversGrass) {
  for (int i = 2; i <= 3; ++i) {
    for (int j = 2; j <= 3; ++j) buffer().at(i, j).clear();
  }
  std::uint8_t* blocks = buffer().at(2, 2).blocks;  // chunk (0, 0)
  for (int x = 0; x < 16; ++x) {
    for (int z = 0; z < 16; ++z) {
      for (int y = 0; y <= 30; ++y) blocks[block_index(x, y, z)] = 1;
      blocks[block_index(x, 31, z)] = 9;
    }
  }
  for (int z = 0; z < 16; ++z) blocks[block_index(3, 31, z)] = 1;  // a stone ridge through the water
  std::vector<Ellipsoid> patches(1);
  Ellipsoid& p = patches[0];
  p.x = 8, p.y = 31, p.z = 8, p.fill_block = kPatchSnow;
  p.radius_x = p.radius_z = 6, p.radius_y = 3;
  p.chunks = sphere_chunk_box(p);
  std::vector<BlockSpot> spots;
  SystemRandom rng(4);
  const std::array<int, 1> ids = {0};
  dress_chunk(0, 0, blocks, patches, ids, spots, rng);
  EXPECT_EQ(blocks[block_index(8, 31, 8)], 79);  // water under air: ice
  EXPECT_EQ(blocks[block_index(3, 31, 8)], 2);   // the ridge: grass...
  EXPECT_EQ(blocks[block_index(3, 32, 8)], 78);  // ...under a snow layer
  EXPECT_EQ(blocks[block_index(8, 30, 8)], 3);   // below: dirt
  for (const BlockSpot& s : spots) {
    EXPECT_TRUE(s.block == kPlantPine || s.block == kPlantSpruce);
    EXPECT_EQ(s.y, 32);
  }
}

TEST(TunnelRegionEdge, TreesKeepAwayFromRegionFileEdges) {
  struct Case {
    int x, z;
    bool passes;
  };
  const Case cases[] = {{2, 100, false},   {5, 100, false},  {6, 100, true},     {508, 100, true},
                        {509, 100, false}, {0, 100, false},  {-5, 100, true},    {-4, 100, false},
                        {100, 513, false}, {100, 518, true}, {-508, 100, false}, {-507, 100, true}};
  for (const Case& c : cases) EXPECT_EQ(passes_region_edge_test(c.x, c.z), c.passes) << c.x << "," << c.z;
}

TEST_F(TunnelDressing, PumpkinPatchOfSizeZeroSpansThreeBlocks) {
  stone(2, 4, 2, 4);
  // A floor at y 40 with air above, over the whole area.
  for (int x = 0; x < 48; ++x) {
    for (int z = 0; z < 48; ++z) {
      for (int y = 41; y <= 60; ++y) set(x, y, z, 0);
    }
  }
  int pumpkins = 0;
  for (int seed = 0; seed < 200; ++seed) {
    Rnd rnd(seed);
    pumpkin_patch(site(), 24, 42, 24, 0, rnd);
  }
  for (int x = 0; x < 48; ++x) {
    for (int z = 0; z < 48; ++z) {
      for (int y = 0; y < 128; ++y) {
        if (get(x, y, z) != 86) continue;
        ++pumpkins;
        EXPECT_EQ(y, 41);
        EXPECT_LE(std::abs(x - 24), 3);
        EXPECT_LE(std::abs(z - 24), 3);
      }
    }
  }
  EXPECT_GT(pumpkins, 10);
}

TEST_F(TunnelDressing, OreClustersAgreeAcrossARegionEdge) {
  // A seed in chunk 32 (the first chunk of region 1) is reached by regions 0
  // and 1. Each grows it with its own draws, but both leave the first
  // region's cluster.
  const ResourceSeed seed{512 + 1, 40, 100, 16, false};
  const std::vector<ResourceSeed> seeds = {seed};
  const std::vector<int> ids = {0};
  std::vector<OreRecord> records;
  auto coal_near = [&](int rx) {
    std::vector<std::array<int, 3>> cells;
    for (int x = seed.x - 40; x <= seed.x + 40; ++x) {
      for (int z = seed.z - 40; z <= seed.z + 40; ++z) {
        for (int y = 0; y < 128; ++y) {
          if (get(x, y, z, rx) == 16) cells.push_back({x, y, z});
        }
      }
    }
    return cells;
  };
  stone(0, 35, 2, 12);
  SystemRandom rng(77);
  place_resources(site(0, 0), seeds, ids, records, rng);
  const auto in_region0 = coal_near(0);
  ASSERT_FALSE(in_region0.empty());
  EXPECT_TRUE(records[0].recorded);

  stone(0, 35, 2, 12);
  SystemRandom other(123456789);
  place_resources(site(1, 0), seeds, ids, records, other);
  const auto in_region1 = coal_near(1);
  // Region 1's buffer starts at x 480; region 0's ends at x 543. Compare the
  // cells both hold.
  auto shared = [](const std::vector<std::array<int, 3>>& v) {
    std::vector<std::array<int, 3>> out;
    for (const auto& c : v) {
      if (c[0] >= 480 && c[0] <= 543) out.push_back(c);
    }
    return out;
  };
  EXPECT_EQ(shared(in_region0), shared(in_region1));

  // A seed proposed again by a repeated chunk grows no ore of its own.
  const std::vector<ResourceSeed> repeated = {{512 + 1, 40, 100, 16, true}};
  std::vector<OreRecord> fresh;
  stone(0, 35, 2, 12);
  place_resources(site(0, 0), repeated, ids, fresh, rng);
  EXPECT_TRUE(coal_near(0).empty());
}

}  // namespace
}  // namespace ardoven

#include "worlds/plants/trees.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <vector>

#include "random/rnd.h"

namespace ardoven {
namespace {

constexpr std::uint8_t kGrass = 2, kDirt = 3, kStone = 1, kSand = 12, kLog = 17, kLeaves = 18, kSnow = 78, kCactus = 81;

struct Posted {
  int number;
  std::int32_t w, l;
  bool operator==(const Posted&) const = default;
};

class RecordingSink : public MessageSink {
 public:
  void post(int number, std::int32_t w, std::int32_t l) override { posted.push_back({number, w, l}); }
  std::vector<Posted> posted;
};

// One buffer for the whole suite (it is large); every test clears the
// chunks it uses. Plants grow in region (0, 0), buffer indexes 0..12.
class TreesTest : public ::testing::Test {
 public:
  static RegionBuffer& buffer() {
    static RegionBuffer b;
    return b;
  }
  void SetUp() override {
    for (int i = 0; i <= 12; ++i)
      for (int j = 0; j <= 12; ++j) buffer().at(i, j).clear();
  }
  PlantSite site() { return {buffer(), 0, 0}; }
  std::uint8_t get(int x, int y, int z) { return get_block(buffer(), 0, 0, x, y, z); }
  std::uint8_t data(int x, int y, int z) { return get_block_data(buffer(), 0, 0, x, y, z); }
  void put(int x, int y, int z, std::uint8_t id) { set_block(buffer(), 0, 0, x, y, z, id); }
  // A 7 x 7 floor of `id` at height y.
  void floor_of(int x, int y, int z, std::uint8_t id) {
    for (int dx = -3; dx <= 3; ++dx)
      for (int dz = -3; dz <= 3; ++dz) put(x + dx, y, z + dz, id);
  }
  // FNV-1a over the blocks and data of the used chunks.
  std::uint64_t digest() {
    std::uint64_t h = 1469598103934665603ull;
    for (int i = 0; i <= 12; ++i)
      for (int j = 0; j <= 12; ++j)
        for (int k = 0; k < kChunkBlocks; ++k) {
          h = (h ^ buffer().at(i, j).blocks[k]) * 1099511628211ull;
          h = (h ^ buffer().at(i, j).data_at(k)) * 1099511628211ull;
        }
    return h;
  }
};

// The first seed whose first NextInt(bound) is `value`.
std::int64_t seed_with_first(int bound, int value) {
  for (std::int64_t s = 0;; ++s) {
    Rnd r(s);
    if (r.NextInt(bound) == value) return s;
  }
}

TEST_F(TreesTest, CactusGrowsOnSandWithItsDrawnHeight) {
  for (std::int64_t seed : {0, 1, 2, 3, 4, 5, 6, 7}) {
    SetUp();
    floor_of(40, 63, 40, kSand);
    Rnd r(seed);
    const int inner = r.NextInt(3) + 1;
    const int h = r.NextInt(inner) + 1;
    ASSERT_TRUE(plant_cactus(site(), 40, 64, 40, seed)) << seed;
    for (int y = 64; y < 64 + h; ++y) EXPECT_EQ(get(40, y, 40), kCactus);
    EXPECT_EQ(get(40, 64 + h, 40), 0) << seed;
  }
}

TEST_F(TreesTest, CactusNeedsSandBelowAndAirOnAllFourSides) {
  struct Case {
    const char* name;
    std::uint8_t ground;
    int nx, ny, nz;  // a neighbouring block, relative to the base
    std::uint8_t neighbour;
  };
  const Case cases[] = {
      {"on dirt", kDirt, 0, 0, 0, 0},          {"cactus east", kSand, 1, 0, 0, kCactus},
      {"stone west", kSand, -1, 0, 0, kStone}, {"leaves south", kSand, 0, 0, 1, kLeaves},
      {"sand north", kSand, 0, 0, -1, kSand},
  };
  for (const Case& c : cases) {
    SetUp();
    floor_of(40, 63, 40, c.ground);
    if (c.neighbour != 0) put(40 + c.nx, 64 + c.ny, 40 + c.nz, c.neighbour);
    EXPECT_FALSE(plant_cactus(site(), 40, 64, 40, 3)) << c.name;
    EXPECT_EQ(get(40, 64, 40), 0) << c.name;
  }
}

TEST_F(TreesTest, OakDrawsOnceForEveryLeafPositionCornersIncluded) {
  for (std::int64_t seed : {11, 12, 13, 14}) {
    SetUp();
    floor_of(40, 63, 40, kGrass);
    ASSERT_TRUE(plant_tree(site(), 40, 64, 40, seed, nullptr, false));
    // Replay the draws: if any position skipped its draw, the corners of the
    // following layers would not match.
    Rnd r(seed);
    const int h = r.NextInt(3) + 5;
    const int y = 64;
    int draws = 0;
    for (int yy = y + h - 3; yy <= y + h; ++yy) {
      const int d = yy - (y + h);
      const int w = 1 - d / 2;
      for (int dx = -w; dx <= w; ++dx)
        for (int dz = -w; dz <= w; ++dz) {
          const int t = r.NextInt(2);
          ++draws;
          const bool corner = std::abs(dx) == w && std::abs(dz) == w;
          if (!corner) continue;
          const bool leaves = !(t == 0 || d == 0);
          EXPECT_EQ(get(40 + dx, yy, 40 + dz) == kLeaves, leaves) << seed << " " << yy << " " << dx << "," << dz;
        }
    }
    EXPECT_EQ(draws, 25 + 25 + 9 + 9);
    for (int k = 0; k < h; ++k) EXPECT_EQ(get(40, y + k, 40), kLog);
    EXPECT_EQ(get(40, y + h, 40), kLeaves);
    EXPECT_EQ(get(40, y - 1, 40), kDirt);
  }
}

TEST_F(TreesTest, BirchMarksLogsAndLeavesWithData2) {
  floor_of(40, 63, 40, kGrass);
  ASSERT_TRUE(plant_tree(site(), 40, 64, 40, 5, nullptr, true));
  EXPECT_EQ(data(40, 64, 40), 2);
  EXPECT_EQ(data(40, 64 + 4, 41), 2);  // leaves beside the trunk
}

TEST_F(TreesTest, OakBaseHeightLimits) {
  // The base must stay below 126 - h: 120 for h = 5, 119 for h = 6, 118 for h = 7.
  for (int h = 5; h <= 7; ++h) {
    const std::int64_t seed = seed_with_first(3, h - 5);
    for (int y : {125 - h, 126 - h}) {
      SetUp();
      floor_of(40, y - 1, 40, kGrass);
      EXPECT_EQ(plant_tree(site(), 40, y, 40, seed, nullptr, false), y == 125 - h) << "h " << h << " y " << y;
    }
  }
}

TEST_F(TreesTest, SnowBlocksOaksAndBigTreesButNotConifers) {
  using Plant = bool (*)(TreesTest&, std::int64_t);
  const std::tuple<const char*, Plant, bool> cases[] = {
      {"oak", [](TreesTest& t, std::int64_t s) { return plant_tree(t.site(), 40, 64, 40, s, nullptr, false); }, false},
      {"big", [](TreesTest& t, std::int64_t s) { return plant_big_tree(t.site(), 40, 64, 40, s, nullptr); }, false},
      {"pine", [](TreesTest& t, std::int64_t s) { return plant_pine(t.site(), 40, 64, 40, s); }, true},
      {"spruce", [](TreesTest& t, std::int64_t s) { return plant_spruce(t.site(), 40, 64, 40, s); }, true},
  };
  for (const auto& [name, plant, grows] : cases) {
    SetUp();
    floor_of(40, 63, 40, kGrass);
    for (int dx = -3; dx <= 3; ++dx)
      for (int dz = -3; dz <= 3; ++dz) put(40 + dx, 64, 40 + dz, kSnow);
    EXPECT_EQ(plant(*this, 21), grows) << name;
    // A conifer's trunk replaces the snow it stands in.
    EXPECT_EQ(get(40, 64, 40), grows ? kLog : kSnow) << name;
    if (grows) {
      EXPECT_EQ(data(40, 64, 40), 1) << name;
    }
  }
}

TEST_F(TreesTest, RoomReachingOutsideTheBufferFails) {
  // Block x -32 is the first column of the buffer of region (0, 0): a tree
  // there needs room at x -33, which is not in the buffer.
  floor_of(-29, 63, 40, kGrass);
  EXPECT_FALSE(plant_tree(site(), -32, 64, 40, 1, nullptr, false));
  EXPECT_FALSE(plant_pine(site(), -32, 64, 40, 1));
  EXPECT_FALSE(plant_spruce(site(), -32, 64, 40, 1));
  EXPECT_EQ(get(-32, 63, 40), kGrass);  // not turned to dirt
  EXPECT_EQ(get(-32, 64, 40), 0);
}

TEST_F(TreesTest, ConifersStayBetweenY2AndY126) {
  // Pine height H = NextInt(5) + 7; its room reaches y + H + 1, which must be below 127.
  const std::int64_t seed = seed_with_first(5, 0);  // H = 7
  const std::tuple<int, bool> cases[] = {{118, true}, {119, false}, {1, false}, {0, false}};
  for (const auto& [y, grows] : cases) {
    SetUp();
    if (y >= 1) floor_of(40, y - 1, 40, kGrass);
    EXPECT_EQ(plant_pine(site(), 40, y, 40, seed), grows) << y;
  }
  // Spruce at y 1: the room check fails on its first level.
  SetUp();
  floor_of(40, 0, 40, kGrass);
  EXPECT_FALSE(plant_spruce(site(), 40, 1, 40, 4));
}

TEST_F(TreesTest, ConifersCarryData1AndNeedSoil) {
  floor_of(40, 63, 40, kGrass);
  ASSERT_TRUE(plant_spruce(site(), 40, 64, 40, 8));
  EXPECT_EQ(get(40, 63, 40), kDirt);
  EXPECT_EQ(get(40, 64, 40), kLog);
  EXPECT_EQ(data(40, 64, 40), 1);
  SetUp();
  floor_of(40, 63, 40, kStone);
  EXPECT_FALSE(plant_pine(site(), 40, 64, 40, 8));
  EXPECT_EQ(get(40, 64, 40), 0);
}

TEST_F(TreesTest, SpawnSearchTakesTheFirstFreeSideOnlyWhenAsked) {
  struct Case {
    const char* name;
    bool already_set;
    int min_y;
    bool block_east;
    std::vector<Posted> expected;
  };
  const std::vector<Case> cases = {
      {"east", false, 0, false, {{1332, 1, 41}, {1332, 2, 64}, {1332, 3, 40}}},
      {"west when east is taken", false, 0, true, {{1332, 1, 39}, {1332, 2, 64}, {1332, 3, 40}}},
      {"already set", true, 0, false, {}},
      {"below the minimum", false, 65, false, {}},
  };
  std::int64_t seed = 0;
  while (Rnd(seed).NextInt(12) + 5 < 10) ++seed;  // a big tree whose crown starts above y + 1
  for (const Case& c : cases) {
    for (bool big : {false, true}) {
      SetUp();
      floor_of(40, 63, 40, kGrass);
      if (c.block_east) put(41, 64, 40, kStone);
      RecordingSink sink;
      SpawnSearch spawn{c.already_set, c.min_y, &sink};
      const bool grown =
          big ? plant_big_tree(site(), 40, 64, 40, seed, &spawn) : plant_tree(site(), 40, 64, 40, seed, &spawn, false);
      ASSERT_TRUE(grown) << c.name;
      EXPECT_EQ(sink.posted, c.expected) << c.name << (big ? " big" : " oak");
      EXPECT_EQ(spawn.spawn_set, c.already_set || !c.expected.empty()) << c.name;
    }
  }
}

TEST_F(TreesTest, BigTreeTrunkFollowsItsHeightLimit) {
  for (std::int64_t seed : {1, 2, 3, 4, 5, 6}) {
    SetUp();
    floor_of(40, 63, 40, kGrass);
    ASSERT_TRUE(plant_big_tree(site(), 40, 64, 40, seed, nullptr));
    Rnd r(seed);
    const int hl = r.NextInt(12) + 5;
    const int height = static_cast<int>(hl * 0.618);
    for (int y = 64; y <= 64 + height; ++y) EXPECT_EQ(get(40, y, 40), kLog) << seed;
    EXPECT_EQ(get(40, 64 + hl - 1, 40), kLeaves) << seed;  // top of the first leaf cluster
    EXPECT_EQ(get(40, 63, 40), kGrass);                    // the big tree leaves its ground alone
  }
}

TEST_F(TreesTest, BigTreeObstacleShortensOrStopsIt) {
  std::int64_t seed = 0;
  while (Rnd(seed).NextInt(12) + 5 < 12) ++seed;  // height limit 12 or more
  // An obstacle 8 blocks up: the height limit becomes 8, the trunk 4.
  floor_of(40, 63, 40, kGrass);
  put(40, 72, 40, kStone);
  ASSERT_TRUE(plant_big_tree(site(), 40, 64, 40, seed, nullptr));
  for (int y = 64; y <= 68; ++y) EXPECT_EQ(get(40, y, 40), kLog);
  for (int y = 69; y <= 71; ++y) EXPECT_NE(get(40, y, 40), kLog);
  EXPECT_EQ(get(40, 72, 40), kStone);
  // An obstacle 5 blocks up: no tree at all.
  SetUp();
  floor_of(40, 63, 40, kGrass);
  put(40, 69, 40, kStone);
  const std::uint64_t before = digest();
  EXPECT_FALSE(plant_big_tree(site(), 40, 64, 40, seed, nullptr));
  EXPECT_EQ(digest(), before);
  // No soil: no tree.
  SetUp();
  floor_of(40, 63, 40, kSand);
  EXPECT_FALSE(plant_big_tree(site(), 40, 64, 40, seed, nullptr));
}

// Known answers: the blocks and data that each plant leaves, at positive and
// negative coordinates (node positions truncate toward zero there).
TEST_F(TreesTest, KnownShapes) {
  enum Op { Cactus, Oak, Birch, Big, Pine, Spruce };
  struct Case {
    Op op;
    int x, z;
    std::int64_t seed;
    std::uint64_t digest;
  };
  const Case cases[] = {
      {Cactus, 40, 40, 7, 18400478084073778263ull},  {Oak, 40, 40, 7, 5321350680046533024ull},
      {Birch, -20, -20, 7, 11943426778379432236ull}, {Big, 40, 40, 7, 12896154534832022816ull},
      {Big, -20, -20, 1234, 2890784936885731802ull}, {Big, 60, -10, -9, 3908593218463416241ull},
      {Pine, 40, 40, 7, 6218669340586424374ull},     {Spruce, -20, 40, 7, 4984790216195778006ull},
  };
  for (const Case& c : cases) {
    SetUp();
    floor_of(c.x, 63, c.z, c.op == Cactus ? kSand : kGrass);
    bool grown = false;
    switch (c.op) {
      case Cactus:
        grown = plant_cactus(site(), c.x, 64, c.z, c.seed);
        break;
      case Oak:
        grown = plant_tree(site(), c.x, 64, c.z, c.seed, nullptr, false);
        break;
      case Birch:
        grown = plant_tree(site(), c.x, 64, c.z, c.seed, nullptr, true);
        break;
      case Big:
        grown = plant_big_tree(site(), c.x, 64, c.z, c.seed, nullptr);
        break;
      case Pine:
        grown = plant_pine(site(), c.x, 64, c.z, c.seed);
        break;
      case Spruce:
        grown = plant_spruce(site(), c.x, 64, c.z, c.seed);
        break;
    }
    EXPECT_TRUE(grown) << c.op;
    EXPECT_EQ(digest(), c.digest) << "op " << c.op << " at " << c.x << "," << c.z;
  }
}

}  // namespace
}  // namespace ardoven

#include "worlds/plants/block_cluster.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <tuple>

namespace ardoven {
namespace {

constexpr std::uint8_t kAir = 0, kStone = 1, kSand = 12, kGravel = 13, kCoal = 16;

// Region (0, 0): the buffer holds world x and z from -32 to 543. Tests use
// world x and z -32..95 only (buffer indexes 0..7) and clear them first.
class BlockClusterTest : public ::testing::Test {
 public:
  static RegionBuffer& buffer() {
    static RegionBuffer b;
    return b;
  }
  void SetUp() override {
    for (int i = 0; i <= 7; ++i)
      for (int j = 0; j <= 7; ++j) buffer().at(i, j).clear();
  }
  PlantSite site() { return {buffer(), 0, 0}; }
  std::uint8_t get(int x, int y, int z) { return get_block(buffer(), 0, 0, x, y, z); }
  void put(int x, int y, int z, std::uint8_t id) { set_block(buffer(), 0, 0, x, y, z, id); }
  void box(int x0, int y0, int z0, int x1, int y1, int z1, std::uint8_t id) {
    for (int x = x0; x <= x1; ++x)
      for (int y = y0; y <= y1; ++y)
        for (int z = z0; z <= z1; ++z) put(x, y, z, id);
  }
  int count_of(std::uint8_t id, int x0, int y0, int z0, int x1, int y1, int z1) {
    int n = 0;
    for (int x = x0; x <= x1; ++x)
      for (int y = y0; y <= y1; ++y)
        for (int z = z0; z <= z1; ++z) n += get(x, y, z) == id;
    return n;
  }
};

TEST_F(BlockClusterTest, SharesAlwaysAddUpToTheCountInsideAmpleHost) {
  // Every step hands exactly what is left on to its neighbours, so a growth
  // with host all around sets its block `count` times, whatever the draws.
  for (std::uint32_t seed : {0u, 1u, 7u, 12345u, 649090866u, 4000000000u}) {
    for (int count : {1, 2, 6, 25, 100}) {
      for (int d = 1; d <= 6; ++d) {
        SetUp();
        box(-32, 0, -32, 95, 127, 95, kStone);
        SystemRandom rng(seed);
        ClusterLog log;
        grow_block_cluster(site(), rng, d, kStone, kCoal, count, 32, 64, 32, &log);
        EXPECT_EQ(static_cast<int>(log.size()), count) << seed << " " << count << " " << d;
        std::set<std::tuple<int, int, int>> cells;
        for (const ClusterWrite& w : log) {
          cells.insert({w.x, w.y, w.z});
          EXPECT_EQ(get(w.x, w.y, w.z), kCoal);
        }
        EXPECT_EQ(count_of(kCoal, -32, 0, -32, 95, 127, 95), static_cast<int>(cells.size()));
      }
    }
  }
}

TEST_F(BlockClusterTest, NeverEntersTheOppositeDirection) {
  // Grown downward from the top of a sand block, gravel never rises above the
  // start; grown toward x + 1, it never reaches x below the start.
  for (std::uint32_t seed : {3u, 99u, 2024u}) {
    SetUp();
    box(0, 40, 0, 40, 80, 40, kSand);
    SystemRandom rng(seed);
    grow_block_cluster(site(), rng, kGrowDown, kSand, kGravel, 25, 20, 70, 20);
    EXPECT_EQ(count_of(kGravel, 0, 71, 0, 40, 80, 40), 0);
    EXPECT_GT(count_of(kGravel, 0, 40, 0, 40, 70, 40), 0);

    SetUp();
    box(0, 40, 0, 40, 80, 40, kSand);
    grow_block_cluster(site(), rng, kGrowEast, kSand, kGravel, 25, 20, 60, 20);
    EXPECT_EQ(count_of(kGravel, 0, 40, 0, 19, 80, 40), 0);
  }
}

TEST_F(BlockClusterTest, FollowsOnlyHostAndItsOwnBlock) {
  // A one-block-wide sand shaft in air: the only way on is down, so 25 gravel
  // blocks fill the shaft's top 25 cells and nothing else.
  box(10, 30, 10, 10, 90, 10, kSand);
  SystemRandom rng(42);
  grow_block_cluster(site(), rng, kGrowDown, kSand, kGravel, 25, 10, 90, 10);
  EXPECT_EQ(count_of(kGravel, 10, 66, 10, 10, 90, 10), 25);
  EXPECT_EQ(get(10, 65, 10), kSand);
  EXPECT_EQ(count_of(kAir, 9, 30, 9, 11, 90, 11), 9 * 61 - 61);
}

TEST_F(BlockClusterTest, StopsAtTheWorldsFloorAndCeilingAndTheBufferEdge) {
  // Shafts that end at y 0, at y 127 and at the buffer's low x edge (x = -32):
  // the growth stops there with fewer blocks than asked for.
  box(5, 0, 5, 5, 3, 5, kSand);
  SystemRandom rng(5);
  grow_block_cluster(site(), rng, kGrowDown, kSand, kGravel, 25, 5, 3, 5);
  EXPECT_EQ(count_of(kGravel, 5, 0, 5, 5, 3, 5), 4);

  box(6, 124, 6, 6, 127, 6, kStone);
  grow_block_cluster(site(), rng, kGrowUp, kStone, kCoal, 25, 6, 124, 6);
  EXPECT_EQ(count_of(kCoal, 6, 124, 6, 6, 127, 6), 4);

  box(-32, 50, 7, -29, 50, 7, kStone);
  ClusterLog log;
  grow_block_cluster(site(), rng, kGrowWest, kStone, kCoal, 25, -29, 50, 7, &log);
  EXPECT_EQ(log.size(), 4u);
  EXPECT_EQ(count_of(kCoal, -32, 50, 7, -29, 50, 7), 4);
}

TEST_F(BlockClusterTest, ALoneCandidateWithZeroWeightTakesAllThatIsLeft) {
  // From this state the next draw sets the state to exactly 0: the weight of
  // the lone candidate below the start is 0. The growth must end, as with a
  // positive weight.
  const std::uint32_t before_zero = 649090867u;
  {
    SystemRandom probe(before_zero);
    EXPECT_EQ(probe.random(), 0.0);
  }
  for (int count : {2, 3, 25}) {
    SetUp();
    box(10, 30, 10, 10, 90, 10, kSand);
    SystemRandom rng(before_zero);
    grow_block_cluster(site(), rng, kGrowDown, kSand, kGravel, count, 10, 90, 10);
    EXPECT_EQ(count_of(kGravel, 10, 30, 10, 10, 90, 10), count) << count;
  }
}

TEST_F(BlockClusterTest, UndoPutsBackEveryBlockAsItWas) {
  box(0, 20, 0, 30, 60, 30, kStone);
  box(10, 30, 10, 12, 32, 12, kCoal);  // some of the block itself already there
  std::uint64_t before = 0;
  for (int x = 0; x <= 30; ++x)
    for (int y = 20; y <= 60; ++y)
      for (int z = 0; z <= 30; ++z) before = before * 31 + get(x, y, z);
  SystemRandom rng(77);
  ClusterLog log;
  grow_block_cluster(site(), rng, kGrowUp, kStone, kCoal, 100, 11, 31, 11, &log);
  grow_block_cluster(site(), rng, kGrowSouth, kStone, kCoal, 100, 11, 40, 11, &log);
  undo_cluster_writes(site(), log);
  std::uint64_t after = 0;
  for (int x = 0; x <= 30; ++x)
    for (int y = 20; y <= 60; ++y)
      for (int z = 0; z <= 30; ++z) after = after * 31 + get(x, y, z);
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace ardoven

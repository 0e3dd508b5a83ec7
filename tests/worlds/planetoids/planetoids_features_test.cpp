#include "worlds/planetoids/planetoids_features.h"

#include <gtest/gtest.h>

#include <vector>

#include "worlds/plants/trees.h"

namespace ardoven {
namespace {

TEST(PlanetoidsSkipDraws, SameStateAsDrawingOneByOne) {
  for (std::uint64_t n : {0ull, 1ull, 2ull, 7ull, 1000ull, 123457ull}) {
    SystemRandom one(0xC0FFEEu), jump(0xC0FFEEu);
    for (std::uint64_t i = 0; i < n; ++i) one.random();
    skip_draws(jump, n);
    EXPECT_EQ(jump.state(), one.state()) << n;
  }
}

// The feature step exactly as the plain walk goes: every entry of the list,
// every tree spot drawing its float, each spot keeping its first shape.
void literal_plant(const std::vector<FeatureSpot>& list, std::vector<TreeShape>& shapes, SystemRandom& rnd,
                   RegionBuffer& buf, int rx, int rz, std::int64_t seed) {
  const PlantSite site{buf, rx, rz};
  shapes.resize(list.size(), TreeShape::Undecided);
  for (std::size_t n = 0; n < list.size(); ++n) {
    const FeatureSpot& s = list[n];
    const std::int64_t plant_seed = seed + static_cast<std::int64_t>(n);
    if (s.kind == kCactusSpot) {
      if (get_block(buf, rx, rz, s.x, s.y, s.z) != 255) plant_cactus(site, s.x, s.y, s.z, plant_seed);
      continue;
    }
    const double f = rnd.random();
    if (shapes[n] == TreeShape::Undecided) shapes[n] = tree_shape_for(s.y, f);
    plant_tree_shape(site, shapes[n], s.x, s.y, s.z, plant_seed);
  }
}

class PlanetoidsFeatureStep : public ::testing::Test {
 public:
  static RegionBuffer& buffer() {
    static RegionBuffer b;
    return b;
  }
  // Ground under every spot, as the planets would have left it.
  static void ground(const std::vector<FeatureSpot>& spots, int rx, int rz) {
    buffer().clear_blocks_data_heights();
    for (const FeatureSpot& s : spots)
      for (int dx = -2; dx <= 2; ++dx)
        for (int dz = -2; dz <= 2; ++dz)
          set_block(buffer(), rx, rz, s.x + dx, s.y - 1, s.z + dz, s.kind == kCactusSpot ? 12 : 2);
  }
  static std::uint64_t digest() {
    std::uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < kBufferChunks; ++i)
      for (int j = 0; j < kBufferChunks; ++j)
        for (int k = 0; k < kChunkBlocks; k += 1) {
          h = (h ^ buffer().at(i, j).blocks[k]) * 1099511628211ull;
          h = (h ^ buffer().at(i, j).data_at(k)) * 1099511628211ull;
        }
    return h;
  }
};

// Spots spread over a 3 x 3 block of regions, many of them close to region
// edges so that their trees cross into the neighbours' margins.
std::vector<FeatureSpot> scattered_spots(int count, std::uint32_t seed) {
  SystemRandom r(seed);
  std::vector<FeatureSpot> spots;
  for (int n = 0; n < count; ++n) {
    FeatureSpot s;
    const bool near_edge = r.random(2) == 0;
    s.x = near_edge ? (r.random(3) - 1) * 512 + r.random(80) - 40 : r.random(1536) - 768;
    s.z = near_edge ? (r.random(3) - 1) * 512 + r.random(80) - 40 : r.random(1536) - 768;
    s.y = 60 + r.random(50);
    s.kind = r.random(3) == 0 ? kCactusSpot : kTreeSpot;
    spots.push_back(s);
  }
  return spots;
}

// Plants the regions in loop order (each adds its share of spots first) with
// the list and with the plain walk, and compares blocks, generator state and
// shapes after every region. With `release`, passed columns are released as
// the worker does at each region's start.
void expect_same_as_whole_walk(PlanetoidsFeatureStep& step, bool release) {
  const std::vector<FeatureSpot> all = scattered_spots(600, 3);
  const std::int64_t seed = -5000000000LL;
  FeatureList list;
  std::vector<FeatureSpot> literal_list;
  std::vector<TreeShape> literal_shapes;
  SystemRandom fast_rnd(42), literal_rnd(42);
  const int regions[][2] = {{-1, -1}, {-1, 0}, {0, -1}, {0, 0}, {1, 0}, {1, 1}, {2, -1}, {2, 0}};
  const std::size_t share = all.size() / std::size(regions);
  std::size_t added = 0;
  for (const auto& region : regions) {
    const int rx = region[0], rz = region[1];
    if (release) list.release_before(rx);
    for (const std::size_t upto = added + share; added < upto; ++added) {
      list.add(all[added]);
      literal_list.push_back(all[added]);
    }
    step.ground(literal_list, rx, rz);
    list.plant(fast_rnd, step.buffer(), rx, rz, seed);
    const std::uint64_t fast = step.digest();
    step.ground(literal_list, rx, rz);
    literal_plant(literal_list, literal_shapes, literal_rnd, step.buffer(), rx, rz, seed);
    EXPECT_EQ(fast, step.digest()) << rx << "," << rz;
    EXPECT_EQ(fast_rnd.state(), literal_rnd.state()) << rx << "," << rz;
    ASSERT_EQ(list.size(), literal_list.size());
    for (std::size_t n = 0; n < list.size(); ++n) {
      // Released: spots west of column rx - 1, except this region's own.
      const bool held = floor_div(floor_div(literal_list[n].x, 16), kRegionChunks) >= rx - 1 || n + share >= added;
      if (!release || held) {
        ASSERT_EQ(list.shape(n), literal_shapes[n]) << n;
      } else {
        ASSERT_EQ(list.shape(n), TreeShape::Undecided) << n << " was released";
      }
    }
  }
}

TEST_F(PlanetoidsFeatureStep, SelectedWalkGrowsAndDrawsAsTheWholeWalk) { expect_same_as_whole_walk(*this, false); }

TEST_F(PlanetoidsFeatureStep, ReleasingPassedColumnsChangesNoBlockAndNoDraw) { expect_same_as_whole_walk(*this, true); }

TEST_F(PlanetoidsFeatureStep, TreeKeepsTheShapeOfItsFirstDraw) {
  // One spot low (oak or big tree) and one high (pine or spruce) on a region
  // edge; every region draws anew, but the shape stays.
  FeatureList list;
  list.add({511, 80, 100, kTreeSpot});
  list.add({512, 100, 100, kTreeSpot});
  SystemRandom rnd(7);
  SystemRandom replay(7);
  const double first_low = replay.random();
  const double first_high = replay.random();
  list.plant(rnd, buffer(), 0, 0, 1);
  const TreeShape low = first_low < 0.2 ? TreeShape::BigTree : TreeShape::Oak;
  const TreeShape high = first_high >= 0.5 ? TreeShape::Spruce : TreeShape::Pine;
  EXPECT_EQ(list.shape(0), low);
  EXPECT_EQ(list.shape(1), high);
  for (int r = 0; r < 50; ++r) list.plant(rnd, buffer(), 1, r % 3 - 1, 1);
  EXPECT_EQ(list.shape(0), low);
  EXPECT_EQ(list.shape(1), high);
  EXPECT_EQ(list.tree_count(), 2u);
}

}  // namespace
}  // namespace ardoven

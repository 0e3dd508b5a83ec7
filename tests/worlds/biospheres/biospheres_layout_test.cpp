/*
 * Tests the planning of the world before a block is placed: ground height, sphere sizes and
 * thinning, bridges, ore spheres, biomes, lakes and spawn. The tests build lists of spheres by
 * hand or from a random generator, run planning steps on them and compare with fixed numbers or
 * bounds. The pair test and the bridge planner are also held against slow loops written here,
 * which define the expected result down to ties and list order. Those loops delete by marking an
 * entry's y and leaving it in place, so indexes stay valid while they run.
 */
#include "worlds/biospheres/biospheres_layout.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <map>
#include <tuple>

#include "job/region_buffer.h"

namespace ardoven {
namespace {

// A job context without a thread pool and with a stop flag that stays false. ctx is built from the
// two members above it, and members are initialised in declaration order, so sink and stop must
// stay first.
struct Planner {
  NullSink sink;
  std::atomic<bool> stop{false};
  JobContext ctx{sink, stop, nullptr};
};

SphereShape sphere(int x, int y, int z, int r) {
  SphereShape e;
  e.x = x;
  e.y = y;
  e.z = z;
  e.radius_x = e.radius_z = e.radius_y = r;
  return e;
}

// The points lie on chunk corners and on both sides of zero, where division and remainder are
// easiest to get wrong.
TEST(BiospheresTerrain, OneColumnEqualsItsElementOfTheChunkGrid) {
  const TerrainNoise terrain(-8765432109876LL, true);
  NoiseArray grid;
  // Building the octaves draws from rnd, so it needs the same seed as the terrain and no other
  // draw before it.
  Rnd rnd(-8765432109876LL);
  const NoiseGeneratorOctaves octaves(rnd, 4);
  for (const auto& [x, z] : std::vector<std::pair<int, int>>{
           {0, 0}, {15, 15}, {-1, -1}, {-16, 17}, {12345, -6789}, {-8000, 8191}, {7, -300}}) {
    const int cx = floor_div(x, 16), cz = floor_div(z, 16);
    octaves.GenerateOctaves(grid, cx * 16, 0, cz * 16, 16, 1, 16, 0.0075625L, 1.0L, 0.0075625L);
    // The grid is x-major with z inner. Column (-1, -1) lies in chunk (-1, -1) at local (15, 15),
    // element 15 * 16 + 15 = 255.
    const long double expected = grid[static_cast<std::size_t>((x - cx * 16) * 16 + (z - cz * 16))];
    EXPECT_EQ(terrain.column_noise(x, z), expected) << x << "," << z;
    // Noise 0 means height 64 and each whole unit of noise is 8 blocks, so 0.5 gives 68. Rounding
    // happens after the scaling.
    EXPECT_EQ(terrain.terrain_height(x, z), nearest_int(expected * 8 + 64));
  }
}

TEST(BiospheresTerrain, WithoutLandNoiseTheGroundIsFlatAt64) {
  const TerrainNoise terrain(99, false);
  EXPECT_EQ(terrain.terrain_height(-517, 3001), 64);
  HeightField field;
  terrain.chunk_height_field(5, -9, field);
  for (long double v : field) EXPECT_EQ(v, 64.0L);
}

// The heights sit in pairs on both sides of each limit: 12 and 13, 77 and 78, 104 and 105. In the
// upper band the largest radius shrinks so that the top of the sphere stays at 124 or below: 78 +
// 46 and 104 + 20.
TEST(BiospheresLayout, RadiusRuleByCentreHeight) {
  struct Case {
    int y;
    int r_min, r_max;
    bool deleted;
  };
  const Case cases[] = {{12, 16, 16, true},  {13, 16, 48, false},  {77, 16, 48, false},
                        {78, 15, 46, false}, {104, 15, 20, false}, {105, 16, 16, true}};
  SystemRandom rnd(4);
  for (const Case& c : cases) {
    for (int n = 0; n < 200; ++n) {
      // The radius starts at 0, so a value within the bounds must come from the rule itself, also
      // for a deleted sphere, which ends at 16.
      SphereShape e = sphere(0, c.y, 0, 0);
      apply_radius_rule(rnd, e);
      EXPECT_EQ(e.deleted(), c.deleted) << c.y;
      EXPECT_GE(e.radius_x, c.r_min) << c.y;
      EXPECT_LE(e.radius_x, c.r_max) << c.y;
      EXPECT_EQ(e.radius_y, e.radius_x);
    }
  }
}

TEST(BiospheresLayout, GridRunsThroughTheOriginWithFlatCentres) {
  Planner p;
  BiospheresSettings s;
  s.grid_spheres = 1;
  s.min_distance = 150;
  s.land_noise = 0;
  const TerrainNoise terrain(1, false);
  const PlacementRect rect = placement_rect(ChunkRect::centred(60, 60), BorderSettings{});
  // A count of 25 also means that no grid sphere was dropped for its height or its distance to a
  // neighbour.
  const auto spheres = place_big_spheres(p.ctx, s, rect, terrain);
  // Multiples of 194 from -480 to 464: -388, -194, 0, 194, 388 on each axis.
  ASSERT_EQ(spheres.size(), 25u);
  EXPECT_EQ(spheres[0].x, -388);
  EXPECT_EQ(spheres[0].z, -388);
  EXPECT_EQ(spheres[1].z, -194);  // z inner
  for (const SphereShape& e : spheres) {
    // The remainder of a negative multiple is 0 in C++ too (-388 % 194), so one check serves both
    // sides of the origin.
    EXPECT_EQ(e.x % 194, 0);
    EXPECT_EQ(e.z % 194, 0);
    EXPECT_EQ(e.y, 64);
    EXPECT_GE(e.radius_x, 16);
    EXPECT_LE(e.radius_x, 48);
  }
}

TEST(BiospheresLayout, PairTestComparesXAndZSeparately) {
  // 60 apart in x, 100 in z, radii 20, distance 50: the z test fails, kept.
  std::vector<SphereShape> kept{sphere(0, 64, 0, 20), sphere(60, 64, 100, 20)};
  // The limit is 20 + 20 + 50 = 90 on each axis.
  sphere_pair_test(kept, 50);
  EXPECT_FALSE(kept[0].deleted());
  EXPECT_FALSE(kept[1].deleted());
  // Closer on both axes: the smaller goes; on equal radii the later one.
  std::vector<SphereShape> close{sphere(0, 64, 0, 20), sphere(60, 64, 80, 25), sphere(-30, 70, 30, 20)};
  // Spheres 0 and 1 are 100 apart in a straight line (60 and 80), beyond their limit of 20 + 25 +
  // 50 = 95. Sphere 0 goes all the same, because each axis alone is below 95.
  sphere_pair_test(close, 50);
  EXPECT_TRUE(close[0].deleted());
  EXPECT_FALSE(close[1].deleted());
  // Sphere 0 was deleted by sphere 1 before it could test sphere 2; 1 and 2
  // are 90 apart in x: 90 < 95 and 50 < 95, the smaller (2) goes.
  EXPECT_TRUE(close[2].deleted());
}

// The pair test as a plain walk over every pair.
void naive_pair_test(std::vector<SphereShape>& list, int d) {
  for (std::size_t j = 0; j < list.size(); ++j) {
    for (std::size_t k = j + 1; k < list.size(); ++k) {
      // Checked again for every pair, since either sphere may have been deleted a moment ago. A
      // deleted sphere must not delete others, which makes the result depend on the order of the
      // list.
      if (list[j].deleted() || list[k].deleted()) continue;
      const int limit = list[j].radius_x + list[k].radius_x + d;
      // Strictly less: spheres exactly at the limit on one axis both stay.
      if (std::abs(list[k].x - list[j].x) < limit && std::abs(list[k].z - list[j].z) < limit) {
        (list[j].radius_x < list[k].radius_x ? list[j] : list[k]).y = kDeletedEllipsoid;
      }
    }
  }
}

TEST(BiospheresLayout, PairTestDeletesWhatAPlainWalkDeletes) {
  SystemRandom rnd(77);
  for (int d : {20, 100, 300}) {
    std::vector<SphereShape> list;
    for (int n = 0; n < 3000; ++n) {
      // C++ leaves the order of draws among the arguments open, so the list may differ between
      // builds. Both walks get the same list, so the comparison holds anyway.
      SphereShape e = sphere(rnd.random(3000) - 1500, 50, rnd.random(3000) - 1500, rnd.random(33) + 16);
      // Some spheres arrive already deleted; they must neither delete a neighbour nor come back.
      if (rnd.random(10) == 0) e.y = kDeletedEllipsoid;
      list.push_back(e);
    }
    // Copied before either walk runs, because both mark deletions in the list they are given.
    std::vector<SphereShape> expected = list;
    naive_pair_test(expected, d);
    sphere_pair_test(list, d);
    for (std::size_t n = 0; n < list.size(); ++n) ASSERT_EQ(list[n].y, expected[n].y) << d << " " << n;
  }
}

// The bridge planning as the plain walks describe it.
std::vector<Bridge> naive_bridges(const std::vector<SphereShape>& s, int width) {
  // Three passes follow: every sphere looks for its nearest partner in four directions, then
  // repeated bridges are marked, then those that run through another sphere. The order of out
  // decides which copy of a repeated bridge survives.
  std::vector<Bridge> out;
  auto make = [&](const SphereShape& a, const SphereShape& b) {
    Bridge br;
    br.start_x = a.x, br.start_z = a.z, br.end_x = b.x, br.end_z = b.z;
    br.start_y = br.end_y = 64;
    br.radius_h = br.radius_v = width;
    out.push_back(br);
  };
  for (std::size_t j = 0; j < s.size(); ++j) {
    for (int h = 0; h < 4; ++h) {
      // Partners at a rounded distance of 5000 or more are not considered. A sphere can't choose
      // itself, as each direction asks for a strictly different x or z.
      std::int64_t best = 5000;
      int chosen = -1;
      for (std::size_t k = 0; k < s.size(); ++k) {
        const int dx = s[k].x - s[j].x, dz = s[k].z - s[j].z;
        // The second condition compares signed values, so the directions overlap. A partner at dx
        // 10, dz -500 qualifies for h 0 (10 >= -500) and also for h 3 (500 >= -10).
        const bool ok = h == 0   ? s[j].x < s[k].x && dx >= dz
                        : h == 1 ? s[k].x < s[j].x && -dx >= -dz
                        : h == 2 ? s[j].z < s[k].z && dz >= dx
                                 : s[k].z < s[j].z && -dz >= -dx;
        if (!ok) continue;
        // Distances are compared after rounding, so 100.2 and 100.4 tie at 100, and the strict
        // comparison below keeps the lower index.
        const std::int64_t d =
            nearest_int(std::sqrt(static_cast<long double>(dx) * dx + static_cast<long double>(dz) * dz));
        if (d < best) {
          best = d;
          chosen = static_cast<int>(k);
        }
      }
      if (chosen < 0) continue;
      // The start is the end with the lower x for h 0 and 1, and the one with the lower z for h 2
      // and 3. Two spheres that find each other in opposite directions therefore make identical
      // bridges.
      if (h == 0 || h == 2) {
        make(s[j], s[static_cast<std::size_t>(chosen)]);
      } else {
        make(s[static_cast<std::size_t>(chosen)], s[j]);
      }
    }
  }
  for (std::size_t a = 0; a < out.size(); ++a) {
    for (std::size_t b = a + 1; b < out.size(); ++b) {
      if (out[a].deleted() || out[b].deleted()) continue;
      const auto same = std::tie(out[a].start_x, out[a].start_z, out[a].end_x, out[a].end_z) ==
                        std::tie(out[b].start_x, out[b].start_z, out[b].end_x, out[b].end_z);
      // Reversed copies arise where directions overlap: a partner at dx 10, dz -500 starts the
      // bridge under h 2 or 3 but ends it under h 0 or 1.
      const auto opposite = std::tie(out[a].start_x, out[a].start_z, out[a].end_x, out[a].end_z) ==
                            std::tie(out[b].end_x, out[b].end_z, out[b].start_x, out[b].start_z);
      // The earlier copy is marked, so of several equal bridges the last one made stays and sets
      // the order of the result.
      if (same || opposite) out[a].start_y = kDeletedBridge;
    }
  }
  for (Bridge& b : out) {
    if (b.deleted()) continue;
    std::size_t first = s.size(), second = s.size();
    // Walking down leaves the lowest index where spheres share a centre, which the coarse lattice
    // below allows. The test and decrement in one step end the unsigned count at 0.
    for (std::size_t n = s.size(); n-- > 0;) {
      if (s[n].x == b.start_x && s[n].z == b.start_z) first = n;
      if (s[n].x == b.end_x && s[n].z == b.end_z) second = n;
    }
    if (bridge_hits_sphere(b, first, second, s)) b.start_y = kDeletedBridge;
  }
  compact(out);
  return out;
}

TEST(BiospheresLayout, BridgesMatchThePlainSearches) {
  Planner p;
  SystemRandom rnd(5);
  for (int count : {2, 40, 400}) {
    std::vector<SphereShape> spheres;
    for (int n = 0; n < count; ++n) {
      // A coarse lattice makes equal distances (and so ties) common.
      spheres.push_back(sphere(rnd.random(120) * 40 - 2400, 64, rnd.random(120) * 40 - 2400, rnd.random(33) + 16));
    }
    const auto got = plan_bridges(p.ctx, spheres, 4);
    const auto expected = naive_bridges(spheres, 4);
    ASSERT_EQ(got.size(), expected.size()) << count;
    for (std::size_t n = 0; n < got.size(); ++n) {
      // Compared position by position, so the planner has to return the same bridges in the same
      // order.
      EXPECT_EQ(std::tie(got[n].start_x, got[n].start_z, got[n].end_x, got[n].end_z),
                std::tie(expected[n].start_x, expected[n].start_z, expected[n].end_x, expected[n].end_z))
          << count << " " << n;
    }
  }
}

// Sphere 0 finds 1 to the east and 1 finds 0 to the west. Both give the bridge from 0 to 1, and
// one copy is dropped.
TEST(BiospheresLayout, TwoSpheresThatPickEachOtherGetOneBridgeFrom65To64) {
  Planner p;
  std::vector<SphereShape> spheres{sphere(0, 64, 0, 20), sphere(200, 64, 30, 20)};
  auto bridges = plan_bridges(p.ctx, spheres, 6);
  ASSERT_EQ(bridges.size(), 1u);
  nudge_bridge_ends(bridges);
  EXPECT_EQ(bridges[0].start_y, 65);
  EXPECT_EQ(bridges[0].end_y, 64);
  EXPECT_EQ(bridges[0].radius_h, 6);
  // Same x at both ends: the start moves one east.
  std::vector<Bridge> straight(1);
  straight[0].start_x = straight[0].end_x = 10;
  straight[0].start_y = straight[0].end_y = 64;
  straight[0].start_z = 0;
  straight[0].end_z = 300;
  nudge_bridge_ends(straight);
  EXPECT_EQ(straight[0].start_x, 11);
  EXPECT_EQ(straight[0].start_z, 0);
}

TEST(BiospheresLayout, ABridgeThroughAThirdSphereIsDeleted) {
  Planner p;
  // Sphere 2 sits on the line between 0 and 1; 0-2 and 2-1 stay.
  std::vector<SphereShape> spheres{sphere(0, 64, 0, 20), sphere(400, 64, 0, 20), sphere(200, 64, 10, 20)};
  const auto bridges = plan_bridges(p.ctx, spheres, 4);
  for (const Bridge& b : bridges) {
    EXPECT_FALSE((b.start_x == 0 && b.end_x == 400) || (b.start_x == 400 && b.end_x == 0));
  }
  EXPECT_EQ(bridges.size(), 2u);
  // Built by hand because a nearest-first search passes it over: sphere 2 is 200 away from either
  // end, the other end 400.
  Bridge direct;
  direct.start_x = 0, direct.start_z = 0, direct.end_x = 400, direct.end_z = 0;
  direct.start_y = direct.end_y = 64;
  direct.radius_h = 4;
  EXPECT_TRUE(bridge_hits_sphere(direct, 0, 1, spheres));
  // Far enough aside (distance 20 + 4 + 10 = 34 or more) it passes.
  spheres[2].z = 34;
  EXPECT_FALSE(bridge_hits_sphere(direct, 0, 1, spheres));
  spheres[2].z = 33;
  EXPECT_TRUE(bridge_hits_sphere(direct, 0, 1, spheres));
}

TEST(BiospheresLayout, OreSpheresKeepAwayFromBigSpheresAndTheEdge) {
  Planner p;
  p.ctx.sysrand.seed(11);
  const std::vector<SphereShape> big{sphere(0, 64, 0, 30)};
  const PlacementRect rect = placement_rect(ChunkRect::centred(50, 50), BorderSettings{});
  const auto ores = place_ore_spheres(p.ctx, big, rect);
  ASSERT_FALSE(ores.empty());
  // Unlike big spheres, ore spheres are spaced by straight-line distance in three dimensions, at
  // least 100 between centres. The edge check adds 5 blocks to the radius inside a map of 50
  // chunks, -400 to 399.
  for (std::size_t j = 0; j < ores.size(); ++j) {
    const SphereShape& o = ores[j];
    EXPECT_GE(o.radius_x, 5);
    EXPECT_LE(o.radius_x, 10);
    EXPECT_GE(static_cast<long>(o.x) * o.x + static_cast<long>(o.y - 64) * (o.y - 64) + static_cast<long>(o.z) * o.z,
              76L * 76);
    EXPECT_GE(o.x - o.radius_x - 5, -400);
    EXPECT_LE(o.x + o.radius_x + 5, 399);
    for (std::size_t k = j + 1; k < ores.size(); ++k) {
      const long dx = ores[k].x - o.x, dy = ores[k].y - o.y, dz = ores[k].z - o.z;
      EXPECT_GE(dx * dx + dy * dy + dz * dz, 100L * 100);
    }
  }
}

TEST(BiospheresLayout, BiomesSphereZeroIsForestAndOnlyAllowedOnesElsewhere) {
  BiospheresSettings s;
  s.forest = s.rainforest = s.desert = s.plains = s.taiga = s.ice_desert = s.tundra = 0;
  s.nether = 1;
  std::vector<SphereShape> spheres;
  for (int n = 0; n < 20; ++n) spheres.push_back(sphere(n * 97 - 900, 60 + n, -n * 41, 20));
  assign_biomes(spheres, s);
  // Sphere 0 is forest even though forest is switched off here.
  EXPECT_EQ(spheres[0].fill_block, kForest);
  for (std::size_t n = 1; n < spheres.size(); ++n) EXPECT_EQ(spheres[n].fill_block, kNether);
  // The draw depends only on the centre.
  s.forest = s.desert = 1;
  std::vector<SphereShape> again = spheres;
  assign_biomes(again, s);
  // Sphere 2 moves to index 1, so its biome can't come from its place in the list. Index 0 is not
  // compared, since it is fixed to forest.
  std::vector<SphereShape> shuffled{again[3], again[2]};
  assign_biomes(shuffled, s);
  EXPECT_EQ(shuffled[1].fill_block, again[2].fill_block);
  s.nether = s.forest = s.desert = 0;
  EXPECT_THROW(assign_biomes(spheres, s), JobFailed);
}

TEST(BiospheresLayout, LakesRadiiHalvesToEvenAndLoweredToTheGround) {
  SystemRandom rnd(0);
  std::vector<SphereShape> spheres{sphere(0, 70, 0, 20), sphere(300, 70, 0, 26), sphere(600, 70, 0, 19)};
  for (SphereShape& e : spheres) e.fill_block = kNether;  // always a lava lake, no draws
  spheres[1].radius_y = 15;
  auto lakes = plan_lakes(rnd, spheres);
  ASSERT_EQ(lakes.size(), 2u);  // radius 19 has none
  // A quarter of the sphere's radius, rounded, plus 2: 20 / 4 + 2 = 7.
  EXPECT_EQ(lakes[0].radius_x, 7);
  EXPECT_EQ(lakes[1].radius_x, 8);  // nearest(6.5) = 6
  EXPECT_EQ(lakes[1].radius_y, 6);  // nearest(3.75) = 4
  EXPECT_EQ(lakes[0].fill_block, 1);
  list_ellipsoid_chunks(lakes);
  // Lowering puts the centre at ground height and takes the 2 off each radius again, 7 to 5 and 8
  // to 6.
  lower_lakes(lakes, TerrainNoise(3, false));
  EXPECT_EQ(lakes[0].y, 64);
  EXPECT_EQ(lakes[0].radius_x, 5);
  EXPECT_EQ(lakes[1].radius_x, 6);
  EXPECT_EQ(lakes[1].radius_y, 4);
  // Deserts have no lakes; water lakes in Taiga freeze over.
  spheres[0].fill_block = kDesert;
  spheres[1].fill_block = kTaiga;
  rnd.seed(0);
  std::vector<SphereShape> cold;
  // Whether a lake appears is drawn, so planning repeats until one does. Only sphere 1 can have
  // it: sphere 0 is desert and sphere 2 too small.
  for (int n = 0; n < 50 && cold.empty(); ++n) cold = plan_lakes(rnd, spheres);
  ASSERT_EQ(cold.size(), 1u);
  EXPECT_EQ(cold[0].x, 300);
  EXPECT_EQ(cold[0].water_filled, cold[0].fill_block == 0 ? 1 : 0);
}

TEST(BiospheresLayout, SpawnOnTheSphereNearestTheOriginOrAnOreSphereWithoutOne) {
  const std::vector<SphereShape> spheres{sphere(300, 64, 0, 20), sphere(-100, 70, 100, 20), sphere(0, 64, 200, 20)};
  const BioSpawnPoint s = choose_spawn(spheres, {});
  // Distances from the origin are 300, about 141 and 200. The spawn is one above the centre, 70 +
  // 1.
  EXPECT_EQ(s.x, -100);
  EXPECT_EQ(s.y, 71);
  EXPECT_EQ(s.z, 100);
  const std::vector<SphereShape> ores{sphere(500, 40, 0, 6), sphere(50, 30, 50, 7)};
  const BioSpawnPoint o = choose_spawn({}, ores);
  EXPECT_EQ(o.x, 50);
  // On an ore sphere the spawn is above its top: 30 + 7 + 1.
  EXPECT_EQ(o.y, 38);
  EXPECT_EQ(o.z, 50);
  const BioSpawnPoint none = choose_spawn({}, {});
  EXPECT_EQ(none.x, 0);
  EXPECT_EQ(none.y, 65);
  EXPECT_EQ(none.z, 0);
}

TEST(BiospheresLayout, NoSphereSurvivesOnASmallWalledMap) {
  Planner p;
  BiospheresSettings s;
  s.min_distance = 300;
  BorderSettings wall;
  wall.border_kind = 1;
  // The result hangs on this seed together with the distance, the wall and the map size; changing
  // one may let a sphere survive.
  p.ctx.sysrand.seed(39);
  const TerrainNoise terrain(39, true);
  const BiospheresPlan plan = plan_biospheres(p.ctx, s, wall, ChunkRect::centred(50, 50), terrain);
  EXPECT_TRUE(plan.spheres.empty());
  EXPECT_TRUE(plan.bridges.empty());
  EXPECT_TRUE(plan.lakes.empty());
}

}  // namespace
}  // namespace ardoven

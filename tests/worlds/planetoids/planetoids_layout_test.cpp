/*
 * Checks the planet pre-pass of the Planetoids world from single formulas up to whole maps. Small
 * tables pin down rounding, bounds and pair conflicts at their exact limits. Whole maps go through
 * both place_planets and a slow pair-by-pair reference started from the same seed, and planets,
 * messages and final generator state must agree. One random stream feeds positions, radii and cube
 * conflicts in turn, so an extra, missing or reordered draw shifts what follows it; that is why
 * many tests compare generator states as well as results. The last tests cover materials, the
 * spawn point and the per-chunk planet index.
 */
#include "worlds/planetoids/planetoids_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace ardoven {
namespace {

// Equality over all three fields lets a test compare two whole message lists, order included.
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

// A job context for the pre-pass alone.
struct Harness {
  RecordingSink sink;
  std::atomic<bool> stop{false};
  // An atomic cannot be copied, so the context has to refer to the stop flag above, and a test can
  // set it after construction. The sink and the flag must stay declared before ctx, so that they
  // exist when it is built and outlive it.
  JobContext ctx{sink, stop, nullptr};
  explicit Harness(std::uint32_t seed_low) { ctx.sysrand.seed(seed_low); }
};

// Each expected count depends on rounding once, at the end, with ties going to the even neighbour:
// 39.5 becomes 40 but 118.5 becomes 118. The cases near a half also fix the precision and the
// order of operations, since a different order leaves a different tiny residue and tips the result
// to the other side.
TEST(PlanetoidsPlanetCount, ExtendedPrecisionLeftToRightHalvesToEven) {
  struct Case {
    std::int64_t n;
    int density;
    std::uint8_t type;
    std::int64_t expected;
  };
  const Case cases[] = {
      {1024, 10, kPlanetSphere, 33},  // a whole region at density 10
      {9, 10, kPlanetSphere, 0},      // a 6 x 6 map's regions
      {1024, 50, kPlanetSphere, 1618},
      {25, 50, kPlanetSphere, 40},   // exactly 39.5
      {75, 50, kPlanetSphere, 118},  // exactly 118.5
      {1024, 5, kPlanetSphere, -2},  // below zero on large windows at density 5
      {121, 50, kPlanetCube, 908},   // 22 x 22 map, exactly 907.5
      {1024, 50, kPlanetCube, 7680},
      {17, 50, kPlanetCube, 128},  // exactly 127.5 in extended precision (not in double)
      {2, 95, kPlanetCube, 29},    // just above 28.5 in extended precision
      {7, 30, kPlanetCube, 31},    // just below 31.5 in extended precision
  };
  for (const Case& c : cases) {
    EXPECT_EQ(planet_count(c.n, c.density, c.type), c.expected) << c.n << " chunks, density " << c.density;
  }
  // Repeats the cube steps for 121 chunks at density 50: 121 * 15 = 1815, / 100 = 18.15, * 50 =
  // 907.5. The exact comparison shows that the tie is real in long double, so the 908 in the table
  // comes from rounding to even and not from a residue above the half.
  long double v = 121.0L * 15;
  v = v / 100;
  v = v * 50;
  EXPECT_EQ(v, 907.5L);
}

// Before rounding, the listed values all fit distance * (100 - density) / 20: distance 3 at
// density 10 gives 3 * 90 / 20 = 13.5, which goes to the even 14, and distance 5 at density 95
// gives 1.25, hence 1. The margin shrinks as the density grows.
TEST(PlanetoidsPlanetCount, CubeMarginRoundsHalvesToEven) {
  EXPECT_EQ(cube_margin(5, 50), 12);   // exactly 12.5
  EXPECT_EQ(cube_margin(3, 10), 14);   // 13.5
  EXPECT_EQ(cube_margin(7, 30), 24);   // exactly 24.5 (double would give 25)
  EXPECT_EQ(cube_margin(15, 22), 59);  // just above 58.5
  EXPECT_EQ(cube_margin(5, 95), 1);
}

// The plain int parameters keep the calls short, but radii and distance are narrowed to 8 bits, so
// values must stay within 0 to 255.
PlanetoidsSettings settings(std::uint8_t type, int density, int min_r = 10, int max_r = 20, int md = 5) {
  PlanetoidsSettings s;
  s.planet_type = type;
  s.density = static_cast<std::uint16_t>(density);
  s.min_radius = static_cast<std::uint8_t>(min_r);
  s.max_radius = static_cast<std::uint8_t>(max_r);
  s.min_distance = static_cast<std::uint8_t>(md);
  return s;
}

TEST(PlanetoidsDrawRegionPlanets, OneColumnWindowsAndFourDrawsPerPlanet) {
  const PlanetoidsSettings s = settings(kPlanetSphere, 50);
  // First and last chunk are equal on both axes, which leaves no spread: x can only be 7 * 16 =
  // 112 and z only 30 * 16 = 480.
  const InMapWindow w{7, 7, 30, 30};  // one chunk column each way
  SystemRandom rnd(99);
  std::vector<Planet> out;
  draw_region_planets(rnd, w, s, 25, out);
  ASSERT_EQ(out.size(), 25u);
  SystemRandom replay(99);
  // The replay asks for another range than the real draws do, which is fine because a draw
  // advances the state by the same step whatever its range. Equal states therefore mean 4 * 25 =
  // 100 draws.
  for (int n = 0; n < 4 * 25; ++n) replay.random(1);
  EXPECT_EQ(rnd.state(), replay.state());  // Random(0) advances the state too
  for (const Planet& p : out) {
    EXPECT_EQ(p.x, 7 * 16);
    EXPECT_EQ(p.z, 30 * 16);
    EXPECT_GE(p.y, 5);
    EXPECT_LT(p.y, 123);
    EXPECT_GE(p.radius, 10);
    EXPECT_LT(p.radius, 20);
  }
}

// The minimum wins even when it is the larger number: the pair 15, 10 must give 15 for every
// planet. The upper radius is exclusive in the normal case, so an equal pair has no spread either.
TEST(PlanetoidsDrawRegionPlanets, EqualOrReversedRadiiGiveTheMinimum) {
  for (const auto& [min_r, max_r] : {std::pair{12, 12}, std::pair{15, 10}, std::pair{40, 5}}) {
    const PlanetoidsSettings s = settings(kPlanetSphere, 50, min_r, max_r);
    SystemRandom rnd(5);
    std::vector<Planet> out;
    draw_region_planets(rnd, InMapWindow{}, s, 50, out);
    for (const Planet& p : out) EXPECT_EQ(p.radius, min_r) << min_r << ">" << max_r;
  }
}

// Each limit is tested from both sides, one block apart. Planet coordinates are local to the
// region here, so the window of chunks 22 to 31 spans blocks 352 to 511, and the distance of 5 is
// taken off inside it. Map edges count only when the region's flag says it lies on that edge,
// while floor and top apply everywhere.
TEST(PlanetoidsMarkOutOfBounds, FloorTopAndMapEdges) {
  PlanetoidsSettings s = settings(kPlanetSphere, 50);
  s.ground_level = 20;
  const InMapWindow w{22, 31, 22, 31};
  BorderSettings normal;
  BorderSettings wall;
  // With this kind the usable area loses one chunk on each map edge: the near limit moves from 22
  // * 16 + 5 = 357 to 23 * 16 + 5 = 373, and the far one from 507 to 31 * 16 - 5 = 491. Planets
  // that just fit under the normal border are then marked.
  wall.border_kind = 1;
  struct Case {
    const char* name;
    Planet p;
    RegionEdges edges;
    const BorderSettings* border;
    bool marked;
  };
  auto planet = [](int x, int y, int z, int r) {
    Planet p;
    p.x = x;
    p.y = y;
    p.z = z;
    p.radius = static_cast<std::uint8_t>(r);
    return p;
  };
  // The flags are positional: first x, last x, first z, last z.
  const RegionEdges first_xz{true, false, true, false};
  const RegionEdges last_x{false, true, false, false};
  const Case cases[] = {
      {"floor: y - r = 28 = 20 + 3 + 5", planet(400, 38, 400, 10), {}, &normal, false},
      {"floor: y - r = 27", planet(400, 37, 400, 10), {}, &normal, true},
      {"top: y + r = 122", planet(400, 112, 400, 10), {}, &normal, false},
      {"top: y + r = 123", planet(400, 113, 400, 10), {}, &normal, true},
      {"first x: x - r = 357 = 22 * 16 + 5", planet(367, 60, 400, 10), first_xz, &normal, false},
      {"first x: x - r = 356", planet(366, 60, 400, 10), first_xz, &normal, true},
      {"first z: z - r = 356", planet(400, 60, 366, 10), first_xz, &normal, true},
      {"inner region ignores the edge", planet(366, 60, 366, 10), {}, &normal, false},
      {"wall shrinks: x - r = 357 < 23 * 16 + 5", planet(367, 60, 400, 10), first_xz, &wall, true},
      {"last x: x + r = 507 = 32 * 16 - 5", planet(497, 60, 400, 10), last_x, &normal, false},
      {"last x: x + r = 508", planet(498, 60, 400, 10), last_x, &normal, true},
      {"wall shrinks the far side too", planet(497, 60, 400, 10), last_x, &wall, true},
  };
  for (const Case& c : cases) {
    // Marks run parallel to the planet list, one byte per planet, and start at 0; marking leaves
    // the list itself untouched.
    std::vector<std::uint8_t> marks(1, 0);
    const std::vector<Planet> one{c.p};
    mark_out_of_bounds(one, marks, w, c.edges, s, *c.border);
    EXPECT_EQ(marks[0] == 1, c.marked) << c.name;
  }
}

Planet at(int x, int y, int z, int r) {
  Planet p;
  p.x = x;
  p.y = y;
  p.z = z;
  p.radius = static_cast<std::uint8_t>(r);
  return p;
}

// Two conditions must both hold for spheres: a gap below the distance and at least one common
// chunk. Planet c is only 11 - 5 - 5 = 1 block from a, yet it spans blocks 16 to 26 and so misses
// chunk 0. Planet d spans 14 to 26, reaches into chunk 0 and conflicts.
TEST(PlanetoidsPairTests, SpheresInDisjointChunkSquaresNeverConflict) {
  // 12 blocks apart with radii 5 + 5: 2 blocks of gap, less than 5, but the
  // squares are chunks 0..0 and 1..1.
  const Planet a = at(10, 60, 8, 5);
  const Planet b = at(22, 60, 8, 5);
  EXPECT_FALSE(spheres_conflict(a, b, 5));
  const Planet c = at(21, 60, 8, 5);  // square 1..1 reaches chunk 1 only; a's square 0..0
  EXPECT_FALSE(spheres_conflict(a, c, 5));
  const Planet d = at(20, 60, 8, 6);  // square 0..1: shares chunk 0
  EXPECT_TRUE(spheres_conflict(a, d, 5));
  // Both stay through a pair walk, too.
  std::vector<Planet> list{a, b};
  std::vector<std::uint8_t> marks(2, 0);
  // The callback would mark the second planet of a conflicting pair, so two zero marks show that
  // the walk never reported this pair.
  PairWalk(PairWalk::Shape::Sphere, 5, 40).run(list, marks, 0, {}, [&](std::size_t, std::size_t k) { marks[k] = 1; });
  EXPECT_EQ(marks, (std::vector<std::uint8_t>{0, 0}));
}

// The reach is 10 + 10 + 5 = 25. In the last two checks x differs by only 10, so a difference of
// 25 on a single other axis is enough to keep the cubes apart.
TEST(PlanetoidsPairTests, CubeConflictIsStrictOnEveryAxis) {
  const Planet a = at(100, 60, 100, 10);
  EXPECT_TRUE(cubes_conflict(a, at(124, 60, 100, 10), 5));   // 24 < 25
  EXPECT_FALSE(cubes_conflict(a, at(125, 60, 100, 10), 5));  // 25 is not < 25
  EXPECT_FALSE(cubes_conflict(a, at(110, 85, 100, 10), 5));  // apart in y
  EXPECT_FALSE(cubes_conflict(a, at(110, 60, 75, 10), 5));   // apart in z
}

// ---- Literal reference of the pre-pass ---------------------------------------
//
// The pair tests exactly as the plain description goes: every pair of the
// list, j outer and k inner, with chunk lists for spheres, y = 1000 as the
// deletion mark and compaction by copying.

constexpr int kDeleted = 1000;

// Covers the square around the sphere, both ends included, not its round outline. The division has
// to round down: x = -1 with radius 5 starts at block -6, which is in chunk -1, whereas plain
// integer division would give chunk 0.
std::vector<std::pair<int, int>> list_planet_chunks(const Planet& p) {
  std::vector<std::pair<int, int>> chunks;
  for (int cx = floor_div(p.x - p.radius, 16); cx <= floor_div(p.x + p.radius, 16); ++cx)
    for (int cz = floor_div(p.z - p.radius, 16); cz <= floor_div(p.z + p.radius, 16); ++cz) chunks.push_back({cx, cz});
  return chunks;
}

// Deletes by overwriting y and never resizes the list, so indices and the chunk lists built up
// front stay valid during the walk. The order of the pairs is part of the result: a deleted planet
// can no longer remove others, and each cube conflict takes the next random number.
void literal_pair_test(std::vector<Planet>& list, bool cubes, int distance, SystemRandom& rnd) {
  std::vector<std::vector<std::pair<int, int>>> chunks;
  if (!cubes)
    for (const Planet& p : list) chunks.push_back(list_planet_chunks(p));
  for (std::size_t j = 0; j < list.size(); ++j) {
    for (std::size_t k = j + 1; k < list.size(); ++k) {
      Planet& a = list[j];
      Planet& b = list[k];
      // Without this skip, two deleted planets would both sit at y = 1000, could conflict with
      // each other and would use up a draw in the cube case.
      if (a.y == kDeleted || b.y == kDeleted) continue;
      if (!cubes) {
        const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        if (std::sqrt(dx * dx + dy * dy + dz * dz) - a.radius - b.radius >= distance) continue;
        bool share = false;
        for (const auto& c : chunks[j])
          if (std::find(chunks[k].begin(), chunks[k].end(), c) != chunks[k].end()) share = true;
        // Spheres need no draw: the earlier planet stays and the later one goes.
        if (share) b.y = kDeleted;
      } else {
        const int reach = a.radius + b.radius + distance;
        if (std::abs(b.x - a.x) < reach && std::abs(b.z - a.z) < reach && std::abs(b.y - a.y) < reach) {
          // Exactly one draw per conflicting pair, and none for pairs that are apart. From 0.5
          // upwards the earlier planet goes, and its remaining pairs are then skipped by the check
          // at the top of the loop.
          if (rnd.random() >= 0.5) {
            a.y = kDeleted;
          } else {
            b.y = kDeleted;
          }
        }
      }
    }
  }
}

// Keeps the survivors in their old order, which later pair tests depend on because the earlier
// sphere wins.
void compact(std::vector<Planet>& list) {
  std::vector<Planet> kept;
  for (const Planet& p : list)
    if (p.y != kDeleted) kept.push_back(p);
  list = kept;
}

// Walks the regions with x outside and z inside, and finishes each one completely before the next:
// draw, bounds, pairs within the region, then pairs across the map so far. All draws come from
// ctx.sysrand, so this order must match the order place_planets uses.
std::vector<Planet> literal_place_planets(JobContext& ctx, const PlanetoidsSettings& s, const BorderSettings& border,
                                          const ChunkRect& rect) {
  const RegionRange xr = region_range(rect.x_min, rect.x_max);
  const RegionRange zr = region_range(rect.z_min, rect.z_max);
  const bool cubes = s.planet_type == kPlanetCube;
  std::vector<Planet> map;
  int merged = 0;
  for (int rx = xr.first; rx <= xr.last(); ++rx) {
    for (int rz = zr.first; rz <= zr.last(); ++rz) {
      const InMapWindow w = in_map_window(rx, rz, xr, zr, rect);
      // First and last chunk are both inside the window, hence the + 1: chunks 22 to 31 are 10
      // columns, and a square window of that size has 100 chunks.
      const std::int64_t count = planet_count(
          static_cast<std::int64_t>(w.x_last - w.x_first + 1) * (w.z_last - w.z_first + 1), s.density, s.planet_type);
      // The count can be zero or negative for low densities. Such a region posts nothing, draws
      // nothing and does not advance the progress.
      if (count <= 0) continue;
      ctx.post(kMsgDiagnostic, 200, static_cast<std::int32_t>(count));
      std::vector<Planet> region;
      draw_region_planets(ctx.sysrand, w, s, count, region);
      std::vector<std::uint8_t> marks(region.size(), 0);
      // Bounds come before the pair test, so a planet that is going to leave anyway cannot push
      // out a valid neighbour or cost a draw.
      mark_out_of_bounds(region, marks, w, {rx == xr.first, rx == xr.last(), rz == zr.first, rz == zr.last()}, s,
                         border);
      for (std::size_t i = 0; i < region.size(); ++i)
        if (marks[i]) region[i].y = kDeleted;
      literal_pair_test(region, cubes, s.min_distance, ctx.sysrand);
      compact(region);
      // A region that loses all its planets has posted its 200 message but gets no 300, 400 or
      // progress message.
      if (region.empty()) continue;
      ctx.post(kMsgDiagnostic, 300, static_cast<std::int32_t>(region.size()));
      // Moves the planets from region to map coordinates, a region being 32 chunks of 16 blocks: x
      // = 400 in region -1 becomes -112. This has to precede the map-wide test, which compares
      // planets of different regions.
      for (Planet& p : region) {
        p.x += rx * 512;
        p.z += rz * 512;
        map.push_back(p);
      }
      // The whole map list is tested again after each region, including pairs that already passed.
      // For cubes this can still remove some, since the margin differs from the plain distance:
      // distance 5 at density 50 gives 12.
      literal_pair_test(map, cubes, cubes ? cube_margin(s.min_distance, s.density) : s.min_distance, ctx.sysrand);
      compact(map);
      ctx.post(kMsgDiagnostic, 400, static_cast<std::int32_t>(map.size()));
      // Counts only regions that contributed planets, so the position can end below the number of
      // regions.
      ctx.post(kMsgProgressPos, ++merged, 0);
    }
  }
  return map;
}

// The name becomes part of the GoogleTest test name, so it must be unique and consist of letters,
// digits and underscores.
struct PrepassCase {
  std::string name;
  PlanetoidsSettings s;
  int width, length;
  std::uint8_t border_kind;
  std::uint32_t seed;
};

class PlanetoidsPrepassMatchesLiteral : public ::testing::TestWithParam<PrepassCase> {};

TEST_P(PlanetoidsPrepassMatchesLiteral, SamePlanetsMessagesAndDraws) {
  const PrepassCase& c = GetParam();
  BorderSettings border;
  border.border_kind = c.border_kind;
  const ChunkRect rect = ChunkRect::centred(c.width, c.length);
  // Two separate harnesses with the same seed, so neither run can disturb the other's generator or
  // message list.
  Harness fast(c.seed), literal(c.seed);
  const std::vector<Planet> got = place_planets(fast.ctx, c.s, border, rect);
  const std::vector<Planet> want = literal_place_planets(literal.ctx, c.s, border, rect);
  EXPECT_EQ(got.size(), want.size());
  EXPECT_TRUE(got == want);
  // Two empty lists would match without proving anything, so each case must leave some planets.
  EXPECT_FALSE(got.empty());
  EXPECT_EQ(fast.sink.posted, literal.sink.posted);
  // Catches a surplus or missing draw after the last planet was settled, which the planet lists
  // alone would not show.
  EXPECT_EQ(fast.ctx.sysrand.state(), literal.ctx.sysrand.state());
}

// The cases vary shape, density, radii and border kind. Widths of 66, 70 and 96 chunks cannot fit
// into two regions of 32, so those maps also have regions away from the x edges.
INSTANTIATE_TEST_SUITE_P(
    Maps, PlanetoidsPrepassMatchesLiteral,
    ::testing::Values(PrepassCase{"spheres_default_64", settings(kPlanetSphere, 50), 64, 64, 0, 1},
                      PrepassCase{"cubes_default_64", settings(kPlanetCube, 50), 64, 64, 0, 2},
                      PrepassCase{"cubes_22_half_count", settings(kPlanetCube, 50), 22, 22, 0, 3},
                      PrepassCase{"spheres_dense_wall_66", settings(kPlanetSphere, 90, 5, 12, 4), 66, 66, 1, 4},
                      PrepassCase{"cubes_dense_castle_70x40", settings(kPlanetCube, 95, 5, 9, 4), 70, 40, 3, 5},
                      PrepassCase{"spheres_sparse_big_96", settings(kPlanetSphere, 20, 20, 40, 10), 96, 96, 0, 6},
                      PrepassCase{"cubes_equal_radii_34", settings(kPlanetCube, 70, 8, 8, 6), 34, 34, 0, 7},
                      PrepassCase{"spheres_reversed_radii_20", settings(kPlanetSphere, 60, 15, 10, 5), 20, 20, 0, 8}),
    [](const auto& param_info) { return param_info.param.name; });

// Each of the four regions holds 3 x 3 = 9 chunks, for which density 10 rounds to a count of 0.
// The state still being the seed proves that no number was drawn.
TEST(PlanetoidsPrepass, SmallSparseMapAsksForNoPlanetsAndPostsNothing) {
  Harness h(1);
  const std::vector<Planet> got =
      place_planets(h.ctx, settings(kPlanetSphere, 10), BorderSettings{}, ChunkRect::centred(6, 6));
  EXPECT_TRUE(got.empty());
  EXPECT_TRUE(h.sink.posted.empty());
  EXPECT_EQ(h.ctx.sysrand.state(), 1u);  // nothing drawn
}

TEST(PlanetoidsPrepass, RegionWhosePlanetsAllLeavePostsOnlyItsCount) {
  // A distance of 60 leaves no room between floor and top: every planet goes.
  Harness h(1);
  const std::vector<Planet> got =
      place_planets(h.ctx, settings(kPlanetSphere, 50, 10, 20, 60), BorderSettings{}, ChunkRect::centred(20, 20));
  EXPECT_TRUE(got.empty());
  ASSERT_EQ(h.sink.posted.size(), 4u);  // four regions
  for (const Posted& p : h.sink.posted) {
    EXPECT_EQ(p.number, kMsgDiagnostic);
    EXPECT_EQ(p.w, kDiagPlanetsAsked);
  }
}

// The flag is set before the call; the stop must surface as an exception and not as a shortened
// planet list.
TEST(PlanetoidsPrepass, StopRequestEndsIt) {
  Harness h(1);
  h.stop = true;
  EXPECT_THROW(place_planets(h.ctx, settings(kPlanetSphere, 50), BorderSettings{}, ChunkRect::centred(64, 64)),
               JobStopped);
}

// A second generator with the same seed repeats the expected draws planet by planet. A first draw
// below 100 picks the kind by rising limits, so 50 falls between 43 and 55 and gives shell 18.
// Some kinds take one more draw at once; taking it later would shift the kinds of the following
// planets.
TEST(PlanetoidsMaterials, KindsTakeTheirFurtherDrawsRightAfterTheKind) {
  std::vector<Planet> planets(400, at(0, 60, 0, 12));
  SystemRandom rnd(77);
  assign_materials(rnd, planets);
  SystemRandom replay(77);
  int kinds[6] = {};
  for (const Planet& p : planets) {
    const int kind = replay.random(100);
    if (kind < 14) {
      ++kinds[0];
      EXPECT_EQ(p.shell_block, 12);
      EXPECT_EQ(p.fill_height, 23);
      // The draw sits inside the check, which evaluates its arguments once, so it advances the
      // replay exactly one step.
      EXPECT_EQ(p.clay_bottom, replay.random() <= 0.9 ? 1 : 0);
    } else if (kind < 43) {
      ++kinds[1];
      // This second draw happens only for this kind. The first limit above it decides: a core of
      // 20 is not below 17 but below 25, so the fill is 14.
      const int core = replay.random(100);
      EXPECT_EQ(p.shell_block, 1);
      EXPECT_EQ(p.shell_thickness, 2);
      EXPECT_EQ(p.fill_height, 22);
      const std::uint8_t expected = core < 5    ? 56
                                    : core < 10 ? 21
                                    : core < 17 ? 48
                                    : core < 25 ? 14
                                    : core < 34 ? 13
                                    : core < 43 ? 73
                                    : core < 53 ? 9
                                    : core < 65 ? 11
                                    : core < 79 ? 15
                                                : 16;
      EXPECT_EQ(p.fill_block, expected) << core;
    } else if (kind < 55) {
      ++kinds[2];
      EXPECT_EQ(p.shell_block, 18);
      EXPECT_EQ(p.fill_block, 17);
    } else if (kind < 66) {
      ++kinds[3];
      EXPECT_EQ(p.shell_block, 20);
      EXPECT_EQ(p.fill_block, 9);
      EXPECT_EQ(p.shell_thickness, 3);
      EXPECT_EQ(p.fill_height, replay.random(24));
    } else if (kind < 78) {
      ++kinds[4];
      EXPECT_EQ(p.shell_block, 89);
    } else {
      ++kinds[5];
      EXPECT_EQ(p.shell_block, 3);
      EXPECT_EQ(p.fill_height, 23);
    }
  }
  EXPECT_EQ(rnd.state(), replay.state());
  // Every kind must occur among the 400 planets, otherwise its branch above would have checked
  // nothing.
  for (int k : kinds) EXPECT_GT(k, 0);
}

TEST(PlanetoidsSpawn, NearestTreeOrDirtPlanetReplacesPlanetZero) {
  PlanetoidsSettings s;
  auto kind = [](Planet p, std::uint8_t shell) {
    p.shell_block = shell;
    return p;
  };
  // Planet 0 is taken whatever its kind; only strictly nearer tree or dirt planets replace it.
  const std::vector<Planet> planets{kind(at(100, 50, 0, 10), 1), kind(at(30, 60, 40, 12), 89),
                                    kind(at(-60, 70, 80, 11), 3), kind(at(0, 40, 50, 9), 18),
                                    kind(at(50, 40, 0, 9), 18)};  // same distance 50: not strictly nearer
  const SpawnPoint sp = choose_spawn(planets, s);
  EXPECT_EQ(sp.x, 0);
  // One block above the top of the planet: centre 40 plus radius 9 plus 1.
  EXPECT_EQ(sp.y, 40 + 9 + 1);
  EXPECT_EQ(sp.z, 50);
  const SpawnPoint only = choose_spawn(std::vector<Planet>{kind(at(-7, 33, 9, 5), 12)}, s);
  EXPECT_EQ(only.x, -7);
  EXPECT_EQ(only.y, 39);
  EXPECT_EQ(only.z, 9);
}

TEST(PlanetoidsSpawn, WithoutPlanetsAboveTheSeaFloorAtTheCentre) {
  PlanetoidsSettings s;
  s.map_type = kWaterBelow;
  s.ground_level = 30;
  const SpawnPoint sp = choose_spawn({}, s);
  EXPECT_EQ(sp.x, 0);
  EXPECT_EQ(sp.y, 34);  // standing on the top water layer at y 33
  EXPECT_EQ(sp.z, 0);
}

// Negative coordinates test the rounding down. Planet 0 covers blocks -6 to 4 in x, so chunks -1
// and 0; planet 1 covers -30 to -10 on both axes, so chunks -2 and -1; planet 2 covers -12 to 28,
// so chunks -1 to 1. Chunk (-1, -1) therefore lists all three, in list order, and a chunk far
// outside gives an empty range.
TEST(PlanetoidsPlanetChunkIndex, ListsPlanetsPerChunkInListOrder) {
  const std::vector<Planet> planets{at(-1, 60, 0, 5), at(-20, 60, -20, 10), at(8, 60, 8, 20)};
  const PlanetChunkIndex index(planets);
  auto ids = [&](int cx, int cz) {
    const auto s = index.at(cx, cz);
    return std::vector<std::uint32_t>(s.begin(), s.end());
  };
  EXPECT_EQ(ids(-1, 0), (std::vector<std::uint32_t>{0, 2}));
  EXPECT_EQ(ids(0, 0), (std::vector<std::uint32_t>{0, 2}));
  EXPECT_EQ(ids(-1, -1), (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(ids(-2, -2), (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(ids(1, 1), (std::vector<std::uint32_t>{2}));
  EXPECT_TRUE(ids(2, 0).empty());
  EXPECT_TRUE(ids(-50, 3).empty());
}

}  // namespace
}  // namespace ardoven

#include "worlds/tunnels/tunnel_carving.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "job/region_buffer.h"
#include "random/system_random.h"
#include "worlds/tunnels/tunnel_geometry.h"

namespace ardoven {
namespace {

TunnelSegment segment(int sx, int sy, int sz, int ex, int ey, int ez, int rh, int rv) {
  TunnelSegment s;
  s.start_x = sx, s.start_y = sy, s.start_z = sz;
  s.end_x = ex, s.end_y = ey, s.end_z = ez;
  s.radius_h = rh, s.radius_v = rv;
  s.chunks = segment_chunk_box(s);
  return s;
}

void fill_stone(std::uint8_t* blocks) { std::memset(blocks, 1, kChunkBlocks); }

TEST(SegmentCells, StartPlaneBelongsAndEndPlaneDoesNot) {
  const TunnelSegment s = segment(0, 60, 0, 40, 61, 3, 8, 8);
  const SegmentCells cells(s);
  using Zone = SegmentCells::Zone;
  // On the axis: the start point (t = 0) is inside, the end point (t = L) is not.
  EXPECT_EQ(cells.classify(0, 0, 0).zone, Zone::Inside);
  EXPECT_EQ(cells.classify(s.dx(), s.dy(), s.dz()).zone, Zone::Outside);
  // Off the axis on the start plane: D . (40, 1, 3) = 0 for D = (0, 3, -1).
  EXPECT_EQ(cells.classify(0, 3, -1).zone, Zone::Inside);
  // Just before the start plane.
  EXPECT_EQ(cells.classify(-1, 0, 0).zone, Zone::Outside);
}

TEST(SegmentCells, ShellLimitFollowsTheSmallerRadius) {
  struct Case {
    int rh, rv;
    std::int64_t limit_num;
  };
  const Case cases[] = {{5, 5, 14250}, {30, 30, 10800}, {30, 5, 14250}, {10, 12, 13560}};
  for (const Case& c : cases) {
    EXPECT_EQ(SegmentCells(segment(0, 60, 0, 100, 61, 1, c.rh, c.rv)).limit_num, c.limit_num);
  }
  // Radius 5, a horizontal-ish tunnel along x: the shell reaches q <= 1.425,
  // about 1.19 times the radius. Walk outward along z from the axis.
  const TunnelSegment s = segment(0, 60, 0, 1000, 61, 1, 5, 5);
  const SegmentCells cells(s);
  int inside = 0, shell = 0;
  for (int dz = 0; dz <= 10; ++dz) {
    const auto c = cells.classify(0, 0, dz);
    inside += c.zone == SegmentCells::Zone::Inside;
    shell += c.zone == SegmentCells::Zone::Shell;
  }
  EXPECT_EQ(inside, 6);  // 0..5
  EXPECT_EQ(shell, 0);   // 6 > 5 * 1.19
  const auto wall = cells.classify(0, 0, 5);
  EXPECT_TRUE(wall.light_band);  // q just below 1
  EXPECT_FALSE(wall.shell_band);
  // Radius 10 (limit 1.356): 11 blocks out is shell (q about 1.21), 12 is not.
  const SegmentCells wide(segment(0, 60, 0, 1000, 61, 1, 10, 10));
  EXPECT_EQ(wide.classify(0, 0, 11).zone, SegmentCells::Zone::Shell);
  EXPECT_TRUE(wide.classify(0, 0, 11).shell_band);
  EXPECT_EQ(wide.classify(0, 0, 12).zone, SegmentCells::Zone::Outside);
}

// The run of a row is exactly the cells classify does not call Outside, for
// segments of every lean (along z, across it, steep, nearly parallel to the
// row, far from the map's centre) and rows through, beside and past them.
TEST(SegmentCells, RowRunHoldsExactlyTheCellsThatAreNotOutside) {
  const TunnelSegment segments[] = {
      segment(0, 60, 0, 40, 61, 3, 8, 8),     // along x
      segment(0, 60, 0, 1, 61, 300, 10, 10),  // along z: rows run along the tunnel
      segment(5, 40, -7, -3, 90, 9, 12, 6),   // steep and short
      segment(-300, 30, -200, 250, 90, 260, 30, 20),
      segment(7000, 20, -6000, 7450, 21, -5630, 15, 5),
      segment(-2000, 100, 3000, -1400, 30, 3001, 5, 14),
  };
  using Zone = SegmentCells::Zone;
  SystemRandom rng(11);
  int rows_with_cells = 0, rows_cut_by_an_end = 0;
  for (const TunnelSegment& s : segments) {
    const SegmentCells cells(s);
    for (int n = 0; n < 4000; ++n) {
      // Rows near the segment: a point along it (and a little past its
      // ends), moved by up to twice its radius.
      const double f = rng.random() * 1.2 - 0.1;
      const int reach = 2 * s.max_radius() + 2;
      const std::int64_t ox =
          static_cast<std::int64_t>(f * static_cast<double>(s.dx())) + rng.random(2 * reach) - reach;
      const std::int64_t oy =
          static_cast<std::int64_t>(f * static_cast<double>(s.dy())) + rng.random(2 * reach) - reach;
      const std::int64_t oz =
          static_cast<std::int64_t>(f * static_cast<double>(s.dz())) + rng.random(2 * reach) - reach - 8;
      const SegmentCells::Run run = cells.row_run(ox, oy, oz, 16);
      int first = 0, last = -1;
      bool end_plane = false;
      for (int k = 0; k < 16; ++k) {
        const std::int64_t p = ox * s.dx() + oy * s.dy() + (oz + k) * s.dz();
        end_plane = end_plane || p < 0 || p >= s.length_squared();
        if (cells.classify(ox, oy, oz + k).zone == Zone::Outside) continue;
        if (last < first) first = k;
        last = k;
      }
      ASSERT_EQ(run.first > run.last, last < first) << ox << "," << oy << "," << oz;
      if (last < first) continue;
      ++rows_with_cells;
      rows_cut_by_an_end += end_plane;
      ASSERT_EQ(run.first, first) << ox << "," << oy << "," << oz;
      ASSERT_EQ(run.last, last) << ox << "," << oy << "," << oz;
      for (int k = first; k <= last; ++k) ASSERT_NE(cells.classify(ox, oy, oz + k).zone, Zone::Outside);
    }
  }
  EXPECT_GT(rows_with_cells, 3000);
  EXPECT_GT(rows_cut_by_an_end, 100);
}

TEST(EllipsoidWalk, NearestRootIsExactAndHalvesGoToEven) {
  struct Case {
    std::int64_t num, den, root;
  };
  const Case cases[] = {{0, 1, 0},    {1, 4, 0},   {9, 4, 2},   {25, 4, 2}, {49, 4, 4}, {2, 1, 1},    {3, 1, 2},
                        {100, 1, 10}, {99, 1, 10}, {121, 4, 6}, {56, 1, 7}, {57, 1, 8}, {1, 1000, 0}, {0, 7, 0}};
  for (const Case& c : cases) EXPECT_EQ(nearest_sqrt(c.num, c.den), c.root) << c.num << "/" << c.den;
}

TEST(EllipsoidWalk, A6810RowOfAJointOfRadius10IsOneCell) {
  Ellipsoid e;
  e.x = 0, e.y = 64, e.z = 0;
  e.radius_x = e.radius_y = e.radius_z = 10;
  // Pass 1 row at z = 8, y = 70: 1 - 0.36 - 0.64 = 0 exactly: one cell, x = 0.
  std::vector<std::array<int, 4>> cells;
  std::vector<std::array<int, 3>> ends;
  walk_ellipsoid(
      0, 0, e,
      [&](int pass, int x, int y, int z) {
        cells.push_back({pass, x, y, z});
      },
      [](int, int, int) {},
      [&](int x, int y, int z) {
        ends.push_back({x, y, z});
      });
  int row_cells = 0;
  for (const auto& c : cells) row_cells += c[0] == 1 && c[2] == 70 && c[3] == 8;
  EXPECT_EQ(row_cells, 1);
  // Ends inside the chunk only, and the first end remembered is pass 1's.
  for (const auto& p : ends) {
    EXPECT_GE(p[0], 0);
    EXPECT_LE(p[0], 15);
    EXPECT_GE(p[2], 0);
    EXPECT_LE(p[2], 15);
  }
  // Rows outside y 0..127 are skipped: a sphere at the floor walks no y < 0.
  e.y = 2;
  walk_ellipsoid(
      0, 0, e, [&](int, int, int y, int) { EXPECT_GE(y, 0); }, [&](int, int y, int) { EXPECT_GE(y, 0); },
      [](int, int, int) {});
}

TEST(Carving, AMarginChunkCarvedAgainGetsTheSameBlocksAndNoNewCandidates) {
  std::vector<TunnelSegment> segs = {segment(-40, 50, 5, 80, 70, 20, 10, 10)};
  segs[0].low_water = 1;
  segs[0].low_level = 52;
  std::vector<Ellipsoid> joints(1);
  joints[0].x = -40, joints[0].y = 50, joints[0].z = 5;
  joints[0].radius_x = joints[0].radius_y = joints[0].radius_z = 9;
  joints[0].water_filled = 1;
  joints[0].water_level = 52;
  joints[0].chunks = sphere_chunk_box(joints[0]);
  CarveOptions o;
  o.skyhole_density = 200;
  o.light_density = 95;
  o.skyholes = o.lights = true;
  const std::array<int, 1> only = {0};

  OwnedChunk first, again;
  fill_stone(first.chunk().blocks);
  fill_stone(again.chunk().blocks);
  std::vector<ResourceSeed> seeds;
  std::vector<Ellipsoid> patches;
  std::vector<SkyholeSpot> skyholes;
  LightList lights;
  CarveLists lists{&seeds, &patches, &skyholes, &lights};
  SystemRandom rng(1);
  carve_segments(-1, 0, first.chunk().blocks, segs, only, o, lists, rng);
  carve_ellipsoids(-1, 0, first.chunk().blocks, joints, only, o, &lights, rng);
  const std::size_t lights_first = lights.entries().size();
  const std::size_t skyholes_first = skyholes.size();
  const std::size_t seeds_first = seeds.size();
  EXPECT_GT(lights_first, 0u);
  EXPECT_GT(skyholes_first, 0u);

  o.repeated = true;
  SystemRandom other(987654);
  carve_segments(-1, 0, again.chunk().blocks, segs, only, o, lists, other);
  carve_ellipsoids(-1, 0, again.chunk().blocks, joints, only, o, &lights, other);
  EXPECT_EQ(std::memcmp(first.chunk().blocks, again.chunk().blocks, kChunkBlocks), 0);
  EXPECT_EQ(lights.entries().size(), lights_first);
  EXPECT_EQ(skyholes.size(), skyholes_first);
  for (std::size_t k = seeds_first; k < seeds.size(); ++k) EXPECT_TRUE(seeds[k].repeated);

  // Low water: water inside up to its level, sand in the shell up to two
  // blocks above it, nothing of either higher up.
  const std::uint8_t* b = first.chunk().blocks;
  int water = 0, sand = 0;
  for (int x = 0; x < 16; ++x) {
    for (int z = 0; z < 16; ++z) {
      for (int y = 0; y < 128; ++y) {
        const std::uint8_t id = b[block_index(x, y, z)];
        if (id == 9) {
          ++water;
          EXPECT_LE(y, 52);
        }
        if (id == 12) {
          ++sand;
          EXPECT_LE(y, 54);
        }
      }
    }
  }
  EXPECT_GT(water, 0);
  EXPECT_GT(sand, 0);
}

TEST(Carving, PatchesAreNeverProposedNearARegionEdge) {
  // A long tunnel along x through chunks 24..40 of z chunk 10.
  std::vector<TunnelSegment> segs = {segment(24 * 16, 40, 168, 41 * 16, 41, 169, 12, 12)};
  const std::array<int, 1> only = {0};
  CarveOptions o;
  std::vector<Ellipsoid> patches;
  CarveLists lists{nullptr, &patches, nullptr, nullptr};
  SystemRandom rng(3);
  OwnedChunk c;
  std::vector<int> per_chunk;
  for (int cx = 24; cx <= 40; ++cx) {
    fill_stone(c.chunk().blocks);
    const std::size_t before = patches.size();
    for (int round = 0; round < 8; ++round) carve_segments(cx, 10, c.chunk().blocks, segs, only, o, lists, rng);
    const int rem = cx % 32;
    if (rem <= 2 || rem >= 30) {
      EXPECT_EQ(patches.size(), before) << cx;
    }
    per_chunk.push_back(static_cast<int>(patches.size() - before));
  }
  EXPECT_GT(patches.size(), 0u);
  for (const Ellipsoid& p : patches) {
    EXPECT_EQ(p.radius_y, 0);  // not sized yet
    EXPECT_GE(p.fill_block, 1);
    EXPECT_LE(p.fill_block, 4);
    EXPECT_LT(p.y, 41);  // on the floor side
  }
}

TEST(Carving, ChunksBeyondTheShellAreSkippedByTheQuickTest) {
  // The quick chunk test may only skip chunks where carving changes nothing.
  const TunnelSegment s = segment(-300, 30, -200, 250, 90, 260, 30, 20);
  std::vector<TunnelSegment> segs = {s};
  const std::array<int, 1> only = {0};
  CarveOptions o;
  CarveLists none;
  OwnedChunk c;
  int skipped = 0;
  for (int cx = s.chunks.x_min; cx <= s.chunks.x_max; cx += 3) {
    for (int cz = s.chunks.z_min; cz <= s.chunks.z_max; cz += 3) {
      if (segment_may_touch_chunk(s, cx, cz)) continue;
      ++skipped;
      fill_stone(c.chunk().blocks);
      SystemRandom rng(5);
      carve_segments(cx, cz, c.chunk().blocks, segs, only, o, none, rng);
      EXPECT_EQ(rng.state(), SystemRandom(5).state()) << cx << "," << cz;
      const std::uint8_t* b = c.chunk().blocks;
      EXPECT_EQ(std::count(b, b + kChunkBlocks, std::uint8_t{1}), kChunkBlocks);
    }
  }
  EXPECT_GT(skipped, 20);
}

}  // namespace
}  // namespace ardoven

#include "worlds/biospheres/biospheres_fill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <vector>

#include "job/region_buffer.h"
#include "worlds/biospheres/biospheres_layout.h"

namespace ardoven {
namespace {

SphereShape sphere(int x, int y, int z, int r, std::uint8_t biome = kForest) {
  SphereShape e;
  e.x = x;
  e.y = y;
  e.z = z;
  e.radius_x = e.radius_z = e.radius_y = r;
  e.fill_block = biome;
  return e;
}

// Fills every chunk that the spheres touch, the way the worker does, into
// owned chunks, and collects the spots.
struct FilledArea {
  explicit FilledArea(BiospheresSettings s) : settings(s), terrain(1, s.land_noise != 0) {}

  std::uint8_t* fill(int cx, int cz, bool repeated) {
    OwnedChunk& c = chunks.emplace_back();
    terrain.chunk_height_field(cx, cz, heights);
    const SphereFill f{settings, heights, repeated, &spots};
    const ChunkIndex spheres_at(std::span<const SphereShape>(this->spheres));
    const ChunkIndex bridges_at(std::span<const Bridge>(this->bridges));
    const ChunkIndex lakes_at(std::span<const SphereShape>(this->lakes));
    fill_terrain_spheres(cx, cz, c.chunk().blocks, f, spheres, spheres_at.at(cx, cz), rnd);
    fill_bridges(cx, cz, c.chunk().blocks, f, bridges, bridges_at.at(cx, cz));
    fill_lakes(cx, cz, c.chunk().blocks, lakes, lakes_at.at(cx, cz));
    return c.chunk().blocks;
  }

  BiospheresSettings settings;
  TerrainNoise terrain;
  HeightField heights{};
  Rnd rnd{0};
  std::vector<SphereShape> spheres, lakes;
  std::vector<Bridge> bridges;
  std::vector<BioFeatureSpot> spots;
  std::deque<OwnedChunk> chunks;
};

BiospheresSettings flat_settings() {
  BiospheresSettings s;
  s.land_noise = 0;
  return s;
}

TEST(BiospheresFill, FlatGroundByBiomeWithSnowOnColdOnes) {
  struct Case {
    std::uint8_t biome, top, under;
    bool snow;
  };
  const Case cases[] = {{kForest, 2, 3, false}, {kTaiga, 2, 3, true},     {kIceDesert, 12, 12, true},
                        {kTundra, 2, 3, true},  {kDesert, 12, 12, false}, {kNether, 87, 87, false}};
  for (const Case& c : cases) {
    FilledArea a(flat_settings());
    a.spheres = {sphere(8, 64, 8, 24, c.biome)};
    list_ellipsoid_chunks(a.spheres);
    const std::uint8_t* b = a.fill(0, 0, false);
    for (int x : {2, 8, 13}) {
      EXPECT_EQ(b[block_index(x, 64, 8)], c.top) << int(c.biome);
      EXPECT_EQ(b[block_index(x, 63, 8)], c.under);
      EXPECT_EQ(b[block_index(x, 62, 8)], c.under);
      EXPECT_EQ(b[block_index(x, 61, 8)], 1);
      EXPECT_EQ(b[block_index(x, 65, 8)], c.snow ? 78 : 0);
      EXPECT_EQ(b[block_index(x, 70, 8)], 0);
    }
    // The top of the dome is the shell, the bottom stone.
    EXPECT_EQ(b[block_index(8, 88, 8)], 20);
    EXPECT_EQ(b[block_index(8, 89, 8)], 0);
    EXPECT_EQ(b[block_index(8, 40, 8)], 1);
  }
}

TEST(BiospheresFill, ShellIsClosedAboveTheGround) {
  // Every air cell inside the dome is bounded by shell on the way out: walk
  // from the centre along x and z at several heights and meet the shell.
  FilledArea a(flat_settings());
  a.spheres = {sphere(0, 64, 0, 30)};
  list_ellipsoid_chunks(a.spheres);
  std::vector<std::uint8_t*> c;
  for (int cx = -2; cx <= 1; ++cx) {
    for (int cz = -2; cz <= 1; ++cz) c.push_back(a.fill(cx, cz, false));
  }
  auto at = [&](int x, int y, int z) {
    const int cx = floor_div(x, 16), cz = floor_div(z, 16);
    return c[static_cast<std::size_t>((cx + 2) * 4 + cz + 2)][block_index(x - cx * 16, y, z - cz * 16)];
  };
  for (int y = 65; y <= 94; ++y) {
    for (int dir = 0; dir < 4; ++dir) {
      int x = 0, z = 0;
      while (at(x, y, z) == 0) {
        x += dir == 0 ? 1 : dir == 1 ? -1 : 0;
        z += dir == 2 ? 1 : dir == 3 ? -1 : 0;
        ASSERT_LE(std::abs(x) + std::abs(z), 31) << y;
      }
      EXPECT_EQ(at(x, y, z), 20) << "y " << y << " dir " << dir;
    }
  }
}

TEST(BiospheresFill, LampSpotsOnlyWhereTheShellKeepsTheLightOut) {
  struct Case {
    std::uint8_t outer, underwater;
    bool lamps;
  };
  for (const Case& c : {Case{20, 0, false}, Case{20, 1, true}, Case{49, 0, true}, Case{79, 0, true}}) {
    BiospheresSettings s = flat_settings();
    s.outer_block = c.outer;
    s.underwater = c.underwater;
    FilledArea a(s);
    a.spheres = {sphere(8, 64, 8, 40, kDesert)};
    list_ellipsoid_chunks(a.spheres);
    for (int cx = -2; cx <= 2; ++cx) a.fill(cx, 0, false);
    const auto lamps =
        std::count_if(a.spots.begin(), a.spots.end(), [](const BioFeatureSpot& f) { return f.kind == kLampSpot; });
    EXPECT_EQ(lamps > 0, c.lamps) << int(c.outer) << " " << int(c.underwater);
    for (const BioFeatureSpot& f : a.spots) EXPECT_EQ(f.y, 65);  // first air above the ground
  }
}

TEST(BiospheresFill, RepeatedChunkGivesTheSameBlocksAndNoSpots) {
  BiospheresSettings s;  // with land noise
  FilledArea a(s);
  a.spheres = {sphere(8, 66, 8, 40, kForest), sphere(70, 60, -20, 20, kNether)};
  list_ellipsoid_chunks(a.spheres);
  const std::uint8_t* first = a.fill(1, 0, false);
  const std::size_t spots = a.spots.size();
  EXPECT_GT(spots, 0u);
  const std::uint8_t* again = a.fill(1, 0, true);
  EXPECT_TRUE(std::equal(first, first + kChunkBlocks, again));
  EXPECT_EQ(a.spots.size(), spots);
}

TEST(BiospheresFill, BridgeDeckRailsAndAnOpeningThroughTheShell) {
  BiospheresSettings s = flat_settings();
  s.bridge_width = 4;
  FilledArea a(s);
  a.spheres = {sphere(0, 64, 8, 20)};
  Bridge b;
  b.start_x = 0, b.start_y = 65, b.start_z = 8;
  b.end_x = 100, b.end_y = 64, b.end_z = 9;
  b.radius_h = b.radius_v = 4;
  a.bridges = {b};
  prepare_bridges(a.bridges);
  list_bridge_chunks(a.bridges);
  list_ellipsoid_chunks(a.spheres);
  const std::uint8_t* c = a.fill(1, 0, false);  // x 16..31: the shell at x 20
  // Outside the sphere: the deck at the ground height, rails on both sides.
  EXPECT_EQ(c[block_index(10, 64, 8)], 5);
  EXPECT_EQ(c[block_index(10, 65, 8)], 0);
  // Across it (side offsets -2.3 .. 2.7 at this x) the deck is six wide
  // with a rail on each outer strip.
  for (int z = 6; z <= 11; ++z) EXPECT_EQ(c[block_index(10, 64, z)], 5) << z;
  EXPECT_EQ(c[block_index(10, 65, 11)], 85);
  EXPECT_EQ(c[block_index(10, 65, 6)], 85);
  EXPECT_EQ(c[block_index(10, 64, 5)], 0);
  EXPECT_EQ(c[block_index(10, 64, 12)], 0);
  // Where it crosses the shell: four air blocks above the deck.
  const std::uint8_t* inner = a.fill(0, 0, false);
  for (int y = 65; y <= 68; ++y) EXPECT_EQ(c[block_index(4, y, 8)], 0) << y;
  EXPECT_EQ(inner[block_index(15, 64, 8)], 2);  // the grass inside stays
}

TEST(BiospheresFill, UnderwaterBridgeIsATubeWithLamps) {
  BiospheresSettings s = flat_settings();
  s.underwater = 1;
  FilledArea a(s);
  Bridge b;
  b.start_x = 1, b.start_y = 65, b.start_z = 8;
  b.end_x = 200, b.end_y = 64, b.end_z = 9;
  b.radius_h = b.radius_v = 4;
  a.bridges = {b};
  prepare_bridges(a.bridges);
  list_bridge_chunks(a.bridges);
  const std::uint8_t* c = a.fill(1, 0, false);
  EXPECT_EQ(c[block_index(10, 69, 8)], 20);  // roof
  for (int y = 66; y <= 69; ++y) EXPECT_EQ(c[block_index(10, y, 11)], 20) << y;
  int lamps = 0;
  for (int x = 0; x < 16; ++x) lamps += c[block_index(x, 65, 11)] == 89 ? 1 : 0;
  EXPECT_GE(lamps, 1);
  // With skyholes the lamps become skyhole spots, listed at every fill.
  a.settings.skyholes = 1;
  a.fill(1, 0, false);
  const std::size_t once = a.spots.size();
  EXPECT_GT(once, 0u);
  a.fill(1, 0, true);
  EXPECT_EQ(a.spots.size(), 2 * once);
}

TEST(BiospheresFill, LakesIceOverWaterAndNoFloatingSnow) {
  FilledArea a(flat_settings());
  a.spheres = {sphere(8, 64, 8, 24, kTaiga)};
  SphereShape lake = sphere(8, 64, 8, 5);
  lake.water_filled = 1;
  a.lakes = {lake};
  list_ellipsoid_chunks(a.spheres);
  list_ellipsoid_chunks(a.lakes);
  const std::uint8_t* c = a.fill(0, 0, false);
  EXPECT_EQ(c[block_index(8, 64, 8)], 79);
  EXPECT_EQ(c[block_index(8, 63, 8)], 8);
  EXPECT_EQ(c[block_index(8, 65, 8)], 0);  // cavity, its snow gone
  EXPECT_EQ(c[block_index(8, 66, 8)], 0);
  EXPECT_EQ(c[block_index(1, 65, 8)], 78);  // snow on the ground stays
  a.lakes[0].fill_block = 1;
  const std::uint8_t* lava = a.fill(0, 0, false);
  EXPECT_EQ(lava[block_index(8, 64, 8)], 10);
}

TEST(BiospheresFill, OreSphereOfStoneAndOres) {
  FilledArea a(flat_settings());
  std::vector<SphereShape> ores{sphere(8, 40, 8, 6)};
  list_ellipsoid_chunks(ores);
  OwnedChunk c;
  const SphereFill f{a.settings, a.heights, false, &a.spots};
  const ChunkIndex at{std::span<const SphereShape>(ores)};
  fill_ore_spheres(0, 0, c.chunk().blocks, f, ores, at.at(0, 0), a.rnd);
  int solid = 0;
  for (int y = 30; y <= 50; ++y) {
    const std::uint8_t id = c.chunk().blocks[block_index(8, y, 8)];
    if (id != 0) {
      ++solid;
      EXPECT_TRUE(id == 1 || id == 14 || id == 15 || id == 21 || id == 56 || id == 73) << int(id);
    }
  }
  EXPECT_EQ(solid, 13);
  EXPECT_TRUE(a.spots.empty());
}

TEST(BiospheresFill, FinishColumnClearsOutsideTheSpheres) {
  BiospheresSettings s;
  OwnedChunk c;
  std::uint8_t* b = c.chunk().blocks;
  // A column of air only (the upward walk must stop at the top), one with a
  // tree stump poking out of a shell, and one with leaves over the ground.
  b[block_index(1, 60, 0)] = 20;
  b[block_index(1, 61, 0)] = 17;
  b[block_index(1, 62, 0)] = 18;
  b[block_index(2, 10, 0)] = 1;
  b[block_index(2, 11, 0)] = 18;
  finish_column(0, 0, 50, 50, BorderSettings{}, s, b);
  EXPECT_EQ(b[block_index(1, 61, 0)], 0);
  EXPECT_EQ(b[block_index(1, 62, 0)], 0);
  EXPECT_EQ(b[block_index(1, 60, 0)], 20);
  // Under water: water sources over air, flowing water over anything else.
  s.underwater = 1;
  b[block_index(2, 11, 0)] = 18;
  finish_column(0, 0, 50, 50, BorderSettings{}, s, b);
  EXPECT_EQ(b[block_index(0, 127, 0)], 9);
  EXPECT_EQ(b[block_index(0, 0, 0)], 9);
  EXPECT_EQ(b[block_index(2, 12, 0)], 8);  // above leaves
  EXPECT_EQ(b[block_index(2, 11, 0)], 8);  // the leaves themselves, above stone
  EXPECT_EQ(b[block_index(2, 9, 0)], 9);   // below the stone, from the floor up
  // A wall border leaves its chunk ring alone.
  OwnedChunk edge;
  BorderSettings wall;
  wall.border_kind = 1;
  finish_column(-25, 0, 50, 50, wall, s, edge.chunk().blocks);
  EXPECT_EQ(edge.chunk().blocks[block_index(0, 50, 0)], 0);
  finish_column(-24, 0, 50, 50, wall, s, edge.chunk().blocks);
  EXPECT_EQ(edge.chunk().blocks[block_index(0, 50, 0)], 9);
}

}  // namespace
}  // namespace ardoven

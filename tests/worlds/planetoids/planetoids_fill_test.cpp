/*
 * Fills single chunks with hand-made planets and checks the blocks, the random draws and the
 * listed plant spots. Filled does the work for most tests: it builds an empty chunk and a
 * generator with a fixed seed, runs either the sphere or the cube fill, and keeps the results for
 * inspection. Because the seed is fixed, comparing the generator's state with after_draws shows
 * how many numbers a fill has drawn. The snow tests at the end set up a chunk themselves and call
 * add_snow_layer on it.
 */
#include "worlds/planetoids/planetoids_fill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace ardoven {
namespace {

// Flowing and still water are separate ids because a glass planet's drain holds 8 while its filled
// inside holds 9.
constexpr std::uint8_t kAir = 0, kStone = 1, kGrass = 2, kDirt = 3, kBedrock = 7, kFlowing = 8, kWater = 9, kLava = 11,
                       kSand = 12, kGlass = 20, kSnow = 78, kClay = 82;

// The sizes are cut to one byte, so radius, thickness and fill height must lie in 0..255.
Planet planet(int x, int y, int z, int r, std::uint8_t shell, std::uint8_t fill, int t, int fill_height, int clay = 0) {
  Planet p;
  p.x = x;
  p.y = y;
  p.z = z;
  p.radius = static_cast<std::uint8_t>(r);
  p.shell_block = shell;
  p.fill_block = fill;
  p.shell_thickness = static_cast<std::uint8_t>(t);
  p.fill_height = static_cast<std::uint8_t>(fill_height);
  p.clay_bottom = static_cast<std::uint8_t>(clay);
  return p;
}

// Fills chunk (cx, cz) with the given planets (all of them listed for it).
struct Filled {
  OwnedChunk chunk;
  SystemRandom rnd{12345};
  std::vector<FeatureSpot> spots;

  // Every planet's index is listed, whether it reaches the chunk or not. The fill gets pointers to
  // rnd and spots, members that are ready before this body runs, so both can be read afterwards.
  Filled(int cx, int cz, const std::vector<Planet>& planets, bool cubes, bool repeated = false,
         std::uint8_t map_type = kOpenSky, std::uint8_t ground = 0) {
    std::vector<std::uint32_t> ids;
    for (std::uint32_t i = 0; i < planets.size(); ++i) ids.push_back(i);
    const ChunkFill fill{planets, ids, ground, map_type, &rnd, repeated, &spots};
    if (cubes) {
      fill_cube_planets(cx, cz, chunk.chunk().blocks, fill);
    } else {
      fill_sphere_planets(cx, cz, chunk.chunk().blocks, fill);
    }
  }
  std::uint8_t at(int x, int y, int z) const { return chunk.chunk().blocks[block_index(x, y, z)]; }
  // Returns -1 for a column of air; callers must test for that before using the height.
  int lowest_solid(int x, int z) const {
    for (int y = 0; y < 128; ++y)
      if (at(x, y, z) != kAir) return y;
    return -1;
  }
  int highest_solid(int x, int z) const {
    for (int y = 127; y >= 0; --y)
      if (at(x, y, z) != kAir) return y;
    return -1;
  }
};

// Counts the chunk's columns that a sphere of radius r at local (lx, lz) passes through, edge
// included.
int footprint_columns(int lx, int lz, int r) {
  int n = 0;
  for (int x = 0; x < 16; ++x)
    for (int z = 0; z < 16; ++z)
      if (r * r - (x - lx) * (x - lx) - (z - lz) * (z - lz) >= 0) ++n;
  return n;
}

// Gives the generator state expected after exactly n draws from this seed.
std::uint32_t after_draws(std::uint32_t seed, int n) {
  SystemRandom r(seed);
  for (int i = 0; i < n; ++i) r.random();
  return r.state();
}

TEST(PlanetoidsSphereFill, DirtSphereIsSolidWithAGrassTop) {
  // Centre (8, 60, 8) of chunk (0, 0), radius 7: the whole sphere fits in the chunk.
  const Filled f(0, 0, {planet(8, 60, 8, 7, kDirt, kDirt, 1, 13)}, false);
  for (int x = 0; x < 16; ++x)
    for (int z = 0; z < 16; ++z)
      for (int y = 40; y < 80; ++y) {
        const double d = std::sqrt((x - 8) * (x - 8) + (y - 60) * (y - 60) + (z - 8) * (z - 8));
        // Between 6.5 and 7.5 the rounding of the surface decides, so blocks there are left
        // unchecked.
        if (d <= 6.5) {
          EXPECT_NE(f.at(x, y, z), kAir) << x << "," << y << "," << z;
        } else if (d >= 7.5) {
          EXPECT_EQ(f.at(x, y, z), kAir) << x << "," << y << "," << z;
        }
      }
  for (int x = 0; x < 16; ++x)
    for (int z = 0; z < 16; ++z) {
      const int top = f.highest_solid(x, z);
      if (top >= 0) {
        EXPECT_EQ(f.at(x, top, z), kGrass) << x << "," << z;
      }
    }
  // The top is 60 + 7 = 67, and the grass is one block thick.
  EXPECT_EQ(f.at(8, 67, 8), kGrass);
  EXPECT_EQ(f.at(8, 66, 8), kDirt);
}

TEST(PlanetoidsSphereFill, CapDrawsHappenInRepeatedChunksButSpotsAreListedOnce) {
  const std::vector<Planet> planets{planet(8, 60, 8, 12, kDirt, kDirt, 1, 23)};
  const Filled first(0, 0, planets, false, false);
  const Filled again(0, 0, planets, false, true);
  // The farthest corner, (0, 0), gives 144 - 64 - 64 = 16, so all 256 columns of the chunk are
  // inside.
  const int columns = footprint_columns(8, 8, 12);
  EXPECT_EQ(first.rnd.state(), after_draws(12345, columns));
  // A repeated chunk must use up the same draws, or everything drawn after it would change; it
  // just lists no spots.
  EXPECT_EQ(again.rnd.state(), first.rnd.state());
  EXPECT_TRUE(again.spots.empty());
  EXPECT_EQ(std::memcmp(first.chunk.chunk().blocks, again.chunk.chunk().blocks, kChunkBlocks), 0);
  // The spots are those whose draw fell below 0.009, one above the top.
  SystemRandom replay(12345);
  std::vector<FeatureSpot> expected;
  // x must be the outer loop and z the inner one, as the draws are handed to the columns in that
  // order.
  for (int x = 0; x < 16; ++x)
    for (int z = 0; z < 16; ++z) {
      const int d = 144 - (x - 8) * (x - 8) - (z - 8) * (z - 8);
      if (d < 0) continue;
      // Column (0, 0) has d = 16, so its top is 60 + 4 = 64 and a spot there would be at y 65.
      const int top = 60 + static_cast<int>(std::nearbyint(std::sqrt(d)));
      if (replay.random() < 0.009) expected.push_back({x, top + 1, z, kTreeSpot});
    }
  EXPECT_EQ(first.spots, expected);
  // Stone draws nothing.
  const Filled stone(0, 0, {planet(8, 60, 8, 12, kStone, 56, 2, 22)}, false);
  EXPECT_EQ(stone.rnd.state(), 12345u);
}

// Clay replaces just the lowest block of each column; the block above it stays sand.
TEST(PlanetoidsSphereFill, SandBottomTurnsToClayOnlyWithClayBottom) {
  for (int clay : {0, 1}) {
    const Filled f(0, 0, {planet(8, 60, 8, 9, kSand, kSand, 1, 17, clay)}, false);
    int columns = 0;
    for (int x = 0; x < 16; ++x)
      for (int z = 0; z < 16; ++z) {
        const int y = f.lowest_solid(x, z);
        if (y < 0) continue;
        ++columns;
        EXPECT_EQ(f.at(x, y, z), clay ? kClay : kSand) << x << "," << z;
        EXPECT_EQ(f.at(x, y + 1, z) == kClay, false) << x << "," << z;
      }
    EXPECT_GT(columns, 200);
  }
}

TEST(PlanetoidsSphereFill, GlassPlanetDrainsThroughTheBottomCentre) {
  // Glass, shell 3, radius 10, centre (8, 60, 8): the drain is y 49..52 of column (8, 8).
  for (int fill_height : {0, 2, 3, 12}) {
    const Filled f(0, 0, {planet(8, 60, 8, 10, kGlass, kWater, 3, fill_height)}, false);
    // The drain runs dry when the fill is lower than the shell thickness of 3. It starts at y 49,
    // one block below the sphere's bottom at 60 - 10 = 50.
    const std::uint8_t drain = fill_height < 3 ? kAir : kFlowing;
    for (int y = 49; y <= 52; ++y) EXPECT_EQ(f.at(8, y, 8), drain) << fill_height << " y " << y;
    EXPECT_EQ(f.at(9, 50, 8), kGlass);  // beside the drain the bottom is closed
    // Water reaches y - r + fill_height.
    if (fill_height >= 4) {
      // For a fill height of 12 the last water is at y 62 and y 63 is air.
      EXPECT_EQ(f.at(8, 50 + fill_height, 8), kWater) << fill_height;
      EXPECT_EQ(f.at(8, 51 + fill_height, 8), kAir) << fill_height;
    }
  }
}

TEST(PlanetoidsSphereFill, PlanetsAcrossChunkEdgesMatchTheirNeighbours) {
  // A sphere centred on a chunk corner, filled chunk by chunk, is the same
  // sphere as one filled inside a single chunk.
  const Planet whole = planet(8, 60, 8, 7, kStone, 14, 2, 12);
  const Filled single(0, 0, {whole}, false);
  const Planet shifted = planet(0, 60, 0, 7, kStone, 14, 2, 12);
  for (int cx : {-1, 0})
    for (int cz : {-1, 0}) {
      const Filled part(cx, cz, {shifted}, false);
      for (int x = 0; x < 16; ++x)
        for (int z = 0; z < 16; ++z) {
          // Adding 8 moves the corner-centred sphere onto the single one: local x 15 of chunk -1
          // is world x -1 and becomes 7.
          const int wx = cx * 16 + x + 8, wz = cz * 16 + z + 8;
          // Radius 7 around 8 spans 1..15, so the columns skipped here hold no part of the sphere.
          if (wx < 0 || wx > 15 || wz < 0 || wz > 15) continue;
          for (int y = 50; y <= 70; ++y)
            EXPECT_EQ(part.at(x, y, z), single.at(wx, y, wz)) << wx << "," << y << "," << wz;
        }
    }
}

TEST(PlanetoidsCubeFill, TopDrawsOnlyForColumnsInsideTheChunk) {
  // Centre at local x 14: x 9..19 reaches 7 columns of this chunk; z 3..13 all 11.
  const Filled f(0, 0, {planet(14, 60, 8, 5, kGlass, kWater, 3, 6)}, true);
  // Two draws for each of the 7 x 11 columns inside the chunk make 154; columns beyond its edge
  // draw nothing.
  EXPECT_EQ(f.rnd.state(), after_draws(12345, 2 * 7 * 11));
  EXPECT_EQ(f.at(15, 65, 3), kGlass);
  EXPECT_EQ(f.at(8, 65, 8), kAir);
}

// Radius 6 around (8, 60, 8) spans 2..14 on x and z and 54..66 on y, so y 54 is the bottom layer
// and y 66 the top.
TEST(PlanetoidsCubeFill, SandClayBottomAndGrassTop) {
  const Filled sand(0, 0, {planet(8, 60, 8, 6, kSand, kSand, 1, 11, 1)}, true);
  const Filled dirt(0, 0, {planet(8, 60, 8, 6, kDirt, kDirt, 1, 11)}, true);
  for (int x = 2; x <= 14; ++x)
    for (int z = 2; z <= 14; ++z) {
      EXPECT_EQ(sand.at(x, 54, z), kClay);
      EXPECT_EQ(sand.at(x, 55, z), kSand);
      EXPECT_EQ(sand.at(x, 66, z), kSand);
      EXPECT_EQ(dirt.at(x, 66, z), kGrass);
      EXPECT_EQ(dirt.at(x, 60, z), kDirt);
    }
  EXPECT_EQ(sand.at(1, 60, 8), kAir);
}

TEST(PlanetoidsCubeFill, GlassCubeDrainIsDryBelowTheShellThickness) {
  // Radius 6, shell 3, centre (8, 60, 8): bottom layers 54..56, water from 57.
  for (int fill_height : {0, 2, 3, 5}) {
    const Filled f(0, 0, {planet(8, 60, 8, 6, kGlass, kWater, 3, fill_height)}, true);
    const bool wet = fill_height >= 3;
    for (int y = 54; y <= 56; ++y) EXPECT_EQ(f.at(8, y, 8), wet ? kFlowing : kAir) << fill_height << " y " << y;
    // The drain reaches one block below the cube, whose lowest layer is y 54.
    EXPECT_EQ(f.at(8, 53, 8), wet ? kFlowing : kAir) << fill_height;
    EXPECT_EQ(f.at(9, 55, 8), kGlass);
    EXPECT_EQ(f.at(8, 57, 8), wet ? kWater : kAir) << fill_height;
    // A fill height of 3 puts the last water at y 57 and air at y 58.
    EXPECT_EQ(f.at(8, 54 + fill_height + 1, 8), kAir) << fill_height;
  }
}

// Radius 5 less a shell of 2 leaves a core reaching 3 blocks from the centre: offset 3 is still
// core, even at the corner, and offset 4 is shell.
TEST(PlanetoidsCubeFill, StoneCubeHoldsItsCore) {
  const Filled f(0, 0, {planet(8, 60, 8, 5, kStone, 56, 2, 8)}, true);
  EXPECT_EQ(f.at(8, 60, 8), 56);
  EXPECT_EQ(f.at(11, 63, 11), 56);
  EXPECT_EQ(f.at(12, 60, 8), kStone);
  EXPECT_EQ(f.at(8, 64, 8), kStone);
}

// The planet lists are empty, so what is found comes from the floor alone. Bedrock lies at the
// ground height with three layers of liquid above: ground 20 gives lava at 21..23. The lava case
// uses the cube fill, so both fills are covered.
TEST(PlanetoidsSeaFloor, WaterOrLavaAboveBedrockInEveryColumn) {
  const Filled water(3, -4, {}, false, false, kWaterBelow, 0);
  const Filled lava(3, -4, {}, true, false, kLavaBelow, 20);
  const Filled open(3, -4, {}, false, false, kOpenSky, 0);
  for (int x = 0; x < 16; ++x)
    for (int z = 0; z < 16; ++z) {
      EXPECT_EQ(water.at(x, 0, z), kBedrock);
      for (int y = 1; y <= 3; ++y) EXPECT_EQ(water.at(x, y, z), kWater);
      EXPECT_EQ(water.at(x, 4, z), kAir);
      EXPECT_EQ(lava.at(x, 20, z), kBedrock);
      EXPECT_EQ(lava.at(x, 23, z), kLava);
      EXPECT_EQ(lava.at(x, 24, z), kAir);
      EXPECT_EQ(open.at(x, 0, z), kAir);
    }
}

// Tops from y 95 to 126 take snow one block higher. A top at 126 puts it at 127, the last layer of
// the chunk.
TEST(PlanetoidsSnow, OnHighTopsOnlyAndNotOnLiquidsOrPlants) {
  OwnedChunk owned;
  Chunk& c = owned.chunk();
  auto column = [&](int x, int top, std::uint8_t id) { c.blocks[block_index(x, top, 0)] = id; };
  column(0, 120, kStone);  // gets snow
  column(1, 94, kStone);   // too low
  column(2, 95, kGrass);   // lowest top that gets snow
  column(3, 110, kWater);
  column(4, 100, 38);      // a flower
  column(5, 126, kDirt);   // highest top that gets snow
  column(6, 127, kStone);  // column not open to the sky
  column(7, 105, kSnow);   // already snowed
  add_snow_layer(0, 0, 20, 20, c, BorderSettings{});
  EXPECT_EQ(c.blocks[block_index(0, 121, 0)], kSnow);
  EXPECT_EQ(c.blocks[block_index(1, 95, 0)], kAir);
  EXPECT_EQ(c.blocks[block_index(2, 96, 0)], kSnow);
  EXPECT_EQ(c.blocks[block_index(3, 111, 0)], kAir);
  EXPECT_EQ(c.blocks[block_index(4, 101, 0)], kAir);
  EXPECT_EQ(c.blocks[block_index(5, 127, 0)], kSnow);
  EXPECT_EQ(c.blocks[block_index(7, 106, 0)], kAir);
}

// A map 20 chunks wide spans -10..9. The wall takes one chunk on each side, leaving -9..8, and a
// void of 3 leaves -7..6; the cases test both sides of these limits.
TEST(PlanetoidsSnow, NotInTheBorderStrip) {
  BorderSettings wall;
  wall.border_kind = 1;  // a wall without void: the outermost chunks are the wall's
  BorderSettings void_border;
  void_border.border_kind = 2;
  void_border.void_width = 3;
  struct Case {
    const BorderSettings* border;
    int cx;
    bool snow;
  };
  const BorderSettings normal;
  const Case cases[] = {{&normal, -10, true},     {&normal, 9, true},      {&wall, -10, false},
                        {&wall, -9, true},        {&wall, 9, false},       {&void_border, -8, false},
                        {&void_border, -7, true}, {&void_border, 6, true}, {&void_border, 7, false}};
  for (const Case& k : cases) {
    OwnedChunk owned;
    // A top at y 110 is well within the snow heights, so the chunk's position alone decides the
    // outcome.
    owned.chunk().blocks[block_index(4, 110, 4)] = kStone;
    add_snow_layer(k.cx, 0, 20, 20, owned.chunk(), *k.border);
    EXPECT_EQ(owned.chunk().blocks[block_index(4, 111, 4)] == kSnow, k.snow)
        << int{k.border->border_kind} << " " << k.cx;
  }
}

}  // namespace
}  // namespace ardoven

// The border step per chunk: wall, void strip, castle strip and the chunks the
// border must not touch.
#include "borders/border.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "borders/border_world.h"

namespace ardoven {
namespace {

using test::fill_terrain;
using test::kTerrainBlock;
using test::kTerrainData;

std::vector<std::uint8_t> snapshot(const Chunk& c) {
  std::vector<std::uint8_t> v(c.blocks, c.blocks + 2 * kChunkBlocks);  // blocks and data
  return v;
}

// Every column that must be wall is wall from y 0 to 127; every other column
// keeps its terrain; data values never change.
void expect_wall_columns(const Chunk& c, std::uint8_t wall, bool (*is_wall)(int x, int z, int t), int t) {
  for (int x = 0; x < 16; ++x) {
    for (int z = 0; z < 16; ++z) {
      const bool w = is_wall(x, z, t);
      for (int y = 0; y < 128; ++y) {
        const std::uint8_t expected = w ? wall : (y < 64 ? kTerrainBlock : 0);
        ASSERT_EQ(c.blocks[block_index(x, y, z)], expected) << "x " << x << " y " << y << " z " << z << " t " << t;
        ASSERT_EQ(c.data_at(block_index(x, y, z)), kTerrainData);
      }
    }
  }
}

TEST(WallBorder, ThicknessOnEdgeAndCornerChunksOfSixBySix) {
  // 6 x 6 map: chunks -3..2. Corner (-3, -3) gets both walls, edge (0, 2) the
  // z_max wall, (1, 1) nothing.
  struct Case {
    int cx, cz;
    bool (*is_wall)(int, int, int);
  };
  const Case cases[] = {
      {-3, -3, [](int x, int z, int t) { return x < t || z < t; }},
      {2, -3, [](int x, int z, int t) { return x >= 16 - t || z < t; }},
      {0, 2, [](int, int z, int t) { return z >= 16 - t; }},
      {2, 0, [](int x, int, int t) { return x >= 16 - t; }},
      {1, 1, [](int, int, int) { return false; }},
  };
  for (int t : {1, 5, 16}) {
    BorderSettings b;
    b.border_kind = 1;
    b.wall_block = 49;
    b.wall_thickness = static_cast<std::uint8_t>(t);
    for (const Case& c : cases) {
      OwnedChunk chunk;
      fill_terrain(chunk.chunk());
      apply_border(c.cx, c.cz, 6, 6, chunk.chunk(), b);
      expect_wall_columns(chunk.chunk(), 49, c.is_wall, t);
    }
  }
}

TEST(WallBorder, ThicknessBeyondAChunkIsHeldToSixteen) {
  // A thickness that the dialog refuses (but a settings file may carry) must
  // not write past the chunk; it builds the thickest wall there is.
  BorderSettings b;
  b.border_kind = 1;
  b.wall_block = 49;
  b.wall_thickness = 200;
  OwnedChunk chunk;
  fill_terrain(chunk.chunk());
  apply_border(0, -3, 6, 6, chunk.chunk(), b);
  expect_wall_columns(
      chunk.chunk(), 49, [](int, int, int) { return true; }, 16);
}

TEST(WallBorder, WithVoidTenOnTwentyByTwenty) {
  // Widened rectangle 40 x 40 (-20..19); walls on the user's 20 x 20 edge
  // (-10..9), air with data, entities and tile entities kept outside it.
  BorderSettings b;
  b.border_kind = 1;
  b.wall_block = 20;
  b.wall_void = 1;
  b.wall_void_width = 10;
  ASSERT_EQ(b.widening(), 10);
  for (auto [cx, cz] : {std::pair{-20, 5}, {-11, 5}, {19, 19}, {0, -11}}) {
    OwnedChunk chunk;
    fill_terrain(chunk.chunk(), cx, cz);
    apply_border(cx, cz, 40, 40, chunk.chunk(), b);
    const Chunk& c = chunk.chunk();
    for (int i = 0; i < kChunkBlocks; ++i) {
      ASSERT_EQ(c.blocks[i], 0) << cx << "," << cz;
      ASSERT_EQ(c.data_at(i), kTerrainData);
    }
    EXPECT_EQ(c.tile_entities.size(), 1u);
  }
  OwnedChunk west;
  fill_terrain(west.chunk());
  apply_border(-10, 5, 40, 40, west.chunk(), b);
  expect_wall_columns(
      west.chunk(), 20, [](int x, int, int) { return x == 0; }, 1);
  OwnedChunk corner;
  fill_terrain(corner.chunk());
  apply_border(9, 9, 40, 40, corner.chunk(), b);
  expect_wall_columns(
      corner.chunk(), 20, [](int x, int z, int) { return x == 15 || z == 15; }, 1);
}

TEST(VoidBorder, StripIsAirAndTheMapKeepsItsTerrain) {
  BorderSettings b;
  b.border_kind = 2;
  b.void_width = 10;
  for (auto [cx, cz, is_void] : {std::tuple{-11, 0, true},
                                 {-20, -20, true},
                                 {10, 3, true},
                                 {0, 10, true},
                                 {-10, 0, false},
                                 {9, 9, false},
                                 {0, 0, false}}) {
    OwnedChunk chunk;
    fill_terrain(chunk.chunk(), cx, cz);
    const auto before = snapshot(chunk.chunk());
    apply_border(cx, cz, 40, 40, chunk.chunk(), b);
    const Chunk& c = chunk.chunk();
    if (is_void) {
      for (int i = 0; i < kChunkBlocks; ++i) {
        ASSERT_EQ(c.blocks[i], 0);
        ASSERT_EQ(c.data_at(i), kTerrainData);  // the strip keeps its data values
      }
    } else {
      EXPECT_EQ(snapshot(c), before) << cx << "," << cz;
    }
    EXPECT_EQ(c.tile_entities.size(), 1u);
  }
}

TEST(Border, ChunksBeyondTheMapAndNormalTransitionAreUntouched) {
  std::vector<BorderSettings> kinds(4);
  for (int k = 0; k < 4; ++k) kinds[k].border_kind = static_cast<std::uint8_t>(k);
  kinds[1].wall_thickness = 16;
  for (const BorderSettings& b : kinds) {
    // Margin chunks of a 20 x 20 map (-10..9) and, for Normal transition, the
    // map's own edge chunks too.
    std::vector<std::pair<int, int>> untouched = {{10, 0}, {-11, 0}, {0, 10}, {0, -11}, {11, 11}};
    if (b.border_kind == 0) untouched.insert(untouched.end(), {{-10, -10}, {9, 0}, {0, 0}});
    for (auto [cx, cz] : untouched) {
      OwnedChunk chunk;
      fill_terrain(chunk.chunk(), cx, cz);
      const auto before = snapshot(chunk.chunk());
      apply_border(cx, cz, 20, 20, chunk.chunk(), b);
      EXPECT_EQ(snapshot(chunk.chunk()), before) << "kind " << int(b.border_kind) << " at " << cx << "," << cz;
    }
  }
}

TEST(CastleBorder, VoidStripIsClearedWithItsDataAndWallChunksStandOnBedrock) {
  BorderSettings b = test::castle();
  b.castle_void = 1;
  b.castle_void_width = 10;
  ASSERT_EQ(b.widening(), 10);
  // Strip chunks: air and data 0.
  for (auto [cx, cz] : {std::pair{-20, 0}, {-11, -11}, {19, 19}, {0, 10}}) {
    OwnedChunk chunk;
    fill_terrain(chunk.chunk(), cx, cz);
    apply_border(cx, cz, 40, 40, chunk.chunk(), b);
    for (int i = 0; i < kChunkBlocks; ++i) {
      ASSERT_EQ(chunk.chunk().blocks[i], 0);
      ASSERT_EQ(chunk.chunk().data_at(i), 0);
    }
  }
  // Wall chunks on the castle rectangle -10..9: bedrock at y 0 in every
  // column. Chunks inside the rectangle keep their terrain.
  for (auto [cx, cz] : {std::pair{-10, -10}, {-10, 0}, {9, 3}, {0, 9}, {0, -10}}) {
    OwnedChunk chunk;
    fill_terrain(chunk.chunk(), cx, cz);
    apply_border(cx, cz, 40, 40, chunk.chunk(), b);
    for (int x = 0; x < 16; ++x)
      for (int z = 0; z < 16; ++z) ASSERT_EQ(chunk.chunk().blocks[block_index(x, 0, z)], 7);
  }
  OwnedChunk inside;
  fill_terrain(inside.chunk());
  const auto before = snapshot(inside.chunk());
  apply_border(-9, 0, 40, 40, inside.chunk(), b);
  EXPECT_EQ(snapshot(inside.chunk()), before);
}

}  // namespace
}  // namespace ardoven

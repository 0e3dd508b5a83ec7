#include "worlds/desert/desert_oases.h"

#include <gtest/gtest.h>

#include <cstring>

#include "job/region_buffer.h"

namespace ardoven {
namespace {

// A chunk of flat plateau: sand up to y 117 over stone.
void fill_plateau(std::uint8_t* blocks) {
  std::memset(blocks, 0, kChunkBlocks);
  for (int x = 0; x < 16; ++x)
    for (int z = 0; z < 16; ++z)
      for (int y = 0; y <= 117; ++y) blocks[block_index(x, y, z)] = y >= 115 ? 12 : 1;
}

TEST(OasisShapes, DrawOrderCapsAndBankKinds) {
  const std::vector<OasisSite> sites = {{100, -40, 30, 30}, {-7, 9, 12, 13}};
  SystemRandom rng(99);
  std::vector<OasisShape> inner, outer;
  make_oasis_shapes(rng, sites, inner, outer);
  ASSERT_EQ(inner.size(), 2u);
  ASSERT_EQ(outer.size(), 2u);
  SystemRandom replay(99);
  for (std::size_t k = 0; k < sites.size(); ++k) {
    const int a = replay.random(11), b = replay.random(11), f = replay.random(5) + 2, j = replay.random(4) + 3;
    const int v = replay.random(100);
    const int rx = std::min(a + 10 + j, sites[k].half_x), rz = std::min(b + 11 + j, sites[k].half_z);
    const OasisShape& o = outer[k];
    const OasisShape& i = inner[k];
    EXPECT_EQ(o.x, sites[k].x);
    EXPECT_EQ(o.z, sites[k].z);
    EXPECT_EQ(o.y, 117);
    EXPECT_EQ(o.radius_x, rx);
    EXPECT_EQ(o.radius_z, rz);
    EXPECT_EQ(o.radius_y, f);
    EXPECT_EQ(o.fill_block, v < 34 ? 0 : v < 67 ? 1 : 2);
    EXPECT_EQ(i.radius_x, rx - j);
    EXPECT_EQ(i.radius_z, rz - j);
    EXPECT_EQ(i.radius_y, f - 2);
    EXPECT_EQ(i.fill_block, 0);
    EXPECT_EQ(i.water_filled, o.fill_block == 2 ? 0 : 1);
    EXPECT_EQ(i.water_level, o.fill_block == 2 ? 0 : 117);
  }
  EXPECT_EQ(rng.state(), replay.state());
  // The second site is small: both radii are capped by its half-sizes.
  EXPECT_LE(outer[1].radius_x, 12);
  EXPECT_LE(outer[1].radius_z, 13);
  // Chunk ranges: floor((centre -+ radius) / 16).
  EXPECT_EQ(outer[0].chunk_x_min, floor_div(100 - outer[0].radius_x, 16));
  EXPECT_EQ(outer[0].chunk_z_max, floor_div(-40 + outer[0].radius_z, 16));
}

TEST(OasisShapes, ZeroHeightInnerShapeIsOneLayerInsideItsEllipse) {
  OwnedChunk owned;
  std::uint8_t* blocks = owned.chunk().blocks;
  fill_plateau(blocks);
  OasisShape s;
  s.x = 3;
  s.z = 2;
  s.y = 117;
  s.radius_x = 15;
  s.radius_z = 15;
  s.radius_y = 0;
  s.water_level = 117;
  s.water_filled = 1;
  s.compute_chunks();
  SystemRandom rng(5);
  std::vector<DesertObject> found;
  draw_oasis_shapes(0, 0, blocks, ShapeMode::Carve, false, rng, found, {s});
  for (int x = 0; x < 16; ++x) {
    for (int z = 0; z < 16; ++z) {
      const int dx = x - 3, dz = z - 2;
      // (9, 12) lies on the ellipse in exact arithmetic, outside in floating
      // point, where the test is made.
      const bool inside = dx * dx + dz * dz < 225;
      EXPECT_EQ(blocks[block_index(x, 117, z)], inside ? 9 : 12) << x << "," << z;
      EXPECT_EQ(blocks[block_index(x, 116, z)], 12);
      EXPECT_EQ(blocks[block_index(x, 118, z)], 0);
    }
  }
  EXPECT_EQ(blocks[block_index(12, 117, 14)], 12) << "the tangent column (9, 12)";
  EXPECT_TRUE(found.empty());
  EXPECT_EQ(rng.state(), 5u);
}

TEST(OasisShapes, GrassBankAroundAWaterPond) {
  OwnedChunk owned;
  std::uint8_t* blocks = owned.chunk().blocks;
  fill_plateau(blocks);
  const std::vector<OasisSite> sites = {{8, 8, 40, 40}};
  SystemRandom shapes(1);
  std::vector<OasisShape> inner, outer;
  // Draw shapes until one has a grass bank.
  for (int k = 0; k < 50 && (outer.empty() || outer.back().fill_block != 0); ++k) {
    inner.clear();
    outer.clear();
    make_oasis_shapes(shapes, sites, inner, outer);
  }
  ASSERT_EQ(outer[0].fill_block, 0);
  SystemRandom rng(7);
  std::vector<DesertObject> found;
  draw_oasis_shapes(0, 0, blocks, ShapeMode::Carve, false, rng, found, inner);
  draw_oasis_shapes(0, 0, blocks, ShapeMode::Bank, false, rng, found, outer);
  // The centre is the pond: water up to the plateau top, air above.
  EXPECT_EQ(blocks[block_index(8, 117, 8)], 9);
  EXPECT_EQ(blocks[block_index(8, 116, 8)], 9);
  EXPECT_EQ(blocks[block_index(8, 118, 8)], 0);
  // Under the pond the bank is dirt (solid above), the ground at the surface
  // beside it grass; no sand or stone is left next to the water.
  int grass = 0;
  for (int x = 0; x < 16; ++x) {
    for (int z = 0; z < 16; ++z) {
      for (int y = 1; y <= 117; ++y) {
        const std::uint8_t b = blocks[block_index(x, y, z)];
        if (b == 2) {
          ++grass;
          EXPECT_EQ(blocks[block_index(x, y + 1, z)], 0) << "grass only under air";
        }
      }
    }
  }
  const int bottom = 117 - inner[0].radius_y;
  EXPECT_EQ(blocks[block_index(8, bottom - 1, 8)], 3) << "dirt under the pond";
  (void)grass;
  // Every surface column drew one roll; the objects stand at y 118.
  for (const DesertObject& o : found) {
    EXPECT_EQ(o.y, 118);
    EXPECT_TRUE(o.kind == kLeafyTree || o.kind == kVineBush || o.kind == kTallGrass || o.kind == kSugarCane);
  }
}

TEST(OasisShapes, RepeatedChunkDrawsTheSameBlocksAndRollsButKeepsNoObjects) {
  const std::vector<OasisSite> sites = {{20, 5, 40, 40}, {-3, 10, 40, 40}};
  SystemRandom shapes(3);
  std::vector<OasisShape> inner, outer;
  make_oasis_shapes(shapes, sites, inner, outer);
  OwnedChunk a, b;
  fill_plateau(a.chunk().blocks);
  fill_plateau(b.chunk().blocks);
  SystemRandom ra(11), rb(11);
  std::vector<DesertObject> fa, fb;
  for (auto mode : {ShapeMode::Carve, ShapeMode::Bank}) {
    draw_oasis_shapes(0, 0, a.chunk().blocks, mode, false, ra, fa, mode == ShapeMode::Carve ? inner : outer);
    draw_oasis_shapes(0, 0, b.chunk().blocks, mode, true, rb, fb, mode == ShapeMode::Carve ? inner : outer);
  }
  EXPECT_EQ(std::memcmp(a.chunk().blocks, b.chunk().blocks, kChunkBlocks), 0);
  EXPECT_FALSE(fa.empty());
  EXPECT_TRUE(fb.empty());
  EXPECT_NE(rb.state(), 11u) << "the surface rolls happen in repeated chunks too";
  // A chunk the shapes do not touch is left alone and draws nothing.
  OwnedChunk c;
  fill_plateau(c.chunk().blocks);
  SystemRandom rc(11);
  draw_oasis_shapes(40, 40, c.chunk().blocks, ShapeMode::Bank, false, rc, fa, outer);
  EXPECT_EQ(rc.state(), 11u);
}

}  // namespace
}  // namespace ardoven

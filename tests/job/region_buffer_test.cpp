/*
 * Checks a buffer of 36 by 36 chunks that holds one region of 32 by 32 and a margin of two chunks
 * on every side. World coordinates are resolved to a chunk and a local position, and the
 * accessors, the height map and the clearing are then compared with the arrays underneath. Other
 * tests cover the packing of two values per byte, light arrays lent to a buffer, and the sets that
 * sort block ids. The fixture's tests share one buffer, emptied before each of them.
 */
#include "job/region_buffer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <random>

#include "job/block_sets.h"

namespace ardoven {
namespace {

// One buffer for the whole file: allocating 170 MB per test would dominate.
class RegionBufferTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { buf_ = std::make_unique<RegionBuffer>(); }
  static void TearDownTestSuite() { buf_.reset(); }
  void SetUp() override { buf_->clear(); }
  RegionBuffer& buf() { return *buf_; }

  static std::unique_ptr<RegionBuffer> buf_;
};
std::unique_ptr<RegionBuffer> RegionBufferTest::buf_;

TEST_F(RegionBufferTest, YOutsideTheWorldIsOutside) {
  // y 128 of column (0, 0) would be y 0 of column (0, 1) if it were not checked.
  EXPECT_TRUE(set_block(buf(), 0, 0, 0, 0, 1, 7));
  for (int y : {-1, 128, -1000, 1000}) {
    // Outside the world a block reads as 255, which differs from air, while data and light read as
    // 0. The setters report false.
    EXPECT_EQ(get_block(buf(), 0, 0, 0, y, 0), 255) << y;
    EXPECT_EQ(get_block_data(buf(), 0, 0, 0, y, 0), 0) << y;
    EXPECT_EQ(get_sky_light(buf(), 0, 0, 0, y, 0), 0) << y;
    EXPECT_EQ(get_block_light(buf(), 0, 0, 0, y, 0), 0) << y;
    EXPECT_FALSE(set_block(buf(), 0, 0, 0, y, 0, 1)) << y;
    EXPECT_FALSE(set_block_data(buf(), 0, 0, 0, y, 0, 1, 3)) << y;
  }
  // A block index is x * 2048 + z * 128 + y, so y 128 of column (0, 0) and y 0 of column (0, 1)
  // both give 128. The 7 must have survived the writes above.
  EXPECT_EQ(get_block(buf(), 0, 0, 0, 0, 1), 7);
  EXPECT_EQ(get_block(buf(), 0, 0, 0, 127, 0), 0);
  // Chunk (0, 0) of region (0, 0) sits at buffer index (2, 2), behind the two margin chunks.
  EXPECT_EQ(buf().at(2, 2).blocks[block_index(0, 127, 0)], 0);
}

struct Lookup {
  int rx, x;  // region and world x (z is the same)
  bool inside;
  int index, lx;  // buffer index and local x when inside
};

// Runs once for each Lookup, with the shared buffer cleared in between.
class LocateTest : public RegionBufferTest, public ::testing::WithParamInterface<Lookup> {};

TEST_P(LocateTest, BufferIndexAndLocalCoordinate) {
  const Lookup c = GetParam();
  BlockRef r{};
  // The same region and coordinate go in for both axes, so one number describes each case.
  ASSERT_EQ(locate(buf(), c.rx, c.rx, c.x, c.x, r), c.inside);
  if (!c.inside) {
    EXPECT_EQ(get_block(buf(), c.rx, c.rx, c.x, 5, 0), 255);
    // 512 * rx is the first column of the region itself, so here z alone makes the position
    // outside.
    EXPECT_EQ(get_block(buf(), c.rx, c.rx, 16 * 32 * c.rx, 5, c.x), 255);
    EXPECT_EQ(get_height(buf(), c.rx, c.rx, c.x, c.x), 255);
    EXPECT_EQ(get_top_solid_block(buf(), c.rx, c.rx, c.x, c.x), 255);
    EXPECT_FALSE(set_block(buf(), c.rx, c.rx, c.x, 5, c.x, 1));
    EXPECT_FALSE(set_block_data(buf(), c.rx, c.rx, c.x, 5, c.x, 1, 2));
    return;
  }
  EXPECT_EQ(r.bi, c.index);
  EXPECT_EQ(r.bj, c.index);
  EXPECT_EQ(r.chunk, &buf().at(c.index, c.index));
  // The index points at y 0 of the column. For x -17 in region 0 the chunk is -2, the buffer index
  // 0 and the local coordinate 15, which gives 15 * 2048 + 15 * 128 = 32640 and column 255.
  EXPECT_EQ(r.index, c.lx * 2048 + c.lx * 128);
  EXPECT_EQ(r.column, c.lx * 16 + c.lx);
  // The accessors address the same block.
  EXPECT_TRUE(set_block_data(buf(), c.rx, c.rx, c.x, 77, c.x, 45, 9));
  EXPECT_EQ(buf().at(c.index, c.index).blocks[block_index(c.lx, 77, c.lx)], 45);
  EXPECT_EQ(buf().at(c.index, c.index).data_at(block_index(c.lx, 77, c.lx)), 9);
  EXPECT_EQ(get_block(buf(), c.rx, c.rx, c.x, 77, c.x), 45);
  EXPECT_EQ(get_block_data(buf(), c.rx, c.rx, c.x, 77, c.x), 9);
}

// The buffer of region rx covers the world coordinates from 512 * rx - 32 to 512 * rx + 543. The
// cases sit on both sides of these limits and of the chunk borders near 0, where truncating
// division would pick the wrong chunk.
INSTANTIATE_TEST_SUITE_P(Edges, LocateTest,
                         ::testing::Values(Lookup{0, -32, true, 0, 0},     // chunk -2: first margin chunk
                                           Lookup{0, -33, false, 0, 0},    // chunk -3
                                           Lookup{0, 543, true, 35, 15},   // chunk 33: last margin chunk
                                           Lookup{0, 544, false, 0, 0},    // chunk 34
                                           Lookup{0, 0, true, 2, 0},       //
                                           Lookup{0, -1, true, 1, 15},     // floor, not truncation
                                           Lookup{0, -16, true, 1, 0},     //
                                           Lookup{0, -17, true, 0, 15},    //
                                           Lookup{-1, -1, true, 33, 15},   // region -1 holds chunks -34..1
                                           Lookup{-1, -544, true, 0, 0},   //
                                           Lookup{-1, -545, false, 0, 0},  //
                                           Lookup{-1, 31, true, 35, 15},   //
                                           Lookup{-1, 32, false, 0, 0},    //
                                           Lookup{3, 1504, true, 0, 0},    // 3 * 512 - 32
                                           Lookup{3, 1503, false, 0, 0}));

TEST_F(RegionBufferTest, SetBlockDataKeepsDataWhenZero) {
  ASSERT_TRUE(set_block_data(buf(), 0, 0, 10, 20, 30, 35, 5));
  // Data 0 means "leave it": the id changes to 17 but the 5 stays. A caller that wants 0 there has
  // to write it by other means.
  EXPECT_TRUE(set_block_data(buf(), 0, 0, 10, 20, 30, 17, 0));
  EXPECT_EQ(get_block(buf(), 0, 0, 10, 20, 30), 17);
  EXPECT_EQ(get_block_data(buf(), 0, 0, 10, 20, 30), 5);
  EXPECT_TRUE(set_block(buf(), 0, 0, 10, 20, 30, 1));  // set_block never touches data
  EXPECT_EQ(get_block_data(buf(), 0, 0, 10, 20, 30), 5);
  EXPECT_TRUE(set_block_data(buf(), 0, 0, 10, 20, 30, 35, 14));
  EXPECT_EQ(get_block_data(buf(), 0, 0, 10, 20, 30), 14);
}

TEST_F(RegionBufferTest, GettersReadTheirOwnArrays) {
  // World (-20, 5, 37) in region (0, 0): chunk (-2, 2) = buffer (0, 4), local (12, 5).
  Chunk& c = buf().at(0, 4);
  // The three arrays get different values, so a getter reading the wrong one is noticed.
  c.set_sky_light(block_index(12, 5, 5), 11);
  c.set_block_light(block_index(12, 5, 5), 6);
  c.height_map[column_index(12, 5)] = 93;
  EXPECT_EQ(get_sky_light(buf(), 0, 0, -20, 5, 37), 11);
  EXPECT_EQ(get_block_light(buf(), 0, 0, -20, 5, 37), 6);
  EXPECT_EQ(get_height(buf(), 0, 0, -20, 37), 93);
  EXPECT_EQ(get_height(buf(), 0, 0, 37, -20), 0);  // z-major: the swapped column is another one
  EXPECT_EQ(get_block(buf(), 0, 0, -20, 5, 37), 0);
}

TEST_F(RegionBufferTest, TopSolidBlock) {
  const int x = 100, z = -7;
  // 255 stands for a column in which no block was found.
  EXPECT_EQ(get_top_solid_block(buf(), 0, 0, x, z), 255);  // air only

  set_block(buf(), 0, 0, x, 0, z, 7);  // y 0 is never examined
  EXPECT_EQ(get_top_solid_block(buf(), 0, 0, x, z), 255);

  set_block(buf(), 0, 0, x, 64, z, 2);
  for (int y = 68; y <= 70; ++y) set_block(buf(), 0, 0, x, y, z, 18);
  set_block(buf(), 0, 0, x, 71, z, 50);  // torch, water and plants are passed over too
  set_block(buf(), 0, 0, x, 72, z, 9);
  set_block(buf(), 0, 0, x, 73, z, 31);
  // The result is one above the block at y 64. The leaves at 68 to 70 are skipped although id 18
  // belongs to solid_blocks, so membership in that set is not enough here.
  EXPECT_EQ(get_top_solid_block(buf(), 0, 0, x, z), 65);

  set_block(buf(), 0, 0, x, 127, z, 20);  // glass is solid
  // The result can be 128, which is itself no valid y for reading a block.
  EXPECT_EQ(get_top_solid_block(buf(), 0, 0, x, z), 128);

  buf().clear();
  set_block(buf(), 0, 0, x, 1, z, 12);
  // y 1 is the lowest height examined.
  EXPECT_EQ(get_top_solid_block(buf(), 0, 0, x, z), 2);
}

TEST_F(RegionBufferTest, ChunkHeightMap) {
  OwnedChunk owned;
  Chunk& c = owned.chunk();
  std::memset(c.blocks, 0, kChunkBlocks);
  std::memset(c.height_map, 0, kHeightMapSize);
  struct Column {
    int x, z;
    std::vector<std::pair<int, std::uint8_t>> blocks;  // (y, id)
    int height;
  };
  // The height is one above the topmost block that counts, so 64 gives 65. It is held at 127 for a
  // block at y 127, and a block at y 0 gives 0, not 1.
  const Column columns[] = {
      {3, 9, {{10, 1}, {64, 2}, {65, 20}, {90, 20}}, 65},  // glass above is passed over
      {0, 0, {{127, 1}}, 127},
      {15, 15, {{0, 7}}, 0},
      {4, 0, {{1, 7}}, 2},
      {0, 4, {{126, 18}, {100, 1}}, 127},  // leaves count
      {7, 7, {{5, 9}}, 6},                 // water counts
      {8, 8, {{40, 20}}, 42},              // glass only: the old value stays
      {9, 8, {}, 42},                      // air only: likewise
  };
  for (const Column& col : columns) {
    // A value that none of the computed columns produces, so it shows whether a column was written
    // or left alone.
    c.height_map[column_index(col.x, col.z)] = 42;
    for (auto [y, id] : col.blocks) c.blocks[block_index(col.x, y, col.z)] = id;
  }
  calc_chunk_height_map(c.blocks, c.height_map);
  for (const Column& col : columns)
    EXPECT_EQ(c.height_map[column_index(col.x, col.z)], col.height) << col.x << "," << col.z;

  // Through the accessor, on a buffer chunk: chunk (0, 0) of region (0, 0).
  set_block(buf(), 0, 0, 5, 64, 6, 1);
  calc_chunk_height_map(buf().at(2, 2).blocks, buf().at(2, 2).height_map);
  EXPECT_EQ(get_height(buf(), 0, 0, 5, 6), 65);
  // This column holds only air, so it keeps the 0 from the clearing.
  EXPECT_EQ(get_height(buf(), 0, 0, 6, 5), 0);
}

TEST_F(RegionBufferTest, ClearEmptiesEverything) {
  Chunk& c = buf().at(35, 0);
  c.blocks[0] = c.height_map[255] = 9;
  c.set_block_light(2, 9);
  c.set_sky_light(3, 9);
  c.set_data(kChunkBlocks - 1, 9);
  c.entities.emplace_back();
  c.tile_entities.emplace_back();
  buf().clear();
  // None of the values can be negative, so a sum of 0 means that each of them is 0.
  EXPECT_EQ(c.blocks[0] + c.data_at(kChunkBlocks - 1) + c.block_light_at(2) + c.sky_light_at(3) + c.height_map[255], 0);
  EXPECT_TRUE(c.entities.empty());
  EXPECT_TRUE(c.tile_entities.empty());

  c.blocks[7] = c.height_map[7] = 4;
  c.set_sky_light(7, 4);
  c.set_data(7, 4);
  // The narrower clearing empties blocks, data and heights but leaves light as it was, which the 4
  // below shows.
  buf().clear_blocks_data_heights();
  EXPECT_EQ(c.blocks[7] + c.data_at(7) + c.height_map[7], 0);
  EXPECT_EQ(c.sky_light_at(7), 4);
}

TEST(Nibbles, SetAndFillTouchOnlyTheirValues) {
  // Runs starting and ending on odd and even indices, over a background of
  // 0xA in every nibble.
  struct Run {
    int first, count;
  };
  // An odd start or end shares its byte with a value outside the run. {1, 2}, for example, covers
  // the high half of byte 0 and the low half of byte 1, and the other halves must keep their 0xA.
  for (const Run r : {Run{0, 0}, Run{0, 1}, Run{1, 1}, Run{1, 2}, Run{2, 7}, Run{3, 8}, Run{5, 123}, Run{0, 128}}) {
    // 80 bytes hold 160 values while the longest runs end at index 127, so writing too far would
    // be seen.
    std::array<std::uint8_t, 80> packed;
    packed.fill(0xAA);
    fill_nibbles(packed.data(), r.first, r.count, 0x13);  // bits above the nibble are dropped
    for (int i = 0; i < 160; ++i) {
      const bool in = i >= r.first && i < r.first + r.count;
      ASSERT_EQ(get_nibble(packed.data(), i), in ? 3 : 10) << r.first << "+" << r.count << " at " << i;
    }
  }
  // The record's order: the even index in the low nibble.
  std::array<std::uint8_t, 2> two{};
  set_nibble(two.data(), 0, 1);
  set_nibble(two.data(), 1, 2);
  set_nibble(two.data(), 3, 15);
  // Index 0 gives the low digit 1 and index 1 the high digit 2. Index 3 fills the high half of the
  // next byte, where index 2 stays 0.
  EXPECT_EQ(two[0], 0x21);
  EXPECT_EQ(two[1], 0xF0);
}

TEST(LightArrays, LentToABufferAndLeftAloneByItsClear) {
  // Declared before the buffer and so destroyed after it, because the buffer's chunks point into
  // these arrays.
  auto light = std::make_unique<LightArrays>();
  auto lent = std::make_unique<RegionBuffer>(LightStorage::Lent);
  EXPECT_FALSE(lent->owns_light());
  EXPECT_EQ(lent->at(3, 4).sky_light_nibbles, nullptr);  // no light before lighting
  lent->lend_light(*light);
  Chunk& c = lent->at(3, 4);
  // Light is stored by buffer index i * 36 + j, so chunk (3, 4) uses entry 112.
  EXPECT_EQ(c.block_light_nibbles, light->block_light(3 * kBufferChunks + 4));
  EXPECT_EQ(c.sky_light_nibbles, light->sky_light(3 * kBufferChunks + 4));
  c.set_block_light(5, 7);
  c.set_sky_light(6, 7);
  lent->clear();  // the loop clears light arrays when it lights, not with the buffer
  EXPECT_EQ(c.block_light_at(5) + c.sky_light_at(6), 14);
  ChunkMask written;
  // The mask names the chunks whose block light is to be cleared. The call empties the mask
  // afterwards, so it can collect the next round, and it does not touch sky light.
  written.set(3 * kBufferChunks + 4);
  light->clear_block_light(written);
  EXPECT_EQ(c.block_light_at(5), 0);
  EXPECT_EQ(c.sky_light_at(6), 7);
  EXPECT_TRUE(written.none());

  // A buffer with arrays of its own keeps them.
  RegionBuffer own;
  std::uint8_t* const before = own.at(0, 0).sky_light_nibbles;
  // Lending to such a buffer has no effect: its chunks go on pointing at the buffer's own arrays.
  own.lend_light(*light);
  EXPECT_TRUE(own.owns_light());
  EXPECT_EQ(own.at(0, 0).sky_light_nibbles, before);
}

TEST(BlockSets, SizesAndMembers) {
  EXPECT_EQ(solid_blocks.size(), 78);
  EXPECT_EQ(transparent_blocks.size(), 52);
  EXPECT_EQ(light_dimming_blocks.size(), 3);
  int luminous = 0;
  for (int id = 0; id < 256; ++id) luminous += is_luminous(static_cast<std::uint8_t>(id));
  EXPECT_EQ(luminous, 13);
  auto solid = [](int id) { return solid_blocks.contains(static_cast<std::uint8_t>(id)); };
  auto transparent = [](int id) { return transparent_blocks.contains(static_cast<std::uint8_t>(id)); };
  // Solid and transparent are not opposites: these ids are in both sets, while 10, 11 and 116 are
  // in neither. One set cannot be derived from the other.
  for (int id : {18, 20, 26, 30, 52, 64, 71, 79, 81, 85, 92, 96, 101, 102, 107, 113})
    EXPECT_TRUE(solid(id) && transparent(id)) << id;
  for (int id : {0, 6, 8, 9, 10, 11, 31, 50, 115, 116, 255}) EXPECT_FALSE(solid(id)) << id;
  for (int id : {10, 11, 89, 1, 116}) EXPECT_FALSE(transparent(id)) << id;
  EXPECT_EQ(kLightEmission[50], 14);
  EXPECT_EQ(kLightEmission[39], 1);
  EXPECT_EQ(kLightEmission[76], 7);
}

TEST_F(RegionBufferTest, AccessorsAgreeWithTheIndexFormula) {
  // The fixed seed gives the same positions on every run, so a failure can be repeated.
  std::mt19937 rng(3);
  for (int k = 0; k < 2000; ++k) {
    const int rx = static_cast<int>(rng() % 5) - 2, rz = static_cast<int>(rng() % 5) - 2;
    // 576 is 36 chunks of 16, the full width of the buffer with its margins. The random part is
    // cast to int before the addition, since unsigned arithmetic would spoil negative coordinates.
    const int x = rx * 512 - 32 + static_cast<int>(rng() % 576);
    const int z = rz * 512 - 32 + static_cast<int>(rng() % 576);
    const int y = static_cast<int>(rng() % 128);
    const auto id = static_cast<std::uint8_t>(rng() % 256);
    ASSERT_TRUE(set_block(buf(), rx, rz, x, y, z, id));
    // Finds the chunk without using locate. For x -1 in region -1 the chunk is -1, the buffer
    // index -1 + 32 + 2 = 33 and the local coordinate 15.
    const int cx = floor_div(x, 16), cz = floor_div(z, 16);
    const Chunk& c = buf().at(cx - rx * 32 + 2, cz - rz * 32 + 2);
    // Compared directly after each write, so a later round hitting the same position does not
    // disturb the check.
    ASSERT_EQ(c.blocks[block_index(x - 16 * cx, y, z - 16 * cz)], id);
  }
}

}  // namespace
}  // namespace ardoven

/*
 * Pins the byte layout of a chunk record: fixed offsets for tags and arrays, nibble packing,
 * spliced entity lists and the refusal of arrays of the wrong length. Most tests fill an Arrays
 * value, call its write method and then compare slices of the output with hand-written bytes from
 * Bytes. Where the structure matters more than the offsets, decode_nbt reads the same output back
 * as a tree. An empty chunk takes 82360 bytes, and the other offsets build on that layout, shifted
 * by the size of the entity data where there is some.
 */
#include "format/chunk_nbt.h"

#include <gtest/gtest.h>

#include <vector>

#include "format/byte_fixture.h"
#include "format/entity_nbt.h"
#include "format/nbt_test_reader.h"

namespace ardoven {
namespace {

using testing::Bytes;
using testing::decode_nbt;
using testing::NbtTag;
using testing::read_be32;
using testing::slice;

// Input of the array form of write_chunk_nbt, with one byte per block even for the values that are
// stored as nibbles. A fresh value is an all-zero chunk with the right lengths and no entities, so
// a test sets just what it looks at.
struct Arrays {
  std::vector<std::uint8_t> blocks = std::vector<std::uint8_t>(kChunkBlocks);
  std::vector<std::uint8_t> data = std::vector<std::uint8_t>(kChunkBlocks);
  std::vector<std::uint8_t> sky = std::vector<std::uint8_t>(kChunkBlocks);
  std::vector<std::uint8_t> light = std::vector<std::uint8_t>(kChunkBlocks);
  std::vector<std::uint8_t> heights = std::vector<std::uint8_t>(kHeightMapSize);
  std::vector<Entity> entities;
  std::vector<TileEntity> tiles;

  // Several parameters share one type, so their order here decides which tag an array ends up in.
  // The result is 0 on success and -1 when an array has the wrong length.
  int write(std::int32_t cx, std::int32_t cz, bool populated, std::vector<std::uint8_t>& out) const {
    return write_chunk_nbt(cx, cz, blocks, data, sky, light, heights, entities, tiles, populated, out);
  }
};

// Encodes to 223 bytes: 152 for the common tags, 6 for the id text, 64 for the mob tags and 1 end
// byte.
Entity zombie() {
  Entity e;
  e.id = "Zombie";
  e.kind_data = MobEntityData{};
  return e;
}

TileEntity spawner(int x) { return TileEntity{"MobSpawner", x, 64, 3, MobSpawnerTileEntityData{"Zombie", 50}}; }

TEST(ChunkRecord, EmptyChunkIsTheFixedLayout) {
  Arrays a;
  std::vector<std::uint8_t> out;
  ASSERT_EQ(a.write(0, 0, true, out), 0);
  // The sum of the pieces checked below: an 87-byte head, the arrays of 32768, 256 and three times
  // 16384 bytes, their headers of 16, 15, 17 and 11 bytes, and a 38-byte tail.
  ASSERT_EQ(out.size(), 82360u);

  // Every fixed header byte up to the Blocks payload.
  // clang-format off
  const std::vector<std::uint8_t> head = Bytes()
      .hex("0A 0000")
      .hex("0A 0005").ascii("Level")
      .hex("01 0010").ascii("TerrainPopulated").hex("01")
      .hex("03 0004").ascii("xPos").hex("00000000")
      .hex("03 0004").ascii("zPos").hex("00000000")
      .hex("04 000A").ascii("LastUpdate").hex("0000000000000000")
      .hex("07 0006").ascii("Blocks").hex("00008000");
  // clang-format on
  EXPECT_EQ(slice(out, 0, 87), head);
  // Each array header starts where the payload before it ends: 87 + 32768 = 32855. A header is the
  // type byte, a 16-bit name length, the name and a 32-bit array length, here 1 + 2 + 9 + 4 = 16
  // bytes.
  EXPECT_EQ(slice(out, 32855, 16), Bytes().hex("07 0009").ascii("HeightMap").hex("00000100").get());
  EXPECT_EQ(slice(out, 33127, 15), Bytes().hex("07 0008").ascii("SkyLight").hex("00004000").get());
  EXPECT_EQ(slice(out, 49526, 17), Bytes().hex("07 000A").ascii("BlockLight").hex("00004000").get());
  EXPECT_EQ(slice(out, 65927, 11), Bytes().hex("07 0004").ascii("Data").hex("00004000").get());
  // clang-format off
  const std::vector<std::uint8_t> tail = Bytes()
      .hex("09 0008").ascii("Entities").hex("0A 00000000")
      .hex("09 000C").ascii("TileEntities").hex("0A 00000000")
      .hex("00 00");
  // clang-format on
  EXPECT_EQ(slice(out, 82322, 38), tail);

  // Decoded independently: tag order and array lengths.
  const NbtTag root = decode_nbt(out);
  EXPECT_EQ(root.name, "");
  ASSERT_EQ(root.items.size(), 1u);
  const NbtTag& level = root["Level"];
  EXPECT_EQ(level.names(),
            (std::vector<std::string>{"TerrainPopulated", "xPos", "zPos", "LastUpdate", "Blocks", "HeightMap",
                                      "SkyLight", "BlockLight", "Data", "Entities", "TileEntities"}));
  EXPECT_EQ(level["Blocks"].bytes.size(), 32768u);
  EXPECT_EQ(level["HeightMap"].bytes.size(), 256u);
  EXPECT_EQ(level["Data"].bytes.size(), 16384u);
}

TEST(ChunkRecord, PositionAndPopulatedFlag) {
  Arrays a;
  std::vector<std::uint8_t> out;
  ASSERT_EQ(a.write(-1, 5, false, out), 0);
  // The xPos payload sits behind the populated byte at 30 and a 7-byte tag header: 31 + 7 = 38.
  // The zPos payload follows 11 bytes later. The value -1 shows that coordinates are stored in
  // two's complement, high byte first.
  EXPECT_EQ(slice(out, 38, 4), Bytes().hex("FFFFFFFF").get());
  EXPECT_EQ(slice(out, 49, 4), Bytes().hex("00000005").get());
  EXPECT_EQ(out[30], 0);
  ASSERT_EQ(a.write(-1, 5, true, out), 0);
  EXPECT_EQ(out[30], 1);
}

TEST(ChunkRecord, ArraysAreCopiedAndPackedLowNibbleFirst) {
  Arrays a;
  // The factor 7 is odd, so every 256 consecutive blocks run through all byte values, and a
  // shifted or shortened copy would not match.
  for (int i = 0; i < kChunkBlocks; ++i) a.blocks[i] = static_cast<std::uint8_t>(i * 7 + 1);
  for (int i = 0; i < kHeightMapSize; ++i) a.heights[i] = static_cast<std::uint8_t>(255 - i);
  a.data[0] = 3;
  a.data[1] = 12;
  a.data[2] = 0x13;  // only the low four bits count
  a.data[3] = 0;
  a.data[32767] = 9;
  // Different values per array catch swapped destinations.
  a.sky[0] = 1;
  a.sky[1] = 2;
  a.light[0] = 4;
  a.light[1] = 5;

  std::vector<std::uint8_t> out;
  ASSERT_EQ(a.write(0, 0, true, out), 0);
  EXPECT_EQ(slice(out, 87, kChunkBlocks), a.blocks);
  EXPECT_EQ(slice(out, 32871, kHeightMapSize), a.heights);
  // The even index goes into the low nibble and the odd one into the high nibble: data 3 and 12
  // give 0xC3. In the next byte 0x13 loses its upper bits and leaves 3, with 0 above it, so 0x03.
  EXPECT_EQ(out[65938], 0xC3);
  EXPECT_EQ(out[65939], 0x03);
  // The last pair is blocks 32766 and 32767 with the values 0 and 9, packed into byte 32766 / 2 =
  // 16383 of the array.
  EXPECT_EQ(out[65938 + 16383], 0x90);
  EXPECT_EQ(out[33142], 0x21);
  EXPECT_EQ(out[49543], 0x54);
}

TEST(PackNibbles, EveryLengthAndValueMatchesThePairRule) {
  // Lengths that end inside and outside a group of four output bytes.
  std::vector<std::uint8_t> values(2 * 37);
  // The values use all eight bits, so the masking is tested along with the order. Values 2 and 3
  // are 0x55 and 0x7A and must pack to 0xA5.
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<std::uint8_t>(i * 37 + 11);
  // The length counts output bytes, not values: n bytes consume 2 * n inputs, which is why 74
  // values serve the longest case.
  for (std::size_t n : {0u, 1u, 3u, 4u, 5u, 37u}) {
    // One extra byte with a known pattern shows a write past the end. It also gives the length 0 a
    // buffer to point to.
    std::vector<std::uint8_t> packed(n + 1, 0xEE);
    pack_nibbles(values.data(), n, packed.data());
    for (std::size_t k = 0; k < n; ++k) {
      EXPECT_EQ(packed[k], ((values[2 * k + 1] & 15) << 4) | (values[2 * k] & 15)) << n << " " << k;
    }
    EXPECT_EQ(packed[n], 0xEE) << n;  // nothing written beyond
  }
}

TEST(ChunkRecord, WrongArrayLengthProducesNothing) {
  const std::vector<std::uint8_t> previous = {1, 2, 3};
  for (int which = 0; which < 5; ++which) {
    Arrays a;
    std::vector<std::uint8_t>* arrays[] = {&a.blocks, &a.data, &a.sky, &a.light, &a.heights};
    // One element too few in a single array is enough for a refusal. Going through all five shows
    // that each length is checked, not just the first.
    arrays[which]->pop_back();
    std::vector<std::uint8_t> out = previous;
    EXPECT_EQ(a.write(0, 0, true, out), -1) << which;
    // The lengths must be checked before the output is resized or cleared, because the caller
    // keeps its earlier bytes on a refusal.
    EXPECT_EQ(out, previous) << which;
  }
}

TEST(ChunkRecord, EntityListsAreSplicedWithTheirCounts) {
  Arrays a;
  a.entities = {zombie(), zombie()};
  const std::int32_t e = entities_nbt_size(a.entities);
  ASSERT_EQ(e, 2 * 223);

  std::vector<std::uint8_t> out;
  ASSERT_EQ(a.write(0, 0, true, out), 0);
  ASSERT_EQ(out.size(), 82360u + static_cast<std::size_t>(e));
  // The Entities header takes 1 + 2 + 8 bytes and the element type 1 more, so the count is at
  // 82322 + 12 = 82334 and the records begin at 82338. Everything after them moves by their size
  // e, including the TileEntities header.
  EXPECT_EQ(read_be32(out, 82334), 2u);
  EXPECT_EQ(slice(out, 82338 + e, 15), Bytes().hex("09 000C").ascii("TileEntities").get());
  EXPECT_EQ(read_be32(out, 82354 + e), 0u);

  a.tiles = {spawner(1), spawner(2), spawner(3)};
  const std::int32_t t = tile_entities_nbt_size(a.tiles);
  ASSERT_EQ(a.write(0, 0, true, out), 0);
  ASSERT_EQ(out.size(), 82360u + static_cast<std::size_t>(e + t));
  EXPECT_EQ(read_be32(out, 82354 + e), 3u);
  // The end bytes of the Level compound and of the root must still follow the last tile entity.
  EXPECT_EQ(out[out.size() - 2], 0);
  EXPECT_EQ(out[out.size() - 1], 0);

  const NbtTag level = decode_nbt(out)["Level"];
  ASSERT_EQ(level["Entities"].items.size(), 2u);
  EXPECT_EQ(level["Entities"].items[1]["id"].text, "Zombie");
  ASSERT_EQ(level["TileEntities"].items.size(), 3u);
  EXPECT_EQ(level["TileEntities"].items[2]["x"].integer, 3);

  // Only tile entities: the Entities count stays 0.
  a.entities.clear();
  // The output still holds the longer record with two entities, so this also checks that a shorter
  // one replaces it.
  ASSERT_EQ(a.write(0, 0, true, out), 0);
  EXPECT_EQ(read_be32(out, 82334), 0u);
  EXPECT_EQ(decode_nbt(out)["Level"]["TileEntities"].items.size(), 3u);
}

// Fills a Chunk through its setters and an Arrays value with the same contents, then requires both
// forms to write identical bytes. The periods 97, 13 and 16 and the slower block light give each
// array its own pattern, so a mix-up between them changes the record.
TEST(ChunkRecord, ChunkFormMatchesArrayFormAndReusesTheOutput) {
  OwnedChunk owned;
  Chunk& c = owned.chunk();
  Arrays a;
  for (int i = 0; i < kChunkBlocks; ++i) {
    a.blocks[i] = c.blocks[i] = static_cast<std::uint8_t>(i % 97);
    a.data[i] = static_cast<std::uint8_t>(i % 13);
    c.set_data(i, a.data[i]);
    a.sky[i] = static_cast<std::uint8_t>(i % 16);
    a.light[i] = static_cast<std::uint8_t>((i / 3) % 16);
    c.set_sky_light(i, a.sky[i]);
    c.set_block_light(i, a.light[i]);
  }
  for (int i = 0; i < kHeightMapSize; ++i) a.heights[i] = c.height_map[i] = static_cast<std::uint8_t>(i);
  c.tile_entities = a.tiles = {spawner(7)};

  std::vector<std::uint8_t> expected;
  ASSERT_EQ(a.write(12, -40, false, expected), 0);
  // A longer record left in the output must not leak into the next one.
  std::vector<std::uint8_t> out(200000, 0xEE);
  write_chunk_nbt(12, -40, c, false, out);
  EXPECT_EQ(out, expected);

  // Told that the block light is dark, the writer does not read the array
  // and writes zeros: the record of the same chunk with all-zero light.
  std::vector<std::uint8_t> dark;
  // The chunk still holds nonzero block light here, so zeros in the record can come just from the
  // flag.
  write_chunk_nbt(12, -40, c, false, dark, true);
  std::fill(a.light.begin(), a.light.end(), std::uint8_t{0});
  ASSERT_EQ(a.write(12, -40, false, expected), 0);
  EXPECT_EQ(dark, expected);
}

}  // namespace
}  // namespace ardoven

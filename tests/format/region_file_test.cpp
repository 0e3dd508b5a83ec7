/*
 * Pins down the byte layout that RegionFileBuilder produces: an 8,192-byte header of location
 * entries and timestamps, then chunk records padded to sectors of 4,096 bytes. Most tests add
 * made-up streams of a chosen length and read the big-endian header and record fields back at
 * fixed offsets. Sector numbers count from the start of the file, so the first record goes to
 * sector 2, while offsets into body() start after the header. The last test sends real chunk NBT
 * through the compressor and the builder and follows the header back to the same bytes.
 */
#include "format/region_file.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "format/byte_fixture.h"
#include "format/chunk_nbt.h"
#include "format/compression.h"
#include "job/job_context.h"

namespace ardoven {
namespace {

using testing::Bytes;
using testing::read_be32;
using testing::slice;

std::vector<std::uint8_t> stream_of(std::size_t n) { return std::vector<std::uint8_t>(n, 0x5A); }

TEST(RegionFileName, DecimalWithSigns) {
  EXPECT_EQ(region_file_name(0, 0), "r.0.0.mcr");
  EXPECT_EQ(region_file_name(-1, 0), "r.-1.0.mcr");
  EXPECT_EQ(region_file_name(12, -345), "r.12.-345.mcr");
}

TEST(RegionFileBuilder, SingleChunkAtTheEndOfTheFirstRow) {
  RegionFileBuilder b;
  const auto c = stream_of(100);
  b.add_chunk(31, 0, c.data(), c.size());

  std::vector<std::uint8_t> expected_header(kRegionHeaderSize, 0);
  // Entries are 4 bytes at 4 * (x + 32 * z), so chunk (31, 0) is at 124. Its bytes 00 00 02 01
  // mean sector 2, one sector long.
  expected_header[124 + 2] = 0x02;
  expected_header[124 + 3] = 0x01;
  EXPECT_EQ(b.header(), expected_header);  // every other entry and the timestamps zero
  ASSERT_EQ(b.body().size(), 4096u);       // file 12,288 bytes with the header
  // The length field counts the compression byte as well as the stream: 100 + 1 = 101 = 0x65. The
  // 02 after it marks zlib data.
  EXPECT_EQ(slice(b.body(), 0, 5), Bytes().hex("00000065 02").get());
  EXPECT_EQ(slice(b.body(), 5, 100), c);
  for (std::size_t i = 105; i < 4096; ++i) ASSERT_EQ(b.body()[i], 0) << i;
  EXPECT_EQ(b.next_sector(), 3u);
}

TEST(RegionFileBuilder, SectorCountsAndOffsets) {
  struct Case {
    std::size_t stream;
    std::uint32_t sectors;
  };
  // 4 + 1 + 4091 fills one sector exactly; one byte more needs two.
  for (const Case c : {Case{4091, 1}, Case{4092, 2}, Case{0, 1}, Case{255 * 4096 - 5, 255}}) {
    RegionFileBuilder b;
    const auto first = stream_of(c.stream);
    const auto second = stream_of(10);
    b.add_chunk(0, 0, first.data(), first.size());
    b.add_chunk(0, 1, second.data(), second.size());
    // An entry holds the first sector in its upper 24 bits and the sector count in the low byte.
    // For a stream of 4092 bytes that is sector 2 with count 2.
    EXPECT_EQ(read_be32(b.header(), 0), (2u << 8) | c.sectors) << c.stream;
    // Offset 128 is chunk (0, 1), 4 * 32. Its record must start right behind the first one, for
    // example in sector 4 after a record of two sectors.
    EXPECT_EQ(read_be32(b.header(), 128), ((2u + c.sectors) << 8) | 1u) << c.stream;
    EXPECT_EQ(b.body().size(), (c.sectors + 1) * 4096u) << c.stream;
    EXPECT_EQ(read_be32(b.body(), 0), c.stream + 1) << c.stream;
    EXPECT_EQ(read_be32(b.body(), c.sectors * 4096u), 11u) << c.stream;
  }
}

TEST(RegionFileBuilder, RefusesWhatTheLocationEntryCannotHold) {
  RegionFileBuilder b;
  const auto ok = stream_of(50);
  b.add_chunk(3, 4, ok.data(), ok.size());
  const auto header = b.header();
  const auto body = b.body();

  // With the 5 bytes in front, the record is 255 * 4096 + 1 bytes long. It would need 256 sectors,
  // one more than the count byte can hold.
  const auto too_big = stream_of(255 * 4096 - 4);  // 256 sectors
  EXPECT_THROW(b.add_chunk(0, 0, too_big.data(), too_big.size()), JobFailed);
  EXPECT_THROW(b.add_chunk(32, 0, ok.data(), ok.size()), std::out_of_range);
  EXPECT_THROW(b.add_chunk(0, -1, ok.data(), ok.size()), std::out_of_range);
  // A refused chunk must leave no trace, neither a header entry nor padding nor a moved next
  // sector.
  EXPECT_EQ(b.header(), header);
  EXPECT_EQ(b.body(), body);
  EXPECT_EQ(b.next_sector(), 3u);
}

TEST(RegionFileBuilder, ResetStartsAnEmptyRegion) {
  RegionFileBuilder b;
  // 9,005 bytes with the record's head, so three sectors of old data are there for reset to drop.
  const auto c = stream_of(9000);
  b.add_chunk(5, 5, c.data(), c.size());
  b.reset();
  EXPECT_EQ(b.header(), std::vector<std::uint8_t>(kRegionHeaderSize, 0));
  EXPECT_TRUE(b.body().empty());
  EXPECT_EQ(b.next_sector(), 2u);
  const auto small = stream_of(10);
  b.add_chunk(1, 0, small.data(), small.size());
  EXPECT_EQ(read_be32(b.header(), 4), (2u << 8) | 1u);
  // The new record ends at 4 + 1 + 10 = 15. A 0x5A behind it would be left from the 9,000-byte
  // stream.
  for (std::size_t i = 15; i < b.body().size(); ++i) ASSERT_EQ(b.body()[i], 0) << i;
}

TEST(RegionFileBuilder, KeptStreamsMakeTheSameFileAsCopiedOnes) {
  // Sizes around the sector edge (a record is the stream and 5 bytes).
  const std::vector<std::vector<std::uint8_t>> streams = {stream_of(0), stream_of(4091), stream_of(4092),
                                                          stream_of(100), stream_of(8187)};
  RegionFileBuilder copied, kept;
  for (std::size_t k = 0; k < streams.size(); ++k) {
    // Gives five different places inside the region, from (0, 31) to (28, 27), so no entry
    // overwrites another.
    const int lx = static_cast<int>(k) * 7, lz = 31 - static_cast<int>(k);
    copied.add_chunk(lx, lz, streams[k].data(), streams[k].size());
    kept.add_chunk_kept(lx, lz, streams[k]);
  }
  // Both refusals come before the comparisons below, which therefore also show that they changed
  // nothing in the kept builder.
  EXPECT_THROW(kept.add_chunk_kept(0, 0, stream_of(255 * 4096 - 4)), JobFailed);
  EXPECT_THROW(kept.add_chunk_kept(0, 32, streams[3]), std::out_of_range);
  EXPECT_EQ(kept.header(), copied.header());
  EXPECT_EQ(kept.body(), copied.body());
  EXPECT_EQ(kept.next_sector(), copied.next_sector());
  ASSERT_EQ(kept.body_size(), (1u + 1u + 2u + 1u + 2u) * 4096u);
  // What the writer gets: the header, then every record whole, in order.
  std::vector<std::uint8_t> file;
  for (const auto part : kept.parts()) file.insert(file.end(), part.begin(), part.end());
  std::vector<std::uint8_t> expected = copied.header();
  const std::vector<std::uint8_t> body = copied.body();
  expected.insert(expected.end(), body.begin(), body.end());
  EXPECT_EQ(file, expected);
  EXPECT_EQ(kept.file_bytes(), expected);
}

TEST(RegionFileBuilder, ChunkRecordsReadBackInSerialisationOrder) {
  // A 2 x 2 corner of a region, serialised x outer, z inner, as the worker does.
  OwnedChunk owned;
  Chunk& chunk = owned.chunk();
  ChunkCompressor compressor;
  RegionFileBuilder b;
  std::vector<std::uint8_t> nbt, z;
  std::vector<std::vector<std::uint8_t>> records;
  for (int lx = 0; lx < 2; ++lx) {
    for (int lz = 0; lz < 2; ++lz) {
      // One differing block makes the four records distinct, so a record stored under the wrong
      // entry is noticed.
      chunk.blocks[0] = static_cast<std::uint8_t>(lx * 2 + lz);
      write_chunk_nbt(lx, lz, chunk, true, nbt);
      compressor.compress(nbt.data(), nbt.size(), z);
      b.add_chunk(lx, lz, z.data(), z.size());
      records.push_back(nbt);
    }
  }
  std::uint32_t expected_sector = 2;
  int k = 0;
  for (int lx = 0; lx < 2; ++lx) {
    for (int lz = 0; lz < 2; ++lz, ++k) {
      const std::uint32_t entry = read_be32(b.header(), 4 * static_cast<std::size_t>(lx + 32 * lz));
      ASSERT_EQ(entry >> 8, expected_sector);
      expected_sector += entry & 0xFF;
      // The entry's sector counts from the start of the file, so the header is taken off to index
      // the body: sector 2 gives 2 * 4096 - 8192 = 0.
      const std::size_t at = (entry >> 8) * 4096 - kRegionHeaderSize;
      const std::uint32_t length = read_be32(b.body(), at);
      ASSERT_EQ(b.body()[at + 4], 2);
      std::vector<std::uint8_t> back;
      // The compressed data starts after the 4 length bytes and the compression byte. The length
      // includes the latter, hence length - 1.
      ASSERT_TRUE(zlib_inflate(b.body().data() + at + 5, length - 1, 1 << 20, back));
      EXPECT_EQ(back, records[static_cast<std::size_t>(k)]);
    }
  }
  EXPECT_EQ(b.body().size(), (expected_sector - 2) * 4096u);  // no gaps, no unused sectors
}

}  // namespace
}  // namespace ardoven

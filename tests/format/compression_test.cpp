/*
 * Checks the compression helpers against zlib itself: streams from a reused compressor, inflation
 * with a size limit, deflate data without a wrapper, and the CRC-32. The inputs come from sample,
 * which gives the same bytes for the same length on every run.
 */
#include "format/compression.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace ardoven {
namespace {

// A linear congruential generator with a fixed start value. Taking the upper bits modulo 7 leaves
// byte values 0 to 6, which deflate can shorten without collapsing them into one long run.
std::vector<std::uint8_t> sample(std::size_t n) {
  std::vector<std::uint8_t> v(n);
  std::uint32_t s = 12345;
  for (auto& b : v) {
    s = s * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>((s >> 16) % 7);  // compressible but not trivial
  }
  return v;
}

// A reused stream gives the one-shot stream of its level, whatever came
// before (a long input, an empty one), and zlib reads it back.
TEST(ChunkCompressor, ReusedStreamGivesTheOneShotStream) {
  for (const int level : {kChunkCompressionLevel, Z_DEFAULT_COMPRESSION}) {
    ChunkCompressor compressor(level);
    std::vector<std::uint8_t> out;
    // The order matters: a short and an empty input directly after a long one would reveal state
    // or output left over from the previous call.
    for (std::size_t n : {std::size_t{82360}, std::size_t{100}, std::size_t{0}, std::size_t{90000}}) {
      const auto in = sample(n);
      compressor.compress(in.data(), in.size(), out);
      EXPECT_EQ(out, zlib_compress(in.data(), in.size(), level)) << level << " " << n;
      ASSERT_GE(out.size(), 2u);
      EXPECT_EQ(out[0], 0x78);
      // The zlib format requires the first two bytes, read as one big-endian number, to be a
      // multiple of 31. For example 78 9C is 30876 = 31 * 996.
      EXPECT_EQ((out[0] * 256 + out[1]) % 31, 0);
      std::vector<std::uint8_t> back;
      ASSERT_TRUE(zlib_inflate(out.data(), out.size(), n, back));
      EXPECT_EQ(back, in);
    }
  }
}

TEST(ZlibInflate, RejectsCorruptTruncatedAndOversizedStreams) {
  const auto in = sample(5000);
  const auto z = zlib_compress(in.data(), in.size(), 9);
  std::vector<std::uint8_t> out;

  EXPECT_TRUE(zlib_inflate(z.data(), z.size(), in.size(), out));  // exactly at the limit
  EXPECT_EQ(out, in);
  EXPECT_FALSE(zlib_inflate(z.data(), z.size(), in.size() - 1, out));
  // The checksum takes the last four bytes. All data bytes can be inflated here, yet the stream
  // counts as incomplete.
  EXPECT_FALSE(zlib_inflate(z.data(), z.size() - 3, in.size(), out));  // Adler-32 cut off
  EXPECT_FALSE(zlib_inflate(z.data(), 0, in.size(), out));

  auto bad_checksum = z;
  bad_checksum.back() ^= 1;
  EXPECT_FALSE(zlib_inflate(bad_checksum.data(), bad_checksum.size(), in.size(), out));
  auto bad_header = z;
  // The low four bits name the compression method, which must be 8 for deflate; here they are 2.
  bad_header[0] = 0x12;
  EXPECT_FALSE(zlib_inflate(bad_header.data(), bad_header.size(), in.size(), out));
}

TEST(RawDeflate, HasNoZlibWrapperAndInflatesRaw) {
  const auto in = sample(3000);
  const auto raw = raw_deflate(in.data(), in.size(), 9);
  std::vector<std::uint8_t> out;
  EXPECT_FALSE(zlib_inflate(raw.data(), raw.size(), in.size(), out));  // no zlib header

  z_stream zs{};
  // Negative window bits tell zlib to expect bare deflate data without header or checksum.
  ASSERT_EQ(inflateInit2(&zs, -MAX_WBITS), Z_OK);
  // The 16 spare bytes leave room for output that is too long, which the final comparison would
  // then reveal.
  std::vector<std::uint8_t> back(in.size() + 16);
  zs.next_in = const_cast<Bytef*>(raw.data());
  zs.avail_in = static_cast<uInt>(raw.size());
  zs.next_out = back.data();
  zs.avail_out = static_cast<uInt>(back.size());
  EXPECT_EQ(inflate(&zs, Z_FINISH), Z_STREAM_END);
  back.resize(zs.total_out);
  EXPECT_EQ(zs.avail_in, 0u);
  inflateEnd(&zs);
  EXPECT_EQ(back, in);
}

TEST(Crc32, IsTheStandardCrc) {
  const std::string check = "123456789";
  EXPECT_EQ(crc32_of(reinterpret_cast<const std::uint8_t*>(check.data()), check.size()), 0xCBF43926u);
  // With length 0 the pointer must not be read, and the CRC of no data is 0.
  EXPECT_EQ(crc32_of(nullptr, 0), 0u);
}

}  // namespace
}  // namespace ardoven

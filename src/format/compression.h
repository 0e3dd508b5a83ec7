#pragma once
// zlib compression helpers. One ChunkCompressor per thread: the stream is set
// up once and reset per chunk, which costs far less than a new stream.
#include <cstdint>
#include <memory>
#include <vector>

namespace ardoven {

// The level chunk records are compressed at. Chunk records are long runs
// (stone, air, full sky light), and zlib's level 3 skips over them where
// higher levels and other deflaters search every position: it takes about
// two thirds of the time of the next best choice (libdeflate's level 6) for
// 1 to 3% more region-file sectors, since a chunk mostly fits one sector at
// either level.
inline constexpr int kChunkCompressionLevel = 3;

class ChunkCompressor {
 public:
  explicit ChunkCompressor(int level = kChunkCompressionLevel);
  ~ChunkCompressor();
  ChunkCompressor(const ChunkCompressor&) = delete;
  ChunkCompressor& operator=(const ChunkCompressor&) = delete;
  // Replaces `out` with the zlib stream (RFC 1950) of the input: the same
  // bytes as zlib_compress at the same level. `out` keeps its capacity from
  // call to call, so a reused vector does not reallocate.
  void compress(const std::uint8_t* in, std::size_t n, std::vector<std::uint8_t>& out);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// One-shot helpers. Both throw std::bad_alloc when zlib cannot set up its
// stream.
std::vector<std::uint8_t> zlib_compress(const std::uint8_t* in, std::size_t n, int level);
// Deflate data without zlib header or trailer (for gzip members).
std::vector<std::uint8_t> raw_deflate(const std::uint8_t* in, std::size_t n, int level);
// Inflates a zlib stream into `out` (replaced). Returns false on a corrupt or
// truncated stream or when the output would exceed max_out bytes; `out` is
// then unspecified. Bytes after the end of the stream are ignored.
bool zlib_inflate(const std::uint8_t* in, std::size_t n, std::size_t max_out, std::vector<std::uint8_t>& out);
// The standard CRC-32 (zlib's crc32) of the bytes.
std::uint32_t crc32_of(const std::uint8_t* in, std::size_t n);

}  // namespace ardoven

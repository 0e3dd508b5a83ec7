#pragma once
// zlib compression helpers. One ChunkCompressor per thread: the stream is set
// up once and reset per chunk, which costs far less than a new stream.
#include <cstdint>
#include <memory>
#include <vector>

namespace ardoven {

class ChunkCompressor {
 public:
  // Zlib: zlib itself. Fast: libdeflate where the build has it (it writes
  // the same zlib stream format about twice as fast; the bytes differ from
  // zlib's), otherwise zlib.
  enum class Backend { Zlib, Fast };
  explicit ChunkCompressor(int level = -1, Backend backend = Backend::Fast);  // -1: the default level (6)
  Backend backend() const;
  ~ChunkCompressor();
  ChunkCompressor(const ChunkCompressor&) = delete;
  ChunkCompressor& operator=(const ChunkCompressor&) = delete;
  // Replaces `out` with the zlib stream (RFC 1950) of the input. `out` keeps
  // its capacity from call to call, so a reused vector does not reallocate.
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

#include "format/compression.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <new>

namespace ardoven {

namespace {

// zlib counts in uInt; larger inputs are fed in slices of this size.
constexpr std::size_t kMaxSlice = UINT_MAX;

// Runs deflate to the end of the input on a stream that is already set up
// (or reset), writing into `out` from its start and growing it when needed.
// Returns the stream's length; `out` is never shrunk, so a reused vector is
// neither reallocated nor zero-filled again.
std::size_t deflate_all(z_stream& zs, const std::uint8_t* in, std::size_t n, std::vector<std::uint8_t>& out) {
  std::size_t used = 0;
  std::size_t in_left = n;
  zs.next_in = const_cast<Bytef*>(in);
  zs.avail_in = 0;
  // deflateBound is exact enough for one pass; the loop only matters for
  // inputs beyond 4 GiB or a bound that proves too small.
  const std::size_t bound =
      static_cast<std::size_t>(deflateBound(&zs, static_cast<uLong>(std::min(n, kMaxSlice)))) + 64;
  if (out.size() < bound) out.resize(bound);
  for (;;) {
    if (zs.avail_in == 0 && in_left > 0) {
      const std::size_t slice = std::min(in_left, kMaxSlice);
      zs.avail_in = static_cast<uInt>(slice);
      in_left -= slice;
    }
    if (used == out.size()) out.resize(out.size() * 2);
    const std::size_t room = std::min(out.size() - used, kMaxSlice);
    zs.next_out = out.data() + used;
    zs.avail_out = static_cast<uInt>(room);
    const int rc = deflate(&zs, in_left == 0 ? Z_FINISH : Z_NO_FLUSH);
    used += room - zs.avail_out;
    if (rc == Z_STREAM_END) break;
    if (rc != Z_OK && rc != Z_BUF_ERROR) throw std::bad_alloc();
  }
  return used;
}

std::vector<std::uint8_t> deflate_once(const std::uint8_t* in, std::size_t n, int level, int window_bits) {
  z_stream zs{};
  if (deflateInit2(&zs, level, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::bad_alloc();
  std::vector<std::uint8_t> out;
  try {
    out.resize(deflate_all(zs, in, n, out));
  } catch (...) {
    deflateEnd(&zs);
    throw;
  }
  deflateEnd(&zs);
  return out;
}

}  // namespace

struct ChunkCompressor::Impl {
  z_stream zs{};
  std::vector<std::uint8_t> scratch;  // the stream is built here, then copied out
};

ChunkCompressor::ChunkCompressor(int level) : impl_(std::make_unique<Impl>()) {
  if (deflateInit(&impl_->zs, level) != Z_OK) throw std::bad_alloc();
}

ChunkCompressor::~ChunkCompressor() { deflateEnd(&impl_->zs); }

void ChunkCompressor::compress(const std::uint8_t* in, std::size_t n, std::vector<std::uint8_t>& out) {
  deflateReset(&impl_->zs);
  const std::size_t size = deflate_all(impl_->zs, in, n, impl_->scratch);
  out.assign(impl_->scratch.begin(), impl_->scratch.begin() + static_cast<std::ptrdiff_t>(size));
}

std::vector<std::uint8_t> zlib_compress(const std::uint8_t* in, std::size_t n, int level) {
  return deflate_once(in, n, level, MAX_WBITS);
}

std::vector<std::uint8_t> raw_deflate(const std::uint8_t* in, std::size_t n, int level) {
  return deflate_once(in, n, level, -MAX_WBITS);
}

bool zlib_inflate(const std::uint8_t* in, std::size_t n, std::size_t max_out, std::vector<std::uint8_t>& out) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) throw std::bad_alloc();
  out.clear();
  std::size_t in_left = n;
  zs.next_in = const_cast<Bytef*>(in);
  zs.avail_in = 0;
  bool ok = false;
  for (;;) {
    if (zs.avail_in == 0 && in_left > 0) {
      const std::size_t slice = std::min(in_left, kMaxSlice);
      zs.avail_in = static_cast<uInt>(slice);
      in_left -= slice;
    }
    const std::size_t used = out.size();
    // One byte beyond the limit tells "exactly max_out" from "more".
    const std::size_t step = std::max<std::size_t>(n, 1 << 14) * 4;
    const std::size_t room = std::min({max_out - used, kMaxSlice - 1, step}) + 1;
    out.resize(used + room);
    zs.next_out = out.data() + used;
    zs.avail_out = static_cast<uInt>(room);
    const int rc = inflate(&zs, Z_NO_FLUSH);
    out.resize(used + room - zs.avail_out);
    if (out.size() > max_out) break;
    if (rc == Z_STREAM_END) {
      ok = true;
      break;
    }
    if (rc == Z_OK) continue;
    // Z_BUF_ERROR with input left to feed or room to fill cannot happen;
    // here it means the stream ended before its end marker.
    if (rc == Z_BUF_ERROR && zs.avail_in == 0 && in_left > 0) continue;
    break;
  }
  inflateEnd(&zs);
  return ok;
}

std::uint32_t crc32_of(const std::uint8_t* in, std::size_t n) {
  return static_cast<std::uint32_t>(crc32_z(0L, in, static_cast<z_size_t>(n)));
}

}  // namespace ardoven

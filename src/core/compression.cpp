#include "core/compression.h"

#include <zlib.h>
#ifdef ARDOVEN_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

#include <algorithm>
#include <climits>
#include <new>

namespace ardoven {

namespace {

// zlib counts in uInt; larger inputs are fed in slices of this size.
constexpr std::size_t kMaxSlice = UINT_MAX;

// Runs deflate to the end of the input on a stream that is already set up
// (or reset), appending to `out` from its current size.
void deflate_all(z_stream& zs, const std::uint8_t* in, std::size_t n, std::vector<std::uint8_t>& out) {
  std::size_t used = 0;
  std::size_t in_left = n;
  zs.next_in = const_cast<Bytef*>(in);
  zs.avail_in = 0;
  // deflateBound is exact enough for one pass; the loop only matters for
  // inputs beyond 4 GiB or a bound that proves too small.
  out.resize(static_cast<std::size_t>(deflateBound(&zs, static_cast<uLong>(std::min(n, kMaxSlice)))) + 64);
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
  out.resize(used);
}

std::vector<std::uint8_t> deflate_once(const std::uint8_t* in, std::size_t n, int level, int window_bits) {
  z_stream zs{};
  if (deflateInit2(&zs, level, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::bad_alloc();
  std::vector<std::uint8_t> out;
  try {
    deflate_all(zs, in, n, out);
  } catch (...) {
    deflateEnd(&zs);
    throw;
  }
  deflateEnd(&zs);
  return out;
}

}  // namespace

struct ChunkCompressor::Impl {
  Backend backend = Backend::Zlib;
  z_stream zs{};
#ifdef ARDOVEN_HAVE_LIBDEFLATE
  libdeflate_compressor* fast = nullptr;
#endif
};

ChunkCompressor::ChunkCompressor(int level, Backend backend) : impl_(std::make_unique<Impl>()) {
#ifdef ARDOVEN_HAVE_LIBDEFLATE
  if (backend == Backend::Fast) {
    impl_->backend = Backend::Fast;
    // zlib's default level is 6; libdeflate's levels follow the same scale.
    impl_->fast = libdeflate_alloc_compressor(level < 0 ? 6 : level);
    if (impl_->fast == nullptr) throw std::bad_alloc();
    return;
  }
#else
  (void)backend;
#endif
  if (deflateInit(&impl_->zs, level) != Z_OK) throw std::bad_alloc();
}

ChunkCompressor::~ChunkCompressor() {
#ifdef ARDOVEN_HAVE_LIBDEFLATE
  if (impl_->fast != nullptr) {
    libdeflate_free_compressor(impl_->fast);
    return;
  }
#endif
  deflateEnd(&impl_->zs);
}

ChunkCompressor::Backend ChunkCompressor::backend() const { return impl_->backend; }

void ChunkCompressor::compress(const std::uint8_t* in, std::size_t n, std::vector<std::uint8_t>& out) {
#ifdef ARDOVEN_HAVE_LIBDEFLATE
  if (impl_->fast != nullptr) {
    out.resize(libdeflate_zlib_compress_bound(impl_->fast, n));
    const std::size_t size = libdeflate_zlib_compress(impl_->fast, in, n, out.data(), out.size());
    if (size == 0) throw std::bad_alloc();  // cannot happen with the bound above
    out.resize(size);
    return;
  }
#endif
  deflateReset(&impl_->zs);
  out.clear();
  deflate_all(impl_->zs, in, n, out);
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

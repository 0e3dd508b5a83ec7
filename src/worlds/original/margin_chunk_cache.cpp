/*
 * Stores chunks as byte runs in a map that one mutex guards, each with a count of the takes still
 * due. A caller tries take first; when that fails it makes the chunk, asks users how many regions
 * need it, and calls keep with that number less one if others remain.
 */
#include "worlds/original/margin_chunk_cache.h"

#include <algorithm>
#include <cstring>

namespace ardoven {

namespace {

std::uint64_t key(int cx, int cz) {
  // The inner cast stops a negative cz from sign-extending over the cx half.
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cx)) << 32) | static_cast<std::uint32_t>(cz);
}

std::vector<std::uint8_t> encode(const std::uint8_t* blocks) {
  std::vector<std::uint8_t> runs;
  runs.reserve(4096);
  constexpr std::size_t kSize = kChunkBlocks;
  std::size_t k = 0;
  while (k < kSize) {
    const std::uint8_t b = blocks[k];
    std::size_t end = k + 1;
    while (end < kSize && end - k < 256 && blocks[end] == b) ++end;
    // Storing the count less one lets a run of 256 fit a byte: 300 equal blocks become (255, b)
    // and (43, b).
    runs.push_back(static_cast<std::uint8_t>(end - k - 1));
    runs.push_back(b);
    k = end;
  }
  runs.shrink_to_fit();
  return runs;
}

void decode(const std::vector<std::uint8_t>& runs, std::uint8_t* blocks) {
  std::uint8_t* out = blocks;
  for (std::size_t r = 0; r + 1 < runs.size(); r += 2) {
    const std::size_t n = static_cast<std::size_t>(runs[r]) + 1;
    std::memset(out, runs[r + 1], n);
    out += n;
  }
}

void copy_extra(const std::vector<std::uint8_t>& from, std::span<std::uint8_t> to) {
  std::copy_n(from.begin(), std::min(from.size(), to.size()), to.begin());
}

}  // namespace

int MarginChunkCache::users(const ChunkRect& rect, int cx, int cz) const {
  const RegionRange xr = region_range(rect.x_min, rect.x_max);
  const RegionRange zr = region_range(rect.z_min, rect.z_max);
  // Region r's buffer holds chunks r*32-2 .. r*32+33.
  const int rx_first = std::max(xr.first, floor_div(cx - 2, 32));
  // Chunk 31 may belong to regions 0 and 1 (29 / 32 and 33 / 32, rounded down), chunk 10 to region
  // 0 alone.
  const int rx_last = std::min(xr.last(), floor_div(cx + 2, 32));
  const int rz_first = std::max(zr.first, floor_div(cz - 2, 32));
  const int rz_last = std::min(zr.last(), floor_div(cz + 2, 32));
  int n = 0;
  for (int rx = rx_first; rx <= rx_last; ++rx) {
    for (int rz = rz_first; rz <= rz_last; ++rz) {
      const InMapWindow w = in_map_window(rx, rz, xr, zr, rect);
      const int i = cx - rx * kRegionChunks + kBufferMargin;
      const int j = cz - rz * kRegionChunks + kBufferMargin;
      if (i >= 0 && i < kBufferChunks && j >= 0 && j < kBufferChunks && needs_(i, j, w)) ++n;
    }
  }
  return n;
}

bool MarginChunkCache::take(int cx, int cz, std::uint8_t* blocks, std::span<std::uint8_t> extra) {
  Entry taken;
  {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key(cx, cz));
    if (it == entries_.end()) return false;
    // While other users remain, decoding stays under the lock, since the last taker erases the
    // entry. That last taker moves the data out and decodes it unlocked.
    if (--it->second.remaining > 0) {
      decode(it->second.runs, blocks);
      copy_extra(it->second.extra, extra);
      return true;
    }
    taken = std::move(it->second);
    entries_.erase(it);
  }
  decode(taken.runs, blocks);
  copy_extra(taken.extra, extra);
  return true;
}

void MarginChunkCache::keep(int cx, int cz, const std::uint8_t* blocks, int remaining,
                            std::span<const std::uint8_t> extra) {
  // Encoded before locking, so other threads wait only for the map insertion.
  Entry e{encode(blocks), std::vector<std::uint8_t>(extra.begin(), extra.end()), remaining};
  std::lock_guard lock(mutex_);
  entries_[key(cx, cz)] = std::move(e);
}

}  // namespace ardoven

#pragma once
// Margin chunks belong to the buffers of up to four regions and would be
// made once for each. The first region to make such a chunk keeps its
// blocks (and any per-chunk extra bytes the world type asks for, such as
// column data) until every later region that needs it has taken them, so
// each chunk's terrain is made once per job. Entries go as soon as their
// last user takes them, so only the margin strips between neighbouring
// regions are held; blocks are kept run-length coded (terrain columns are
// long runs of a few blocks), which keeps a strip along a 1024-chunk map
// small.
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <unordered_map>
#include <vector>

#include "job/region_pipeline.h"

namespace ardoven {

class MarginChunkCache {
 public:
  // Whether a region generates its buffer chunk (i, j): the world type's
  // needs_chunk rule.
  using NeedsChunk = std::function<bool(int i, int j, const InMapWindow&)>;

  explicit MarginChunkCache(NeedsChunk needs) : needs_(std::move(needs)) {}

  // How many regions of the job generate chunk (cx, cz).
  int users(const ChunkRect& rect, int cx, int cz) const;

  // Writes the kept blocks of (cx, cz) into `blocks` (and the kept extra
  // bytes into `extra`, which has the size they were kept with) and drops
  // them after their last user; false when none are kept.
  bool take(int cx, int cz, std::uint8_t* blocks, std::span<std::uint8_t> extra = {});

  // Keeps the blocks (and extra bytes) of (cx, cz) for `remaining` later
  // users.
  void keep(int cx, int cz, const std::uint8_t* blocks, int remaining, std::span<const std::uint8_t> extra = {});

 private:
  struct Entry {
    std::vector<std::uint8_t> runs;  // (count - 1, block) pairs
    std::vector<std::uint8_t> extra;
    int remaining = 0;
  };

  NeedsChunk needs_;
  std::mutex mutex_;
  std::unordered_map<std::uint64_t, Entry> entries_;
};

}  // namespace ardoven

#include "worlds/original/original_worker.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "borders/border.h"
#include "terrain/chunk_provider.h"

namespace ardoven {

int original_spawn_scan(const std::uint8_t* blocks) {
  constexpr std::uint8_t kLeaves = 18;
  for (int y = 126; y >= 0; --y) {
    const std::uint8_t b = blocks[block_index(0, y, 0)];
    if (b != 0 && b != kLeaves) return y;
  }
  return 126;
}

namespace {

// Providers keep per-chunk arrays and a biome cache, so each thread that
// makes chunks borrows one of its own; they are made on demand (at most one
// per thread working at once) and kept for the whole job.
class ProviderPool {
 public:
  explicit ProviderPool(std::int64_t seed) : seed_(seed) {}

  class Lease {
   public:
    Lease(ProviderPool& pool, std::unique_ptr<ChunkProviderGenerate> p) : pool_(pool), provider_(std::move(p)) {}
    ~Lease() { pool_.give_back(std::move(provider_)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ChunkProviderGenerate& operator*() { return *provider_; }
    ChunkProviderGenerate* operator->() { return provider_.get(); }

   private:
    ProviderPool& pool_;
    std::unique_ptr<ChunkProviderGenerate> provider_;
  };

  Lease borrow() {
    {
      std::lock_guard lock(mutex_);
      if (!free_.empty()) {
        auto p = std::move(free_.back());
        free_.pop_back();
        return Lease(*this, std::move(p));
      }
    }
    return Lease(*this, std::make_unique<ChunkProviderGenerate>(seed_, BiomeCache::kDefaultCapacity, walks_));
  }

 private:
  void give_back(std::unique_ptr<ChunkProviderGenerate> p) {
    std::lock_guard lock(mutex_);
    free_.push_back(std::move(p));
  }

  std::int64_t seed_;
  SharedWalks walks_;  // every provider's carvers walk each origin once for all
  std::mutex mutex_;
  std::vector<std::unique_ptr<ChunkProviderGenerate>> free_;
};

// Margin chunks belong to the buffers of up to four regions and would be
// made once for each. The first region to make such a chunk keeps its
// blocks until every later region that needs it has taken them, so each
// chunk's terrain is made once per job. Entries go as soon as their last
// user takes them, so only the margin strips between neighbouring regions
// are held; they are kept run-length coded (terrain columns are long runs of
// a few blocks), which keeps a strip along a 1024-chunk map small.
class ChunkCache {
 public:
  // How many regions of the job generate chunk (cx, cz).
  static int users(const ChunkRect& rect, int cx, int cz) {
    const RegionRange xr = region_range(rect.x_min, rect.x_max);
    const RegionRange zr = region_range(rect.z_min, rect.z_max);
    // Region r's buffer holds chunks r*32-2 .. r*32+33.
    const int rx_first = std::max(xr.first, floor_div(cx - 2, 32));
    const int rx_last = std::min(xr.last(), floor_div(cx + 2, 32));
    const int rz_first = std::max(zr.first, floor_div(cz - 2, 32));
    const int rz_last = std::min(zr.last(), floor_div(cz + 2, 32));
    int n = 0;
    for (int rx = rx_first; rx <= rx_last; ++rx) {
      for (int rz = rz_first; rz <= rz_last; ++rz) {
        const InMapWindow w = in_map_window(rx, rz, xr, zr, rect);
        const int i = cx - rx * kRegionChunks + kBufferMargin;
        const int j = cz - rz * kRegionChunks + kBufferMargin;
        if (i >= 0 && i < kBufferChunks && j >= 0 && j < kBufferChunks && original_needs_chunk(i, j, w)) ++n;
      }
    }
    return n;
  }

  // Writes the kept blocks of (cx, cz) into `blocks` and drops them after
  // their last user; false when none are kept.
  bool take(int cx, int cz, std::uint8_t* blocks) {
    std::vector<std::uint8_t> runs;
    {
      std::lock_guard lock(mutex_);
      auto it = entries_.find(key(cx, cz));
      if (it == entries_.end()) return false;
      if (--it->second.remaining > 0) {
        decode(it->second.runs, blocks);
        return true;
      }
      runs = std::move(it->second.runs);
      entries_.erase(it);
    }
    decode(runs, blocks);
    return true;
  }

  // Keeps the blocks of (cx, cz) for `remaining` later users.
  void keep(int cx, int cz, const std::uint8_t* blocks, int remaining) {
    Entry e{encode(blocks), remaining};
    std::lock_guard lock(mutex_);
    entries_[key(cx, cz)] = std::move(e);
  }

 private:
  struct Entry {
    std::vector<std::uint8_t> runs;  // (count - 1, block) pairs
    int remaining = 0;
  };

  static std::uint64_t key(int cx, int cz) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cx)) << 32) | static_cast<std::uint32_t>(cz);
  }

  static std::vector<std::uint8_t> encode(const std::uint8_t* blocks) {
    std::vector<std::uint8_t> runs;
    runs.reserve(4096);
    constexpr std::size_t kSize = kChunkBlocks;
    std::size_t k = 0;
    while (k < kSize) {
      const std::uint8_t b = blocks[k];
      std::size_t end = k + 1;
      while (end < kSize && end - k < 256 && blocks[end] == b) ++end;
      runs.push_back(static_cast<std::uint8_t>(end - k - 1));
      runs.push_back(b);
      k = end;
    }
    runs.shrink_to_fit();
    return runs;
  }

  static void decode(const std::vector<std::uint8_t>& runs, std::uint8_t* blocks) {
    std::uint8_t* out = blocks;
    for (std::size_t r = 0; r + 1 < runs.size(); r += 2) {
      const std::size_t n = static_cast<std::size_t>(runs[r]) + 1;
      std::memset(out, runs[r + 1], n);
      out += n;
    }
  }

  std::mutex mutex_;
  std::unordered_map<std::uint64_t, Entry> entries_;
};

class OriginalWorker final : public WorldWorker {
 public:
  OriginalWorker(const OriginalmapSettings& s, const BorderSettings& border) : s_(s), border_(border) {}

  void announce(JobContext& ctx) override {
    if (ctx.structures_library) ctx.post(kMsgDiagnostic, kDiagStructuresLibrary, kDiagStructuresLibrary);
  }

  void run(JobContext& ctx, JobOutput& out) override {
    announce(ctx);
    count_and_widen(ctx);
    RegionBuffer buffer(LightStorage::Lent);  // the region loop lends it light arrays
    ctx.sysrand.seed(static_cast<std::uint32_t>(ctx.seed_low));
    ctx.post(kMsgBusy, 1, 0);
    ensure_providers(ctx);
    report_spawn_height(ctx, buffer.at(0, 0));
    run_region_loop(ctx, *this, out, buffer);
  }

  bool chunks_independent() const override { return true; }
  // The terrain sets every block; data values are left to the border.
  bool fills_blocks() const override { return true; }

  void begin_region(JobContext& ctx, RegionBuffer&, int, int, const InMapWindow&) override { ensure_providers(ctx); }

  bool needs_chunk(int i, int j, const InMapWindow& w) const override { return original_needs_chunk(i, j, w); }

  void generate_chunk(JobContext& ctx, RegionBuffer& buf, int rx, int rz, int i, int j, bool) override {
    ctx.check_stop();
    const int cx = rx * kRegionChunks + i - kBufferMargin;
    const int cz = rz * kRegionChunks + j - kBufferMargin;
    Chunk& chunk = buf.at(i, j);
    if (!cache_.take(cx, cz, chunk.blocks)) {
      {
        ProviderPool::Lease provider = providers_->borrow();
        provider->ProvideChunk(chunk.blocks, cx, cz);
      }
      const int users = ChunkCache::users(ctx.rect, cx, cz);
      if (users > 1) cache_.keep(cx, cz, chunk.blocks, users - 1);
    }
    apply_border(cx, cz, ctx.rect.width(), ctx.rect.length(), chunk, border_);
    // No height map here: nothing of this world type reads one before the
    // sky-light pass, which works out every height map of the chunks it
    // lights (all that are written) afresh.
  }

 private:
  // Made before any chunk, on the worker thread.
  void ensure_providers(const JobContext& ctx) {
    if (!providers_) providers_ = std::make_unique<ProviderPool>(original_provider_seed(ctx.seed_low));
  }

  // Chunk (0, 0) alone, without border or height map, into the buffer's
  // first chunk (the region loop clears it again).
  void report_spawn_height(JobContext& ctx, Chunk& scratch) {
    std::memset(scratch.blocks, 0, kChunkBlocks);
    std::memset(scratch.data_nibbles, 0, kChunkNibbleBytes);
    {
      ProviderPool::Lease provider = providers_->borrow();
      provider->ProvideChunk(scratch.blocks, 0, 0);
    }
    const int h = original_spawn_scan(scratch.blocks);
    ctx.post(kMsgSpawn, 1, 0);
    ctx.post(kMsgSpawn, 2, h + 1);
    ctx.post(kMsgSpawn, 3, 0);
  }

  const OriginalmapSettings& s_;
  const BorderSettings& border_;
  std::unique_ptr<ProviderPool> providers_;
  ChunkCache cache_;
};

}  // namespace

std::unique_ptr<WorldWorker> make_original_worker(const OriginalmapSettings& settings, const BorderSettings& border) {
  return std::make_unique<OriginalWorker>(settings, border);
}

}  // namespace ardoven

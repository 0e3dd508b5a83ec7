/*
 * Generates the game's own terrain by handing each chunk position to a chunk provider, then adding
 * the border and the height map. Chunks may be made on many threads, so providers are lent from a
 * locked pool and come back when the lease ends. The pool must exist before the first chunk is
 * made: run() creates it, then probes chunk (0, 0) for the spawn height, then starts the region
 * loop.
 */
#include "original/original_worker.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "borders/border.h"
#include "original/chunk_provider.h"

namespace ardoven {

// Finds the highest block in column (0, 0) that is neither air nor leaves, so a tree crown does
// not count as ground. The scan starts at 126, which is also the result when nothing is found.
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

  // Holds one provider for a scope and returns it in the destructor, so it also comes back when
  // generation throws. It refers to the pool, which must outlive it.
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
    // Built after the lock is released, so other threads can borrow and return providers
    // meanwhile.
    return Lease(*this, std::make_unique<ChunkProviderGenerate>(seed_));
  }

 private:
  void give_back(std::unique_ptr<ChunkProviderGenerate> p) {
    std::lock_guard lock(mutex_);
    free_.push_back(std::move(p));
  }

  std::int64_t seed_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<ChunkProviderGenerate>> free_;
};

// Keeps references to both settings objects, so the caller must keep them alive as long as the
// worker.
class OriginalWorker final : public WorldWorker {
 public:
  OriginalWorker(const OriginalmapSettings& s, const BorderSettings& border) : s_(s), border_(border) {}

  void announce(JobContext& ctx) override {
    if (ctx.structures_library) ctx.post(kMsgDiagnostic, kDiagStructuresLibrary, kDiagStructuresLibrary);
  }

  // Replaces the default body: the spawn height is reported where the pre-pass would run, after
  // the busy message.
  void run(JobContext& ctx, JobOutput& out) override {
    announce(ctx);
    count_and_widen(ctx);
    RegionBuffer buffer;
    ctx.sysrand.seed(static_cast<std::uint32_t>(ctx.seed_low));
    ctx.post(kMsgBusy, 1, 0);
    ensure_providers(ctx);
    report_spawn_height(ctx, buffer.at(0, 0));
    run_region_loop(ctx, *this, out, buffer);
  }

  // Holds because each call borrows its own provider and writes only to its own buffer chunk.
  bool chunks_independent() const override { return true; }

  // Creating the pool here, before the region's chunks, spares generate_chunk from making it on
  // several threads at once; later calls find it and do nothing.
  void begin_region(JobContext& ctx, RegionBuffer&, int, int, const InMapWindow&) override { ensure_providers(ctx); }

  bool needs_chunk(int i, int j, const InMapWindow& w) const override { return original_needs_chunk(i, j, w); }

  void generate_chunk(JobContext& ctx, RegionBuffer& buf, int rx, int rz, int i, int j, bool) override {
    ctx.check_stop();
    // The margin shifts the index: with 32 chunks a side and a margin of 2, region 1 and i = 0
    // give chunk 30.
    const int cx = rx * kRegionChunks + i - kBufferMargin;
    const int cz = rz * kRegionChunks + j - kBufferMargin;
    Chunk& chunk = buf.at(i, j);
    {
      ProviderPool::Lease provider = providers_->borrow();
      provider->ProvideChunk(chunk.blocks, cx, cz);
    }
    // The border goes in before the height map is computed, so the heights include it.
    apply_border(cx, cz, ctx.rect.width(), ctx.rect.length(), chunk, border_);
    calc_chunk_height_map(chunk.blocks, chunk.height_map);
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
    std::memset(scratch.data, 0, kChunkBlocks);
    {
      ProviderPool::Lease provider = providers_->borrow();
      provider->ProvideChunk(scratch.blocks, 0, 0);
    }
    const int h = original_spawn_scan(scratch.blocks);
    ctx.post(kMsgSpawn, 1, 0);
    // One above the block found: ground at 64 is posted as 65.
    ctx.post(kMsgSpawn, 2, h + 1);
    ctx.post(kMsgSpawn, 3, 0);
  }

  const OriginalmapSettings& s_;
  const BorderSettings& border_;
  std::unique_ptr<ProviderPool> providers_;
};

}  // namespace

std::unique_ptr<WorldWorker> make_original_worker(const OriginalmapSettings& settings, const BorderSettings& border) {
  return std::make_unique<OriginalWorker>(settings, border);
}

}  // namespace ardoven

#include "worlds/original/original_worker.h"

#include <cstring>

#include "borders/border.h"
#include "terrain/chunk_provider.h"
#include "terrain/provider_pool.h"
#include "worlds/original/margin_chunk_cache.h"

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
      const int users = cache_.users(ctx.rect, cx, cz);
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
  MarginChunkCache cache_{original_needs_chunk};
};

}  // namespace

std::unique_ptr<WorldWorker> make_original_worker(const OriginalmapSettings& settings, const BorderSettings& border) {
  return std::make_unique<OriginalWorker>(settings, border);
}

}  // namespace ardoven

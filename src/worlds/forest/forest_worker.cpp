/*
 * Runs a forest job: run prepares the shared state, reports the spawn height and hands the worker
 * to the region loop, which calls its other methods. generate_chunk fills a buffer chunk and the
 * column data at the same index; before_lighting reads both for the whole region, finds the spots,
 * plants them and last covers the cold columns. Providers, finder and margin cache live as long as
 * the worker and serve every region.
 */
#include "worlds/forest/forest_worker.h"

#include <cstring>
#include <optional>
#include <vector>

#include "borders/border.h"
#include "terrain/chunk_provider.h"
#include "terrain/provider_pool.h"
#include "worlds/forest/forest_spots.h"
#include "worlds/original/margin_chunk_cache.h"
#include "worlds/original/original_worker.h"

namespace ardoven {

namespace {

// The rectangle whose edges a Wall or Castle Wall stands on, inside the
// widened map rectangle; none for the other borders.
std::optional<ChunkRect> wall_inner_rect(const ChunkRect& widened, const BorderSettings& border) {
  const auto kind = static_cast<BorderKind>(border.border_kind);
  if (kind != BorderKind::Wall && kind != BorderKind::CastleWall) return std::nullopt;
  return widened.widened(-border.widening());
}

class ForestWorker final : public WorldWorker {
 public:
  ForestWorker(const ForestSettings& s, const BorderSettings& border) : s_(s), border_(border) {}

  // Unlike the Original Map's, this worker does not log the structures
  // library: nothing of it is used.
  void run(JobContext& ctx, JobOutput& out) override {
    // Comes first, because ensure_job_state takes the wall rectangle from the widened ctx.rect and
    // keeps it for good.
    count_and_widen(ctx);
    RegionBuffer buffer(LightStorage::Lent);
    ctx.sysrand.seed(static_cast<std::uint32_t>(ctx.seed_low));
    ctx.post(kMsgBusy, 1, 0);
    ensure_job_state(ctx);
    report_spawn_height(ctx, buffer.at(0, 0));
    run_region_loop(ctx, *this, out, buffer);
  }

  // generate_chunk may run on several threads at once: each call writes its own chunk and its own
  // element of columns_, and borrows a provider for itself.
  bool chunks_independent() const override { return true; }
  bool fills_blocks() const override { return true; }

  void begin_region(JobContext& ctx, RegionBuffer&, int, int, const InMapWindow&) override { ensure_job_state(ctx); }

  bool needs_chunk(int i, int j, const InMapWindow& w) const override { return forest_needs_chunk(i, j, w); }

  void generate_chunk(JobContext& ctx, RegionBuffer& buf, int rx, int rz, int i, int j, bool) override {
    ctx.check_stop();
    const int cx = rx * kRegionChunks + i - kBufferMargin;
    const int cz = rz * kRegionChunks + j - kBufferMargin;
    Chunk& chunk = buf.at(i, j);
    ColumnData& columns = columns_[static_cast<std::size_t>(i * kBufferChunks + j)];
    if (!cache_.take(cx, cz, chunk.blocks, columns)) {
      make_chunk(cx, cz, chunk.blocks, columns);
      // Margin chunks are shared by neighbouring regions. The count includes the present use, so a
      // chunk with 4 users is kept for 3 more. It is kept before apply_border, so a taken copy and
      // a fresh one are the same bare terrain and both get their border below.
      const int users = cache_.users(ctx.rect, cx, cz);
      if (users > 1) cache_.keep(cx, cz, chunk.blocks, users - 1, columns);
    }
    apply_border(cx, cz, ctx.rect.width(), ctx.rect.length(), chunk, border_);
  }

  void before_lighting(JobContext& ctx, RegionBuffer& buf, int rx, int rz, const InMapWindow& w) override {
    // Spots from the blocks as generated, before anything is planted.
    std::size_t n = 0;
    // The same range as forest_needs_chunk: a window of 0..9 covers buffer chunks 0..13, with two
    // margin chunks on either side.
    for (int i = w.x_first; i <= w.x_last + 4; ++i) {
      for (int j = w.z_first; j <= w.z_last + 4; ++j) {
        const int cx = rx * kRegionChunks + i - kBufferMargin;
        const int cz = rz * kRegionChunks + j - kBufferMargin;
        if (!ctx.rect.contains(cx, cz)) continue;
        // spots_ only grows; n counts this region's entries, and any left over from a larger
        // region stay out of the span below.
        if (spots_.size() <= n) spots_.emplace_back();
        finder_->find(buf.at(i, j).blocks, columns_[static_cast<std::size_t>(i * kBufferChunks + j)], cx, cz, spots_[n],
                      scratch_);
        ++n;
      }
    }
    ctx.check_stop();
    decorate_chunks(PlantSite{buf, rx, rz}, std::span<const ChunkSpots>(spots_.data(), n));
    // Covering comes after planting, so the snow falls on what then tops the column; a snow layer
    // laid before find would hide the grass from it.
    for (int i = w.x_first; i <= w.x_last + 4; ++i) {
      for (int j = w.z_first; j <= w.z_last + 4; ++j) {
        cover_cold_columns(buf.at(i, j).blocks, columns_[static_cast<std::size_t>(i * kBufferChunks + j)]);
      }
    }
  }

 private:
  void ensure_job_state(const JobContext& ctx) {
    if (!providers_) providers_ = std::make_unique<ProviderPool>(original_provider_seed(ctx.seed_low));
    if (!finder_) finder_ = std::make_unique<ForestSpots>(s_, ctx.seed, wall_inner_rect(ctx.rect, border_));
  }

  // The chunk's terrain and its column data.
  void make_chunk(int cx, int cz, std::uint8_t* blocks, ColumnData& columns) {
    ProviderPool::Lease provider = providers_->borrow();
    make_forest_chunk(*provider, cx, cz, blocks, columns);
  }

  // Chunk (0, 0) alone, without border or decoration, into the buffer's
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

  const ForestSettings& s_;
  const BorderSettings& border_;
  std::unique_ptr<ProviderPool> providers_;
  std::unique_ptr<ForestSpots> finder_;
  // Given the same test as needs_chunk, so its user counts match the regions that generate the
  // chunk.
  MarginChunkCache cache_{forest_needs_chunk};
  std::vector<ColumnData> columns_ = std::vector<ColumnData>(kBufferChunks * kBufferChunks);
  std::vector<ChunkSpots> spots_;  // one region's, reused
  NoiseArray scratch_;
};

}  // namespace

std::unique_ptr<WorldWorker> make_forest_worker(const ForestSettings& settings, const BorderSettings& border) {
  return std::make_unique<ForestWorker>(settings, border);
}

}  // namespace ardoven

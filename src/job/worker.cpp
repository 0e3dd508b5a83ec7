/*
 * Runs the default job body, in which one region buffer serves first the pre-pass and then the
 * region loop.
 */
#include "job/worker.h"

namespace ardoven {

void WorldWorker::count_and_widen(JobContext& ctx) {
  const ChunkRect widened = ctx.rect.widened(ctx.widening);
  const std::int64_t n = static_cast<std::int64_t>(widened.width()) * widened.length();
  ctx.post(kMsgChunkCount, JobContext::kThreadNumber, static_cast<std::int32_t>(n));
  ctx.rect = widened;
}

void WorldWorker::run(JobContext& ctx, JobOutput& out) {
  announce(ctx);
  count_and_widen(ctx);
  RegionBuffer buffer(LightStorage::Lent);  // the region loop lends it light arrays
  // Seeded before the pre-pass, so that random draws there already start from the job's seed.
  ctx.sysrand.seed(static_cast<std::uint32_t>(ctx.seed_low));
  prepass(ctx, buffer);
  ctx.post(kMsgBusy, 1, 0);
  run_region_loop(ctx, *this, out, buffer);
}

}  // namespace ardoven

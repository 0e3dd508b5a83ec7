#pragma once
// A world type's worker: the generation job's thread body. The default run()
// follows the common skeleton: announce, post the chunk count, widen the
// rectangle, seed the system random generator, pre-pass, the region loop.
#include "job/job_context.h"
#include "job/region_pipeline.h"

namespace ardoven {

class WorldWorker : public RegionSteps {
 public:
  // Step 1: messages before the chunk count (for example 1328 (9999, 9999)).
  virtual void announce(JobContext&) {}
  // Step 7: whole-map pre-pass; `scratch` is the job's region buffer, which
  // the region loop clears and reuses afterwards.
  virtual void prepass(JobContext&, RegionBuffer& /*scratch*/) {}
  // The whole worker body. Throws JobStopped / JobFailed; the caller posts
  // 1325 and cleans up.
  virtual void run(JobContext& ctx, JobOutput& out);

 protected:
  // Skeleton steps 2 and 4: posts 1326 with the widened chunk count and
  // widens ctx.rect by ctx.widening.
  static void count_and_widen(JobContext& ctx);
};

}  // namespace ardoven

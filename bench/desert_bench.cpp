// Desert scaling: site selection, the oasis shapes and the object list grow
// with the map, and the job time per chunk should not.
//
//   ardoven_bench --benchmark_filter=Desert
//
// Compare the "per_chunk" counters of the 64 x 64 and 256 x 256 runs. The
// 1024 x 1024 map's time and peak memory are measured on the command line:
//   /usr/bin/time -v ardoven-cli generate --type desert --size 1024 ...
#include <benchmark/benchmark.h>

#include <atomic>

#include "bench_support.h"
#include "job/job_context.h"
#include "job/region_pipeline.h"
#include "worlds/desert/desert.h"
#include "worlds/desert/desert_sites.h"

namespace ardoven {
namespace {

DesertSettings bench_settings(int size) {
  DesertSettings s;
  s.map_width = size;
  s.map_length = size;
  s.villages = 1;
  s.oasis_count = 100;
  return s;
}

// The pre-pass alone: the coarse map, the sites and their refinement.
void BM_DesertSites(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  NullSink sink;
  std::atomic<bool> stop{false};
  const DesertNoise noise(4242);
  for (auto _ : state) {
    JobContext ctx(sink, stop, nullptr);
    ColourMap coarse = desert_coarse_map(ctx, noise, size, size);
    DesertSites sites = select_desert_sites(coarse, 100, 9, noise.s());
    ColourMap oasis_strip, village_strip;
    refine_desert_sites(ctx, noise, oasis_strip, sites.sites, sites.oases, false, size, size);
    refine_desert_sites(ctx, noise, village_strip, sites.sites, sites.villages, true, size, size);
    benchmark::DoNotOptimize(sites.sites.data());
    state.counters["sites"] = static_cast<double>(sites.sites.size());
    state.counters["oases"] = static_cast<double>(sites.oases.size());
    state.counters["villages"] = static_cast<double>(sites.villages.size());
  }
  bench::report_per_chunk(state, size);
}
BENCHMARK(BM_DesertSites)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(1);

// The whole job on one thread: pre-pass, dunes, oases, objects, villages,
// lighting, serialising and writing the region files.
void BM_DesertJob(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const DesertSettings s = bench_settings(size);
  const BorderSettings border;
  bench::run_whole_job(state, "desert", size, 4242, [&] { return make_desert_worker(s, border); });
}
BENCHMARK(BM_DesertJob)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace ardoven

// BioSpheres scaling: the whole job should cost the same per chunk on small
// and large maps (the pair tests and neighbour searches use grids, and the
// feature step acts only on the spots of the region's own buffer).
//
//   ardoven_bench --benchmark_filter=Biospheres
//
// Compare the "per_chunk" counters of the 64 x 64 and 256 x 256 runs. The
// 1024 x 1024 map's time and peak memory are measured on the command line:
//   /usr/bin/time -v ardoven-cli generate -q --type biospheres --size 1024 ...
#include <benchmark/benchmark.h>

#include <atomic>

#include "bench_support.h"
#include "job/job_context.h"
#include "job/region_pipeline.h"
#include "worlds/biospheres/biospheres.h"
#include "worlds/biospheres/biospheres_layout.h"

namespace ardoven {
namespace {

BiospheresSettings bench_settings(int size, bool underwater) {
  BiospheresSettings s;
  s.map_width = size;
  s.map_length = size;
  s.underwater = underwater ? 1 : 0;
  s.skyholes = underwater ? 1 : 0;
  return s;
}

// The pre-pass alone: spheres, bridges, ore spheres, biomes, lakes.
void BM_BiospheresPrepass(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const BiospheresSettings s = bench_settings(size, false);
  NullSink sink;
  std::atomic<bool> stop{false};
  for (auto _ : state) {
    JobContext ctx(sink, stop, nullptr);
    ctx.sysrand.seed(12345);
    const TerrainNoise terrain(12345, true);
    BiospheresPlan plan = plan_biospheres(ctx, s, BorderSettings{}, ChunkRect::centred(size, size), terrain);
    benchmark::DoNotOptimize(plan.spheres.data());
  }
  bench::report_per_chunk(state, size);
}
BENCHMARK(BM_BiospheresPrepass)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(1);

// The whole job on one thread: pre-pass, filling, features, coal, finish,
// lighting, serialising and writing the region files.
void BM_BiospheresJob(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const BiospheresSettings s = bench_settings(size, state.range(1) != 0);
  const BorderSettings border;
  bench::run_whole_job(state, "biospheres", size, 12345, [&] { return make_biospheres_worker(s, border); });
}
BENCHMARK(BM_BiospheresJob)->ArgsProduct({{64, 256}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace ardoven

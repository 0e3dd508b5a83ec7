// Planetoids scaling: the whole-map pre-pass and the whole job should cost
// the same per chunk on small and large maps (the collision tests and the
// feature step use spatial indexes instead of walking the whole map).
//
//   ardoven_bench --benchmark_filter=Planetoids
//
// Compare the "per_chunk" counters of the 64 x 64 and 256 x 256 runs.
#include <benchmark/benchmark.h>

#include <atomic>

#include "bench_support.h"
#include "job/job_context.h"
#include "job/region_pipeline.h"
#include "worlds/planetoids/planetoids.h"
#include "worlds/planetoids/planetoids_layout.h"

namespace ardoven {
namespace {

PlanetoidsSettings bench_settings(int size, std::uint8_t type) {
  PlanetoidsSettings s;
  s.map_width = size;
  s.map_length = size;
  s.planet_type = type;
  s.map_type = kWaterBelow;
  s.ground_level = 10;
  return s;
}

// The pre-pass alone: planet draws, bounds, both collision tests, materials.
void BM_PlanetoidsPrepass(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const PlanetoidsSettings s = bench_settings(size, static_cast<std::uint8_t>(state.range(1)));
  const BorderSettings border;
  NullSink sink;
  std::atomic<bool> stop{false};
  for (auto _ : state) {
    JobContext ctx(sink, stop, nullptr);
    ctx.sysrand.seed(12345);
    std::vector<Planet> planets = place_planets(ctx, s, border, ChunkRect::centred(size, size));
    assign_materials(ctx.sysrand, planets);
    benchmark::DoNotOptimize(planets.data());
  }
  bench::report_per_chunk(state, size);
}
BENCHMARK(BM_PlanetoidsPrepass)
    ->ArgsProduct({{64, 256, 1024}, {kPlanetSphere, kPlanetCube}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The whole job on one thread: pre-pass, filling, trees and snow, lighting,
// serialising and writing the region files.
void BM_PlanetoidsJob(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const PlanetoidsSettings s = bench_settings(size, static_cast<std::uint8_t>(state.range(1)));
  const BorderSettings border;
  bench::run_whole_job(state, "planetoids", size, 12345, [&] { return make_planetoids_worker(s, border); });
}
BENCHMARK(BM_PlanetoidsJob)
    ->ArgsProduct({{64, 256}, {kPlanetSphere, kPlanetCube}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace ardoven

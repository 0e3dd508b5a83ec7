// Planetoids scaling: the whole-map pre-pass and the whole job should cost
// the same per chunk on small and large maps (the collision tests and the
// feature step use spatial indexes instead of walking the whole map).
//
//   ardoven_bench --benchmark_filter=Planetoids
//
// Compare the "per_chunk" counters of the 64 x 64 and 256 x 256 runs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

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

void report_per_chunk(benchmark::State& state, int size) {
  const double chunks = static_cast<double>(size) * size;
  state.counters["chunks"] = chunks;
  state.counters["per_chunk"] = benchmark::Counter(chunks * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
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
  report_per_chunk(state, size);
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
  const auto folder =
      std::filesystem::temp_directory_path() / ("ardoven-bench-planetoids-" + std::to_string(::getpid()));
  NullSink sink;
  std::atomic<bool> stop{false};
  for (auto _ : state) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    JobContext ctx(sink, stop, nullptr);
    ctx.rect = ChunkRect::centred(size, size);
    ctx.seed = 12345;
    ctx.seed_low = 12345;
    JobOutput out(folder);
    make_planetoids_worker(s, border)->run(ctx, out);
  }
  std::filesystem::remove_all(folder);
  report_per_chunk(state, size);
}
BENCHMARK(BM_PlanetoidsJob)
    ->ArgsProduct({{64, 256}, {kPlanetSphere, kPlanetCube}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace ardoven

// Flat map: the per-chunk fill that every chunk of a map runs, and the
// structure culling over crowded maps.
#include <benchmark/benchmark.h>

#include <atomic>
#include <random>
#include <vector>

#include "job/job_context.h"
#include "job/region_buffer.h"
#include "worlds/flat/flat.h"
#include "worlds/flat/flat_structures.h"

namespace ardoven {
namespace {

void BM_FillFlatChunk(benchmark::State& state) {
  FlatmapSettings settings;
  OwnedChunk chunk;
  for (auto _ : state) {
    fill_flat_chunk(settings, chunk.chunk());
    benchmark::DoNotOptimize(chunk.chunk().blocks);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FillFlatChunk);

// The whole per-chunk step without structures: fill, border, height map.
void BM_FlatGenerateChunk(benchmark::State& state) {
  FlatmapSettings settings;
  BorderSettings border;
  border.border_kind = 1;  // a wall, so the border step does some work on edge chunks
  NullSink sink;
  std::atomic<bool> stop{false};
  JobContext ctx(sink, stop, nullptr);
  ctx.rect = ChunkRect::centred(64, 64);
  FlatWorker worker(settings, border, nullptr);
  static RegionBuffer buf;
  int k = 0;
  for (auto _ : state) {
    const int i = k % kBufferChunks, j = (k / kBufferChunks) % kBufferChunks;
    worker.generate_chunk(ctx, buf, 0, 0, i, j, false);
    ++k;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FlatGenerateChunk);

std::vector<ardoven_structure> crowded_map(int count) {
  std::mt19937 gen(7);
  std::vector<ardoven_structure> list;
  const int side = 16 * 1024;  // a 1024 x 1024-chunk map
  for (int k = 0; k < count; ++k) {
    ardoven_structure s{};
    s.kind = static_cast<std::uint8_t>(gen() % 5);
    s.x1 = static_cast<std::int32_t>(gen() % side) - side / 2;
    s.z1 = static_cast<std::int32_t>(gen() % side) - side / 2;
    s.x2 = s.x1 + 5 + static_cast<std::int32_t>(gen() % 60);
    s.z2 = s.z1 + 5 + static_cast<std::int32_t>(gen() % 60);
    s.y1 = 64;
    s.y2 = 64 + static_cast<std::int32_t>(gen() % 20);
    list.push_back(s);
  }
  return list;
}

void BM_CullOverlappingRectangles(benchmark::State& state) {
  const std::vector<ardoven_structure> proposed = crowded_map(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<ardoven_structure> list = proposed;
    SystemRandom rnd(1);
    cull_overlapping_rectangles(list, rnd);
    benchmark::DoNotOptimize(list.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CullOverlappingRectangles)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ardoven

// Original Map: the terrain of one chunk (shape and surface), the carvers
// alone, a whole chunk, and a whole 64 x 64 map on one thread and on the
// pool. Items are chunks.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "core/job_context.h"
#include "core/region_pipeline.h"
#include "core/thread_pool.h"
#include "original/chunk_provider.h"
#include "original/original_worker.h"

namespace ardoven {
namespace {

constexpr std::int64_t kSeed = 2102363;

// Walks chunk positions over a 64 x 64 area so that the biome cache and the
// noise see fresh chunks.
struct ChunkWalk {
  int k = 0;
  void next(int& cx, int& cz) {
    cx = k % 64 - 32;
    cz = (k / 64) % 64 - 32;
    ++k;
  }
};

void BM_OriginalTerrain(benchmark::State& state) {
  ChunkProviderGenerate p(kSeed);
  std::vector<std::uint8_t> blocks(kChunkBlocks);
  ChunkWalk walk;
  for (auto _ : state) {
    int cx, cz;
    walk.next(cx, cz);
    p.SeedChunk(cx, cz);
    p.GenerateTerrain(cx, cz, blocks.data());
    p.ReplaceSurface(cx, cz, blocks.data());
    benchmark::DoNotOptimize(blocks.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OriginalTerrain)->Unit(benchmark::kMillisecond);

void BM_OriginalCavesAndRavines(benchmark::State& state) {
  ChunkProviderGenerate p(kSeed);
  std::vector<std::uint8_t> terrain(kChunkBlocks);
  std::vector<std::uint8_t> blocks(kChunkBlocks);
  ChunkWalk walk;
  for (auto _ : state) {
    int cx, cz;
    walk.next(cx, cz);
    state.PauseTiming();
    p.SeedChunk(cx, cz);
    p.GenerateTerrain(cx, cz, terrain.data());
    p.ReplaceSurface(cx, cz, terrain.data());
    blocks = terrain;
    state.ResumeTiming();
    p.Carve(cx, cz, blocks.data());
    benchmark::DoNotOptimize(blocks.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OriginalCavesAndRavines)->Unit(benchmark::kMillisecond);

void BM_OriginalChunk(benchmark::State& state) {
  ChunkProviderGenerate p(kSeed);
  std::vector<std::uint8_t> blocks(kChunkBlocks);
  ChunkWalk walk;
  for (auto _ : state) {
    int cx, cz;
    walk.next(cx, cz);
    p.ProvideChunk(blocks.data(), cx, cz);
    benchmark::DoNotOptimize(blocks.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OriginalChunk)->Unit(benchmark::kMillisecond);

// A whole 64 x 64 map: generation (with margins), lighting, serialisation,
// compression and region files. Argument: threads (1 = no pool).
void BM_OriginalMap64(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  const auto folder = std::filesystem::temp_directory_path() / ("ardoven_bench_original_" + std::to_string(getpid()));
  OriginalmapSettings settings;
  settings.map_width = 64;
  settings.map_length = 64;
  settings.seed = kSeed;
  const BorderSettings border;
  for (auto _ : state) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    NullSink sink;
    std::atomic<bool> stop{false};
    std::unique_ptr<ThreadPool> pool;
    if (threads > 1) pool = std::make_unique<ThreadPool>(threads);
    JobContext ctx(sink, stop, pool.get());
    ctx.rect = ChunkRect::centred(64, 64);
    ctx.seed = kSeed;
    ctx.seed_low = static_cast<std::int32_t>(kSeed);
    JobOutput out(folder);
    auto worker = make_original_worker(settings, border);
    worker->run(ctx, out);
  }
  std::filesystem::remove_all(folder);
  // 4 regions of 36 x 36 generated chunks each.
  state.SetItemsProcessed(state.iterations() * 4 * 36 * 36);
  state.counters["map_chunks"] = 64 * 64;
}
BENCHMARK(BM_OriginalMap64)->Arg(1)->Arg(2)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace ardoven

// Original Map: the terrain of one chunk (shape and surface), the carvers
// alone, a whole chunk, and a whole 64 x 64 map on one thread and on the
// pool. Items are chunks.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "format/compression.h"
#include "format/file_io.h"
#include "job/job_context.h"
#include "job/lighting.h"
#include "job/region_pipeline.h"
#include "job/thread_pool.h"
#include "terrain/chunk_provider.h"
#include "worlds/original/original_worker.h"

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

// Writes an Original Map of size x size chunks (seed kSeed) into `folder`,
// emptied first; threads 1 runs without a pool.
void write_original_map(const std::filesystem::path& folder, int size, int threads) {
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  OriginalmapSettings settings;
  settings.map_width = size;
  settings.map_length = size;
  settings.seed = kSeed;
  const BorderSettings border;
  NullSink sink;
  std::atomic<bool> stop{false};
  std::unique_ptr<ThreadPool> pool;
  if (threads > 1) pool = std::make_unique<ThreadPool>(threads);
  JobContext ctx(sink, stop, pool.get());
  ctx.rect = ChunkRect::centred(size, size);
  ctx.seed = kSeed;
  ctx.seed_low = static_cast<std::int32_t>(kSeed);
  JobOutput out(folder);
  make_original_worker(settings, border)->run(ctx, out);
}

std::filesystem::path bench_folder(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("ardoven_bench_" + name + "_" + std::to_string(getpid()));
}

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
  const auto folder = bench_folder("original");
  for (auto _ : state) write_original_map(folder, 64, static_cast<int>(state.range(0)));
  std::filesystem::remove_all(folder);
  // The plain region loop's count: 4 regions of 36 x 36 chunks.
  state.SetItemsProcessed(state.iterations() * 4 * 36 * 36);
  state.counters["map_chunks"] = 64 * 64;
}
BENCHMARK(BM_OriginalMap64)->Arg(1)->Arg(2)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The speed goal of the Original Map on two threads:
//   ratio = map time / (4 x 36 x 36 chunks x one core's time per chunk),
// 4 x 36 x 36 being the chunks that the plain region loop generates for a
// 64 x 64 map (its four in-map windows with two chunks of margin). This
// machine's speed drifts by a third from minute to minute, so each iteration
// times the chunk just before and just after the map, 512 chunks of the
// map's area each time on fresh providers, and takes the mean:
// - ratio: both cores make chunks at once (each on its own provider), and a
//   core's time per chunk is the wall time x 2 / chunks. This is the speed
//   a core has while the map is made.
// - ratio_alone: one core makes chunks and the other idles. On this virtual
//   machine the two chunk times differ by up to 20%, either way round.
// Run it with --benchmark_repetitions and read the medians.
void BM_OriginalMap64Ratio(benchmark::State& state) {
  const auto folder = bench_folder("ratio");
  constexpr int kSampleChunks = 512;
  constexpr int kMapChunksGenerated = 4 * 36 * 36;
  const std::int64_t provider_seed = original_provider_seed(static_cast<std::int32_t>(kSeed));
  // Makes `count` chunks of the walk from chunk `first` on.
  auto make_chunks = [&](int first, int count) {
    ChunkProviderGenerate p(provider_seed);
    std::vector<std::uint8_t> blocks(kChunkBlocks);
    ChunkWalk walk{first};
    for (int n = 0; n < count; ++n) {
      int cx, cz;
      walk.next(cx, cz);
      p.ProvideChunk(blocks.data(), cx, cz);
      benchmark::DoNotOptimize(blocks.data());
    }
  };
  // Seconds per chunk for one core alone, and for each of two busy cores
  // (each makes its own rows of the area, as a region's two halves are).
  auto time_alone = [&] {
    const auto t0 = std::chrono::steady_clock::now();
    make_chunks(0, kSampleChunks);
    return seconds_since(t0) / kSampleChunks;
  };
  auto time_paired = [&] {
    const auto t0 = std::chrono::steady_clock::now();
    std::thread other(make_chunks, 32 * 64, kSampleChunks / 2);
    make_chunks(0, kSampleChunks / 2);
    other.join();
    return seconds_since(t0) * 2 / kSampleChunks;
  };
  double ratio_sum = 0, ratio_alone_sum = 0, paired_ms_sum = 0, alone_ms_sum = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const double paired_before = time_paired();
    const double alone_before = time_alone();
    state.ResumeTiming();

    const auto m0 = std::chrono::steady_clock::now();
    write_original_map(folder, 64, 2);
    const double map_seconds = seconds_since(m0);

    state.PauseTiming();
    const double alone = (alone_before + time_alone()) / 2;
    const double paired = (paired_before + time_paired()) / 2;  // in the opposite order
    state.ResumeTiming();
    ratio_sum += map_seconds / (kMapChunksGenerated * paired);
    ratio_alone_sum += map_seconds / (kMapChunksGenerated * alone);
    paired_ms_sum += paired * 1e3;
    alone_ms_sum += alone * 1e3;
  }
  std::filesystem::remove_all(folder);
  const double n = static_cast<double>(state.iterations());
  state.counters["ratio"] = ratio_sum / n;
  state.counters["ratio_alone"] = ratio_alone_sum / n;
  state.counters["chunk_ms"] = paired_ms_sum / n;
  state.counters["chunk_ms_alone"] = alone_ms_sum / n;
}
BENCHMARK(BM_OriginalMap64Ratio)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// Writes a 32 x 32 Original Map and returns its chunk records, uncompressed,
// as the region pipeline hands them to the compressor.
std::vector<std::vector<std::uint8_t>> original_chunk_records() {
  const auto folder = bench_folder("records");
  write_original_map(folder, 32, 1);

  std::vector<std::vector<std::uint8_t>> records;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.path().extension() != ".mcr") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (int slot = 0; slot < 1024; ++slot) {
      const std::size_t sector = (std::size_t{file[slot * 4]} << 16) | (file[slot * 4 + 1] << 8) | file[slot * 4 + 2];
      if (sector == 0) continue;
      const std::uint8_t* p = file.data() + sector * 4096;
      const std::size_t length = (std::size_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
      std::vector<std::uint8_t> record;
      if (zlib_inflate(p + 5, length - 1, 1 << 20, record)) records.push_back(std::move(record));
    }
  }
  std::filesystem::remove_all(folder);
  return records;
}

// Compression of real Original Map chunk records (lit) at each zlib level;
// compressed_bytes is the mean size, sectors the mean 4 KiB sectors a record
// takes in a region file.
void BM_CompressOriginalChunk(benchmark::State& state) {
  static const auto records = original_chunk_records();
  ChunkCompressor compressor(static_cast<int>(state.range(0)));
  std::vector<std::uint8_t> compressed;
  std::size_t k = 0, total = 0, sectors = 0, count = 0;
  for (auto _ : state) {
    const auto& record = records[k++ % records.size()];
    compressor.compress(record.data(), record.size(), compressed);
    total += compressed.size();
    sectors += (compressed.size() + 5 + 4095) / 4096;
    ++count;
    benchmark::DoNotOptimize(compressed.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["compressed_bytes"] = static_cast<double>(total) / static_cast<double>(count);
  state.counters["sectors"] = static_cast<double>(sectors) / static_cast<double>(count);
}
BENCHMARK(BM_CompressOriginalChunk)->DenseRange(1, 9)->Unit(benchmark::kMicrosecond);

// Lighting of a whole Original Map region (one margin chunk around it, as
// the worker generates): caves reach down to the lava at y 10, so block
// light has many sources.
void BM_OriginalRegionLighting(benchmark::State& state) {
  static const std::unique_ptr<RegionBuffer> region = [] {
    auto buf = std::make_unique<RegionBuffer>();
    ChunkProviderGenerate p(kSeed);
    for (int i = 1; i <= 34; ++i)
      for (int j = 1; j <= 34; ++j) p.ProvideChunk(buf->at(i, j).blocks, i - 2, j - 2);
    return buf;
  }();
  const bool sky = state.range(0) == 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < kBufferChunks; ++i)
      for (int j = 0; j < kBufferChunks; ++j) std::memset(region->at(i, j).block_light_nibbles, 0, kChunkNibbleBytes);
    state.ResumeTiming();
    if (sky)
      calc_sky_light(*region, 0, 0, 31, 31);
    else
      calc_block_light(*region, 0, 0, 31, 31);
  }
}
BENCHMARK(BM_OriginalRegionLighting)->ArgName("block")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ardoven

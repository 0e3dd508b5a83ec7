#pragma once
// What the world types' scaling benchmarks share: the per-chunk counters and
// the whole job on one thread.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "job/job_context.h"
#include "job/region_pipeline.h"
#include "job/worker.h"

namespace ardoven::bench {

// Counters "chunks" (of a size x size map) and "per_chunk" (time per chunk).
inline void report_per_chunk(benchmark::State& state, int size) {
  const double chunks = static_cast<double>(size) * size;
  state.counters["chunks"] = chunks;
  state.counters["per_chunk"] = benchmark::Counter(chunks * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The whole job of a size x size map on one thread, a fresh worker and
// folder each iteration: pre-pass, the region loop, lighting, serialising and
// writing the region files. The folder ("ardoven-bench-<name>-<pid>" in the
// temporary folder) is removed afterwards.
inline void run_whole_job(benchmark::State& state, const std::string& name, int size, std::int32_t seed,
                          const std::function<std::unique_ptr<WorldWorker>()>& make_worker) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("ardoven-bench-" + name + "-" + std::to_string(::getpid()));
  NullSink sink;
  std::atomic<bool> stop{false};
  for (auto _ : state) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    JobContext ctx(sink, stop, nullptr);
    ctx.rect = ChunkRect::centred(size, size);
    ctx.seed = seed;
    ctx.seed_low = seed;
    JobOutput out(folder);
    make_worker()->run(ctx, out);
  }
  std::filesystem::remove_all(folder);
  report_per_chunk(state, size);
}

}  // namespace ardoven::bench

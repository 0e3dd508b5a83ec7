// A flat 64 x 64 map end to end, and what zlib alone needs to compress the
// same map's chunk records on one core: the pipeline's target is a fraction
// of the latter.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "format/compression.h"
#include "job/job.h"
#include "worlds/generate.h"

namespace ardoven {
namespace {

std::filesystem::path bench_folder() {
  auto dir = std::filesystem::temp_directory_path() / "ardoven-bench-flat";
  std::filesystem::create_directories(dir);
  return dir;
}

JobResult generate_flat(int size, int threads, const std::string& name) {
  AllSettings s;
  s.general.map_width = s.general.map_length = size;
  s.general.seed = 1;
  s.general.map_name = name;
  std::string error;
  auto request = prepare_job(s, bench_folder(), threads, nullptr, error);
  request->overwrite_confirmed = true;  // every iteration rewrites the same map
  NullSink sink;
  auto job = Job::start(std::move(*request), sink, error);
  return job->wait();
}

void BM_FlatMap64(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const JobResult r = generate_flat(64, threads, "Flat64");
    if (r.status != JobStatus::Complete) state.SkipWithError(r.error.c_str());
  }
  state.SetItemsProcessed(state.iterations() * 64 * 64);
}
BENCHMARK(BM_FlatMap64)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The chunk records of the map, read back from its region files.
std::vector<std::vector<std::uint8_t>> records_of(const std::filesystem::path& map) {
  std::vector<std::vector<std::uint8_t>> records;
  for (const auto& entry : std::filesystem::directory_iterator(map / "region")) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    for (int k = 0; k < 1024; ++k) {
      const std::size_t at = static_cast<std::size_t>(k) * 4;
      const std::uint32_t loc = (file[at] << 24) | (file[at + 1] << 16) | (file[at + 2] << 8) | file[at + 3];
      if (loc == 0) continue;
      const std::size_t off = static_cast<std::size_t>(loc >> 8) * 4096;
      const std::uint32_t len = (file[off] << 24) | (file[off + 1] << 16) | (file[off + 2] << 8) | file[off + 3];
      std::vector<std::uint8_t> record;
      zlib_inflate(file.data() + off + 5, len - 1, 1 << 20, record);
      records.push_back(std::move(record));
    }
  }
  return records;
}

void BM_FlatMap64ZlibAlone(benchmark::State& state) {
  generate_flat(64, 2, "Flat64Records");
  const auto records = records_of(bench_folder() / "Flat64Records");
  ChunkCompressor zlib(-1);  // zlib's default level
  std::vector<std::uint8_t> out;
  for (auto _ : state) {
    for (const auto& r : records) zlib.compress(r.data(), r.size(), out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(records.size()));
}
BENCHMARK(BM_FlatMap64ZlibAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace ardoven

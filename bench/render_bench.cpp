// Rendering a map against its floor: a 64 x 64 Original Map drawn from its
// region files (read, inflate, decode, draw) on one and two threads, and
// zlib inflating the same chunk records alone on one thread. The render on
// two threads should take no longer than the inflating on one.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "format/region_listing.h"
#include "format/region_reader.h"
#include "job/message_queue.h"
#include "picture/png_image.h"
#include "render/map_render.h"
#include "worlds/generate.h"

namespace ardoven {
namespace {

// The map is generated once per run (about half a minute) and kept in the
// temporary folder for later runs.
const std::filesystem::path& original_map() {
  static const std::filesystem::path map = [] {
    const auto dir = std::filesystem::temp_directory_path() / "ardoven-bench-render";
    const auto folder = dir / "Original64";
    if (std::filesystem::exists(folder / "level.dat")) return folder;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    AllSettings s;
    s.world_type = 1;
    s.general.map_width = s.general.map_length = 64;
    s.general.seed = 42;
    s.general.map_name = "Original64";
    std::string error;
    auto request = prepare_job(s, dir, 2, nullptr, error);
    if (!request) throw std::runtime_error(error);
    RecordingSink sink;
    auto job = Job::start(std::move(*request), sink, error);
    if (!job || job->wait().status != JobStatus::Complete) throw std::runtime_error("cannot generate the map");
    return folder;
  }();
  return map;
}

// The floor: every chunk record of the map inflated on one thread, from
// region files already in memory.
void BM_InflateOriginal64(benchmark::State& state) {
  std::vector<RegionReader> regions;
  for (const auto& f : list_region_files(original_map())) regions.push_back(RegionReader::open(f.path));
  ChunkInflater inflater;
  std::vector<std::uint8_t> nbt;
  std::int64_t chunks = 0;
  for (auto _ : state) {
    for (const auto& region : regions) {
      for (const auto& entry : region.chunks()) {
        read_chunk_nbt(region, entry, inflater, nbt);
        benchmark::DoNotOptimize(nbt.data());
        ++chunks;
      }
    }
  }
  state.SetItemsProcessed(chunks);
}
BENCHMARK(BM_InflateOriginal64)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole picture: files read, records inflated and decoded, columns drawn
// and shaded. Argument: threads.
void BM_RenderOriginal64(benchmark::State& state) {
  const RenderOptions options{RenderView::Top, 1, 64, static_cast<int>(state.range(0))};
  std::int64_t chunks = 0;
  for (auto _ : state) {
    const MapPicture p = render_map(original_map(), options);
    if (!p.damage.empty() || p.chunks != 64 * 64) state.SkipWithError("the map did not render whole");
    chunks += p.chunks;
  }
  state.SetItemsProcessed(chunks);
}
BENCHMARK(BM_RenderOriginal64)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Writing the 1024 x 1024 picture as PNG (single-threaded, after drawing).
void BM_EncodePngOriginal64(benchmark::State& state) {
  const MapPicture p = render_map(original_map(), {RenderView::Top, 1, 64, 2});
  for (auto _ : state) benchmark::DoNotOptimize(encode_png(p.width, p.height, p.rgba).size());
}
BENCHMARK(BM_EncodePngOriginal64)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace ardoven

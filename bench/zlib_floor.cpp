// What zlib alone needs for a map: every chunk record of MAP_FOLDER's region
// files compressed once, on one thread, at zlib's default level. The records
// are read back and inflated first (not timed). Prints the seconds taken,
// the best of REPEATS passes (default 1), for the whole-process benchmark
// script to set against the time of the job that wrote them.
//
// With --inflate it times inflating the records instead (as read from the
// files, already in memory): the floor of drawing the map, which must
// inflate every record (bench/render_process.sh).
//
// Usage: zlib_floor [--inflate] MAP_FOLDER [REPEATS]
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "format/compression.h"
#include "format/region_listing.h"
#include "format/region_reader.h"

namespace {

using namespace ardoven;

// Inflates every record of the map once per pass, one thread, the output
// buffer reused as a reader would; prints the best pass's seconds.
int inflate_floor(const char* map, int repeats) {
  std::vector<RegionReader> regions;
  for (const RegionFileRef& file : list_region_files(map)) regions.push_back(RegionReader::open(file.path));
  ChunkInflater inflater;
  std::vector<std::uint8_t> out;
  double best = 0;
  std::size_t records = 0;
  for (int r = 0; r < repeats; ++r) {
    records = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const RegionReader& region : regions) {
      for (const RegionChunkEntry& entry : region.chunks()) {
        read_chunk_nbt(region, entry, inflater, out);
        ++records;
      }
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (r == 0 || s < best) best = s;
  }
  if (records == 0) {
    std::fprintf(stderr, "zlib_floor: no chunk records in %s\n", map);
    return 1;
  }
  std::printf("%.4f\n", best);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool inflate = argc > 1 && std::string(argv[1]) == "--inflate";
  if (inflate) --argc, ++argv;
  if (argc < 2) {
    std::fprintf(stderr, "Usage: zlib_floor [--inflate] MAP_FOLDER [REPEATS]\n");
    return 2;
  }
  try {
    const int repeats = argc > 2 ? std::stoi(argv[2]) : 1;
    if (inflate) return inflate_floor(argv[1], repeats);
    std::vector<std::vector<std::uint8_t>> records;
    ChunkInflater inflater;
    for (const RegionFileRef& file : list_region_files(argv[1])) {
      const RegionReader region = RegionReader::open(file.path);
      for (const RegionChunkEntry& entry : region.chunks()) {
        records.emplace_back();
        read_chunk_nbt(region, entry, inflater, records.back());
      }
    }
    if (records.empty()) {
      std::fprintf(stderr, "zlib_floor: no chunk records in %s\n", argv[1]);
      return 1;
    }
    ChunkCompressor zlib(-1);  // zlib's default level
    std::vector<std::uint8_t> out;
    double best = 0;
    for (int r = 0; r < repeats; ++r) {
      const auto start = std::chrono::steady_clock::now();
      for (const auto& record : records) zlib.compress(record.data(), record.size(), out);
      const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (r == 0 || s < best) best = s;
    }
    std::printf("%.4f\n", best);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zlib_floor: %s\n", e.what());
    return 1;
  }
}

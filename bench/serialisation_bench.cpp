// Chunk output costs: building the chunk record, compressing it, and a whole
// region of 1024 chunks serialised, compressed and assembled on one thread.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "format/chunk_nbt.h"
#include "format/compression.h"
#include "format/region_file.h"
#include "job/region_buffer.h"

namespace ardoven {
namespace {

// A flat-map chunk: bedrock, stone to y 59, dirt to 62, grass at 63, air
// above with full sky light, height map 64.
void fill_flat(Chunk& c) {
  for (int x = 0; x < 16; ++x) {
    for (int z = 0; z < 16; ++z) {
      // A column's 128 blocks lie next to each other in y order, so one pointer to y 0 reaches
      // them all and each layer is a single memset.
      std::uint8_t* col = c.blocks + block_index(x, 0, z);
      col[0] = 7;
      std::memset(col + 1, 1, 59);
      std::memset(col + 60, 3, 3);
      col[63] = 2;
      // 64 nibbles starting at y 64 reach up to y 127, the top of the world.
      fill_nibbles(c.sky_light_nibbles, block_index(x, 64, z), 64, 15);
      // The height map holds the y just above the top block: grass at 63 gives 64.
      c.height_map[column_index(x, z)] = 64;
    }
  }
}

void BM_SerialiseChunk(benchmark::State& state) {
  OwnedChunk owned;
  fill_flat(owned.chunk());
  std::vector<std::uint8_t> record;
  for (auto _ : state) {
    write_chunk_nbt(3, -4, owned.chunk(), true, record);
    benchmark::DoNotOptimize(record.data());
  }
  state.SetItemsProcessed(state.iterations());
  // Every pass writes the same chunk at the same position, so the last record's size stands for
  // each of them.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(record.size()));
}
BENCHMARK(BM_SerialiseChunk);

void BM_CompressFlatChunk(benchmark::State& state) {
  OwnedChunk owned;
  fill_flat(owned.chunk());
  std::vector<std::uint8_t> record, compressed;
  // Built once ahead of the loop, so only compression is timed.
  write_chunk_nbt(0, 0, owned.chunk(), true, record);
  // Argument: the zlib level (the pipeline's, and zlib's default 6).
  ChunkCompressor compressor(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    compressor.compress(record.data(), record.size(), compressed);
    benchmark::DoNotOptimize(compressed.data());
  }
  state.SetItemsProcessed(state.iterations());
  // Throughput counts the uncompressed bytes going in, not the compressed bytes coming out.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(record.size()));
  state.counters["compressed_bytes"] = static_cast<double>(compressed.size());
}
BENCHMARK(BM_CompressFlatChunk)->Arg(kChunkCompressionLevel)->Arg(6);

void BM_SerialiseAndCompressRegion(benchmark::State& state) {
  OwnedChunk owned;
  fill_flat(owned.chunk());
  std::vector<std::uint8_t> record, compressed;
  ChunkCompressor compressor;
  RegionFileBuilder region;
  for (auto _ : state) {
    // Resetting at the start of a pass, not at its end, leaves the last region in place for the
    // size counter after the loop.
    region.reset();
    for (int lx = 0; lx < kRegionChunks; ++lx) {
      for (int lz = 0; lz < kRegionChunks; ++lz) {
        // The same blocks go into every slot; only the position changes, and lx, lz serve as both
        // chunk position and slot in the region.
        write_chunk_nbt(lx, lz, owned.chunk(), true, record);
        compressor.compress(record.data(), record.size(), compressed);
        region.add_chunk(lx, lz, compressed.data(), compressed.size());
      }
    }
    benchmark::DoNotOptimize(region.body_size());
  }
  state.SetItemsProcessed(state.iterations() * kRegionChunks * kRegionChunks);
  state.counters["region_bytes"] = static_cast<double>(kRegionHeaderSize + region.body_size());
}
BENCHMARK(BM_SerialiseAndCompressRegion)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ardoven

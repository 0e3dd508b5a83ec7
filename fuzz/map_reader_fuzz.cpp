// Feeds arbitrary bytes to the map readers. The first byte picks the reader:
// 0 a region file (every chunk read, inflated and decoded), 1 level.dat,
// anything else a chunk record's NBT. Any input must end in a MapReadError
// or NbtError or in a decoded result; a crash, a read out of bounds (the
// address sanitizer) or another exception is a finding.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "format/chunk_reader.h"
#include "format/level_reader.h"
#include "format/nbt_reader.h"
#include "format/region_reader.h"

using namespace ardoven;

namespace {

void read_region(std::span<const std::uint8_t> bytes) {
  RegionReader reader(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), "fuzz");
  ChunkInflater inflater;
  std::vector<std::uint8_t> nbt;
  ChunkData chunk;
  for (const RegionChunkEntry& entry : reader.chunks()) {
    try {
      read_chunk_nbt(reader, entry, inflater, nbt);
      decode_chunk_nbt(nbt, chunk);
    } catch (const MapReadError&) {
    } catch (const nbt::NbtError&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const std::uint8_t> body(data + 1, size - 1);
  try {
    switch (data[0]) {
      case 0:
        read_region(body);
        break;
      case 1:
        decode_level_file(body);
        break;
      default: {
        ChunkData chunk;
        decode_chunk_nbt(body, chunk);
      }
    }
  } catch (const MapReadError&) {
  } catch (const nbt::NbtError&) {
  }
  return 0;
}

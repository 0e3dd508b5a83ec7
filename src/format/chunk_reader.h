#pragma once
// Decoding a chunk record (the inflated NBT of one chunk) back into arrays:
// blocks, data, light and height map one byte per block in block-index order
// (x * 2048 + z * 128 + y), and the entity lists. Tags are found by name, so
// records of other programs, with their tags in another order, read the same.
#include <cstdint>
#include <span>
#include <vector>

#include "format/entities.h"
#include "format/map_read_error.h"

namespace ardoven {

struct ChunkData {
  std::int32_t x = 0;  // chunk position on the map
  std::int32_t z = 0;
  bool populated = false;
  // 32768 bytes each (16384 packed bytes unpacked, low nibble first);
  // height_map 256 bytes in column order (z * 16 + x).
  std::vector<std::uint8_t> blocks, data, sky_light, block_light, height_map;
  std::vector<Entity> entities;
  std::vector<TileEntity> tile_entities;

  // Sizes the arrays once; decoding then reuses them.
  ChunkData();
};

// What to decode besides the blocks, the position and the height map.
struct ChunkParts {
  bool light_and_data = true;
  bool entities = true;
};

// Decodes `nbt` into `out`. Throws MapReadError (or nbt::NbtError, a kind of
// runtime_error) naming the missing or wrongly sized tag.
void decode_chunk_nbt(std::span<const std::uint8_t> nbt, ChunkData& out, ChunkParts parts = {});

// Unpacks n packed bytes into 2 * n values, the low nibble first.
void unpack_nibbles(const std::uint8_t* packed, std::size_t n, std::uint8_t* values);

}  // namespace ardoven

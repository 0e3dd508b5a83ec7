/*
 * Provides the storage layout, clearing and bulk operations behind a chunk's raw array pointers.
 * One zeroed allocation backs an owned chunk, with the light arrays behind the part that
 * attach_chunk_arrays lays out. The height map is derived from the blocks alone.
 */
#include "format/chunk.h"

#include <cstring>

namespace ardoven {

namespace {
constexpr std::size_t kLightBytesPerChunk = 2 * kChunkNibbleBytes;
}  // namespace

// Sets an odd first value and a leftover last one singly and fills whole bytes between. For first
// 3 and count 6, index 3 is set, bytes 2 and 3 cover indices 4 to 7, and index 8 is set last.
void fill_nibbles(std::uint8_t* packed, int first, int count, int value) {
  const int end = first + count;
  int i = first;
  if (i < end && (i & 1) != 0) set_nibble(packed, i++, value);
  const int whole_end = end & ~1;
  if (i < whole_end) {
    const int v = value & 15;
    std::memset(packed + (i >> 1), v | (v << 4), static_cast<std::size_t>((whole_end - i) >> 1));
    i = whole_end;
  }
  if (i < end) set_nibble(packed, i, value);
}

// All five pointers must be set beforehand; attach_chunk_arrays leaves the two light pointers
// alone.
void Chunk::clear() {
  std::memset(blocks, 0, kChunkBlocks);
  std::memset(data_nibbles, 0, kChunkNibbleBytes);
  std::memset(height_map, 0, kHeightMapSize);
  std::memset(block_light_nibbles, 0, kChunkNibbleBytes);
  std::memset(sky_light_nibbles, 0, kChunkNibbleBytes);
  free_chunk_entities(entities, tile_entities);
}

void attach_chunk_arrays(Chunk& c, std::uint8_t* base) {
  c.blocks = base;
  c.data_nibbles = base + kChunkBlocks;
  c.height_map = base + kChunkBlocks + kChunkNibbleBytes;
}

OwnedChunk::OwnedChunk() : storage_(new std::uint8_t[kChunkArrayBytes + kLightBytesPerChunk]()) {
  attach_chunk_arrays(chunk_, storage_.get());
  chunk_.block_light_nibbles = storage_.get() + kChunkArrayBytes;
  chunk_.sky_light_nibbles = chunk_.block_light_nibbles + kChunkNibbleBytes;
}

void calc_chunk_height_map(const std::uint8_t* blocks, std::uint8_t* height_map) {
  for (int z = 0; z < 16; ++z) {
    for (int x = 0; x < 16; ++x) {
      const std::uint8_t* col = blocks + x * 2048 + z * 128;
      for (int y = 127; y >= 0; --y) {
        if (col[y] != 0 && col[y] != 20) {
          height_map[z * 16 + x] = static_cast<std::uint8_t>(y == 127 ? 127 : (y == 0 ? 0 : y + 1));
          break;
        }
      }
    }
  }
}

void free_chunk_entities(std::vector<Entity>& entities, std::vector<TileEntity>& tile_entities) {
  entities.clear();
  // clear() alone would keep the capacity allocated.
  entities.shrink_to_fit();
  tile_entities.clear();
  tile_entities.shrink_to_fit();
}

}  // namespace ardoven

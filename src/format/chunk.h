#pragma once
// One chunk's arrays as the chunk record stores them.
//
// Blocks hold one byte per block at x * 2048 + z * 128 + y; data values and
// light are held packed as the chunk record stores them (see get_nibble), so
// that writing a record copies them; the height map holds 256 bytes at
// z * 16 + x.
#include <cstdint>
#include <memory>
#include <vector>

#include "format/entities.h"

namespace ardoven {

inline constexpr int kChunkBlocks = 32768;
inline constexpr int kChunkNibbleBytes = kChunkBlocks / 2;
inline constexpr int kHeightMapSize = 256;
inline constexpr int kWorldHeight = 128;
// Blocks, packed data and height map of one chunk, held together.
inline constexpr std::size_t kChunkArrayBytes = kChunkBlocks + kChunkNibbleBytes + kHeightMapSize;

constexpr int block_index(int x, int y, int z) { return x * 2048 + z * 128 + y; }
constexpr int column_index(int x, int z) { return z * 16 + x; }

// Four-bit values packed two to a byte, as the chunk record stores them:
// block i's value is the low nibble of byte i / 2 when i is even, the high
// nibble when i is odd.
inline std::uint8_t get_nibble(const std::uint8_t* packed, int i) {
  return static_cast<std::uint8_t>((packed[i >> 1] >> ((i & 1) << 2)) & 15);
}
inline void set_nibble(std::uint8_t* packed, int i, int value) {
  std::uint8_t& b = packed[i >> 1];
  const int v = value & 15;
  b = static_cast<std::uint8_t>((i & 1) != 0 ? (b & 0x0F) | (v << 4) : (b & 0xF0) | v);
}
// Sets `count` consecutive values from index `first`.
void fill_nibbles(std::uint8_t* packed, int first, int count, int value);

// One chunk. The arrays point into storage the chunk does not own (a region
// buffer's, or an OwnedChunk's).
struct Chunk {
  std::uint8_t* blocks = nullptr;
  std::uint8_t* data_nibbles = nullptr;  // 16384 bytes each, see get_nibble
  std::uint8_t* block_light_nibbles = nullptr;
  std::uint8_t* sky_light_nibbles = nullptr;
  std::uint8_t* height_map = nullptr;
  std::vector<Entity> entities;
  std::vector<TileEntity> tile_entities;

  std::uint8_t data_at(int i) const { return get_nibble(data_nibbles, i); }
  void set_data(int i, int value) { set_nibble(data_nibbles, i, value); }
  std::uint8_t sky_light_at(int i) const { return get_nibble(sky_light_nibbles, i); }
  void set_sky_light(int i, int value) { set_nibble(sky_light_nibbles, i, value); }
  std::uint8_t block_light_at(int i) const { return get_nibble(block_light_nibbles, i); }
  void set_block_light(int i, int value) { set_nibble(block_light_nibbles, i, value); }

  // Zeroes the five arrays and releases both entity lists.
  void clear();
};

// Points the chunk's blocks, packed data and height map at `base` (in that
// order, kChunkArrayBytes in all).
void attach_chunk_arrays(Chunk& c, std::uint8_t* base);

// A chunk that owns its arrays: for chunks generated outside a region buffer
// (tests, previews, scratch areas).
class OwnedChunk {
 public:
  OwnedChunk();
  Chunk& chunk() { return chunk_; }
  const Chunk& chunk() const { return chunk_; }

 private:
  std::unique_ptr<std::uint8_t[]> storage_;
  Chunk chunk_;
};

// Provisional height map of one chunk: one above the highest block that is
// neither air nor glass (127 when that block is at y 127, 0 at y 0); columns
// without such a block keep their value.
void calc_chunk_height_map(const std::uint8_t* blocks, std::uint8_t* height_map);

void free_chunk_entities(std::vector<Entity>& entities, std::vector<TileEntity>& tile_entities);

}  // namespace ardoven

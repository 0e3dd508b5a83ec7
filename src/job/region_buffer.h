#pragma once
// The in-memory form of one region while it is generated: 36 x 36 chunks, the
// region's own 32 x 32 plus a two-chunk margin, so that trees, buildings,
// borders and light can reach across chunk and region edges.
//
// Blocks hold one byte per block at x * 2048 + z * 128 + y; data values and
// light are held packed as the chunk record stores them (see get_nibble), so
// that writing a record copies them; the height map holds 256 bytes at
// z * 16 + x. The arrays of the buffer live
// in one allocation made once per job; the region loop clears each chunk for
// the next region (clear_chunk), other users clear the whole buffer.
//
// The light arrays may instead be lent to the buffer (LightArrays): the
// region loop keeps one set of them for its two buffers, since only the
// region being lit needs them.
#include <bitset>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "format/entities.h"

namespace ardoven {

inline constexpr int kBufferChunks = 36;
inline constexpr int kRegionChunks = 32;
inline constexpr int kBufferMargin = 2;
inline constexpr int kChunkBlocks = 32768;
inline constexpr int kChunkNibbleBytes = kChunkBlocks / 2;
inline constexpr int kHeightMapSize = 256;
inline constexpr int kWorldHeight = 128;

// One flag per buffer chunk, at i * 36 + j.
using ChunkMask = std::bitset<kBufferChunks * kBufferChunks>;

constexpr int block_index(int x, int y, int z) { return x * 2048 + z * 128 + y; }
constexpr int column_index(int x, int z) { return z * 16 + x; }
constexpr int floor_div(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
constexpr int floor_mod(int a, int b) { return a - floor_div(a, b) * b; }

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

// One chunk of the buffer. The arrays point into the buffer's storage (the
// light arrays into lent ones when the buffer has none of its own).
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

// Zeroed memory for the buffers' arrays, held for the owner's lifetime.
class ZeroedPages {
 public:
  explicit ZeroedPages(std::size_t bytes);
  ~ZeroedPages();
  ZeroedPages(const ZeroedPages&) = delete;
  ZeroedPages& operator=(const ZeroedPages&) = delete;
  std::uint8_t* get() const { return data_; }

 private:
  std::uint8_t* data_;
  std::size_t bytes_;
};

// Sky and block light for every chunk of one region buffer (42 MB), lent to
// whichever buffer is being lit.
class LightArrays {
 public:
  LightArrays();
  std::uint8_t* block_light(int k) { return storage_.get() + static_cast<std::size_t>(k) * 2 * kChunkNibbleBytes; }
  std::uint8_t* sky_light(int k) { return block_light(k) + kChunkNibbleBytes; }
  // Zeroes the block light of the chunks marked in `written` and unmarks
  // them: the arrays then hold no block light if every chunk written since
  // the last clear was marked. (Sky light is written whole by its pass.)
  void clear_block_light(ChunkMask& written);

 private:
  ZeroedPages storage_;
};

enum class LightStorage {
  Own,   // the buffer holds its light arrays
  Lent,  // light arrays are lent with lend_light() before lighting
};

class RegionBuffer {
 public:
  explicit RegionBuffer(LightStorage light = LightStorage::Own);
  RegionBuffer(const RegionBuffer&) = delete;
  RegionBuffer& operator=(const RegionBuffer&) = delete;

  // Points every chunk's light arrays into `light`, which must outlive the
  // use. A buffer with its own light arrays keeps them.
  void lend_light(LightArrays& light);
  bool owns_light() const { return own_light_ != nullptr; }

  Chunk& at(int i, int j) { return chunks_[static_cast<std::size_t>(i * kBufferChunks + j)]; }
  const Chunk& at(int i, int j) const { return chunks_[static_cast<std::size_t>(i * kBufferChunks + j)]; }

  // Zeroes every array of every chunk (light arrays only when the buffer
  // owns them) and releases the entity lists.
  void clear();
  // Zeroes only blocks, data and height maps (scratch use).
  void clear_blocks_data_heights();
  // Makes chunk (i, j) ready for generation: height map, entity lists and
  // own light arrays are cleared; blocks and data values only when the
  // generator will not set every one of them anyway. Chunks may be cleared
  // from several threads at once.
  void clear_chunk(int i, int j, bool blocks, bool data);

  // Blocks, packed data and height map of one chunk, held together.
  static constexpr std::size_t bytes_per_chunk() { return kChunkBlocks + kChunkNibbleBytes + kHeightMapSize; }

 private:
  ZeroedPages storage_;
  std::unique_ptr<LightArrays> own_light_;
  std::vector<Chunk> chunks_;
};

// Resolves world block coordinates against the buffer of region (rx, rz).
// Returns false when the column's chunk is not held by the buffer.
struct BlockRef {
  Chunk* chunk;
  int index;   // block index without y: lx * 2048 + lz * 128
  int column;  // height-map index
  int bi;      // buffer index along x
  int bj;      // buffer index along z
};

inline bool locate(RegionBuffer& buf, int rx, int rz, int x, int z, BlockRef& ref) {
  const int cx = floor_div(x, 16);
  const int cz = floor_div(z, 16);
  const int bi = cx - rx * kRegionChunks + kBufferMargin;
  const int bj = cz - rz * kRegionChunks + kBufferMargin;
  if (bi < 0 || bi >= kBufferChunks || bj < 0 || bj >= kBufferChunks) return false;
  const int lx = x - 16 * cx;
  const int lz = z - 16 * cz;
  ref.chunk = &buf.at(bi, bj);
  ref.index = lx * 2048 + lz * 128;
  ref.column = lz * 16 + lx;
  ref.bi = bi;
  ref.bj = bj;
  return true;
}

inline bool inside_y(int y) { return y >= 0 && y < kWorldHeight; }

inline std::uint8_t get_block(RegionBuffer& buf, int rx, int rz, int x, int y, int z) {
  BlockRef r;
  if (!inside_y(y) || !locate(buf, rx, rz, x, z, r)) return 255;
  return r.chunk->blocks[r.index + y];
}
inline std::uint8_t get_block_data(RegionBuffer& buf, int rx, int rz, int x, int y, int z) {
  BlockRef r;
  if (!inside_y(y) || !locate(buf, rx, rz, x, z, r)) return 0;
  return r.chunk->data_at(r.index + y);
}
inline std::uint8_t get_sky_light(RegionBuffer& buf, int rx, int rz, int x, int y, int z) {
  BlockRef r;
  if (!inside_y(y) || !locate(buf, rx, rz, x, z, r)) return 0;
  return r.chunk->sky_light_at(r.index + y);
}
inline std::uint8_t get_block_light(RegionBuffer& buf, int rx, int rz, int x, int y, int z) {
  BlockRef r;
  if (!inside_y(y) || !locate(buf, rx, rz, x, z, r)) return 0;
  return r.chunk->block_light_at(r.index + y);
}
inline std::uint8_t get_height(RegionBuffer& buf, int rx, int rz, int x, int z) {
  BlockRef r;
  if (!locate(buf, rx, rz, x, z, r)) return 255;
  return r.chunk->height_map[r.column];
}
// Height above the highest solid block that is not leaves, scanning y 127..1;
// 255 when there is none or the column is outside the buffer.
std::uint8_t get_top_solid_block(RegionBuffer& buf, int rx, int rz, int x, int z);

inline bool set_block(RegionBuffer& buf, int rx, int rz, int x, int y, int z, std::uint8_t id) {
  BlockRef r;
  if (!inside_y(y) || !locate(buf, rx, rz, x, z, r)) return false;
  r.chunk->blocks[r.index + y] = id;
  return true;
}
// Writes the id, and the data value only when it is not 0 (data values are
// four bits; higher bits are dropped, as the chunk record drops them).
inline bool set_block_data(RegionBuffer& buf, int rx, int rz, int x, int y, int z, std::uint8_t id, int data) {
  BlockRef r;
  if (!inside_y(y) || !locate(buf, rx, rz, x, z, r)) return false;
  r.chunk->blocks[r.index + y] = id;
  if (data != 0) r.chunk->set_data(r.index + y, data);
  return true;
}

// Provisional height map of one chunk: one above the highest block that is
// neither air nor glass (127 when that block is at y 127, 0 at y 0); columns
// without such a block keep their value.
void calc_chunk_height_map(const std::uint8_t* blocks, std::uint8_t* height_map);

void free_chunk_entities(std::vector<Entity>& entities, std::vector<TileEntity>& tile_entities);

}  // namespace ardoven

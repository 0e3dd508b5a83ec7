#pragma once
// The in-memory form of one region while it is generated: 36 x 36 chunks, the
// region's own 32 x 32 plus a two-chunk margin, so that trees, buildings,
// borders and light can reach across chunk and region edges.
//
// Block-sized arrays hold one byte per block at x * 2048 + z * 128 + y; the
// height map holds 256 bytes at z * 16 + x. All arrays of the buffer live in
// one allocation made once per job; clear() zeroes them for the next region.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/entities.h"

namespace ardoven {

inline constexpr int kBufferChunks = 36;
inline constexpr int kRegionChunks = 32;
inline constexpr int kBufferMargin = 2;
inline constexpr int kChunkBlocks = 32768;
inline constexpr int kHeightMapSize = 256;
inline constexpr int kWorldHeight = 128;

constexpr int block_index(int x, int y, int z) { return x * 2048 + z * 128 + y; }
constexpr int column_index(int x, int z) { return z * 16 + x; }
constexpr int floor_div(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
constexpr int floor_mod(int a, int b) { return a - floor_div(a, b) * b; }

// One chunk of the buffer. The arrays point into the buffer's storage.
struct Chunk {
  std::uint8_t* blocks = nullptr;
  std::uint8_t* data = nullptr;
  std::uint8_t* block_light = nullptr;
  std::uint8_t* sky_light = nullptr;
  std::uint8_t* height_map = nullptr;
  std::vector<Entity> entities;
  std::vector<TileEntity> tile_entities;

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

class RegionBuffer {
 public:
  RegionBuffer();
  RegionBuffer(const RegionBuffer&) = delete;
  RegionBuffer& operator=(const RegionBuffer&) = delete;

  Chunk& at(int i, int j) { return chunks_[static_cast<std::size_t>(i * kBufferChunks + j)]; }
  const Chunk& at(int i, int j) const { return chunks_[static_cast<std::size_t>(i * kBufferChunks + j)]; }

  // Zeroes every array of every chunk and releases the entity lists.
  void clear();
  // The same for the 36 chunks of line i (buffer index i along x); lines may
  // be cleared from several threads at once.
  void clear_line(int i);
  // Zeroes only blocks, data and height maps (scratch use).
  void clear_blocks_data_heights();

  static constexpr std::size_t bytes_per_chunk() { return 4 * kChunkBlocks + kHeightMapSize; }

 private:
  struct FreeDeleter {
    void operator()(std::uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<std::uint8_t[], FreeDeleter> storage_;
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
  return r.chunk->data[r.index + y];
}
inline std::uint8_t get_sky_light(RegionBuffer& buf, int rx, int rz, int x, int y, int z) {
  BlockRef r;
  if (!inside_y(y) || !locate(buf, rx, rz, x, z, r)) return 0;
  return r.chunk->sky_light[r.index + y];
}
inline std::uint8_t get_block_light(RegionBuffer& buf, int rx, int rz, int x, int y, int z) {
  BlockRef r;
  if (!inside_y(y) || !locate(buf, rx, rz, x, z, r)) return 0;
  return r.chunk->block_light[r.index + y];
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
// Writes the id, and the data value only when it is not 0.
inline bool set_block_data(RegionBuffer& buf, int rx, int rz, int x, int y, int z, std::uint8_t id, int data) {
  BlockRef r;
  if (!inside_y(y) || !locate(buf, rx, rz, x, z, r)) return false;
  r.chunk->blocks[r.index + y] = id;
  if (data != 0) r.chunk->data[r.index + y] = static_cast<std::uint8_t>(data);
  return true;
}

// Provisional height map of one chunk: one above the highest block that is
// neither air nor glass (127 when that block is at y 127, 0 at y 0); columns
// without such a block keep their value.
void calc_chunk_height_map(const std::uint8_t* blocks, std::uint8_t* height_map);

void free_chunk_entities(std::vector<Entity>& entities, std::vector<TileEntity>& tile_entities);

}  // namespace ardoven

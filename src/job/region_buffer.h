#pragma once
// The in-memory form of one region while it is generated: 36 x 36 chunks, the
// region's own 32 x 32 plus a two-chunk margin, so that trees, buildings,
// borders and light can reach across chunk and region edges.
//
// The chunks' arrays (see format/chunk.h) live in one allocation made once
// per job; the region loop clears each chunk for the next region
// (clear_chunk), other users clear the whole buffer.
//
// The light arrays may instead be lent to the buffer (LightArrays): the
// region loop keeps one set of them for its two buffers, since only the
// region being lit needs them.
#include <bitset>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "format/chunk.h"

namespace ardoven {

inline constexpr int kBufferChunks = 36;
inline constexpr int kRegionChunks = 32;
inline constexpr int kBufferMargin = 2;

// One flag per buffer chunk, at i * 36 + j.
using ChunkMask = std::bitset<kBufferChunks * kBufferChunks>;

constexpr int floor_div(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
constexpr int floor_mod(int a, int b) { return a - floor_div(a, b) * b; }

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
  static constexpr std::size_t bytes_per_chunk() { return kChunkArrayBytes; }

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

}  // namespace ardoven

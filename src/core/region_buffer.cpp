/*
 * Manages the memory of chunk arrays and scans block columns for heights. Each chunk's five arrays
 * are cut from one zeroed run of bytes by attach(), and the clearing functions depend on that
 * layout. The buffer owns the bytes; its chunks only point into them.
 */
#include "core/region_buffer.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "core/block_sets.h"

namespace ardoven {

namespace {
// Offsets are 0, 32768, 65536, 98304 and 131072; with the 256 height bytes a chunk takes 131328
// bytes.
void attach(Chunk& c, std::uint8_t* base) {
  c.blocks = base;
  c.data = base + kChunkBlocks;
  c.block_light = base + 2 * kChunkBlocks;
  c.sky_light = base + 3 * kChunkBlocks;
  c.height_map = base + 4 * kChunkBlocks;
}
}  // namespace

void Chunk::clear() {
  // The five arrays are contiguous in every storage this program allocates.
  std::memset(blocks, 0, RegionBuffer::bytes_per_chunk());
  free_chunk_entities(entities, tile_entities);
}

OwnedChunk::OwnedChunk() : storage_(new std::uint8_t[RegionBuffer::bytes_per_chunk()]()) {
  attach(chunk_, storage_.get());
}

RegionBuffer::RegionBuffer()
    // calloc hands out zeroed pages without writing them, so the buffer costs
    // nothing until the first region touches it.
    : storage_(static_cast<std::uint8_t*>(std::calloc(bytes_per_chunk() * kBufferChunks * kBufferChunks, 1))),
      chunks_(kBufferChunks * kBufferChunks) {
  if (!storage_) throw std::bad_alloc();
  // Same numbering as at(): chunk (1, 0) is number 36, so a line is one contiguous run that
  // clear_line() can zero in one call.
  for (std::size_t k = 0; k < chunks_.size(); ++k) attach(chunks_[k], storage_.get() + k * bytes_per_chunk());
}

void RegionBuffer::clear() {
  for (int i = 0; i < kBufferChunks; ++i) clear_line(i);
}

void RegionBuffer::clear_line(int i) {
  const std::size_t line_bytes = bytes_per_chunk() * kBufferChunks;
  std::memset(storage_.get() + static_cast<std::size_t>(i) * line_bytes, 0, line_bytes);
  for (int j = 0; j < kBufferChunks; ++j) {
    Chunk& c = at(i, j);
    free_chunk_entities(c.entities, c.tile_entities);
  }
}

void RegionBuffer::clear_blocks_data_heights() {
  // Goes array by array because the two light arrays, which keep their values, lie between data
  // and the height map.
  for (Chunk& c : chunks_) {
    std::memset(c.blocks, 0, kChunkBlocks);
    std::memset(c.data, 0, kChunkBlocks);
    std::memset(c.height_map, 0, kHeightMapSize);
  }
}

std::uint8_t get_top_solid_block(RegionBuffer& buf, int rx, int rz, int x, int z) {
  BlockRef r;
  if (!locate(buf, rx, rz, x, z, r)) return 255;
  const std::uint8_t* col = r.chunk->blocks + r.index;
  for (int y = 127; y >= 1; --y) {
    const std::uint8_t b = col[y];
    // The result can reach 128, for a block at y 127; a block at y 0 is not looked at.
    if (b != 18 && solid_blocks.contains(b)) return static_cast<std::uint8_t>(y + 1);
  }
  return 255;
}

void calc_chunk_height_map(const std::uint8_t* blocks, std::uint8_t* height_map) {
  for (int z = 0; z < 16; ++z) {
    for (int x = 0; x < 16; ++x) {
      // Blocks and heights are ordered differently: x = 1, z = 2 starts at block 2304 but is
      // height entry 33.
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
  // clear() alone would keep the capacity; shrink_to_fit() asks for the memory back.
  entities.clear();
  entities.shrink_to_fit();
  tile_entities.clear();
  tile_entities.shrink_to_fit();
}

}  // namespace ardoven

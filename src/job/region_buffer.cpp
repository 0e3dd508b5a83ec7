/*
 * Allocates the arrays behind a region buffer once and hands each chunk its own slice of them, so
 * clearing between regions only overwrites memory. Light comes from a separate LightArrays, either
 * the buffer's own or one lent before lighting; clearing a chunk leaves lent light untouched, and
 * its lender clears it.
 */
#include "job/region_buffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "job/block_sets.h"

namespace ardoven {

namespace {

constexpr std::size_t kLightBytesPerChunk = 2 * kChunkNibbleBytes;
constexpr int kBufferChunkCount = kBufferChunks * kBufferChunks;

}  // namespace

#ifdef MAP_POPULATE
// Mapped in one request: the first region touches nearly all of a buffer,
// and one request costs far less than a fault per page.
ZeroedPages::ZeroedPages(std::size_t bytes) : bytes_(bytes) {
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  // mmap signals failure with MAP_FAILED, not a null pointer.
  if (p == MAP_FAILED) throw std::bad_alloc();
  data_ = static_cast<std::uint8_t*>(p);
}
ZeroedPages::~ZeroedPages() { munmap(data_, bytes_); }
#else
ZeroedPages::ZeroedPages(std::size_t bytes) : data_(static_cast<std::uint8_t*>(std::calloc(bytes, 1))), bytes_(bytes) {
  if (data_ == nullptr) throw std::bad_alloc();
}
ZeroedPages::~ZeroedPages() { std::free(data_); }
#endif

LightArrays::LightArrays() : storage_(kLightBytesPerChunk * kBufferChunkCount) {}

void LightArrays::clear_block_light(ChunkMask& written) {
  for (int k = 0; k < kBufferChunkCount; ++k) {
    if (written.test(static_cast<std::size_t>(k))) std::memset(block_light(k), 0, kChunkNibbleBytes);
  }
  written.reset();
}

RegionBuffer::RegionBuffer(LightStorage light)
    : storage_(bytes_per_chunk() * kBufferChunkCount), chunks_(kBufferChunkCount) {
  // k runs in the order at() uses, i * 36 + j: chunk (1, 2) gets slice 38.
  for (std::size_t k = 0; k < chunks_.size(); ++k)
    attach_chunk_arrays(chunks_[k], storage_.get() + k * bytes_per_chunk());
  if (light == LightStorage::Own) {
    own_light_ = std::make_unique<LightArrays>();
    lend_light(*own_light_);
  }
}

void RegionBuffer::lend_light(LightArrays& light) {
  // An owning buffer ignores foreign arrays; the constructor's own call passes this test.
  if (own_light_ != nullptr && &light != own_light_.get()) return;
  for (int k = 0; k < kBufferChunkCount; ++k) {
    chunks_[static_cast<std::size_t>(k)].block_light_nibbles = light.block_light(k);
    chunks_[static_cast<std::size_t>(k)].sky_light_nibbles = light.sky_light(k);
  }
}

void RegionBuffer::clear() {
  for (int i = 0; i < kBufferChunks; ++i)
    for (int j = 0; j < kBufferChunks; ++j) clear_chunk(i, j, true, true);
}

void RegionBuffer::clear_chunk(int i, int j, bool blocks, bool data) {
  Chunk& c = at(i, j);
  if (blocks) std::memset(c.blocks, 0, kChunkBlocks);
  if (data) std::memset(c.data_nibbles, 0, kChunkNibbleBytes);
  std::memset(c.height_map, 0, kHeightMapSize);
  // One memset covers both kinds of light, because a chunk's sky light directly follows its block
  // light.
  if (own_light_ != nullptr) std::memset(c.block_light_nibbles, 0, kLightBytesPerChunk);
  free_chunk_entities(c.entities, c.tile_entities);
}

void RegionBuffer::clear_blocks_data_heights() {
  // The chunk slices are contiguous, so one memset reaches them all; light and entity lists stay
  // as they were.
  std::memset(storage_.get(), 0, bytes_per_chunk() * kBufferChunkCount);
}

std::uint8_t get_top_solid_block(RegionBuffer& buf, int rx, int rz, int x, int z) {
  BlockRef r;
  if (!locate(buf, rx, rz, x, z, r)) return 255;
  const std::uint8_t* col = r.chunk->blocks + r.index;
  // Solid at y 64 gives 65. The result is at most 128, so 255 stays distinct; y 0 is not looked
  // at.
  for (int y = 127; y >= 1; --y) {
    const std::uint8_t b = col[y];
    if (b != 18 && solid_blocks.contains(b)) return static_cast<std::uint8_t>(y + 1);
  }
  return 255;
}

}  // namespace ardoven

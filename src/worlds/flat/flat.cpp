/*
 * Builds a flat map chunk in a fixed order: layers, border, height map, then structures if a
 * library was given. The worker refers to settings owned elsewhere and owns the structure plan,
 * which prepass must fill before generate_chunk asks it for a chunk's structures. Without a
 * library the plan stays empty and is not consulted.
 */
#include "worlds/flat/flat.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "borders/border.h"
#include "format/chunk_nbt.h"
#include "format/chunk_reader.h"

namespace ardoven {

void fill_flat_chunk(const FlatmapSettings& settings, Chunk& chunk) {
  // Every column is the same: build one, then copy it into all 256 columns,
  // which are contiguous runs in both arrays (128 bytes of blocks, 64 of
  // packed data).
  std::array<std::uint8_t, kWorldHeight> column_blocks{};
  std::array<std::uint8_t, kWorldHeight> column_data{};
  // Where layers overlap, the later one sets the id, while a data value of 0 leaves the data
  // already there.
  for (const FlatLayer& layer : settings.layers) {
    const std::int64_t from = std::max<std::int64_t>(layer.start, 0);
    // The sum is taken in 64 bits so that it cannot overflow. Start -3 with width 5 is cut to
    // levels 0 and 1.
    const std::int64_t to = std::min<std::int64_t>(std::int64_t{layer.start} + layer.width, kWorldHeight);
    const auto id = static_cast<std::uint8_t>(layer.block & 0xFF);
    for (std::int64_t y = from; y < to; ++y) {
      column_blocks[static_cast<std::size_t>(y)] = id;
      if (layer.block_data != 0) column_data[static_cast<std::size_t>(y)] = layer.block_data;
    }
  }
  std::array<std::uint8_t, kWorldHeight / 2> packed_column{};
  pack_nibbles(column_data.data(), packed_column.size(), packed_column.data());
  for (int column = 0; column < 256; ++column) {
    std::memcpy(chunk.blocks + column * kWorldHeight, column_blocks.data(), kWorldHeight);
    std::memcpy(chunk.data_nibbles + column * kWorldHeight / 2, packed_column.data(), packed_column.size());
  }
}

void FlatWorker::announce(JobContext& ctx) {
  if (library_ != nullptr) ctx.post(kMsgDiagnostic, kDiagStructuresLibrary, kDiagStructuresLibrary);
}

void FlatWorker::prepass(JobContext& ctx, RegionBuffer& scratch) {
  if (library_ != nullptr) plan_.build(ctx, settings_, border_, *library_, scratch);
}

void FlatWorker::generate_chunk(JobContext& ctx, RegionBuffer& buf, int rx, int rz, int i, int j, bool /*repeated*/) {
  ctx.check_stop();
  // Buffer index kBufferMargin is the region's first chunk; lower ones reach into the neighbour
  // before it.
  const int cx = rx * kRegionChunks + i - kBufferMargin;
  const int cz = rz * kRegionChunks + j - kBufferMargin;
  Chunk& chunk = buf.at(i, j);
  fill_flat_chunk(settings_, chunk);
  // The border comes before the height map, so that the heights passed to the library include its
  // changes.
  apply_border(cx, cz, ctx.rect.width(), ctx.rect.length(), chunk, border_);
  calc_chunk_height_map(chunk.blocks, chunk.height_map);
  if (library_ != nullptr) {
    // The library works on one data byte per block.
    thread_local std::array<std::uint8_t, kChunkBlocks> data;
    // The array belongs to the thread, so chunks generated in parallel do not share it.
    unpack_nibbles(chunk.data_nibbles, kChunkNibbleBytes, data.data());
    library_->gen_struct(plan_.touching(cx, cz), cx, cz, settings_.map_length, settings_.map_width, chunk.blocks,
                         data.data(), chunk.height_map);
    pack_nibbles(data.data(), kChunkNibbleBytes, chunk.data_nibbles);
  }
}

std::unique_ptr<WorldWorker> make_flat_worker(const FlatmapSettings& settings, const BorderSettings& border,
                                              const StructuresLibrary* library) {
  return std::make_unique<FlatWorker>(settings, border, library);
}

}  // namespace ardoven

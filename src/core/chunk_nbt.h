#pragma once
// The chunk record: the NBT compound of one chunk, built from a fixed
// template patched at fixed offsets, with the entity lists spliced in.
#include <cstdint>
#include <vector>

#include "core/region_buffer.h"

namespace ardoven {

inline constexpr std::size_t kChunkRecordBaseSize = 82360;

// Builds the record of `chunk` at map position (cx, cz) into `out` (resized to
// the record's length). populated = false writes TerrainPopulated 0 so the
// game decorates the chunk.
void write_chunk_nbt(std::int32_t cx, std::int32_t cz, const Chunk& chunk, bool populated, std::vector<std::uint8_t>& out);

// Array-level form with the length checks: returns -1 (and leaves `out`
// untouched) when a block array is not 32768 long or the height map not 256.
int write_chunk_nbt(std::int32_t cx, std::int32_t cz, const std::vector<std::uint8_t>& blocks,
                    const std::vector<std::uint8_t>& data, const std::vector<std::uint8_t>& sky_light,
                    const std::vector<std::uint8_t>& block_light, const std::vector<std::uint8_t>& height_map,
                    const std::vector<Entity>& entities, const std::vector<TileEntity>& tile_entities, bool populated,
                    std::vector<std::uint8_t>& out);

}  // namespace ardoven

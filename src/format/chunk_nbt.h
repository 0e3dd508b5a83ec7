#pragma once
// The chunk record: the NBT compound of one chunk, built from a fixed
// template patched at fixed offsets, with the entity lists spliced in.
//
// Layout (offsets from the record start; E and T are the encoded sizes of the
// entity and tile-entity lists): root and "Level" compounds, TerrainPopulated
// (value at 30), xPos (38), zPos (49), LastUpdate 0, Blocks (87), HeightMap
// (32871), SkyLight (33142), BlockLight (49543), Data (65938), the Entities
// list (count at 82334, compounds at 82338), the TileEntities list (count at
// 82354 + E, compounds at 82358 + E), two End bytes. Light and data are packed
// two blocks a byte, the even block index in the low nibble.
#include <cstdint>
#include <vector>

#include "format/chunk.h"

namespace ardoven {

inline constexpr std::size_t kChunkRecordBaseSize = 82360;

namespace chunk_record {
inline constexpr std::size_t kPopulated = 30;
inline constexpr std::size_t kXPos = 38;
inline constexpr std::size_t kZPos = 49;
inline constexpr std::size_t kBlocks = 87;
inline constexpr std::size_t kHeightMap = 32871;
inline constexpr std::size_t kSkyLight = 33142;
inline constexpr std::size_t kBlockLight = 49543;
inline constexpr std::size_t kData = 65938;
inline constexpr std::size_t kEntityCount = 82334;
inline constexpr std::size_t kEntities = 82338;
}  // namespace chunk_record

// Builds the record of `chunk` at map position (cx, cz) into `out` (resized to
// the record's length). populated = false writes TerrainPopulated 0 so the
// game decorates the chunk. With `no_block_light` the record's block light
// is written as zeros without reading the chunk's array (which the caller
// knows to be all zero).
void write_chunk_nbt(std::int32_t cx, std::int32_t cz, const Chunk& chunk, bool populated,
                     std::vector<std::uint8_t>& out, bool no_block_light = false);

// Array-level form with the length checks: returns -1 (and leaves `out`
// untouched) when a block array is not 32768 long or the height map not 256;
// 0 on success.
int write_chunk_nbt(std::int32_t cx, std::int32_t cz, const std::vector<std::uint8_t>& blocks,
                    const std::vector<std::uint8_t>& data, const std::vector<std::uint8_t>& sky_light,
                    const std::vector<std::uint8_t>& block_light, const std::vector<std::uint8_t>& height_map,
                    const std::vector<Entity>& entities, const std::vector<TileEntity>& tile_entities, bool populated,
                    std::vector<std::uint8_t>& out);

// Packs 2 * n one-byte values (low four bits each) into n bytes, the even
// index in the low nibble.
void pack_nibbles(const std::uint8_t* values, std::size_t n, std::uint8_t* packed);

}  // namespace ardoven

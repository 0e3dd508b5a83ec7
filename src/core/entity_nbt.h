#pragma once
// NBT encoding of entity and tile-entity lists (the compounds inside the
// chunk record's "Entities" and "TileEntities" lists). Each size function
// returns exactly what its writer writes.
#include <cstdint>
#include <vector>

#include "core/entities.h"

namespace ardoven {

std::int32_t entities_nbt_size(const std::vector<Entity>& list);
// Writes the compounds at `pos` and advances it; `out` is already sized.
void write_entities_nbt(std::int32_t& pos, const std::vector<Entity>& list, std::vector<std::uint8_t>& out);
// Number of compounds write_entities_nbt writes (the list count field).
std::int32_t entities_nbt_count(const std::vector<Entity>& list);

std::int32_t tile_entities_nbt_size(const std::vector<TileEntity>& list);
void write_tile_entities_nbt(std::int32_t& pos, const std::vector<TileEntity>& list, std::vector<std::uint8_t>& out);
std::int32_t tile_entities_nbt_count(const std::vector<TileEntity>& list);

}  // namespace ardoven

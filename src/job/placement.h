#pragma once
// Blocks with tile entities that generators place into a region buffer. Block
// id and data value are written straight into the chunk's arrays (a data value
// of 0 is written too), and the tile entity is appended to the chunk's list.
#include <string>

#include "job/region_buffer.h"

namespace ardoven {

// Monster spawner (block 52, data 0) with its tile entity (delay 50). Nothing
// happens when y is outside 0..127 or the chunk is not held by the buffer.
void place_mob_spawner(RegionBuffer& buf, int rx, int rz, int x, int y, int z, const std::string& entity_id);

// Wall sign (standing = false) on the first supporting (non-transparent)
// horizontal neighbour, preferring the requested facing 2..5; refused in the
// buffer's outermost chunk ring; falls back to a sign post facing 12 when no
// neighbour supports it. Sign post (standing = true, facing = rotation 0..15):
// only on a non-transparent block below. Lines are cut to 15 characters.
// Returns true when a sign was placed.
bool place_sign(RegionBuffer& buf, int rx, int rz, int x, int y, int z, int facing, const std::string& line1,
                const std::string& line2, const std::string& line3, const std::string& line4, bool standing);

}  // namespace ardoven

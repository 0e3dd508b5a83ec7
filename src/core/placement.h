#pragma once
// Blocks with tile entities that generators place into a region buffer.
#include <string>

#include "core/region_buffer.h"

namespace ardoven {

// Monster spawner (block 52, data 0) with its tile entity (delay 50).
void place_mob_spawner(RegionBuffer& buf, int rx, int rz, int x, int y, int z, const std::string& entity_id);

// Wall sign (standing = false; falls back to a sign post facing 12 when no
// neighbour supports it) or sign post (standing = true, facing = rotation).
bool place_sign(RegionBuffer& buf, int rx, int rz, int x, int y, int z, int facing, const std::string& line1,
                const std::string& line2, const std::string& line3, const std::string& line4, bool standing);

}  // namespace ardoven

#pragma once
// Desert villages: anchors and signs chosen in the pre-pass, and the two
// ruined layouts built around an anchor on the valley floor.
#include <cstdint>
#include <string>
#include <vector>

#include "job/region_buffer.h"
#include "random/system_random.h"
#include "worlds/desert/desert_terrain.h"

namespace ardoven {

// A "Welcome to" sign: its position and the index of the village's name.
struct VillageSign {
  std::int32_t x = 0, y = 0, z = 0;
  std::uint8_t number = 0;
  bool operator==(const VillageSign&) const = default;
};

// A village centre in world blocks (the centre of its flat rectangle).
struct VillageCentre {
  std::int32_t x = 0, z = 0;
};

// One float per village chooses its layout (kind 8 from 0.5 up, else 9); the
// anchors go to `anchors`, the signs to `signs`, numbered in order.
void make_village_anchors(SystemRandom& rng, const std::vector<VillageCentre>& centres,
                          std::vector<DesertObject>& anchors, std::vector<VillageSign>& signs);

// Writes the signs lying in the buffer of region (rx, rz).
void place_village_signs(RegionBuffer& buf, int rx, int rz, const std::vector<VillageSign>& signs,
                         const std::vector<std::string>& names);

// The layouts of kind 8 and 9 around anchor (x, y, z); only the part inside
// the buffer is written.
void build_village_a(RegionBuffer& buf, int rx, int rz, int x, int y, int z);
void build_village_b(RegionBuffer& buf, int rx, int rz, int x, int y, int z);

}  // namespace ardoven

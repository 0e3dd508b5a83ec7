#pragma once
// The ten half-buried houses of the two village layouts, each written around
// its own origin (hx, y, hz): sandstone walls, partly broken, with drifted
// sand and cobwebs inside, a floor and the fittings of its kind.
#include <cstdint>
#include <initializer_list>

#include "job/region_buffer.h"

namespace ardoven {

// A box of equal blocks relative to an origin: layer dy, x dx0..dx1, z dz0..dz1.
struct BlockRun {
  int dy;
  std::uint8_t id;
  int data;
  int dx0, dx1, dz0, dz1;
};

// Writes the runs in order around (x, y, z): set_block for data 0,
// set_block_data otherwise.
void write_runs(RegionBuffer& buf, int rx, int rz, int x, int y, int z, std::initializer_list<BlockRun> runs);

void build_house_a(RegionBuffer& buf, int rx, int rz, int hx, int y, int hz);
void build_house_b(RegionBuffer& buf, int rx, int rz, int hx, int y, int hz);
void build_house_c(RegionBuffer& buf, int rx, int rz, int hx, int y, int hz);
void build_house_d(RegionBuffer& buf, int rx, int rz, int hx, int y, int hz);
void build_house_e(RegionBuffer& buf, int rx, int rz, int hx, int y, int hz);
void build_house_f(RegionBuffer& buf, int rx, int rz, int hx, int y, int hz);
void build_house_g(RegionBuffer& buf, int rx, int rz, int hx, int y, int hz);
void build_house_h(RegionBuffer& buf, int rx, int rz, int hx, int y, int hz);
void build_house_i(RegionBuffer& buf, int rx, int rz, int hx, int y, int hz);
void build_house_j(RegionBuffer& buf, int rx, int rz, int hx, int y, int hz);

}  // namespace ardoven

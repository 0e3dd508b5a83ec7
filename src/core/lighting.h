#pragma once
// Sky light, block light and height maps of the in-map part of a region
// buffer (plus one margin chunk around it). Run after all blocks are final.
#include "core/region_buffer.h"

namespace ardoven {

// x_first..x_last, z_first..z_last: the region's in-map chunk columns (0..31).
void calc_sky_light(RegionBuffer& buf, int x_first, int z_first, int z_last, int x_last);
// Block light starts from the values the buffer holds (all zero for a fresh
// region). A flood reaches at most 14 blocks, so every value it writes lies
// in a chunk holding a light source or next to one; when `reached` is given,
// those chunks are marked in it.
void calc_block_light(RegionBuffer& buf, int x_first, int z_first, int z_last, int x_last,
                      ChunkMask* reached = nullptr);

}  // namespace ardoven

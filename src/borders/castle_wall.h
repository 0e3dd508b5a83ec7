#pragma once
// The castle wall: a cobblestone curtain wall 100 blocks high around the
// castle rectangle, with a corner tower (or a plain corner) in each corner
// chunk, evenly spaced towers along the sides, battlements with torches, and
// as options an interior corridor, loopholes and two rail lanes around the
// map with stations in the towers.
//
// Each operation writes only into the one chunk it is given.
#include <vector>

#include "job/region_buffer.h"
#include "settings/records.h"

namespace ardoven {

// Chunk bounds of the castle rectangle (inclusive).
struct CastleRect {
  int x_lo = 0;
  int x_hi = 0;
  int z_lo = 0;
  int z_hi = 0;
};

// Corner numbers: 1 (x_lo, z_lo), 2 (x_hi, z_lo), 3 (x_lo, z_hi), 4 (x_hi, z_hi);
// 0 for any other chunk.
int castle_corner_number(int cx, int cz, const CastleRect& rect);

// Everything the castle puts into a chunk on the rectangle's edge: the corner
// or the wall segment, the intermediate towers that reach into it, and
// bedrock at y 0. Chunks off the edge are left alone.
void build_castle_chunk(int cx, int cz, const CastleRect& rect, Chunk& chunk, const BorderSettings& settings);

// The wall of a side chunk (not a corner).
void build_castle_segment(int cx, int cz, const CastleRect& rect, Chunk& chunk, const BorderSettings& settings);

// A corner chunk, with a tower when settings.towers is 1.
void build_castle_corner(int corner, int cx, int cz, Chunk& chunk, const BorderSettings& settings);

// The parts of the intermediate towers that fall into side chunk (cx, cz);
// nothing for corner chunks or when settings.towers is not 1.
void place_wall_towers(int cx, int cz, const CastleRect& rect, Chunk& chunk, const BorderSettings& settings);

// Loopholes of a corner tower of the given corner, with their torches.
void cut_tower_loopholes(int loophole_type, int corner, Chunk& chunk);

// World block coordinates (along the side) of the intermediate tower centres
// of a side that runs from chunk lo to chunk hi: (hi - lo + 1) div 10 - 1
// towers, evenly spaced between the corner chunks.
std::vector<int> wall_tower_centres(int lo, int hi);

}  // namespace ardoven

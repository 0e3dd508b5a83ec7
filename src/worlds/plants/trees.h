#pragma once
// Cacti and trees grown directly in the region buffer. Every plant is grown
// from its own Rnd seeded with the caller's per-spot seed, so a plant that
// crosses a region edge grows with the same shape in every buffer holding a
// part of it; blocks outside the current buffer are simply not written.
//
// All operations take world block coordinates of the plant's base (the first
// block above the ground it stands on) and answer true when the plant grew.
#include <cstdint>

#include "job/messages.h"
#include "job/region_buffer.h"

namespace ardoven {

// The region buffer a plant grows into, with the region it holds.
struct PlantSite {
  RegionBuffer& buffer;
  int rx;
  int rz;
  // A block id that no write of the plant replaces (-1: none), so that a
  // plant cannot break a shell it grows against.
  int kept_block = -1;
};

// The spawn search that plant_tree and plant_big_tree run after growing when
// a caller asks for it: the first free spot beside the trunk at or above
// min_spawn_y becomes the spawn point (posted as three 1332 messages).
struct SpawnSearch {
  bool spawn_set = false;  // set once a spawn point has been posted
  int min_spawn_y = 0;
  MessageSink* sink = nullptr;  // receives the 1332 messages; may be null
};

// A cactus of height 1..3 on sand, with air on all four sides of each block.
bool plant_cactus(PlantSite site, int x, int y, int z, std::int64_t seed);

// Oak (or birch, with data 2 on logs and leaves) with a trunk of 5..7 blocks.
// `spawn` may be null: no spawn search.
bool plant_tree(PlantSite site, int x, int y, int z, std::int64_t seed, SpawnSearch* spawn, bool birch);

// Large branching oak. `spawn` may be null: no spawn search.
bool plant_big_tree(PlantSite site, int x, int y, int z, std::int64_t seed, SpawnSearch* spawn);

// Narrow conifer (data 1 on logs and leaves); snow does not block it.
bool plant_pine(PlantSite site, int x, int y, int z, std::int64_t seed);

// Layered conifer (data 1 on logs and leaves); snow does not block it.
bool plant_spruce(PlantSite site, int x, int y, int z, std::int64_t seed);

}  // namespace ardoven

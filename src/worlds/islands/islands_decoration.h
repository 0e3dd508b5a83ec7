#pragma once
// Trees, tall grass and flowers on the floating islands. Every chunk draws
// its tree and plant attempts from its own populate seed, whatever its
// terrain; an attempt becomes a spot only where the column's highest block is
// grass. A region plants the spots of every chunk its buffer generated, in
// world chunk order, so a tree that crosses a region edge grows the same in
// every buffer that holds a part of it.
#include <cstdint>
#include <vector>

#include "job/job_context.h"
#include "job/region_buffer.h"
#include "worlds/plants/populate_seed.h"

namespace ardoven {

enum class IslandTree : std::uint8_t { Pine, Spruce, BigTree, Birch, Oak };

struct IslandTreeSpot {
  int x, y, z;  // the base: the block above the grass
  IslandTree kind;
  std::int64_t seed;
  bool operator==(const IslandTreeSpot&) const = default;
};

struct IslandPlantSpot {
  int x, y, z;
  std::uint8_t block, data;
  bool operator==(const IslandPlantSpot&) const = default;
};

struct IslandSpots {
  std::vector<IslandTreeSpot> trees;
  std::vector<IslandPlantSpot> plants;
};

// What decides where trees may root, fixed for a job.
struct IslandDecorationRules {
  int tree_attempts = 4;  // per chunk
  bool plants = true;
  int spawn_x = 0, spawn_z = 0;  // no tree roots within 6 blocks of it
  // With a wall, no tree roots in the two chunk rings inside it (its leaves
  // would overwrite the wall): the wall's inner rectangle.
  bool walled = false;
  ChunkRect inner;
};

// The tree kind for attempt value k (0..99) at base height y.
IslandTree island_tree_kind(int k, int base_y);

// Adds the spots of chunk (cx, cz), whose blocks are `blocks` (index
// x * 2048 + z * 128 + y), to `out`.
void island_chunk_spots(const IslandDecorationRules& rules, const PopulateSeeds& seeds, int cx, int cz,
                        const std::uint8_t* blocks, IslandSpots& out);

// Grows the trees, then places the plants that still stand on grass under
// air, into the region buffer.
void plant_island_spots(const IslandSpots& spots, RegionBuffer& buffer, int rx, int rz);

}  // namespace ardoven

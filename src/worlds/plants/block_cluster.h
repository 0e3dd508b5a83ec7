#pragma once
// Clusters of one block grown through a host block (gravel through sand, ore
// through stone): a random walk that hands the remaining count on to its
// neighbours in shares drawn from the job's system random generator.
#include <cstdint>
#include <vector>

#include "random/system_random.h"
#include "worlds/plants/trees.h"

namespace ardoven {

// Growth directions: 1 up, 2 down, 3 x - 1, 4 x + 1, 5 z + 1, 6 z - 1. A
// growth never enters the direction opposite to the one it was started with.
enum ClusterDirection : int { kGrowUp = 1, kGrowDown, kGrowWest, kGrowEast, kGrowSouth, kGrowNorth };

// One block set by a growth, with the block it held before.
struct ClusterWrite {
  int x;
  int y;
  int z;
  std::uint8_t before;
};
// The writes of one or more growths in the order they were made.
using ClusterLog = std::vector<ClusterWrite>;

// Sets `block` at (x, y, z) and grows it through neighbours holding `host`
// or `block` until `count` blocks have been set or no neighbour qualifies.
// Neighbours outside the region buffer read 255 and are never entered, so the
// growth stays inside the buffer. `count` is at most 2^20 (callers use 100
// or less). When `log` is given, every write is
// appended to it (a write of the same block included).
void grow_block_cluster(PlantSite site, SystemRandom& rng, int direction, std::uint8_t host, std::uint8_t block,
                        int count, int x, int y, int z, ClusterLog* log = nullptr);

// Puts back what the logged writes replaced, newest first, so the blocks are
// exactly as they were before the first logged write.
void undo_cluster_writes(PlantSite site, const ClusterLog& log);

}  // namespace ardoven

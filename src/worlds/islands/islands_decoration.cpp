/*
 * Works in two passes: a chunk's terrain and its own random stream first yield lists of tree and
 * plant spots, which are later written into a region buffer. The first pass reads no blocks
 * outside its chunk, so the lists are the same whichever region asks for them. The second tests
 * the buffer again for plants, because a tree may have taken a plant's place.
 */
#include "worlds/islands/islands_decoration.h"

#include <cstdlib>

#include "worlds/plants/trees.h"

namespace ardoven {

namespace {

constexpr std::uint8_t kAir = 0;
constexpr std::uint8_t kGrass = 2;
constexpr std::uint8_t kTallGrass = 31;
constexpr std::uint8_t kDandelion = 37;
constexpr std::uint8_t kRose = 38;

// Where conifers take over from the broadleaf trees.
constexpr int kConiferAbove = 90;
// Trees keep this many blocks clear around the spawn column.
constexpr int kSpawnClearance = 6;
constexpr int kPlantAttempts = 16;

// The highest block of the column that is not air, or -1.
int ground_of(const std::uint8_t* blocks, int lx, int lz) {
  // Each column holds 128 blocks in a row, so lx = 3, lz = 5 starts at 6144 + 640 = 6784.
  const std::uint8_t* column = blocks + lx * 2048 + lz * 128;
  for (int y = 127; y >= 0; --y) {
    if (column[y] != kAir) return y;
  }
  return -1;
}

bool near_wall(const IslandDecorationRules& r, int cx, int cz) {
  // With x_min = -10 and x_max = 9, chunk columns -10, -9, 8 and 9 are refused.
  return r.walled &&
         (cx <= r.inner.x_min + 1 || cx >= r.inner.x_max - 1 || cz <= r.inner.z_min + 1 || cz >= r.inner.z_max - 1);
}

}  // namespace

IslandTree island_tree_kind(int k, int base_y) {
  // The base is one above the grass, so grass at 89 still gives broadleaf trees and grass at 90
  // gives conifers.
  if (base_y > kConiferAbove) return k < 50 ? IslandTree::Pine : IslandTree::Spruce;
  if (k < 10) return IslandTree::BigTree;
  if (k < 30) return IslandTree::Birch;
  return IslandTree::Oak;
}

void island_chunk_spots(const IslandDecorationRules& rules, const PopulateSeeds& seeds, int cx, int cz,
                        const std::uint8_t* blocks, IslandSpots& out) {
  Rnd r(seeds.of_chunk(cx, cz));
  const bool trees_allowed = !near_wall(rules, cx, cz);
  // Every attempt draws, whatever the terrain, so a chunk's spots do not
  // depend on its neighbours.
  for (int n = 0; n < rules.tree_attempts; ++n) {
    const int lx = r.NextInt(16);
    const int lz = r.NextInt(16);
    const int k = r.NextInt(100);
    const std::int64_t seed = r.NextLong();
    // Tested only after the four draws, so the plant loop starts at the same point of the stream
    // with or without a wall.
    if (!trees_allowed) continue;
    const int ground = ground_of(blocks, lx, lz);
    if (ground < 0 || blocks[lx * 2048 + lz * 128 + ground] != kGrass) continue;
    const int x = cx * 16 + lx;
    const int z = cz * 16 + lz;
    if (std::abs(x - rules.spawn_x) <= kSpawnClearance && std::abs(z - rules.spawn_z) <= kSpawnClearance) continue;
    out.trees.push_back({x, ground + 1, z, island_tree_kind(k, ground + 1), seed});
  }
  // Plants draw last, so turning them off leaves the trees unchanged.
  if (!rules.plants) return;
  for (int n = 0; n < kPlantAttempts; ++n) {
    const int lx = r.NextInt(16);
    const int lz = r.NextInt(16);
    const int q = r.NextInt(100);
    if (q >= 80) continue;
    const int ground = ground_of(blocks, lx, lz);
    if (ground < 0 || blocks[lx * 2048 + lz * 128 + ground] != kGrass) continue;
    // For example, q = 65 gives a dandelion and q = 75 a rose.
    const std::uint8_t block = q < 60 ? kTallGrass : q < 72 ? kDandelion : kRose;
    const std::uint8_t data = block == kTallGrass ? 1 : 0;
    out.plants.push_back({cx * 16 + lx, ground + 1, cz * 16 + lz, block, data});
  }
}

void plant_island_spots(const IslandSpots& spots, RegionBuffer& buffer, int rx, int rz) {
  const PlantSite site{buffer, rx, rz};
  for (const IslandTreeSpot& t : spots.trees) {
    switch (t.kind) {
      case IslandTree::Pine:
        plant_pine(site, t.x, t.y, t.z, t.seed);
        break;
      case IslandTree::Spruce:
        plant_spruce(site, t.x, t.y, t.z, t.seed);
        break;
      case IslandTree::BigTree:
        plant_big_tree(site, t.x, t.y, t.z, t.seed, nullptr);
        break;
      case IslandTree::Birch:
        plant_tree(site, t.x, t.y, t.z, t.seed, nullptr, true);
        break;
      case IslandTree::Oak:
        plant_tree(site, t.x, t.y, t.z, t.seed, nullptr, false);
        break;
    }
  }
  // A plant only where a tree left its grass and the air above it alone.
  for (const IslandPlantSpot& p : spots.plants) {
    if (get_block(buffer, rx, rz, p.x, p.y - 1, p.z) != kGrass) continue;
    // When two spots share a column, the first one placed fills the air and the second is dropped
    // here.
    if (get_block(buffer, rx, rz, p.x, p.y, p.z) != kAir) continue;
    set_block_data(buffer, rx, rz, p.x, p.y, p.z, p.block, p.data);
  }
}

}  // namespace ardoven

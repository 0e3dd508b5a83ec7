#pragma once
// Dressing of a carved region of a Golden tunnels map: ore clusters and
// pumpkins from the resource seeds, floor patches with their plant spots,
// lights set into the walls, skyholes under lava pools, and mushrooms after
// lighting. Everything works on the region buffer in world coordinates;
// nothing is written outside it.
#include <cstdint>
#include <span>
#include <vector>

#include "random/rnd.h"
#include "random/system_random.h"
#include "worlds/plants/block_cluster.h"
#include "worlds/plants/trees.h"
#include "worlds/tunnels/tunnel_shapes.h"

namespace ardoven {

// Thins the region's new skyhole spots among themselves and against the
// job-wide list, then moves the survivors to the job-wide list.
void merge_skyhole_spots(std::vector<SkyholeSpot>& region_spots, std::vector<SkyholeSpot>& job_spots,
                         SystemRandom& rng);

// What the first region reaching an ore seed recorded: the cells its growths
// set there. Later regions (and that one) leave the seed's ore exactly on
// these cells, so ore clusters agree across region edges.
struct OreRecord {
  bool recorded = false;
  std::vector<ClusterWrite> cells;
};

// Grows the resource seeds `ids` (ascending indices into `seeds`) that the
// region reaches. `records` is parallel to `seeds` and grows with it.
void place_resources(PlantSite site, const std::vector<ResourceSeed>& seeds, std::span<const int> ids,
                     std::vector<OreRecord>& records, SystemRandom& rng);

// A patch of pumpkins around (x, y, z) on the floors of the tunnels there.
void pumpkin_patch(PlantSite site, int x, int y, int z, int size, Rnd& rnd);

// Sizes the unsized patches `unsized` (ascending indices) by the stone around
// them in this region; the sized ones leave `unsized`.
void size_patches(PlantSite site, std::vector<Ellipsoid>& patches, std::vector<int>& unsized, std::int64_t map_seed);

// Dresses chunk (cx, cz) with the sized patches `ids`, appending plant spots.
void dress_chunk(int cx, int cz, std::uint8_t* blocks, const std::vector<Ellipsoid>& patches, std::span<const int> ids,
                 std::vector<BlockSpot>& plant_spots, SystemRandom& rng);

// Whether a plant spot's column is far enough from a region file's edge for
// a tree.
bool passes_region_edge_test(int x, int z);

// Sets the light entries `ids` (ascending indices) where they have support
// and no equal light or cactus next to them.
void place_lights(PlantSite site, const std::vector<BlockSpot>& lights, std::span<const int> ids);

// Digs the unmarked skyholes near the region; spots that fail their check
// are marked.
void dig_skyholes(PlantSite site, std::vector<SkyholeSpot>& spots);

// After lighting: a brown (kind 2) or red (kind 3) mushroom where it is dark
// enough.
void place_mushroom(PlantSite site, int x, int y, int z, std::uint8_t kind);

// Whether a block supports a light set beside it (255, outside the buffer,
// does).
bool is_light_support(std::uint8_t id);

}  // namespace ardoven

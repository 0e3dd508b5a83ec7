#pragma once
// The decoration step of world types that grow plants from per-chunk spot
// lists into the region buffer: all trees first, then the single-block
// plants, each list in the order given (world chunk order, draw order within
// a chunk). Every plant grows from its own seed, so a plant crossing a region
// edge grows alike in every buffer that holds a part of it, as long as every
// buffer keeps the spots in the same relative order.
#include <cstdint>
#include <span>
#include <vector>

#include "worlds/plants/trees.h"

namespace ardoven {

enum class TreeKind : std::uint8_t { Oak, Birch, BigOak, Pine, Spruce };

// A tree rooted at its base (the block above the ground).
struct TreeSpot {
  int x = 0, y = 0, z = 0;
  TreeKind kind = TreeKind::Oak;
  std::int64_t seed = 0;
  bool operator==(const TreeSpot&) const = default;
};

// A plant standing on (x, ground, z). A single block (block, data) goes on
// (x, ground + 1, z) only while the ground still is `ground_block` and the
// block above is air; a cactus grows with plant_cactus from its seed.
struct PlantSpot {
  int x = 0, ground = 0, z = 0;
  std::uint8_t ground_block = 0;
  std::uint8_t block = 0;
  std::uint8_t data = 0;
  bool cactus = false;
  std::int64_t seed = 0;
  bool operator==(const PlantSpot&) const = default;
};

struct ChunkSpots {
  std::vector<TreeSpot> trees;
  std::vector<PlantSpot> plants;
};

bool grow_tree(PlantSite site, const TreeSpot& spot);
bool place_plant(PlantSite site, const PlantSpot& spot);

// Every chunk's trees, then every chunk's plants.
void decorate_chunks(PlantSite site, std::span<const ChunkSpots> chunks);

}  // namespace ardoven

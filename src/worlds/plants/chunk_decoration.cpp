/*
 * Turns recorded spots into blocks: the kind of a tree spot picks its grower, and a plant spot is
 * checked against what the buffer holds now.
 */
#include "worlds/plants/chunk_decoration.h"

namespace ardoven {

bool grow_tree(PlantSite site, const TreeSpot& t) {
  switch (t.kind) {
    case TreeKind::Oak:
      return plant_tree(site, t.x, t.y, t.z, t.seed, nullptr, false);
    case TreeKind::Birch:
      return plant_tree(site, t.x, t.y, t.z, t.seed, nullptr, true);
    case TreeKind::BigOak:
      return plant_big_tree(site, t.x, t.y, t.z, t.seed, nullptr);
    case TreeKind::Pine:
      return plant_pine(site, t.x, t.y, t.z, t.seed);
    case TreeKind::Spruce:
      return plant_spruce(site, t.x, t.y, t.z, t.seed);
  }
  return false;
}

bool place_plant(PlantSite site, const PlantSpot& p) {
  if (p.cactus) return plant_cactus(site, p.x, p.ground + 1, p.z, p.seed);
  RegionBuffer& b = site.buffer;
  // An oak, birch or conifer grown here has turned its soil to dirt, so a spot recorded on grass
  // (2) reads 3 and is dropped.
  if (get_block(b, site.rx, site.rz, p.x, p.ground, p.z) != p.ground_block) return false;
  if (get_block(b, site.rx, site.rz, p.x, p.ground + 1, p.z) != 0) return false;
  return set_block_data(b, site.rx, site.rz, p.x, p.ground + 1, p.z, p.block, p.data);
}

void decorate_chunks(PlantSite site, std::span<const ChunkSpots> chunks) {
  for (const ChunkSpots& c : chunks) {
    for (const TreeSpot& t : c.trees) grow_tree(site, t);
  }
  // A second pass, since a plant set early would fail the room check of a later chunk's tree.
  for (const ChunkSpots& c : chunks) {
    for (const PlantSpot& p : c.plants) place_plant(site, p);
  }
}

}  // namespace ardoven

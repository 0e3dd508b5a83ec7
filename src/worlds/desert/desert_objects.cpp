/*
 * Keeps the list of desert objects and writes them into region buffers. An entry near a region
 * edge lies in several buffers, so each of these regions places it again, with a seed taken from
 * its list position so that the draws agree. Entries are stored by add and sorted to regions once
 * set_regions has given the ranges; place then works through one region's entries. Since place
 * changes the index and the kept gravel cells, calls for different regions have to take turns.
 */
#include "worlds/desert/desert_objects.h"

#include <algorithm>

#include "job/block_sets.h"
#include "random/rnd.h"
#include "worlds/desert/desert_villages.h"

namespace ardoven {

namespace {

std::uint8_t get(const PlantSite& s, int x, int y, int z) { return get_block(s.buffer, s.rx, s.rz, x, y, z); }
void set(const PlantSite& s, int x, int y, int z, std::uint8_t id) { set_block(s.buffer, s.rx, s.rz, x, y, z, id); }
void set_data(const PlantSite& s, int x, int y, int z, std::uint8_t id, int data) {
  set_block_data(s.buffer, s.rx, s.rz, x, y, z, id, data);
}

// Regions along one axis whose buffers hold chunk c (chunks r*32-2..r*32+33).
void holding_regions(int c, const RegionRange& range, int& first, int& last) {
  // Chunk 33 gives 0 and 1, as both buffers hold it; chunk 34 gives region 1 alone. Outside the
  // range first exceeds last and the callers' loops do nothing.
  first = std::max(range.first, floor_div(c - 2, 32));
  last = std::min(range.last(), floor_div(c + 2, 32));
}

}  // namespace

// Needs a block below that is not transparent and, beside that block, one from
// light_dimming_blocks. A 255 on any side refuses the cane even when another side has water.
bool place_sugar_cane(PlantSite site, int x, int y, int z, std::int64_t seed) {
  if (transparent_blocks.contains(get(site, x, y - 1, z))) return false;
  const std::uint8_t around[4] = {get(site, x - 1, y - 1, z), get(site, x + 1, y - 1, z), get(site, x, y - 1, z - 1),
                                  get(site, x, y - 1, z + 1)};
  bool water = false;
  for (std::uint8_t b : around) {
    if (b == 255) return false;
    water = water || light_dimming_blocks.contains(b);
  }
  if (!water) return false;
  Rnd r(seed);
  const int n = r.NextInt(3) + 2;
  // Stops at the first cell that is not air, so the cane may be shorter than n, or missing, and
  // the result is still true.
  for (int k = 0; k < n && get(site, x, y + k, z) == 0; ++k) set(site, x, y + k, z, 83);
  return true;
}

// All tests come before the first write, so a refused tree leaves nothing behind. A trunk already
// standing within one block refuses it, which lets the earlier entry win. With a draw of 2, h is
// 6: the trunk fills y to y + 4, the side leaves sit at y + 4 and the cap at y + 5.
bool place_desert_tree(PlantSite site, int x, int y, int z, std::int64_t seed, bool leaves) {
  Rnd r(seed);
  const int h = r.NextInt(5) + 4;
  for (int dx = -1; dx <= 1; ++dx)
    for (int dz = -1; dz <= 1; ++dz)
      for (int yy = y; yy <= y + h - 1; ++yy) {
        const std::uint8_t b = get(site, x + dx, yy, z + dz);
        if (b == 17 || b == 255) return false;
      }
  const std::uint8_t ground = get(site, x, y - 1, z);
  if (ground != 3 && ground != 2 && ground != 12) return false;
  for (int yy = y; yy <= y + h - 2; ++yy) set(site, x, yy, z, 17);
  if (leaves) {
    const int top = y + h - 2;
    set(site, x, top, z - 1, 18);
    set(site, x, top, z + 1, 18);
    set(site, x - 1, top, z, 18);
    set(site, x + 1, top, z, 18);
    set(site, x, y + h - 1, z, 18);
  }
  return true;
}

bool place_vine_bush(PlantSite site, int x, int y, int z) {
  if (transparent_blocks.contains(get(site, x, y - 1, z))) return false;
  for (int dx = -1; dx <= 1; ++dx)
    for (int dz = -1; dz <= 1; ++dz)
      if ((dx != 0 || dz != 0) && get(site, x + dx, y, z + dz) != 0) return false;
  set(site, x, y, z, 2);
  // The data of each vine names the side on which the block in the middle stands.
  set_data(site, x, y, z - 1, 106, 1);
  set_data(site, x + 1, y, z, 106, 2);
  set_data(site, x, y, z + 1, 106, 4);
  set_data(site, x - 1, y, z, 106, 8);
  return true;
}

void DesertObjects::add(const DesertObject& o) {
  objects_.push_back(o);
  // Before set_regions the entry is just stored, and set_regions indexes it later.
  if (ranges_set_) index(static_cast<std::uint32_t>(objects_.size() - 1));
}

void DesertObjects::set_regions(const RegionRange& xr, const RegionRange& zr) {
  xr_ = xr;
  zr_ = zr;
  ranges_set_ = true;
  // Starting afresh keeps entries from being listed twice, and the rising k keeps each region's
  // list in list order.
  by_region_.clear();
  for (std::uint32_t k = 0; k < objects_.size(); ++k) index(k);
}

// Near a corner an entry goes to as many as four regions, two along each axis.
void DesertObjects::index(std::uint32_t k) {
  const DesertObject& o = objects_[k];
  int x0, x1, z0, z1;
  holding_regions(floor_div(o.x, 16), xr_, x0, x1);
  holding_regions(floor_div(o.z, 16), zr_, z0, z1);
  for (int rx = x0; rx <= x1; ++rx)
    for (int rz = z0; rz <= z1; ++rz) by_region_[key(rx, rz)].push_back(k);
}

void DesertObjects::place(PlantSite site, SystemRandom& rng, std::int64_t s) {
  const auto it = by_region_.find(key(site.rx, site.rz));
  if (it == by_region_.end()) return;
  const std::vector<std::uint32_t> entries = std::move(it->second);
  // Taking the list out means that a second call for the same region places nothing.
  by_region_.erase(it);
  for (std::uint32_t k : entries) {
    const DesertObject& o = objects_[k];
    if (get(site, o.x, o.y, o.z) == 255) continue;
    // Uses the position in the whole list, not in this region's part, so neighbouring regions grow
    // the same plant.
    const std::int64_t seed = s + static_cast<std::int64_t>(k);
    switch (o.kind) {
      case kDeadBush:
        if (get(site, o.x, o.y, o.z) == 0 && get(site, o.x, o.y - 1, o.z) == 12) set(site, o.x, o.y, o.z, 32);
        break;
      case kSugarCane:
        place_sugar_cane(site, o.x, o.y, o.z, seed);
        break;
      case kLeafyTree:
        place_desert_tree(site, o.x, o.y, o.z, seed, true);
        break;
      case kTallGrass: {
        const std::uint8_t below = get(site, o.x, o.y - 1, o.z);
        if (below == 2 || below == 3) set_data(site, o.x, o.y, o.z, 31, 1);
        break;
      }
      case kVineBush:
        place_vine_bush(site, o.x, o.y, o.z);
        break;
      case kGravelPatch:
        place_gravel_patch(site, rng, k);
        break;
      case kBareTree:
        place_desert_tree(site, o.x, o.y, o.z, seed, false);
        break;
      case kDeadShrub:
        if (get(site, o.x, o.y, o.z) == 0 && get(site, o.x, o.y - 1, o.z) == 12) set_data(site, o.x, o.y, o.z, 31, 0);
        break;
      case kVillageA:
        build_village_a(site.buffer, site.rx, site.rz, o.x, o.y, o.z);
        break;
      case kVillageB:
        build_village_b(site.buffer, site.rx, site.rz, o.x, o.y, o.z);
        break;
      case kCactus:
        plant_cactus(site, o.x, o.y, o.z, seed);
        break;
      default:
        break;
    }
  }
}

// Draws from the shared generator and not from the entry's own seed, which is why the first
// region's cells are kept for the others.
void DesertObjects::place_gravel_patch(PlantSite site, SystemRandom& rng, std::uint32_t entry) {
  const DesertObject& o = objects_[entry];
  const int lx = floor_div(o.x, 16) - site.rx * kRegionChunks;
  const int lz = floor_div(o.z, 16) - site.rz * kRegionChunks;
  // One chunk of margin around the region is allowed, less than the two its buffer holds.
  if (lx < -1 || lx > kRegionChunks || lz < -1 || lz > kRegionChunks) return;
  if (get(site, o.x, o.y, o.z) != 12) return;
  ClusterLog log;
  grow_block_cluster(site, rng, kGrowDown, 12, 13, 25, o.x, o.y, o.z, &log);
  const auto kept = gravel_cells_.find(entry);
  if (kept == gravel_cells_.end()) {
    gravel_cells_.emplace(entry, std::move(log));
    return;
  }
  // Undoing comes first so that the test below sees the sand as it was before this region's own
  // growth; cells outside the kept patch stay sand.
  undo_cluster_writes(site, log);
  for (const ClusterWrite& w : kept->second)
    if (get(site, w.x, w.y, w.z) == 12) set(site, w.x, w.y, w.z, 13);
}

}  // namespace ardoven

#pragma once
// The desert object list (village anchors first, then every shrub, gravel
// patch, cactus and oasis plant in the order found) and the per-region step
// that places the entries lying in a region's buffer.
//
// Every region places the entries of its buffer in list order. The list is
// indexed by the regions whose buffers hold each entry, so a region does not
// walk the whole list.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "job/region_pipeline.h"
#include "random/system_random.h"
#include "worlds/desert/desert_terrain.h"
#include "worlds/plants/block_cluster.h"
#include "worlds/plants/trees.h"

namespace ardoven {

// Object placers; positions are the entry's, seeds its own.
bool place_sugar_cane(PlantSite site, int x, int y, int z, std::int64_t seed);
bool place_desert_tree(PlantSite site, int x, int y, int z, std::int64_t seed, bool leaves);
bool place_vine_bush(PlantSite site, int x, int y, int z);

class DesertObjects {
 public:
  void add(const DesertObject& o);
  void append(const std::vector<DesertObject>& found) {
    for (const DesertObject& o : found) add(o);
  }
  std::size_t size() const { return objects_.size(); }
  const DesertObject& operator[](std::size_t k) const { return objects_[k]; }

  // From now on only the regions of these ranges are indexed (entries already
  // listed are indexed again).
  void set_regions(const RegionRange& xr, const RegionRange& zr);

  // Places every entry in the buffer of region (rx, rz), in list order; the
  // seed of entry k is s + k. Forgets the region's index afterwards.
  void place(PlantSite site, SystemRandom& rng, std::int64_t s);

  // A gravel patch: grown through the sand below (x, y, z) when the entry's
  // chunk lies within one chunk of the region's own and (x, y, z) is sand.
  // The first region that grows an entry keeps its cells; later regions make
  // the same growth (the same draws), take their own writes back and lay
  // gravel on the kept cells that hold sand, so both sides of a region edge
  // agree.
  void place_gravel_patch(PlantSite site, SystemRandom& rng, std::uint32_t entry);

 private:
  static std::int64_t key(int rx, int rz) {
    return (static_cast<std::int64_t>(rx) << 32) ^ static_cast<std::uint32_t>(rz);
  }
  void index(std::uint32_t k);
  bool ranges_set_ = false;
  RegionRange xr_, zr_;
  std::vector<DesertObject> objects_;
  std::unordered_map<std::int64_t, std::vector<std::uint32_t>> by_region_;
  std::unordered_map<std::uint32_t, std::vector<ClusterWrite>> gravel_cells_;
};

}  // namespace ardoven

#pragma once
// The cactus and tree spots of a Planetoids job and the per-region step that
// grows them.
//
// Every region walks the whole list in order: each tree spot draws one float
// from the system random generator, whether or not it lies near the region.
// Only spots whose base column lies in the region's buffer can grow there, so
// the list is indexed by region and the draws of the spots far away are
// skipped ahead in one step; the sequence of draws stays that of the walk.
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "job/region_buffer.h"
#include "random/system_random.h"
#include "worlds/planetoids/planetoids_fill.h"
#include "worlds/plants/trees.h"

namespace ardoven {

// Advances the generator as `count` draws would.
void skip_draws(SystemRandom& rnd, std::uint64_t count);

// The shape a tree spot grows as, fixed by the first draw made for it.
enum class TreeShape : std::uint8_t { Undecided = 0, Oak, BigTree, Pine, Spruce };

// The shape a draw f chooses for a spot at height y: above y 90 a spruce or a
// pine, lower a big tree or an oak.
inline TreeShape tree_shape_for(int y, double f) {
  if (y > 90) return f >= 0.5 ? TreeShape::Spruce : TreeShape::Pine;
  return f < 0.2 ? TreeShape::BigTree : TreeShape::Oak;
}

// Grows a tree of the given shape (none for Undecided).
void plant_tree_shape(const PlantSite& site, TreeShape shape, int x, int y, int z, std::int64_t seed);

class FeatureList {
 public:
  // Appends the spots found while filling (in the order found).
  void append(const std::vector<FeatureSpot>& spots);
  void add(const FeatureSpot& spot);

  std::size_t size() const { return count_; }
  std::uint64_t tree_count() const { return trees_; }
  // The shape spot n grows as; Undecided before its first draw and once its
  // region has been released. Looks through every held spot (for checks).
  TreeShape shape(std::size_t n) const;

  // Grows the spots into the buffer of region (rx, rz): cacti where they lie
  // inside it, trees with the shape of their first draw (above y 90 spruce or
  // pine, else big tree or oak). Plant seeds are seed + list index.
  void plant(SystemRandom& rnd, RegionBuffer& buf, int rx, int rz, std::int64_t seed);

  // Releases the spots of regions west of column rx - 1: regions are made
  // column by column, and no buffer from column rx on reaches them. Their
  // draws are still counted.
  void release_before(int rx);

 private:
  struct Entry {
    FeatureSpot spot;
    std::uint32_t n = 0;        // place in the job's list: the plant seed is seed + n
    std::uint32_t ordinal = 0;  // tree spots listed before it
    TreeShape shape = TreeShape::Undecided;
  };
  static std::int64_t bucket_key(int bx, int bz) {
    return (static_cast<std::int64_t>(bx) << 32) ^ static_cast<std::uint32_t>(bz);
  }
  // The spots whose base column lies in the buffer, and those listed since
  // the last planting (their first draw decides their shape, wherever they
  // lie), in list order.
  void select(int rx, int rz);

  std::uint32_t count_ = 0;
  std::uint64_t trees_ = 0;
  std::unordered_map<std::int64_t, std::vector<Entry>> buckets_;  // by region of the base chunk
  std::vector<std::pair<std::int64_t, std::uint32_t>> fresh_;     // bucket and place of spots since the last planting
  std::vector<Entry*> selected_;
};

}  // namespace ardoven

#include "worlds/planetoids/planetoids_features.h"

#include <algorithm>

#include "worlds/plants/trees.h"

namespace ardoven {

void skip_draws(SystemRandom& rnd, std::uint64_t count) {
  // One draw is s -> a*s + c (mod 2^32); compose it `count` times by squaring.
  std::uint32_t mul = 1, add = 0;                      // the composed map so far
  std::uint32_t step_mul = 134775813u, step_add = 1u;  // the map for the current bit
  while (count != 0) {
    if (count & 1u) {
      mul = mul * step_mul;
      add = add * step_mul + step_add;
    }
    step_add = step_add * step_mul + step_add;
    step_mul = step_mul * step_mul;
    count >>= 1;
  }
  rnd.seed(rnd.state() * mul + add);
}

void FeatureList::add(const FeatureSpot& spot) {
  const auto n = static_cast<std::uint32_t>(spots_.size());
  spots_.push_back(spot);
  shapes_.push_back(TreeShape::Undecided);
  tree_ordinal_.push_back(static_cast<std::uint32_t>(trees_));
  if (spot.kind == kTreeSpot) ++trees_;
  const int bx = floor_div(floor_div(spot.x, 16), kRegionChunks);
  const int bz = floor_div(floor_div(spot.z, 16), kRegionChunks);
  buckets_[bucket_key(bx, bz)].push_back(n);
}

void FeatureList::append(const std::vector<FeatureSpot>& spots) {
  for (const FeatureSpot& s : spots) add(s);
}

void FeatureList::select(int rx, int rz, std::vector<std::uint32_t>& out) const {
  out.clear();
  const int lo_x = rx * kRegionChunks - kBufferMargin, hi_x = lo_x + kBufferChunks - 1;
  const int lo_z = rz * kRegionChunks - kBufferMargin, hi_z = lo_z + kBufferChunks - 1;
  for (int bx = rx - 1; bx <= rx + 1; ++bx) {
    for (int bz = rz - 1; bz <= rz + 1; ++bz) {
      const auto it = buckets_.find(bucket_key(bx, bz));
      if (it == buckets_.end()) continue;
      for (std::uint32_t n : it->second) {
        const int cx = floor_div(spots_[n].x, 16);
        const int cz = floor_div(spots_[n].z, 16);
        if (cx >= lo_x && cx <= hi_x && cz >= lo_z && cz <= hi_z) out.push_back(n);
      }
    }
  }
  for (std::size_t n = planted_upto_; n < spots_.size(); ++n) out.push_back(static_cast<std::uint32_t>(n));
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

void plant_tree_shape(const PlantSite& site, TreeShape shape, int x, int y, int z, std::int64_t seed) {
  switch (shape) {
    case TreeShape::Spruce:
      plant_spruce(site, x, y, z, seed);
      break;
    case TreeShape::Pine:
      plant_pine(site, x, y, z, seed);
      break;
    case TreeShape::BigTree:
      plant_big_tree(site, x, y, z, seed, nullptr);
      break;
    case TreeShape::Oak:
      plant_tree(site, x, y, z, seed, nullptr, false);
      break;
    case TreeShape::Undecided:
      break;
  }
}

void FeatureList::plant(SystemRandom& rnd, RegionBuffer& buf, int rx, int rz, std::int64_t seed) {
  select(rx, rz, selected_);
  const PlantSite site{buf, rx, rz};
  std::uint64_t drawn = 0;  // tree spots whose draw this region has made
  for (std::uint32_t n : selected_) {
    const FeatureSpot& s = spots_[n];
    const auto plant_seed = static_cast<std::int64_t>(static_cast<std::uint64_t>(seed) + n);
    if (s.kind == kCactusSpot) {
      BlockRef ref;
      if (inside_y(s.y) && locate(buf, rx, rz, s.x, s.z, ref)) plant_cactus(site, s.x, s.y, s.z, plant_seed);
      continue;
    }
    if (s.kind != kTreeSpot) continue;
    skip_draws(rnd, tree_ordinal_[n] - drawn);
    const double f = rnd.random();
    drawn = tree_ordinal_[n] + 1ull;
    // A spot keeps the shape of its first draw, so that a tree crossing a
    // region edge is grown as the same tree in every buffer that holds a
    // part of it.
    TreeShape& shape = shapes_[n];
    if (shape == TreeShape::Undecided) shape = tree_shape_for(s.y, f);
    plant_tree_shape(site, shape, s.x, s.y, s.z, plant_seed);
  }
  skip_draws(rnd, trees_ - drawn);
  planted_upto_ = spots_.size();
}

}  // namespace ardoven

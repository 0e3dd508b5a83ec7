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
  const int bx = floor_div(floor_div(spot.x, 16), kRegionChunks);
  const int bz = floor_div(floor_div(spot.z, 16), kRegionChunks);
  const std::int64_t key = bucket_key(bx, bz);
  std::vector<Entry>& bucket = buckets_[key];
  fresh_.emplace_back(key, static_cast<std::uint32_t>(bucket.size()));
  bucket.push_back(Entry{spot, count_++, static_cast<std::uint32_t>(trees_), TreeShape::Undecided});
  if (spot.kind == kTreeSpot) ++trees_;
}

void FeatureList::append(const std::vector<FeatureSpot>& spots) {
  for (const FeatureSpot& s : spots) add(s);
}

TreeShape FeatureList::shape(std::size_t n) const {
  for (const auto& [key, bucket] : buckets_) {
    for (const Entry& e : bucket) {
      if (e.n == n) return e.shape;
    }
  }
  return TreeShape::Undecided;
}

void FeatureList::select(int rx, int rz) {
  selected_.clear();
  const int lo_x = rx * kRegionChunks - kBufferMargin, hi_x = lo_x + kBufferChunks - 1;
  const int lo_z = rz * kRegionChunks - kBufferMargin, hi_z = lo_z + kBufferChunks - 1;
  for (int bx = rx - 1; bx <= rx + 1; ++bx) {
    for (int bz = rz - 1; bz <= rz + 1; ++bz) {
      const auto it = buckets_.find(bucket_key(bx, bz));
      if (it == buckets_.end()) continue;
      for (Entry& e : it->second) {
        const int cx = floor_div(e.spot.x, 16);
        const int cz = floor_div(e.spot.z, 16);
        if (cx >= lo_x && cx <= hi_x && cz >= lo_z && cz <= hi_z) selected_.push_back(&e);
      }
    }
  }
  // Buckets only grow between plantings, so the places stay valid.
  for (const auto& [key, place] : fresh_) selected_.push_back(&buckets_.at(key)[place]);
  fresh_.clear();
  std::sort(selected_.begin(), selected_.end(), [](const Entry* a, const Entry* b) { return a->n < b->n; });
  selected_.erase(std::unique(selected_.begin(), selected_.end()), selected_.end());
}

void FeatureList::release_before(int rx) {
  // A bucket holding spots not yet planted stays: their draws are still due.
  std::erase_if(buckets_, [&](const auto& kv) {
    if (static_cast<int>(kv.first >> 32) >= rx - 1) return false;
    return std::none_of(fresh_.begin(), fresh_.end(), [&](const auto& f) { return f.first == kv.first; });
  });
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
  select(rx, rz);
  const PlantSite site{buf, rx, rz};
  std::uint64_t drawn = 0;  // tree spots whose draw this region has made
  for (Entry* e : selected_) {
    const FeatureSpot& s = e->spot;
    const auto plant_seed = static_cast<std::int64_t>(static_cast<std::uint64_t>(seed) + e->n);
    if (s.kind == kCactusSpot) {
      BlockRef ref;
      if (inside_y(s.y) && locate(buf, rx, rz, s.x, s.z, ref)) plant_cactus(site, s.x, s.y, s.z, plant_seed);
      continue;
    }
    if (s.kind != kTreeSpot) continue;
    skip_draws(rnd, e->ordinal - drawn);
    const double f = rnd.random();
    drawn = e->ordinal + 1ull;
    // A spot keeps the shape of its first draw, so that a tree crossing a
    // region edge is grown as the same tree in every buffer that holds a
    // part of it.
    if (e->shape == TreeShape::Undecided) e->shape = tree_shape_for(s.y, f);
    plant_tree_shape(site, e->shape, s.x, s.y, s.z, plant_seed);
  }
  skip_draws(rnd, trees_ - drawn);
}

}  // namespace ardoven

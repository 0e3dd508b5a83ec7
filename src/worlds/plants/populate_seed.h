#pragma once
// The game's per-chunk populate seeding: two odd multipliers drawn once per
// map from Rnd(seed), and a chunk's seed mixing its position with them.
// Decoration grown from these seeds depends only on the map seed and the
// chunk's position, so chunks can be decorated on any thread in any order.
#include <cstdint>

#include "random/rnd.h"

namespace ardoven {

class PopulateSeeds {
 public:
  // Draws the two multipliers (two NextLong) from `r`, which the caller has
  // seeded with the map seed and may go on drawing from.
  PopulateSeeds(Rnd& r, std::int64_t seed) : seed_(seed), a_(odd(r.NextLong())), b_(odd(r.NextLong())) {}
  static PopulateSeeds for_map(std::int64_t seed) {
    Rnd r(seed);
    return PopulateSeeds(r, seed);
  }

  // (f × A + g × B) XOR seed, wrapping modulo 2^64.
  std::int64_t of_chunk(std::int64_t f, std::int64_t g) const {
    const std::uint64_t mix = static_cast<std::uint64_t>(f) * static_cast<std::uint64_t>(a_) +
                              static_cast<std::uint64_t>(g) * static_cast<std::uint64_t>(b_);
    return static_cast<std::int64_t>(mix ^ static_cast<std::uint64_t>(seed_));
  }

  std::int64_t a() const { return a_; }
  std::int64_t b() const { return b_; }

 private:
  // div truncates toward zero, as the game's long division does.
  static std::int64_t odd(std::int64_t v) { return (v / 2) * 2 + 1; }

  std::int64_t seed_;
  std::int64_t a_;
  std::int64_t b_;
};

}  // namespace ardoven

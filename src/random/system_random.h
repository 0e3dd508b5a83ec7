#pragma once
// The "system" random generator that the map workers draw from (distinct from
// Rnd): a 32-bit linear congruential state. Every draw advances the state,
// including Random(0), which answers 0. One instance belongs to one job.
#include <cstdint>

namespace ardoven {

class SystemRandom {
 public:
  explicit SystemRandom(std::uint32_t seed = 0) : state_(seed) {}
  void seed(std::uint32_t s) { state_ = s; }
  std::uint32_t state() const { return state_; }

  // Float draw in [0, 1): the new state divided by 2^32. Returned as double so
  // callers compare with the exact quotient.
  double random() {
    step();
    return static_cast<double>(state_) / 4294967296.0;
  }
  // Integer draw in [0, n) for n > 0; the high half of state * n. n <= 0 gives 0
  // (the state still advances).
  std::int32_t random(std::int32_t n) {
    step();
    if (n <= 0) return 0;
    return static_cast<std::int32_t>((static_cast<std::uint64_t>(state_) * static_cast<std::uint32_t>(n)) >> 32);
  }

 private:
  void step() { state_ = state_ * 134775813u + 1u; }
  std::uint32_t state_;
};

}  // namespace ardoven

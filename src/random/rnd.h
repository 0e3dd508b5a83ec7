#pragma once
// Java-compatible 48-bit linear congruential generator (java.util.Random),
// number for number, with NextInt(bound <= 0) answering 0 without a step.
#include <cstdint>

namespace ardoven {

class Rnd {
 public:
  static constexpr std::uint64_t kMultiplier = 0x5DEECE66DULL;
  static constexpr std::uint64_t kAddend = 0xBULL;
  static constexpr std::uint64_t kMask = (1ULL << 48) - 1;

  explicit Rnd(std::int64_t seed) { SetSeed(seed); }
  // Seeded from the millisecond tick count, read as a signed 32-bit value.
  Rnd();

  void SetSeed(std::int64_t seed) {
    state_ = (static_cast<std::uint64_t>(seed) ^ kMultiplier) & kMask;
  }
  std::int32_t Next(int bits) {
    state_ = (state_ * kMultiplier + kAddend) & kMask;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(state_ >> (48 - bits)));
  }
  // In [0, bound); 0 without a step for bound <= 0. Inline: the terrain
  // generators call it in their innermost loops.
  std::int32_t NextInt(std::int32_t bound) {
    if (bound <= 0) return 0;
    if ((bound & -bound) == bound) {
      return static_cast<std::int32_t>((static_cast<std::int64_t>(bound) * Next(31)) >> 31);
    }
    std::int32_t bits = 0;
    std::int32_t val = 0;
    do {
      bits = Next(31);
      val = bits % bound;
      // The rejection test is the 32-bit wrap-around of bits - val + (bound - 1).
    } while (static_cast<std::int32_t>(static_cast<std::uint32_t>(bits) - static_cast<std::uint32_t>(val) +
                                       static_cast<std::uint32_t>(bound - 1)) < 0);
    return val;
  }
  std::int64_t NextLong() {
    const std::int64_t hi = Next(32);
    const std::int64_t lo = Next(32);
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(hi) << 32) + lo;
  }
  float NextFloat() { return static_cast<float>(Next(24)) / 16777216.0f; }
  double NextDouble() {
    const std::int64_t a = Next(26);
    const std::int64_t b = Next(27);
    return static_cast<double>((a << 27) + b) / 9007199254740992.0;
  }
  std::uint64_t state() const { return state_; }

 private:
  std::uint64_t state_ = 0;
};

}  // namespace ardoven

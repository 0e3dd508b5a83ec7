#include "random/rnd.h"

#include "random/ticks.h"

namespace ardoven {

Rnd::Rnd() { SetSeed(static_cast<std::int32_t>(tick_count_ms())); }

std::int32_t Rnd::NextInt(std::int32_t bound) {
  if (bound <= 0) return 0;
  if ((bound & -bound) == bound) {
    return static_cast<std::int32_t>((static_cast<std::int64_t>(bound) * Next(31)) >> 31);
  }
  std::int32_t bits = 0;
  std::int32_t val = 0;
  do {
    bits = Next(31);
    val = bits % bound;
    // Wrap-around in 32 bits is the rejection test itself.
  } while (static_cast<std::int32_t>(static_cast<std::uint32_t>(bits) - static_cast<std::uint32_t>(val) +
                                     static_cast<std::uint32_t>(bound - 1)) < 0);
  return val;
}

}  // namespace ardoven

/*
 * Seeds an Rnd from the clock, here so that rnd.h needs no ticks.h.
 */
#include "random/rnd.h"

#include "random/ticks.h"

namespace ardoven {

Rnd::Rnd() { SetSeed(static_cast<std::int32_t>(tick_count_ms())); }

}  // namespace ardoven

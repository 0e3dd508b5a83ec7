#include "format/level_settings.h"

#include <cfenv>
#include <cmath>

namespace ardoven {

namespace {
constexpr std::int32_t kTicksPerDay = 24000;
constexpr std::int32_t kTicksPerHour = 1000;
constexpr std::int32_t kSunriseTicks = 6000;  // tick 0 of the game's day is 6:00
}  // namespace

std::int32_t day_time_from_clock(int hours, int minutes) {
  // Extended precision and halves to even, whatever rounding mode the thread
  // was left in.
  const long double clock =
      static_cast<long double>(minutes) * kTicksPerHour / 60 + static_cast<long double>(hours) * kTicksPerHour;
  const int saved = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const long double rounded = std::nearbyint(clock);
  std::fesetround(saved);
  std::int64_t t = static_cast<std::int64_t>(rounded) - kSunriseTicks;
  t %= kTicksPerDay;
  if (t < 0) t += kTicksPerDay;
  return static_cast<std::int32_t>(t);
}

}  // namespace ardoven

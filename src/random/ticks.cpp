/*
 * Reads a steady clock for tick counts and the system clock for calendar time, which may jump when
 * the clock is set.
 */
#include "random/ticks.h"

#include <chrono>

namespace ardoven {

std::uint32_t tick_count_ms() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  // Keeps the low 32 bits, so the count wraps about every 49.7 days.
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

std::int64_t unix_time_ms() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
}

}  // namespace ardoven

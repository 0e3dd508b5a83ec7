#pragma once
#include <cstdint>

namespace ardoven {
// Milliseconds of a monotonic clock, truncated to 32 bits like a system tick count.
std::uint32_t tick_count_ms();
// Milliseconds since 1970-01-01 00:00 UTC.
std::int64_t unix_time_ms();
}  // namespace ardoven

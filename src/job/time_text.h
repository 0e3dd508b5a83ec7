#pragma once
#include <cstdint>
#include <string>

namespace ardoven {

// "2 minutes 5 seconds", "1 minute 1 second", "42 seconds": the minutes part
// only above 59 s; the suffixes follow the last digit of the minutes and of
// the whole number of seconds, as the program has always written them.
std::string duration_text(std::int64_t seconds);

// Milliseconds to whole seconds, halves to even.
std::int64_t round_ms_to_seconds(std::int64_t ms);

}  // namespace ardoven

/*
 * Rounds milliseconds to whole seconds and words seconds as English text.
 */
#include "job/time_text.h"

namespace ardoven {

std::string duration_text(std::int64_t s) {
  std::string t;
  if (s > 59) {
    const std::int64_t m = s / 60;
    t += std::to_string(m) + (m % 10 == 1 ? " minute " : " minutes ");
  }
  t += std::to_string(s % 60) + (s % 10 == 1 ? " second" : " seconds");
  return t;
}

std::int64_t round_ms_to_seconds(std::int64_t ms) {
  std::int64_t q = ms / 1000;
  const std::int64_t r = ms % 1000;
  // 2500 ms stays at 2, already even; 3500 ms goes up to 4.
  if (r > 500 || (r == 500 && (q % 2) != 0)) ++q;
  return q;
}

}  // namespace ardoven

/*
 * Turns the islands record into dialog texts and checks such texts before storing them. A stored
 * record is checked by the same round trip, so both entrances share one set of limits.
 */
#include "settings/checks/islands.h"

#include "settings/text.h"

namespace ardoven {

using check_detail::error;

IslandsInput islands_input_of(const IslandsSettings& s) {
  return {std::to_string(s.island_density), std::to_string(s.tree_density), s.plants != 0, s.caves != 0};
}

CheckMessages check_islands_input(const IslandsInput& in, IslandsSettings& record) {
  const auto density = parse_integer(in.island_density);
  if (!density) return error(kWrongNumber);
  if (*density < 5 || *density > 95) return error(kIslandDensityRange);
  const auto trees = parse_integer(in.tree_density);
  if (!trees) return error(kWrongNumber);
  if (*trees < 0 || *trees > 16) return error(kTreeDensityRange);
  // Reached only after both numbers have passed, so a refusal leaves the record untouched and both
  // values fit a byte.
  record.island_density = static_cast<std::uint8_t>(*density);
  record.tree_density = static_cast<std::uint8_t>(*trees);
  record.plants = in.plants ? 1 : 0;
  record.caves = in.caves ? 1 : 0;
  return {};
}

CheckMessages check_islands(IslandsSettings& s) {
  IslandsInput in = islands_input_of(s);
  // A record set field by field may hold other values than 0 and 1.
  if (s.plants > 1 || s.caves > 1) return error(kWrongNumber);
  return check_islands_input(in, s);
}

}  // namespace ardoven

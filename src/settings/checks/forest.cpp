/*
 * Checks the forest options, three of them given as text, and stores them as bytes. check_forest
 * turns a stored record back into input with forest_input_of and sends it through
 * check_forest_input, so both entries follow the same rules.
 */
#include "settings/checks/forest.h"

#include <optional>

#include "settings/text.h"

namespace ardoven {

using check_detail::error;

ForestInput forest_input_of(const ForestSettings& f) {
  return {std::to_string(f.tree_density), std::to_string(f.birch_percent), std::to_string(f.big_percent), f.clearings,
          f.plants != 0};
}

CheckMessages check_forest_input(const ForestInput& in, ForestSettings& record) {
  struct Range {
    const std::string* text;
    int lo, hi;
    const char* message;
  };
  // The order here is also the order of v, which the code below reads by index: 0 density, 1
  // birch, 2 big oaks.
  const Range ranges[] = {
      {&in.tree_density, 1, 32, "Trees per chunk must be between 1 and 32"},
      {&in.birch_percent, 0, 100, "Birch trees must be between 0 and 100%"},
      {&in.big_percent, 0, 100, "Big oaks must be between 0 and 100%"},
  };
  std::int64_t v[3] = {};
  for (int i = 0; i < 3; ++i) {
    std::optional<std::int64_t> parsed = parse_integer(*ranges[i].text);
    if (!parsed) return error("You have entered wrong number");
    if (*parsed < ranges[i].lo || *parsed > ranges[i].hi) return error(ranges[i].message);
    v[i] = *parsed;
  }
  // Each share is within 0 to 100 by now, but their sum may not be: 60 and 40 pass, 60 and 41
  // don't.
  if (v[1] + v[2] > 100) return error("Birch trees and big oaks together cannot be more than 100%");
  // The item list holds four entries; a command line may ask for others.
  if (in.clearings < 0 || in.clearings > 3) return error("Clearings must be None, Few, Some or Many");
  // The range checks above keep each value small enough for a byte, so these casts lose nothing.
  record.tree_density = static_cast<std::uint8_t>(v[0]);
  record.birch_percent = static_cast<std::uint8_t>(v[1]);
  record.big_percent = static_cast<std::uint8_t>(v[2]);
  record.clearings = static_cast<std::uint8_t>(in.clearings);
  record.plants = in.plants ? 1 : 0;
  return {};
}

CheckMessages check_forest(ForestSettings& f) { return check_forest_input(forest_input_of(f), f); }

}  // namespace ardoven

#pragma once
// The floating islands dialog.
#include <string>

#include "settings/checks/check_messages.h"
#include "settings/records.h"

namespace ardoven {

inline constexpr const char* kIslandDensityRange = "Islands density must be between 5 and 95";
inline constexpr const char* kTreeDensityRange = "Trees per chunk must be between 0 and 16";
inline constexpr const char* kWrongNumber = "You have entered wrong number";

struct IslandsInput {
  std::string island_density, tree_density;
  bool plants = true;
  bool caves = true;
};
IslandsInput islands_input_of(const IslandsSettings& s);
// Refuses a density outside 5..95, a tree count outside 0..16 or a text that
// is not a whole number; otherwise stores the values.
CheckMessages check_islands_input(const IslandsInput& input, IslandsSettings& s);
CheckMessages check_islands(IslandsSettings& s);

}  // namespace ardoven

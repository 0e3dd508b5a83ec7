#pragma once
// The forest map dialog.
#include <string>

#include "settings/checks/check_messages.h"
#include "settings/records.h"

namespace ardoven {

struct ForestInput {
  std::string tree_density, birch_percent, big_percent;
  int clearings = 1;  // item index: None, Few, Some, Many
  bool plants = true;
};
ForestInput forest_input_of(const ForestSettings& f);
// Checks in the dialog's order; stores nothing when one fails.
CheckMessages check_forest_input(const ForestInput& input, ForestSettings& f);
CheckMessages check_forest(ForestSettings& f);

}  // namespace ardoven

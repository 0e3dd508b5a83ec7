#pragma once
// The desert dialog: oases, villages and their names.
#include <string>
#include <string_view>
#include <vector>

#include "settings/checks/check_messages.h"
#include "settings/records.h"

namespace ardoven {

// Block list of the dialog, in the order it shows them.
extern const std::vector<std::string_view> kUnderSandMaterials;

CheckMessages check_desert_input(std::string_view oasis_count, DesertSettings& d);
CheckMessages check_desert(DesertSettings& d);
// A new village name list: 1 to 40 names, none empty, cut to 15 characters.
CheckMessages check_village_names(std::vector<std::string>& names);

}  // namespace ardoven

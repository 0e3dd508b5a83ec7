#pragma once
// The flat map dialog: its layers and their materials.
#include <string_view>
#include <vector>

#include "settings/checks/check_messages.h"
#include "settings/records.h"

namespace ardoven {

// Block list of the dialog, in the order it shows them.
extern const std::vector<std::string_view> kFlatMaterials;

// Recomputes the starts from the bottom and checks that the layers fit below
// y 127, that each data value is one of its block's and that the layers fit a
// settings file. Names are cut to 26 characters.
CheckMessages check_flat_layers(FlatmapSettings& flat);

}  // namespace ardoven

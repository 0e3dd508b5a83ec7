#pragma once
// The border dialog: kind, wall and void widths.
#include <string>
#include <string_view>
#include <vector>

#include "settings/checks/check_messages.h"
#include "settings/records.h"

namespace ardoven {

// Block list of the dialog, in the order it shows them.
extern const std::vector<std::string_view> kWallMaterials;

struct BorderInput {
  std::string wall_thickness, void_width, wall_void_width, castle_void_width;
};
BorderInput border_input_of(const BorderSettings& b);
// `chosen` holds the dialog's other fields (kind, blocks, flags). On success
// it is stored into s.border, and the BioSpheres underwater option is turned
// off (with its notice) when the new kind is not "Normal transition".
CheckMessages check_border_input(const BorderInput& input, const BorderSettings& chosen, AllSettings& s);
CheckMessages check_border(AllSettings& s);

}  // namespace ardoven

#pragma once
// The BioSpheres dialog: bridges, spheres and biomes.
#include <string>
#include <string_view>
#include <vector>

#include "settings/checks/check_messages.h"
#include "settings/records.h"

namespace ardoven {

// Block lists of the dialog, in the order it shows them.
extern const std::vector<std::string_view> kBridgeMaterials;
extern const std::vector<std::string_view> kRailMaterials;
extern const std::vector<std::string_view> kOuterMaterials;

struct BiospheresInput {
  std::string bridge_width, min_distance;
};
// Checks the two number fields and the biomes of `b`, and the underwater
// option against the border; on success stores the numbers and applies the
// "Original generator" rule (bridges on, distance 150, no ellipsoids).
CheckMessages check_biospheres_input(const BiospheresInput& input, BiospheresSettings& b, const BorderSettings& border);
CheckMessages check_biospheres(BiospheresSettings& b, const BorderSettings& border);

}  // namespace ardoven

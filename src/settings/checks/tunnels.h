#pragma once
// The golden tunnels dialog.
#include <cstdint>
#include <string>

#include "settings/checks/check_messages.h"
#include "settings/records.h"

namespace ardoven {

// Light blocks of the tunnels, in the dialog's order.
inline constexpr std::uint8_t kLightBlockIds[] = {89, 11, 91, 87, 50, 74};

struct TunnelsInput {
  bool round_tunnels = true;
  std::string min_radius_h, max_radius_h, min_radius_v, max_radius_v, round_percent, light_density, tunnel_density,
      skyhole_density;
  bool light_sources = true;
  bool skyholes = false;
};
TunnelsInput tunnels_input_of(const TunnelsSettings& t);
// Stores the checked numbers and flags; the other fields of `t` (light blocks,
// placement, HUBs, ...) are kept as they are.
CheckMessages check_tunnels_input(const TunnelsInput& input, TunnelsSettings& t);
CheckMessages check_tunnels(TunnelsSettings& t);

}  // namespace ardoven

/*
 * Declares the dialog's text form of a planetoids record and the checks that correct or refuse it.
 */
#pragma once
// The planetoids dialog.
#include <string>

#include "settings/checks/check_messages.h"
#include "settings/records.h"

namespace ardoven {

struct PlanetoidsInput {
  int map_type = 0;
  int planet_type = 0;
  std::string min_distance, min_radius, max_radius, density, ground_level;
};
PlanetoidsInput planetoids_input_of(const PlanetoidsSettings& p);
// On an error `p` keeps its old values; corrections come back as notices.
CheckMessages check_planetoids_input(const PlanetoidsInput& input, PlanetoidsSettings& p);
CheckMessages check_planetoids(PlanetoidsSettings& p);

}  // namespace ardoven

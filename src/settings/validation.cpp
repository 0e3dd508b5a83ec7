/*
 * Runs the checks for a whole settings record in a fixed order, from the chosen world type's own
 * to the SID limits. The messages gather in one list. The first group that leaves an error there
 * ends the run, so each later group sees settings that passed the earlier ones.
 */
#include "settings/validation.h"

#include "settings/sid.h"

namespace ardoven {

using check_detail::error;

CheckMessages check_all(AllSettings& s) {
  CheckMessages out;
  auto add = [&out](CheckMessages m) {
    out.insert(out.end(), m.begin(), m.end());
    // Messages without an error are kept and the run goes on; false tells the caller to return at
    // once.
    return !has_error(out);
  };
  switch (static_cast<WorldType>(s.world_type)) {
    case WorldType::Flat:
      if (!add(check_flat_layers(s.flat))) return out;
      break;
    case WorldType::Original:
      break;
    case WorldType::Forest:
      if (!add(check_forest(s.forest))) return out;
      break;
    case WorldType::Desert:
      if (!add(check_desert(s.desert))) return out;
      break;
    case WorldType::FloatingIslands:
      if (!add(check_islands(s.islands))) return out;
      break;
    case WorldType::Planetoids:
      if (!add(check_planetoids(s.planetoids))) return out;
      break;
    case WorldType::BioSpheres:
      if (!add(check_biospheres(s.biospheres, s.border))) return out;
      break;
    case WorldType::Tunnels:
      if (!add(check_tunnels(s.tunnels))) return out;
      break;
    default:
      // A world type without a case above is refused before the shared checks run.
      add(error("Not ready yet"));
      return out;
  }
  if (!add(check_border(s))) return out;
  if (!add(check_player(s.level))) return out;
  if (!add(check_inventory(s.level.inventory))) return out;
  if (std::string limit = check_sid_limits_for(s, s.world_type); !limit.empty()) add(error(limit));
  return out;
}

}  // namespace ardoven

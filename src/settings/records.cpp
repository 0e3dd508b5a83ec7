/*
 * Supplies the starting village names of a desert map and finds, for a world type number, the
 * common fields of that type's record inside AllSettings.
 */
#include "settings/records.h"

namespace ardoven {

std::vector<std::string> DesertSettings::default_village_names() {
  return {"al-Waha", "al-Akhdhar", "al-Aswad", "Maa", "Qarya Sagheerah", "al-Doua", "al-Mazraa", "Marhaban", "Riyadh"};
}

MapCommon* AllSettings::common(int type) {
  // The object is not const here, so taking away the const that was added for the shared lookup is
  // allowed.
  return const_cast<MapCommon*>(static_cast<const AllSettings*>(this)->common(type));
}

const MapCommon* AllSettings::common(int type) const {
  switch (static_cast<WorldType>(type)) {
    case WorldType::Flat:
      return &flat;
    case WorldType::Original:
      return &original;
    case WorldType::Forest:
      return &forest;
    case WorldType::Desert:
      return &desert;
    case WorldType::FloatingIslands:
      return &islands;
    case WorldType::Planetoids:
      return &planetoids;
    case WorldType::BioSpheres:
      return &biospheres;
    case WorldType::Tunnels:
      return &tunnels;
    default:
      return nullptr;
  }
}

}  // namespace ardoven

/*
 * Judges the planetoids dialog's texts and turns them into a record. Texts that are no whole
 * numbers, a ground level out of range and a map without room for planets are refused; density,
 * radii and distance are then corrected where needed, with a notice. The corrections work on a
 * copy and build on one another, so their order matters. A stored record takes the same path
 * through its text form.
 */
#include "settings/checks/planetoids.h"

#include <optional>

#include "settings/text.h"

namespace ardoven {

using check_detail::error;
using check_detail::notice;

PlanetoidsInput planetoids_input_of(const PlanetoidsSettings& p) {
  return {p.map_type,
          p.planet_type,
          std::to_string(p.min_distance),
          std::to_string(p.min_radius),
          std::to_string(p.max_radius),
          std::to_string(p.density),
          std::to_string(p.ground_level)};
}

CheckMessages check_planetoids_input(const PlanetoidsInput& in, PlanetoidsSettings& record) {
  auto g = parse_integer(in.ground_level);
  if (!g) return error(not_an_integer_message(in.ground_level));
  if (*g > 64) return error("Ground level must be between 0 and 64");
  // A negative level passes only for map type 0, which has its ground level set to 0 further down.
  if (*g < 0 && in.map_type != 0) return error("Ground level must be between 0 and 64 in that type of map");
  std::optional<std::int64_t> v[4];
  // This order fixes the meaning of v[0] to v[3] in the casts below.
  const std::string* texts[4] = {&in.min_radius, &in.max_radius, &in.min_distance, &in.density};
  for (int i = 0; i < 4; ++i) {
    v[i] = parse_integer(*texts[i]);
    if (!v[i]) return error(not_an_integer_message(*texts[i]));
  }
  // The record keeps the low bits of what was typed, as the dialog always has.
  PlanetoidsSettings p = record;
  p.map_type = static_cast<std::uint8_t>(in.map_type);
  p.planet_type = static_cast<std::uint8_t>(in.planet_type);
  // A typed 300 becomes 300 - 256 = 44 here, and the limits below judge the 44.
  p.min_radius = static_cast<std::uint8_t>(*v[0]);
  p.max_radius = static_cast<std::uint8_t>(*v[1]);
  p.min_distance = static_cast<std::uint8_t>(*v[2]);
  p.density = static_cast<std::uint16_t>(*v[3]);
  p.ground_level = static_cast<std::uint8_t>(*g);
  if (p.map_type == 0) p.ground_level = 0;

  CheckMessages out;
  if (p.density < 5) {
    p.density = 5;
    notice(out, "Planet density changed to minimum (5%)");
  } else if (p.density >= 96) {
    p.density = 95;
    notice(out, "Planet density changed to maximum (95%)");
  }
  if (p.min_radius < 5) {
    p.min_radius = 5;
    notice(out, "Minimum planet radius must be larger, than 5.\n\rChanged to minimum (5).");
  }
  // Room between the floor and the top of the map that a planet and its
  // distances must fit in.
  const int u = 131 - p.ground_level - 2 * p.min_distance;
  // With ground level 64 and distance 4, u is 131 - 64 - 8 = 59 and fitting is 27, so a maximum
  // radius of 30 (60 > 59) is cut to 27.
  const int fitting = (u - 5) / 2;
  if ((u < 2 * p.max_radius || u < 2 * p.min_radius) && fitting < 1) {
    // A radius below 1 would be stored as a huge byte: refuse instead.
    return error("Planets do not fit on this map: lower the ground level or the minimum distance between planets");
  }
  if (u < 2 * p.max_radius) {
    p.max_radius = static_cast<std::uint8_t>(fitting);
    notice(out, "Maximum planet radius is too big for this settings.\r\nMaximum planet radius changed to " +
                    std::to_string(p.max_radius) + ".");
  }
  if (u < 2 * p.min_radius) {
    p.min_radius = static_cast<std::uint8_t>(fitting);
    notice(out, "Minimum planet radius is too big for this settings.\r\nMinimum planet radius changed to " +
                    std::to_string(p.min_radius) + ".");
  }
  // Raising the maximum cannot break the fit: the minimum already passed the test above or was cut
  // by it.
  if (p.max_radius < p.min_radius) {
    p.max_radius = p.min_radius;
    notice(out, "Maximum planet radius cannot be less, than minimum, changed to minimum (" +
                    std::to_string(p.min_radius) + ")");
  }
  if (p.min_distance < 4) {
    p.min_distance = 4;
    notice(out, "Minimum planet distance must be larger, than 4.\n\rChanged to minimum (4).");
  }
  // Only now is the caller's record touched; the errors above leave it as it was.
  record = p;
  return out;
}

CheckMessages check_planetoids(PlanetoidsSettings& p) { return check_planetoids_input(planetoids_input_of(p), p); }

}  // namespace ardoven

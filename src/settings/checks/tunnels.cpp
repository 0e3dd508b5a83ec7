/*
 * Turns the tunnels record into dialog texts, checks such texts and stores them back. One table
 * pairs each number's text with its limits and message, and the parsed values are kept in table
 * order for the later comparisons and casts. Nothing is stored until all tests have passed.
 * Checking a stored record first looks at the light blocks and placement, which the dialog form
 * does not carry, then sends the rest through the text check.
 */
#include "settings/checks/tunnels.h"

#include "settings/text.h"

namespace ardoven {

using check_detail::error;

TunnelsInput tunnels_input_of(const TunnelsSettings& t) {
  TunnelsInput in;
  in.round_tunnels = t.round_tunnels != 0;
  in.min_radius_h = std::to_string(t.min_radius_h);
  in.max_radius_h = std::to_string(t.max_radius_h);
  in.min_radius_v = std::to_string(t.min_radius_v);
  in.max_radius_v = std::to_string(t.max_radius_v);
  in.round_percent = std::to_string(t.round_percent);
  in.light_density = std::to_string(t.light_density);
  in.tunnel_density = std::to_string(t.tunnel_density);
  in.skyhole_density = std::to_string(t.skyhole_density);
  in.light_sources = t.light_sources != 0;
  in.skyholes = t.skyholes != 0;
  return in;
}

CheckMessages check_tunnels_input(const TunnelsInput& in, TunnelsSettings& t) {
  // With round tunnels the vertical fields follow the horizontal ones.
  const std::string& min_v = in.round_tunnels ? in.min_radius_h : in.min_radius_v;
  // Both references point into `in`, so the field table can hold their addresses without copying.
  const std::string& max_v = in.round_tunnels ? in.max_radius_h : in.max_radius_v;
  struct Field {
    const std::string* text;
    int min, max;
    const char* message;
  };
  // The row order is the index into v: minimum horizontal, minimum vertical, maximum horizontal,
  // maximum vertical, then the other four. Moving a row means changing the indexes below.
  const Field fields[] = {
      {&in.min_radius_h, 5, 30, "Tunnel radius mus be between 5 and 30"},
      {&min_v, 5, 30, "Tunnel radius mus be between 5 and 30"},
      {&in.max_radius_h, 5, 30, "Tunnel radius mus be between 5 and 30"},
      {&max_v, 5, 30, "Tunnel radius mus be between 5 and 30"},
      {&in.round_percent, 5, 95, "Percent of round tunnels must be between 5 and 95"},
      {&in.light_density, 5, 95, "Lightsource density must be between 5 and 95"},
      {&in.tunnel_density, 5, 95, "Tunnel density must be between 5 and 95"},
      {&in.skyhole_density, 5, 200, "Skyholes density must be between 5 and 200"},
  };
  std::int64_t v[8];
  for (int i = 0; i < 8; ++i) {
    auto parsed = parse_integer(*fields[i].text);
    if (!parsed) return error("You have entered wrong number");
    if (*parsed < fields[i].min || *parsed > fields[i].max) return error(fields[i].message);
    v[i] = *parsed;
  }
  // A radius is drawn below maximum - minimum, which must not be negative.
  if (v[0] > v[2] || v[1] > v[3]) return error("Minimum tunnel radius must not be greater than maximum radius");
  // Either of the two is enough; only both off is refused.
  if (!in.skyholes && !in.light_sources) {
    return error("You must use the generation of light sourse or skyholes,\r\nor the tunnels will be pitch black.");
  }
  t.round_tunnels = in.round_tunnels ? 1 : 0;
  t.min_radius_h = static_cast<std::int32_t>(v[0]);
  // With round tunnels this is the horizontal minimum, so a different vertical text is neither
  // checked nor kept.
  t.min_radius_v = static_cast<std::int32_t>(v[1]);
  t.max_radius_h = static_cast<std::int32_t>(v[2]);
  t.max_radius_v = static_cast<std::int32_t>(v[3]);
  t.round_percent = static_cast<std::uint8_t>(v[4]);
  t.light_density = static_cast<std::uint8_t>(v[5]);
  t.tunnel_density = static_cast<std::uint8_t>(v[6]);
  // The limit of 200 is the largest of the four and still fits a byte.
  t.skyhole_density = static_cast<std::uint8_t>(v[7]);
  t.light_sources = in.light_sources ? 1 : 0;
  t.skyholes = in.skyholes ? 1 : 0;
  return {};
}

CheckMessages check_tunnels(TunnelsSettings& t) {
  // An empty list passes, since only blocks present are compared with kLightBlockIds.
  for (std::uint8_t id : t.light_blocks) {
    bool known = false;
    for (std::uint8_t k : kLightBlockIds) known = known || k == id;
    if (!known) return error("Light block " + std::to_string(id) + " is not one of 89, 11, 91, 87, 50, 74");
  }
  if (t.light_placement > 3) return error("Light source placement type must be between 0 and 3");
  return check_tunnels_input(tunnels_input_of(t), t);
}

}  // namespace ardoven

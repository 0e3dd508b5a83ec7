/*
 * Checks the map border settings and stores them as a whole once they pass. The widths are parsed
 * from text; check_border serves stored settings by testing the wall material and sending the
 * stored widths through border_input_of into the same check. Errors return before anything is
 * written. A clash with the BioSpheres underwater option is no error here: the border wins, the
 * other option is reset and a notice says so.
 */
#include "settings/checks/border.h"

#include "settings/sid.h"
#include "settings/text.h"

namespace ardoven {

using check_detail::error;
using check_detail::notice;

const std::vector<std::string_view> kWallMaterials = {"Stone",
                                                      "Dirt",
                                                      "Cobblestone",
                                                      "Wooden Plank",
                                                      "Bedrock",
                                                      "Water",
                                                      "Lava",
                                                      "Sand",
                                                      "Sandstone",
                                                      "Gravel",
                                                      "Wood",
                                                      "Leaves",
                                                      "Glass",
                                                      "Cobweb",
                                                      "Double Slabs",
                                                      "Brick Block",
                                                      "TNT",
                                                      "Moss Stone",
                                                      "Obsidian",
                                                      "Ice",
                                                      "Snow Block",
                                                      "Cactus",
                                                      "Sugar Cane",
                                                      "Fence",
                                                      "Netherrack",
                                                      "Soul Sand",
                                                      "Glowstone Block",
                                                      "Jack-O-Lantern",
                                                      "Stone Bricks",
                                                      "Iron Bars",
                                                      "Glass Pane",
                                                      "Melon",
                                                      "Nether Brick",
                                                      "Nether Brick Fence"};

// The values go in by position, so their order must follow the members of BorderInput; a swap
// would compile and mix up the widths.
BorderInput border_input_of(const BorderSettings& b) {
  return {std::to_string(b.wall_thickness), std::to_string(b.void_width), std::to_string(b.wall_void_width),
          std::to_string(b.castle_void_width)};
}

// `chosen` supplies the border kind and the other choices, `in` the four widths, and `s` receives
// the result. The wall material is not tested here, only in check_border.
CheckMessages check_border_input(const BorderInput& in, const BorderSettings& chosen, AllSettings& s) {
  // `text` only points into the caller's input, while `message` owns its string because some are
  // put together at run time.
  struct Field {
    const std::string* text;
    int min, max;
    std::string message;
  };
  // The void widths go no higher than the settings file keeps (6 bits for
  // the wall's, 7 for the others), so that the file reproduces the map.
  const std::string wall_void = std::to_string(kSidMaxWallVoidWidth);
  // Built from the constant that also sets the limit, so the message follows if the limit changes.
  const std::string void_max = std::to_string(kSidMaxVoidWidth);
  // The row order decides which mistake is reported first and which v[i] belongs to which width
  // below. All four are checked whatever the border kind, so a bad wall thickness is refused even
  // with kind 0.
  const Field fields[] = {
      {&in.wall_thickness, 1, 16, "Wall thickness must be between 1 and 16"},
      {&in.void_width, 1, kSidMaxVoidWidth, "Void thickness must be between 1 and " + void_max},
      {&in.wall_void_width, 1, kSidMaxWallVoidWidth, "Void thickness must be between 1 and " + wall_void},
      {&in.castle_void_width, 1, kSidMaxVoidWidth,
       "Void thickness behind a castle wall must be between 1 and " + void_max},
  };
  std::int64_t v[4];
  for (int i = 0; i < 4; ++i) {
    auto parsed = parse_integer(*fields[i].text);
    if (!parsed) return error("You have entered wrong number");
    if (*parsed < fields[i].min || *parsed > fields[i].max) return error(fields[i].message);
    v[i] = *parsed;
  }
  if (chosen.border_kind > 3) return error("Border type must be between 0 and 3");
  if (s.world_type == static_cast<int>(WorldType::Tunnels) && chosen.border_kind == 3) {
    return error("You cannot use this type of border with Golden Tunnels type map");
  }
  BorderSettings b = chosen;
  // The range checks above make these casts lossless: 16 at most here, and at most seven bits for
  // the voids.
  b.wall_thickness = static_cast<std::uint8_t>(v[0]);
  b.void_width = static_cast<std::uint8_t>(v[1]);
  b.wall_void_width = static_cast<std::uint8_t>(v[2]);
  b.castle_void_width = static_cast<std::uint8_t>(v[3]);
  // The point of no return: no error follows, only a possible notice.
  s.border = b;
  CheckMessages out;
  if (b.border_kind != 0 && s.biospheres.underwater == 1) {
    s.biospheres.underwater = 0;
    // Sky holes go with the underwater option, as in check_biospheres_input, which clears them
    // when that option is off.
    s.biospheres.skyholes = 0;
    notice(out,
           "You cannot use this type of border with BioSpheres underwater option.\r\nBioSphere underwater option "
           "changed to default.");
  }
  return out;
}

CheckMessages check_border(AllSettings& s) {
  if (!block_in_list(s.border.wall_block, kWallMaterials)) return error("Wall material is not in the wall list");
  // A copy, so that the choices passed in stay apart from `s`, which the check writes to.
  BorderSettings chosen = s.border;
  return check_border_input(border_input_of(s.border), chosen, s);
}

}  // namespace ardoven

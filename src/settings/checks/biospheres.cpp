/*
 * Checks the BioSpheres settings and brings dependent options into line with each other. The
 * number checks work on text, as typed into the dialog; settings that are already stored go
 * through check_biospheres, which first tests the three materials and then turns its numbers into
 * text for the same path. All refusals come before the first write, so a refused input leaves the
 * settings as they were. After that point only notices are added, and options that do not fit
 * together are adjusted instead of refused.
 */
#include "settings/checks/biospheres.h"

#include <optional>

#include "settings/text.h"

namespace ardoven {

using check_detail::error;
using check_detail::notice;

// The order is the one the dialog shows, so moving an entry moves it on screen. The names are
// spelt as in block_names. Unlike that table, these vectors are filled while the program starts,
// so static initialisers in other source files must not rely on them.
const std::vector<std::string_view> kBridgeMaterials = {"Stone",
                                                        "Dirt",
                                                        "Grass",
                                                        "Cobblestone",
                                                        "Wooden Plank",
                                                        "Bedrock",
                                                        "Sand",
                                                        "Gravel",
                                                        "Wood",
                                                        "Leaves",
                                                        "Sponge",
                                                        "Glass",
                                                        "Sandstone",
                                                        "Double Slabs",
                                                        "Brick Block",
                                                        "TNT",
                                                        "Moss Stone",
                                                        "Obsidian",
                                                        "Snow Block",
                                                        "Ice",
                                                        "Fence",
                                                        "Pumpkin",
                                                        "Netherrack",
                                                        "Soul Sand",
                                                        "Glowstone Block",
                                                        "Jack-O-Lantern",
                                                        "Stone Bricks",
                                                        "Melon",
                                                        "Mycelium",
                                                        "Nether Brick",
                                                        "Nether Brick Fence"};

// Holds the bridge materials except "Stone Bricks", and adds thin or small blocks such as
// saplings, flowers, mushrooms, slabs, iron bars and vines. A material allowed for the bridge is
// therefore not always allowed for its rail.
const std::vector<std::string_view> kRailMaterials = {"Stone",
                                                      "Grass",
                                                      "Dirt",
                                                      "Cobblestone",
                                                      "Wooden Plank",
                                                      "Sapling",
                                                      "Bedrock",
                                                      "Sand",
                                                      "Gravel",
                                                      "Wood",
                                                      "Leaves",
                                                      "Sponge",
                                                      "Glass",
                                                      "Sandstone",
                                                      "Cobweb",
                                                      "Dandelion",
                                                      "Rose",
                                                      "Brown Mushroom",
                                                      "Red Mushroom",
                                                      "Double Slabs",
                                                      "Slabs",
                                                      "Brick Block",
                                                      "TNT",
                                                      "Moss Stone",
                                                      "Obsidian",
                                                      "Ice",
                                                      "Snow Block",
                                                      "Sugar Cane",
                                                      "Fence",
                                                      "Pumpkin",
                                                      "Netherrack",
                                                      "Soul Sand",
                                                      "Glowstone Block",
                                                      "Jack-O-Lantern",
                                                      "Iron Bars",
                                                      "Glass Pane",
                                                      "Melon",
                                                      "Vines",
                                                      "Mycelium",
                                                      "Nether Brick",
                                                      "Nether Brick Fence"};

// A much shorter choice than for bridges. "Cobweb" is the one entry here that the bridge list
// lacks.
const std::vector<std::string_view> kOuterMaterials = {"Dirt",      "Cobblestone", "Wooden Plank", "Glass",
                                                       "Sandstone", "Cobweb",      "Moss Stone",   "Obsidian",
                                                       "Ice",       "Snow Block",  "Fence",        "Glowstone Block"};

// The materials are not looked at here, only in check_biospheres. The first failing test decides
// the message, and `b` is both read for the choices already made and written with the result.
CheckMessages check_biospheres_input(const BiospheresInput& in, BiospheresSettings& b, const BorderSettings& border) {
  auto width = parse_integer(in.bridge_width);
  if (!width) return error("Unknown error");
  // Tested before evenness, so 11 gets the range message and 5 the one about even numbers. What
  // passes is 4, 6, 8 or 10.
  if (*width < 4 || *width > 10) return error("Bridge width must be between 4 and 10");
  if (*width % 2 != 0) return error("Bridge width must be even number");
  // With spheres in a grid the distance field shows 150.
  auto distance = b.grid_spheres != 0 ? std::optional<std::int64_t>(150) : parse_integer(in.min_distance);
  // In grid mode the typed distance is not parsed at all, so even an empty field is accepted
  // there: the fixed 150 passes this test and the range test below.
  if (!distance) return error("Unknown error");
  if (*distance < 20 || *distance > 300) return error("Distance must be between 20 and 300");
  // The nether counts as a biome here, so it is enough on its own.
  if (!(b.forest || b.rainforest || b.desert || b.plains || b.taiga || b.ice_desert || b.tundra || b.nether)) {
    return error("You must choose to generate at least one of the biomes");
  }
  // The same conflict is settled the other way round in check_border_input, which keeps the border
  // and switches the underwater option off. Checking the border first therefore avoids this error.
  if (b.underwater != 0 && border.border_kind != 0) {
    return error("You cannot use this option with selected type of border");
  }
  CheckMessages out;
  b.bridge_width = static_cast<std::uint8_t>(*width);
  // Has to run before the writes below, because it compares the values `b` held until now with the
  // grid rule. With a stored distance of 120 the notice appears and 150 is stored; a second check
  // of the same settings is then silent.
  if (b.grid_spheres != 0 && (b.make_bridges == 0 || b.ellipsoids != 0 || b.min_distance != 150)) {
    notice(out, "Spheres in a grid always have bridges, a distance of 150 and no ellipsoids");
  }
  // In grid mode this stores 150, whatever the field said.
  b.min_distance = static_cast<std::int32_t>(*distance);
  if (b.grid_spheres != 0) {
    b.make_bridges = 1;
    b.ellipsoids = 0;
  }
  // Sky holes are kept only together with the underwater option. They are cleared without a
  // notice.
  if (b.underwater == 0) b.skyholes = 0;
  return out;
}

// Entry for settings that did not come from the dialog's fields. It can change `b` even though no
// new input is given, since the grid and sky hole rules are applied on the way.
CheckMessages check_biospheres(BiospheresSettings& b, const BorderSettings& border) {
  if (!block_in_list(b.bridge_block, kBridgeMaterials)) return error("Bridge material is not in the bridge list");
  if (!block_in_list(b.rail_block, kRailMaterials)) return error("Bridge rail material is not in the rail list");
  if (!block_in_list(b.outer_block, kOuterMaterials)) {
    return error("Sphere outer layer material is not in the outer layer list");
  }
  // Both texts are made before the call, so the writes to `b` do not affect them. The width is
  // promoted to int and comes out as digits, not as a character.
  return check_biospheres_input({std::to_string(b.bridge_width), std::to_string(b.min_distance)}, b, border);
}

}  // namespace ardoven

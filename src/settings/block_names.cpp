/*
 * Translates between block ids, block names and the names of data values, all from constant
 * tables. An id indexes block_names directly, and the lookup from name to id walks the same table.
 * Data names take a second step: data_names picks a small table by block id, and both
 * block_data_name and block_data_count go through it, so that the names and their count cannot
 * disagree. The views handed out point into string literals and stay valid for the whole run.
 */
#include "settings/block_names.h"

#include <span>

namespace ardoven {

// The position of an entry is its block id, counted from 0: "Gold Ore" is entry 14 and so id 14.
// Inserting or removing a line shifts the ids after it, and the literal ids in data_names and the
// 33 in block_id_of_name would then name other blocks. The end marker sits at 116, equal to
// kNamedBlockCount, so neither lookup below reaches it. The type fixes the size at 117: a longer
// list does not compile, while a shorter one leaves empty names at the end.
const std::array<std::string_view, 117> block_names = {"Air",
                                                       "Stone",
                                                       "Grass",
                                                       "Dirt",
                                                       "Cobblestone",
                                                       "Wooden Plank",
                                                       "Sapling",
                                                       "Bedrock",
                                                       "Water",
                                                       "Stationary water",
                                                       "Lava",
                                                       "Stationary lava",
                                                       "Sand",
                                                       "Gravel",
                                                       "Gold Ore",
                                                       "Iron Ore",
                                                       "Coal Ore",
                                                       "Wood",
                                                       "Leaves",
                                                       "Sponge",
                                                       "Glass",
                                                       "Lapis Lazuli Ore",
                                                       "Lapis Lazuli Block",
                                                       "Dispenser",
                                                       "Sandstone",
                                                       "Note Block",
                                                       "Bed",
                                                       "Powered Rail",
                                                       "Detector Rail",
                                                       "Sticky Piston",
                                                       "Cobweb",
                                                       "Tall Grass",
                                                       "Dead Shrubs",
                                                       "Pison",
                                                       "Piston Extension",
                                                       "Wool",
                                                       "Block moved by Piston",
                                                       "Dandelion",
                                                       "Rose",
                                                       "Brown Mushroom",
                                                       "Red Mushroom",
                                                       "Gold Block",
                                                       "Iron Block",
                                                       "Double Slabs",
                                                       "Slabs",
                                                       "Brick Block",
                                                       "TNT",
                                                       "Bookshelf",
                                                       "Moss Stone",
                                                       "Obsidian",
                                                       "Torch",
                                                       "Fire",
                                                       "Monster Spawner",
                                                       "Wooden Stairs",
                                                       "Chest",
                                                       "Redstone Wire",
                                                       "Diamond Ore",
                                                       "Diamond Block",
                                                       "Crafting Table",
                                                       "Seeds",
                                                       "Farmland",
                                                       "Furnace",
                                                       "Burning Furnace",
                                                       "Sign Post",
                                                       "Wooden Door",
                                                       "Ladder",
                                                       "Rails",
                                                       "Cobblestone Stairs",
                                                       "Wall Sign",
                                                       "Lever",
                                                       "Stone Pressure Plate",
                                                       "Iron Door",
                                                       "Wooden Pressure Plate",
                                                       "Redstone Ore",
                                                       "Glowing Redstone Ore",
                                                       "Redstone Torch off state",
                                                       "Redstone Torch on state",
                                                       "Stone Button",
                                                       "Snow",
                                                       "Ice",
                                                       "Snow Block",
                                                       "Cactus",
                                                       "Clay Block",
                                                       "Sugar Cane",
                                                       "Jukebox",
                                                       "Fence",
                                                       "Pumpkin",
                                                       "Netherrack",
                                                       "Soul Sand",
                                                       "Glowstone Block",
                                                       "Portal",
                                                       "Jack-O-Lantern",
                                                       "Cake Block",
                                                       "Redstone Repeater off state",
                                                       "Redstone Repeater on state",
                                                       "Locked Chest",
                                                       "Trapdor",
                                                       "Hidden Silverfish",
                                                       "Stone Bricks",
                                                       "Huge Brown Mushroom",
                                                       "Huge Red Mushroom",
                                                       "Iron Bars",
                                                       "Glass Pane",
                                                       "Melon",
                                                       "Pumpkin Stem",
                                                       "Melon Stem",
                                                       "Vines",
                                                       "Fence Gate",
                                                       "Brick Stairs",
                                                       "Stone Brick Stairs",
                                                       "Mycelium",
                                                       "Lily Pad",
                                                       "Nether Brick",
                                                       "Nether Brick Fence",
                                                       "Nether Brick Stairs",
                                                       "Nether Wart",
                                                       "End of the array"};

namespace {

// The sizes are compared first, which rules out most names at once and keeps b[i] in range inside
// the loop. Nothing is trimmed, so a trailing space makes a name differ.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Folds A to Z by arithmetic and leaves other bytes alone, so the result does not depend on
    // the locale and non-ASCII bytes must match exactly. 'G' is 71 in ASCII, and 71 - 65 + 97
    // gives 103, which is 'g'.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// In this table and those below, the position is the data value: data 1 of block 17 reads
// "Spruce". The length matters as well, since block_data_name uses it as its limit and
// block_data_count returns it, so an added entry extends both.
constexpr std::string_view kWoodData[] = {"Usual", "Spruce", "Brich"};
// Shared by the sticky piston (29) and the plain one (33); data 0 to 5 have names.
constexpr std::string_view kPistonData[] = {"Facing down", "Facing up",    "Facing east",
                                            "Facing west", "Facing north", "Facing south"};
// Sixteen names, one for each value that four bits can hold, so only data outside 0 to 15 is
// unknown for wool.
constexpr std::string_view kWoolData[] = {"White color",      "Orange color", "Magenta color", "Light blue color",
                                          "Yellow color",     "Lime color",   "Pink color",    "Gray color",
                                          "Light gray color", "Cyan color",   "Purple color",  "Blue color",
                                          "Brown color",      "Green color",  "Red color",     "Black color"};
// Double slabs (43) and single slabs (44) read the same seven names, data 0 to 6.
constexpr std::string_view kSlabData[] = {"Stone slab", "Sandstone slab",   "Wooden slab",      "Cobblestone slab",
                                          "Brick slab", "Stone brick slab", "Nether brick slab"};
// Pumpkins (86) and Jack-O-Lanterns (91) share these four directions, data 0 to 3.
constexpr std::string_view kFacingData[] = {"Facing east", "Facing south", "Facing west", "Facing north"};
constexpr std::string_view kSilverfishData[] = {"Stone block", "Cobblestone block", "Stone brick block"};
constexpr std::string_view kStoneBrickData[] = {"Normal brick", "Mossy brick", "Cracked brick"};
// Data 0 is the face with pores all round, 1 to 9 say where the cap lies, and 10 is the stem. Both
// huge mushrooms (99 and 100) use the table.
constexpr std::string_view kMushroomData[] = {
    "Pores on all sides",         "Cap on top, south and west", "Cap on top and west",
    "Cap on top, north and west", "Cap on top and south",       "Cap on top",
    "Cap on top and north",       "Cap on top, south and east", "Cap on top and east",
    "Cap on top, north and east", "Stem texture on al sides"};

// Picks the data name table of a block. The span takes its length from the array it is made from,
// so no count has to be kept beside the tables, and it stays valid because the arrays have static
// storage. The case labels are positions in block_names.
std::span<const std::string_view> data_names(int block) {
  switch (block) {
    case 17:
    case 18:
      return kWoodData;
    case 29:
    case 33:
      return kPistonData;
    case 35:
      return kWoolData;
    case 43:
    case 44:
      return kSlabData;
    case 86:
    case 91:
      return kFacingData;
    case 97:
      return kSilverfishData;
    case 98:
      return kStoneBrickData;
    case 99:
    case 100:
      return kMushroomData;
    default:
      // An empty span means that the block has no data names. Both callers test for it before they
      // use the size, and ids outside the name table, negative ones included, end here too.
      return {};
  }
}

}  // namespace

// The range is tested on the signed value before the cast, so -1 gives "Unknown block" instead of
// becoming a huge index. Id 115 is the last with a name; 116 would be the end marker and is
// refused. The "Unknown block" text does not lead back to an id, since block_id_of_name finds no
// such entry.
std::string_view block_name_of_id(int id) {
  if (id < 0 || id >= kNamedBlockCount) return "Unknown block";
  return block_names[static_cast<std::size_t>(id)];
}

// Walks the ids upwards and returns the first match, at a cost of up to 116 comparisons, so a
// caller with many names to resolve may want to keep the results. Whole names are compared:
// "sticky piston" gives 29 and does not stop at the plain piston. The cast loses nothing, as ids
// end at 115.
std::uint8_t block_id_of_name(std::string_view name) {
  for (int id = 0; id < kNamedBlockCount; ++id) {
    if (equal_ignoring_case(name, block_names[static_cast<std::size_t>(id)])) return static_cast<std::uint8_t>(id);
  }
  // The piston's table text is misspelt; the dialogs list it as "Piston".
  if (equal_ignoring_case(name, "Piston")) return 33;
  // An empty name and the text of the end marker also arrive here. 255 lies well above the last
  // named id, so it cannot be confused with a match, but it must be tested for before it is used
  // as a block.
  return kNoBlock;
}

// Two different texts tell the failures apart: one for a block without a data table, one for a
// value beyond the table. Block 17 with data 2 gives the third wood name, with data 3 "Unknown
// data value", and block 1 gives "Item data not available" whatever the data.
std::string_view block_data_name(int block, int data) {
  auto names = data_names(block);
  if (names.empty()) return "Item data not available";
  if (data < 0 || static_cast<std::size_t>(data) >= names.size()) return "Unknown data value";
  return names[static_cast<std::size_t>(data)];
}

// For a block with a table, data 0 up to the count less one is the range block_data_name has names
// for: 16 for wool, so 0 to 15. The result is at least 1, so a list built from it is not empty
// even for a block without data names.
int block_data_count(int block) {
  auto names = data_names(block);
  return names.empty() ? 1 : static_cast<int>(names.size());
}

}  // namespace ardoven

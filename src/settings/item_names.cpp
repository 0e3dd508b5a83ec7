/*
 * Joins the block names and a constant list of items into one table sorted by id, and answers
 * lookups by id and by name. The table is built on the first call that needs it and stays
 * unchanged afterwards, so pointers and references into it remain valid. Lookups by id run a
 * binary search over it, which rests on the ascending order of the ids. Lookups by name go round
 * the table: they scan the constant list first and ask the block-name table afterwards, which
 * decides what a name shared by both means.
 */
#include "settings/item_names.h"

#include <algorithm>

#include "settings/block_names.h"

namespace ardoven {

namespace {

// The game 1.0's items (ids 256 and up): name, stack size, largest damage.
// Tools and armour stack to 1 and wear down to their durability; coal and
// dye carry their kind as damage; a potion's damage is its effect bits and a
// map's its map number.
constexpr ItemKind kItems[] = {
    {256, "Iron Shovel", 1, 250},
    {257, "Iron Pickaxe", 1, 250},
    {258, "Iron Axe", 1, 250},
    {259, "Flint and Steel", 1, 64},
    {260, "Apple", 64, 0},
    {261, "Bow", 1, 384},
    {262, "Arrow", 64, 0},
    {263, "Coal", 64, 1},
    {264, "Diamond", 64, 0},
    {265, "Iron Ingot", 64, 0},
    {266, "Gold Ingot", 64, 0},
    {267, "Iron Sword", 1, 250},
    {268, "Wooden Sword", 1, 59},
    {269, "Wooden Shovel", 1, 59},
    {270, "Wooden Pickaxe", 1, 59},
    {271, "Wooden Axe", 1, 59},
    {272, "Stone Sword", 1, 131},
    {273, "Stone Shovel", 1, 131},
    {274, "Stone Pickaxe", 1, 131},
    {275, "Stone Axe", 1, 131},
    {276, "Diamond Sword", 1, 1561},
    {277, "Diamond Shovel", 1, 1561},
    {278, "Diamond Pickaxe", 1, 1561},
    {279, "Diamond Axe", 1, 1561},
    {280, "Stick", 64, 0},
    {281, "Bowl", 64, 0},
    {282, "Mushroom Stew", 1, 0},
    {283, "Golden Sword", 1, 32},
    {284, "Golden Shovel", 1, 32},
    {285, "Golden Pickaxe", 1, 32},
    {286, "Golden Axe", 1, 32},
    {287, "String", 64, 0},
    {288, "Feather", 64, 0},
    {289, "Gunpowder", 64, 0},
    {290, "Wooden Hoe", 1, 59},
    {291, "Stone Hoe", 1, 131},
    {292, "Iron Hoe", 1, 250},
    {293, "Diamond Hoe", 1, 1561},
    {294, "Golden Hoe", 1, 32},
    {295, "Seeds", 64, 0},
    {296, "Wheat", 64, 0},
    {297, "Bread", 64, 0},
    {298, "Leather Cap", 1, 55},
    {299, "Leather Tunic", 1, 80},
    {300, "Leather Pants", 1, 75},
    {301, "Leather Boots", 1, 65},
    {302, "Chain Helmet", 1, 165},
    {303, "Chain Chestplate", 1, 240},
    {304, "Chain Leggings", 1, 225},
    {305, "Chain Boots", 1, 195},
    {306, "Iron Helmet", 1, 165},
    {307, "Iron Chestplate", 1, 240},
    {308, "Iron Leggings", 1, 225},
    {309, "Iron Boots", 1, 195},
    {310, "Diamond Helmet", 1, 363},
    {311, "Diamond Chestplate", 1, 528},
    {312, "Diamond Leggings", 1, 495},
    {313, "Diamond Boots", 1, 429},
    {314, "Golden Helmet", 1, 77},
    {315, "Golden Chestplate", 1, 112},
    {316, "Golden Leggings", 1, 105},
    {317, "Golden Boots", 1, 91},
    {318, "Flint", 64, 0},
    {319, "Raw Porkchop", 64, 0},
    {320, "Cooked Porkchop", 64, 0},
    {321, "Painting", 64, 0},
    {322, "Golden Apple", 64, 0},
    {323, "Sign", 1, 0},
    {324, "Wooden Door", 1, 0},
    {325, "Bucket", 1, 0},
    {326, "Water Bucket", 1, 0},
    {327, "Lava Bucket", 1, 0},
    {328, "Minecart", 1, 0},
    {329, "Saddle", 1, 0},
    {330, "Iron Door", 1, 0},
    {331, "Redstone", 64, 0},
    {332, "Snowball", 16, 0},
    {333, "Boat", 1, 0},
    {334, "Leather", 64, 0},
    {335, "Milk", 1, 0},
    {336, "Brick", 64, 0},
    {337, "Clay", 64, 0},
    {338, "Sugar Canes", 64, 0},
    {339, "Paper", 64, 0},
    {340, "Book", 64, 0},
    {341, "Slimeball", 64, 0},
    {342, "Minecart with Chest", 1, 0},
    {343, "Minecart with Furnace", 1, 0},
    {344, "Egg", 16, 0},
    {345, "Compass", 64, 0},
    {346, "Fishing Rod", 1, 64},
    {347, "Clock", 64, 0},
    {348, "Glowstone Dust", 64, 0},
    {349, "Raw Fish", 64, 0},
    {350, "Cooked Fish", 64, 0},
    {351, "Dye", 64, 15},
    {352, "Bone", 64, 0},
    {353, "Sugar", 64, 0},
    {354, "Cake", 1, 0},
    {355, "Bed", 1, 0},
    {356, "Redstone Repeater", 64, 0},
    {357, "Cookie", 8, 0},
    {358, "Map", 1, 32767},
    {359, "Shears", 1, 238},
    {360, "Melon", 64, 0},
    {361, "Pumpkin Seeds", 64, 0},
    {362, "Melon Seeds", 64, 0},
    {363, "Raw Beef", 64, 0},
    {364, "Steak", 64, 0},
    {365, "Raw Chicken", 64, 0},
    {366, "Cooked Chicken", 64, 0},
    {367, "Rotten Flesh", 64, 0},
    {368, "Ender Pearl", 16, 0},
    {369, "Blaze Rod", 64, 0},
    {370, "Ghast Tear", 64, 0},
    {371, "Gold Nugget", 64, 0},
    {372, "Nether Wart", 64, 0},
    {373, "Potion", 1, 32767},
    {374, "Glass Bottle", 64, 0},
    {375, "Spider Eye", 64, 0},
    {376, "Fermented Spider Eye", 64, 0},
    {377, "Blaze Powder", 64, 0},
    {378, "Magma Cream", 64, 0},
    {379, "Brewing Stand", 64, 0},
    {380, "Cauldron", 64, 0},
    {381, "Eye of Ender", 64, 0},
    {382, "Glistering Melon", 64, 0},
    {2256, "Music Disc 13", 1, 0},
    {2257, "Music Disc Cat", 1, 0},
    {2258, "Music Disc Blocks", 1, 0},
    {2259, "Music Disc Chirp", 1, 0},
    {2260, "Music Disc Far", 1, 0},
    {2261, "Music Disc Mall", 1, 0},
    {2262, "Music Disc Mellohi", 1, 0},
    {2263, "Music Disc Stal", 1, 0},
    {2264, "Music Disc Strad", 1, 0},
    {2265, "Music Disc Ward", 1, 0},
    {2266, "Music Disc 11", 1, 0},
};

// Folds ASCII letters only, so the result does not depend on the locale. The sizes are compared
// first because std::equal with three iterators reads as many characters from b as a has and would
// run past a shorter b.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// Blocks stack to 64; their damage is a data value, as far as the block-name
// table names the block's kinds.
std::vector<ItemKind> build_item_kinds() {
  std::vector<ItemKind> kinds;
  // Starts at 1, which keeps air (id 0) out of the table. The largest damage is one less than the
  // number of data values, as damage counts from 0: a block with 16 of them gets 15.
  for (int id = 1; id < kNamedBlockCount; ++id) {
    kinds.push_back({static_cast<std::int16_t>(id), block_name_of_id(id), 64, block_data_count(id) - 1});
  }
  // Appending keeps the ids ascending, as the blocks end at 115 and the list begins at 256. A new
  // row in kItems has to go in at its place by id, or the binary search in item_kind can miss
  // entries.
  kinds.insert(kinds.end(), std::begin(kItems), std::end(kItems));
  return kinds;
}

}  // namespace

const std::vector<ItemKind>& item_kinds() {
  // A local static is initialised once, even when several threads make the first call together.
  static const std::vector<ItemKind> kinds = build_item_kinds();
  return kinds;
}

const ItemKind* item_kind(int id) {
  const std::vector<ItemKind>& kinds = item_kinds();
  // lower_bound stops at the first entry whose id is not below the one asked for, so the id must
  // still be compared: 383 falls in a gap and lands on 2256, which gives nullptr, and 3000 runs to
  // the end of the table.
  auto it = std::lower_bound(kinds.begin(), kinds.end(), id, [](const ItemKind& k, int v) { return k.id < v; });
  return it != kinds.end() && it->id == id ? &*it : nullptr;
}

std::string_view item_name_of_id(int id) {
  const ItemKind* kind = item_kind(id);
  return kind ? kind->name : "Unknown item";
}

int item_id_of_name(std::string_view name) {
  // Scans kItems rather than the joined table, where the blocks come first and "Bed" would find
  // the block instead of item 355.
  for (const ItemKind& item : kItems) {
    if (equal_ignoring_case(name, item.name)) return item.id;
  }
  const std::uint8_t block = block_id_of_name(name);
  // Both kNoBlock and 0 turn into -1: air cannot be carried, and item_kind has no entry for it
  // either.
  return block == kNoBlock || block == 0 ? -1 : block;
}

}  // namespace ardoven

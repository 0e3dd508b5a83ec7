#pragma once
// What a player can carry in the game 1.0: the named blocks 1..115 and the
// game's items from 256 up, with their names, how many stack in one slot and
// their largest damage value (tool and armour wear, or the data value of a
// block or item with kinds). Shared by the report, the settings loader, the
// inventory dialog and the command line.
#include <cstdint>
#include <string_view>
#include <vector>

namespace ardoven {

struct ItemKind {
  std::int16_t id = 0;
  std::string_view name;
  int max_stack = 64;  // at least 1
  int max_damage = 0;  // damage runs 0..max_damage
};

// Every item in id order: blocks 1..115, then the items.
const std::vector<ItemKind>& item_kinds();

// The item of an id, or nullptr when the game 1.0 has none by that id (air,
// blocks without a name, gaps in the item ids).
const ItemKind* item_kind(int id);

// The name of an item id; "Unknown item" for ids without one.
std::string_view item_name_of_id(int id);

// The id of an item name, compared without regard to ASCII case; -1 when
// nothing has that name. Some blocks share their name with the item that
// places them ("Bed", "Wooden Door", "Melon", ...): the name means the item,
// which is what a player carries; the block is reached by its number.
int item_id_of_name(std::string_view name);

}  // namespace ardoven

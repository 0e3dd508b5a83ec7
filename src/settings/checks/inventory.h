#pragma once
// The player's starting inventory: which slots exist, what each entry may
// hold, the presets of the inventory dialog, the report's text of an
// inventory and the command line's text form of one.
#include <string>
#include <string_view>
#include <vector>

#include "format/entities.h"
#include "settings/checks/check_messages.h"

namespace ardoven {

// Slots 0..35 and 100..103: every slot holds at most one entry.
inline constexpr int kInventorySlots = 36;
inline constexpr int kArmourSlotFirst = 100;  // boots; then leggings, chestplate, helmet
inline constexpr int kArmourSlotLast = 103;
inline constexpr int kMaxInventoryEntries = kInventorySlots + 4;

bool inventory_slot_exists(int slot);

// "" when the entry's slot exists, its id names an item, its count is
// 1..the item's stack size and its damage 0..the item's largest damage;
// otherwise what is wrong, naming the slot and the item.
std::string check_inventory_entry(const InventoryItem& entry);

// Every entry checked, no slot twice; on success the entries are put into
// slot order.
CheckMessages check_inventory(std::vector<InventoryItem>& inventory);

// "empty", or "1 x Stone Pickaxe (slot 0), 16 x Torch (slot 1)" in slot order.
std::string inventory_text(const std::vector<InventoryItem>& inventory);

// "SLOT:ITEM[:COUNT[:DAMAGE]],..." with ITEM an id or a name (any case);
// COUNT defaults to 1, DAMAGE to 0; an empty text is the empty inventory.
// Returns "" and fills `out` (in slot order), or a message naming the entry
// at fault.
std::string parse_inventory(std::string_view text, std::vector<InventoryItem>& out);

enum class InventoryPreset { Empty, Starter, Builder };
// "Empty": nothing. "Starter": stone pickaxe, 16 torches, stone axe, shovel
// and sword, 8 bread. "Builder": 64 each of stone, planks, glass and torches.
// All in the hot bar from slot 0.
std::vector<InventoryItem> inventory_preset(InventoryPreset preset);

}  // namespace ardoven

/*
 * Checks, sorts, prints and parses an inventory, and builds its presets. Text goes through
 * parse_inventory, which splits it into entries, and parse_entry, which reads the numbers as
 * 64-bit; existing records go through check_inventory. Both paths meet in check_values for the
 * slot, item, count and damage rules, and both end with a list sorted by slot in which no slot is
 * used twice. The caller's list is replaced only when the whole input has passed.
 */
#include "settings/checks/inventory.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "settings/item_names.h"
#include "settings/text.h"

namespace ardoven {

using check_detail::error;

namespace {

std::string range(std::int64_t lo, std::int64_t hi) { return std::to_string(lo) + " and " + std::to_string(hi); }

// The checks on wide numbers, so that a value never wraps into range on its
// way into the entry's narrow fields.
std::string check_values(std::int64_t slot, std::int64_t id, std::int64_t count, std::int64_t damage) {
  // The 64-bit bounds come before the cast, so a slot too large for int can't wrap into a valid
  // one. inventory_slot_exists then refuses the gap between the main slots and the armour slots,
  // such as 50.
  if (slot < 0 || slot > kArmourSlotLast || !inventory_slot_exists(static_cast<int>(slot))) {
    return "Slot " + std::to_string(slot) + " does not exist: the slots are 0..35 (0..8 the hot bar) and " +
           "100..103 (boots, leggings, chestplate, helmet)";
  }
  const std::string where = "Slot " + std::to_string(slot) + ": ";
  // Ids beyond 16 bits count as unknown without asking item_kind; 65537, stored in the entry's
  // 16-bit field, would turn into 1.
  const ItemKind* kind = id >= INT16_MIN && id <= INT16_MAX ? item_kind(static_cast<int>(id)) : nullptr;
  if (!kind) return where + "no item has the id " + std::to_string(id);
  const std::string name(kind->name);
  // The limits belong to the item, so it has to be found before count and damage can be judged.
  if (count < 1 || count > kind->max_stack) {
    return where + "the count of " + name + " must be between " + range(1, kind->max_stack);
  }
  if (damage < 0 || damage > kind->max_damage) {
    return where + "the damage of " + name + " must be between " + range(0, kind->max_damage);
  }
  return "";
}

std::string trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// Keeps empty parts, so a trailing separator isn't lost: "0:5," split at the comma gives "0:5" and
// "", and parse_entry refuses the second. The parts are views into text and last only as long as
// its characters do.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t from = 0;;) {
    const std::size_t at = text.find(separator, from);
    parts.push_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) return parts;
    from = at + 1;
  }
}

void sort_by_slot(std::vector<InventoryItem>& inventory) {
  std::stable_sort(inventory.begin(), inventory.end(),
                   [](const InventoryItem& a, const InventoryItem& b) { return a.slot < b.slot; });
}

std::string twice(int slot) { return "Slot " + std::to_string(slot) + " is used twice"; }

// One entry of the text form into `entry`; "" or what is wrong with it.
std::string parse_entry(std::string_view text, InventoryItem& entry) {
  const std::vector<std::string_view> parts = split(text, ':');
  if (parts.size() < 2 || parts.size() > 4) return "expected SLOT:ITEM, SLOT:ITEM:COUNT or SLOT:ITEM:COUNT:DAMAGE";
  auto number = [](std::string_view part, std::string_view what, std::int64_t& out) -> std::string {
    const std::optional<std::int64_t> v = parse_integer(trim(part));
    if (!v) return "the " + std::string(what) + " \"" + trim(part) + "\" is not a whole number";
    out = *v;
    return "";
  };
  // Count and damage keep these defaults when left out, so "0:5" means one item with id 5 and
  // damage 0 in slot 0.
  std::int64_t slot = 0, id = 0, count = 1, damage = 0;
  if (std::string m = number(parts[0], "slot", slot); !m.empty()) return m;
  const std::string item = trim(parts[1]);
  // Tried as a number first, so the name lookup sees only what parse_integer rejects. A negative
  // id typed as a number isn't caught here but goes on to check_values.
  if (const std::optional<std::int64_t> v = parse_integer(item)) {
    id = *v;
  } else {
    id = item_id_of_name(item);
    if (id < 0) return "no item is named \"" + item + "\"";
  }
  if (parts.size() >= 3) {
    if (std::string m = number(parts[2], "count", count); !m.empty()) return m;
  }
  if (parts.size() == 4) {
    if (std::string m = number(parts[3], "damage", damage); !m.empty()) return m;
  }
  if (std::string m = check_values(slot, id, count, damage); !m.empty()) return m;
  // Narrowed only after check_values has passed; a slot of 256 cast any earlier would have become
  // 0.
  entry.slot = static_cast<std::uint8_t>(slot);
  entry.item_id = static_cast<std::int16_t>(id);
  entry.count = static_cast<std::uint8_t>(count);
  entry.damage = static_cast<std::int16_t>(damage);
  return "";
}

// Takes the slot first, while the record is filled in the order id, damage, count, slot.
InventoryItem entry(int slot, int id, int count) {
  return {static_cast<std::int16_t>(id), 0, static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(slot)};
}

}  // namespace

bool inventory_slot_exists(int slot) {
  return (slot >= 0 && slot < kInventorySlots) || (slot >= kArmourSlotFirst && slot <= kArmourSlotLast);
}

std::string check_inventory_entry(const InventoryItem& e) { return check_values(e.slot, e.item_id, e.count, e.damage); }

CheckMessages check_inventory(std::vector<InventoryItem>& inventory) {
  std::vector<InventoryItem> sorted = inventory;
  sort_by_slot(sorted);
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (std::string m = check_inventory_entry(sorted[i]); !m.empty()) return error(m);
    // After sorting, equal slots are neighbours, so comparing with the previous entry finds any
    // duplicate.
    if (i > 0 && sorted[i - 1].slot == sorted[i].slot) return error(twice(sorted[i].slot));
  }
  inventory = std::move(sorted);
  return {};
}

std::string inventory_text(const std::vector<InventoryItem>& inventory) {
  if (inventory.empty()) return "empty";
  std::vector<InventoryItem> sorted = inventory;
  sort_by_slot(sorted);
  std::string text;
  for (const InventoryItem& e : sorted) {
    if (!text.empty()) text += ", ";
    text += std::to_string(e.count) + " x " + std::string(item_name_of_id(e.item_id)) + " (slot " +
            std::to_string(e.slot) + ")";
  }
  return text;
}

std::string parse_inventory(std::string_view text, std::vector<InventoryItem>& out) {
  std::vector<InventoryItem> parsed;
  // A blank text means an empty inventory; without this test split would give one blank part,
  // which parse_entry refuses.
  if (!trim(text).empty()) {
    for (std::string_view part : split(text, ',')) {
      InventoryItem e;
      if (std::string m = parse_entry(part, e); !m.empty()) return "Entry \"" + trim(part) + "\": " + m;
      for (const InventoryItem& before : parsed) {
        // Compared before sorting, so the message quotes the second of the two entries in the
        // order of the text.
        if (before.slot == e.slot) return "Entry \"" + trim(part) + "\": " + twice(e.slot);
      }
      parsed.push_back(e);
    }
  }
  sort_by_slot(parsed);
  out = std::move(parsed);
  return "";
}

// The lists aren't run through check_inventory here, so an edit has to keep the slots ascending
// and unique and each count within its item's stack.
std::vector<InventoryItem> inventory_preset(InventoryPreset preset) {
  constexpr int kStone = 1, kPlanks = 5, kGlass = 20, kTorch = 50;
  constexpr int kStoneSword = 272, kStoneShovel = 273, kStonePickaxe = 274, kStoneAxe = 275, kBread = 297;
  switch (preset) {
    case InventoryPreset::Starter:
      return {entry(0, kStonePickaxe, 1), entry(1, kTorch, 16),     entry(2, kStoneAxe, 1),
              entry(3, kStoneShovel, 1),  entry(4, kStoneSword, 1), entry(5, kBread, 8)};
    case InventoryPreset::Builder:
      return {entry(0, kStone, 64), entry(1, kPlanks, 64), entry(2, kGlass, 64), entry(3, kTorch, 64)};
    case InventoryPreset::Empty:
      break;
  }
  return {};
}

}  // namespace ardoven

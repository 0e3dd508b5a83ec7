/*
 * Checks the player's inventory from the item table up to the settings that hold it. item_kind
 * gives the stack and damage limits of an id, parse_inventory reads entries of the form
 * SLOT:ITEM:COUNT:DAMAGE against them, and check_inventory applies such rules to records filled in
 * some other way. The field table passes the text on to the parser, and check_all includes the
 * inventory before a job. An InventoryItem lists id, damage, count and slot in that order, which
 * differs from the order of the text.
 */
#include "settings/checks/inventory.h"

#include <gtest/gtest.h>

#include "settings/field_access.h"
#include "settings/item_names.h"
#include "settings/validation.h"

namespace ardoven {
namespace {

TEST(ItemTable, LookupsByIdAndName) {
  struct Case {
    int id;
    const char* name;
    int max_stack, max_damage;
  } known[] = {
      {1, "Stone", 64, 0},
      {35, "Wool", 64, 15},
      {50, "Torch", 64, 0},
      {115, "Nether Wart", 64, 0},
      {256, "Iron Shovel", 1, 250},
      {274, "Stone Pickaxe", 1, 131},
      {278, "Diamond Pickaxe", 1, 1561},
      {311, "Diamond Chestplate", 1, 528},
      {332, "Snowball", 16, 0},
      {351, "Dye", 64, 15},
      {357, "Cookie", 8, 0},
      {2266, "Music Disc 11", 1, 0},
  };
  for (const Case& c : known) {
    const ItemKind* kind = item_kind(c.id);
    // Stops the test on a missing kind, because the next lines dereference the pointer.
    ASSERT_NE(kind, nullptr) << c.id;
    EXPECT_EQ(kind->name, c.name);
    EXPECT_EQ(kind->max_stack, c.max_stack) << c.name;
    EXPECT_EQ(kind->max_damage, c.max_damage) << c.name;
  }
  // These ids lie around the three ranges in the table: 1..115, 256..382 and 2256..2266.
  for (int id : {-1, 0, 116, 255, 383, 2255, 2267, 32767}) {
    EXPECT_EQ(item_kind(id), nullptr) << id;
    EXPECT_EQ(item_name_of_id(id), "Unknown item") << id;
  }
  // Names in any case; where a block and the item that places it share a
  // name, the name means the item.
  EXPECT_EQ(item_id_of_name("stone PICKAXE"), 274);
  EXPECT_EQ(item_id_of_name("torch"), 50);
  EXPECT_EQ(item_id_of_name("Bed"), 355);
  EXPECT_EQ(item_id_of_name("wooden door"), 324);
  // No separate item is called Piston, so the name leads to the block.
  EXPECT_EQ(item_id_of_name("Piston"), 33);
  EXPECT_EQ(item_id_of_name("Air"), -1);
  // The lookup does not trim; parse_inventory removes the spaces around the parts itself.
  EXPECT_EQ(item_id_of_name("Stone Pickaxe "), -1);
}

// Every name leads back to an item of that name, and every item (ids from
// 256) to itself: a misspelt or repeated item name would break one of these.
TEST(ItemTable, EveryNameResolves) {
  // Starts at 0, so the first id has to be 1 or more.
  int previous = 0;
  for (const ItemKind& kind : item_kinds()) {
    EXPECT_GT(kind.id, previous) << kind.name;  // sorted, no id twice
    previous = kind.id;
    EXPECT_GE(kind.max_stack, 1) << kind.name;
    const int found = item_id_of_name(kind.name);
    ASSERT_GT(found, 0) << kind.name;
    EXPECT_EQ(item_name_of_id(found), kind.name);
    // A block may share its name with the item that places it and then resolves to the item, as
    // Bed does to 355, so only item ids are held to an exact match.
    if (kind.id >= 256) {
      EXPECT_EQ(found, kind.id) << kind.name;
    }
  }
  // Blocks 1..115, items 256..382 (382 - 255 = 127) and discs 2256..2266 (2266 - 2255 = 11).
  EXPECT_EQ(item_kinds().size(), 115u + 127u + 11u);
}

// Each limit is accepted and the value just past it refused, by the text
// form, which is where wide values meet the entry's narrow fields.
TEST(InventoryLimits, EachLimitAndTheNextValue) {
  struct Case {
    const char* text;
    const char* error;  // "" when accepted
  } cases[] = {
      {"0:stone", ""},
      {"35:stone", ""},
      {"36:stone", "Slot 36 does not exist"},
      {"99:stone", "Slot 99 does not exist"},
      {"100:stone", ""},
      {"103:stone", ""},
      {"104:stone", "Slot 104 does not exist"},
      {"256:stone", "Slot 256 does not exist"},  // would wrap to slot 0
      {"-1:stone", "Slot -1 does not exist"},
      {"0:1", ""},
      {"0:0", "Slot 0: no item has the id 0"},
      {"0:115", ""},
      {"0:116", "Slot 0: no item has the id 116"},
      {"0:256", ""},
      {"0:382", ""},
      {"0:383", "Slot 0: no item has the id 383"},
      {"0:2266", ""},
      {"0:2267", "Slot 0: no item has the id 2267"},
      {"0:65810", "Slot 0: no item has the id 65810"},  // 274 + 65536
      {"0:torch:64", ""},
      {"0:torch:65", "Slot 0: the count of Torch must be between 1 and 64"},
      {"0:torch:0", "Slot 0: the count of Torch must be between 1 and 64"},
      {"0:torch:257", "Slot 0: the count of Torch must be between 1 and 64"},  // would wrap to 1
      {"0:stone pickaxe:1", ""},
      {"0:stone pickaxe:2", "Slot 0: the count of Stone Pickaxe must be between 1 and 1"},
      {"0:snowball:16", ""},
      {"0:snowball:17", "Slot 0: the count of Snowball must be between 1 and 16"},
      {"0:stone pickaxe:1:131", ""},
      {"0:stone pickaxe:1:132", "Slot 0: the damage of Stone Pickaxe must be between 0 and 131"},
      {"0:stone pickaxe:1:-1", "Slot 0: the damage of Stone Pickaxe must be between 0 and 131"},
      {"0:wool:1:15", ""},
      {"0:wool:1:16", "Slot 0: the damage of Wool must be between 0 and 15"},
      {"0:stone:1:1", "Slot 0: the damage of Stone must be between 0 and 0"},
      {"0:map:1:32767", ""},
      {"0:map:1:32768", "Slot 0: the damage of Map must be between 0 and 32767"},
  };
  for (const Case& c : cases) {
    std::vector<InventoryItem> out;
    const std::string message = parse_inventory(c.text, out);
    if (*c.error == '\0') {
      EXPECT_EQ(message, "") << c.text;
      EXPECT_EQ(out.size(), 1u) << c.text;
    } else {
      // rfind with position 0 can match only at the start, so this is a prefix test: the message
      // may go on after the expected words.
      EXPECT_EQ(message.rfind("Entry \"" + std::string(c.text) + "\": " + c.error, 0), 0u)
          << c.text << " gave " << message;
    }
  }
}

TEST(InventoryText, ParsesDefaultsOrderAndNames) {
  std::vector<InventoryItem> out;
  // Spaces around entries and parts are dropped, a missing count means 1 and a missing damage 0.
  // The entries come out in slot order 0, 1, 9, 101, whatever order they were typed in.
  ASSERT_EQ(parse_inventory(" 9 : Cobblestone : 32 , 0:274, 101:Iron Leggings:1:20,1:TORCH:16 ", out), "");
  EXPECT_EQ(out, (std::vector<InventoryItem>{{274, 0, 1, 0}, {50, 0, 16, 1}, {4, 0, 32, 9}, {308, 20, 1, 101}}));
  // The readable text leaves out the damage, so the 20 on the leggings does not show.
  EXPECT_EQ(inventory_text(out),
            "1 x Stone Pickaxe (slot 0), 16 x Torch (slot 1), 32 x Cobblestone (slot 9), 1 x Iron Leggings (slot 101)");
  // Empty text is a valid empty inventory and clears the four entries parsed before, whereas an
  // empty entry between two commas is refused below.
  ASSERT_EQ(parse_inventory("", out), "");
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(inventory_text(out), "empty");

  struct Refusal {
    const char* text;
    const char* message;
  } refusals[] = {
      {"0:stone,0:dirt", "Entry \"0:dirt\": Slot 0 is used twice"},
      {"0:stone,1:cobble", "Entry \"1:cobble\": no item is named \"cobble\""},
      {"0:stone,,1:dirt", "Entry \"\": expected SLOT:ITEM, SLOT:ITEM:COUNT or SLOT:ITEM:COUNT:DAMAGE"},
      {"0", "Entry \"0\": expected SLOT:ITEM, SLOT:ITEM:COUNT or SLOT:ITEM:COUNT:DAMAGE"},
      {"0:stone:1:0:5", "Entry \"0:stone:1:0:5\": expected SLOT:ITEM, SLOT:ITEM:COUNT or SLOT:ITEM:COUNT:DAMAGE"},
      {"x:stone", "Entry \"x:stone\": the slot \"x\" is not a whole number"},
      {"0:stone:many", "Entry \"0:stone:many\": the count \"many\" is not a whole number"},
  };
  // Whole messages are compared here, unlike the prefixes in the limits test.
  for (const Refusal& r : refusals) EXPECT_EQ(parse_inventory(r.text, out), r.message) << r.text;
}

// The command line sets the inventory through the shared field table; a
// refusal leaves the inventory as it was.
TEST(InventoryText, SetFieldAndCheckAll) {
  AllSettings s;
  ASSERT_EQ(set_field(s, 0, "inventory", "0:stone pickaxe,1:torch:16"), "");
  ASSERT_EQ(s.level.inventory.size(), 2u);
  // The prefix "player." reaches the same field as the bare name, and the message still starts
  // with the bare name.
  EXPECT_EQ(set_field(s, 0, "player.inventory", "0:stone:65"),
            "inventory: Entry \"0:stone:65\": Slot 0: the count of Stone must be between 1 and 64");
  EXPECT_EQ(s.level.inventory.size(), 2u);
  EXPECT_FALSE(has_error(check_all(s)));
  ASSERT_EQ(set_field(s, 0, "inventory", ""), "");
  EXPECT_TRUE(s.level.inventory.empty());

  // Records filled in another way are checked before a job all the same.
  s.level.inventory = {{1, 0, 1, 5}, {3, 0, 1, 5}};
  // Stone and dirt both claim slot 5; the duplicate is found in the records themselves, with no
  // text involved.
  EXPECT_EQ(first_error(check_all(s)), "Slot 5 is used twice");
  s.level.inventory = {{1, 0, 1, 40}};
  EXPECT_EQ(first_error(check_all(s)).rfind("Slot 40 does not exist", 0), 0u);
}

TEST(InventoryPresets, FillTheHotBarWithValidEntries) {
  for (InventoryPreset p : {InventoryPreset::Empty, InventoryPreset::Starter, InventoryPreset::Builder}) {
    std::vector<InventoryItem> inventory = inventory_preset(p);
    EXPECT_FALSE(has_error(check_inventory(inventory)));
    // The hot bar is slots 0..8.
    for (const InventoryItem& e : inventory) EXPECT_LT(e.slot, 9) << "hot bar only";
  }
  EXPECT_TRUE(inventory_preset(InventoryPreset::Empty).empty());
  EXPECT_EQ(inventory_text(inventory_preset(InventoryPreset::Starter)),
            "1 x Stone Pickaxe (slot 0), 16 x Torch (slot 1), 1 x Stone Axe (slot 2), 1 x Stone Shovel (slot 3), "
            "1 x Stone Sword (slot 4), 8 x Bread (slot 5)");
  EXPECT_EQ(inventory_text(inventory_preset(InventoryPreset::Builder)),
            "64 x Stone (slot 0), 64 x Wooden Plank (slot 1), 64 x Glass (slot 2), 64 x Torch (slot 3)");
}

}  // namespace
}  // namespace ardoven

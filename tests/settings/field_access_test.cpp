/*
 * Checks how a setting given as text, a field name and a value, ends up in AllSettings. set_field
 * and set_field_assignment take the world type as an argument and use it to choose the record when
 * a bare name such as min_distance stands in several; a prefix such as "biospheres." names the
 * record outright. They answer with an empty string on success and with a message on refusal. The
 * dialogs' ranges are a second step: check_all runs on the filled settings and goes by their own
 * world_type.
 */
#include "settings/field_access.h"

#include <gtest/gtest.h>

#include <set>

#include "settings/validation.h"

namespace ardoven {
namespace {

// The rows write into the same AllSettings, so a predicate can rely only on values that no earlier
// row has changed. The first layers row compares the whole flat record with a fresh one and has to
// stay ahead of any row that changes flat.
TEST(SetField, TableOfAcceptedValues) {
  AllSettings s;
  struct Case {
    int world_type;
    const char* assignment;
    bool (*holds)(const AllSettings&);
  } cases[] = {
      {0, "wall_thickness=3", [](const AllSettings& a) { return a.border.wall_thickness == 3; }},
      {0, "wall_void=1", [](const AllSettings& a) { return a.border.wall_void == 1; }},
      {0, "wall_block=Stone Bricks", [](const AllSettings& a) { return a.border.wall_block == 98; }},
      {0, "border_kind=castle wall", [](const AllSettings& a) { return a.border.border_kind == 3; }},
      {5, "density=70", [](const AllSettings& a) { return a.planetoids.density == 70; }},
      {5, "map_type=Water below", [](const AllSettings& a) { return a.planetoids.map_type == 1; }},
      {5, "min_distance=9", [](const AllSettings& a) { return a.planetoids.min_distance == 9; }},
      {6, "min_distance=250", [](const AllSettings& a) { return a.biospheres.min_distance == 250; }},
      {0, "biospheres.min_distance=120", [](const AllSettings& a) { return a.biospheres.min_distance == 120; }},
      {7, "skyholes=yes", [](const AllSettings& a) { return a.tunnels.skyholes == 1; }},
      {2, "tree_density=32", [](const AllSettings& a) { return a.forest.tree_density == 32; }},
      {2, "clearings=Many", [](const AllSettings& a) { return a.forest.clearings == 3; }},
      {2, "plants=off", [](const AllSettings& a) { return a.forest.plants == 0; }},
      {0, "forest.big_percent=0", [](const AllSettings& a) { return a.forest.big_percent == 0; }},
      {3, "village_names=al-Waha,Maa",
       [](const AllSettings& a) {
         // village_count is derived from the list: two names give 2 without a separate assignment.
         return a.desert.village_names == std::vector<std::string>{"al-Waha", "Maa"} && a.desert.village_count == 2;
       }},
      {0, "layers=1:7,60:1,3:3,1:2", [](const AllSettings& a) { return a.flat == FlatmapSettings{}; }},
      {0, "layers=1:Bedrock,10:Wool:14,1:Piston",
       [](const AllSettings& a) {
         // Only widths are given, so each start is the sum of the widths below: 1, then 1 + 10 =
         // 11 for the piston. The layer's name is made from the block, not taken from the text.
         return a.flat.layers.size() == 3 && a.flat.layers[1].block == 35 && a.flat.layers[1].block_data == 14 &&
                a.flat.layers[2].start == 11 && a.flat.layers[2].width == 1 && a.flat.layers[2].block == 33 &&
                a.flat.layers[1].name == "Wool layer";
       }},
      {7, "light_blocks=89,50",
       [](const AllSettings& a) {
         return a.tunnels.light_blocks == std::vector<std::uint8_t>{89, 50};
       }},
      {7, "light_blocks=Torch",
       [](const AllSettings& a) { return a.tunnels.light_blocks == std::vector<std::uint8_t>{50}; }},
      // The main window's fields: Generate copies them into the chosen record.
      {1, "seed=-1", [](const AllSettings& a) { return a.general.seed == -1; }},
      {1, "map_width=30", [](const AllSettings& a) { return a.general.map_width == 30 && a.flat.map_width == 20; }},
      {0, "yaw=-90,5", [](const AllSettings& a) { return a.level.yaw == -90.5L; }},
      {0, "player.pos_y=70", [](const AllSettings& a) { return a.level.pos_y == 70; }},
      {0, "map_name=My map", [](const AllSettings& a) { return a.general.map_name == "My map"; }},
      {0, "game_type=Hardcore", [](const AllSettings& a) { return a.general.game_type == 2; }},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(set_field_assignment(s, c.world_type, c.assignment), "") << c.assignment;
    EXPECT_TRUE(c.holds(s)) << c.assignment;
  }
}

TEST(SetField, RefusalsLeaveTheSettingsUnchanged) {
  struct Case {
    int world_type;
    const char* name;
    const char* value;
    const char* contains;
  } cases[] = {
      {0, "no_such_field", "1", "Unknown field \"no_such_field\""},
      {0, "min_distance", "5", "belongs to several records (planetoids, biospheres)"},
      {5, "density", "abc", "density: Bad value \"abc\""},
      {0, "wall_thickness", "256", "between 0 and 255"},
      {0, "wall_void", "maybe", "1 or 0"},
      {0, "wall_block", "Stone Brick", "block name"},
      {0, "layers", "1:7,130:1", "width between 1 and 127"},
      {0, "layers", "1:7,0:1", "width between 1 and 127"},
      {0, "layers", "1:7,100:1,30:3", "Width is too high for this altitude"},
      {0, "layers", "1:7:16", "data value between 0 and 15"},
      {0, "layers", "1:1:3", "Data value 3 is not available for Stone"},
      {0, "layers", "1", "width:block"},
      {0, "layers", "1:7,1:200", "a block id 0..115"},  // unnamed blocks crash the game
      {0, "layers", "1:7,1:116", "a block id 0..115"},
      {0, "wall_block", "200", "a block id 0..115"},
      {3, "village_names", "a,,b", "Name of the village can't be empty"},
      {7, "light_blocks", "89,1", "light blocks among"},
      {0, "seed", "9223372036854775808", "You have entered wrong SID."},
      {0, "map_name", "../x", "path separators"},
      {0, "rain_time", "1048576", "at most 1048575 (the largest the settings file can keep)"},
      {0, "border_kind", "4", "one of 0 Normal transition"},
  };
  for (const Case& c : cases) {
    // Fresh settings for each row, so that a value left behind by one refusal is not carried into
    // the next row.
    AllSettings s;
    std::string message = set_field(s, c.world_type, c.name, c.value);
    EXPECT_NE(message.find(c.contains), std::string::npos) << c.name << "=" << c.value << ": " << message;
    AllSettings fresh;
    // A refusal halfway through a list must leave nothing behind: "1:7,100:1,30:3" fails only at
    // its third layer, whose top would be 1 + 100 + 30 = 131, and flat must not keep the first
    // two.
    EXPECT_EQ(s.flat, fresh.flat);
    EXPECT_EQ(s.desert, fresh.desert);
    EXPECT_EQ(s.border, fresh.border);
    EXPECT_EQ(s.tunnels, fresh.tunnels);
  }
}

TEST(SetField, DialogRulesApplyAfterwards) {
  AllSettings s;
  s.world_type = 5;
  // 3 fits the field, so it is stored; the minimum of 5 belongs to check_all.
  ASSERT_EQ(set_field(s, 5, "density", "3"), "");
  CheckMessages m = check_all(s);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].text, "Planet density changed to minimum (5%)");
  // 0 and 128 lie one step outside 1..127 and are both stored without complaint, so the refusal
  // comes from check_all alone.
  ASSERT_EQ(set_field(s, 5, "castle_void_width", "0"), "");
  EXPECT_EQ(first_error(check_all(s)), "Void thickness behind a castle wall must be between 1 and 127");
  ASSERT_EQ(set_field(s, 5, "castle_void_width", "128"), "");
  EXPECT_EQ(first_error(check_all(s)), "Void thickness behind a castle wall must be between 1 and 127");
}

TEST(SetField, IslandsFieldsByName) {
  AllSettings s;
  ASSERT_EQ(set_field(s, 4, "island_density", "95"), "");
  ASSERT_EQ(set_field(s, 4, "tree_density", "16"), "");
  ASSERT_EQ(set_field(s, 4, "plants", "0"), "");
  ASSERT_EQ(set_field(s, 4, "caves", "0"), "");
  // The empty braces stand for the shared map fields at their defaults, so the comparison also
  // shows that none of them moved.
  EXPECT_EQ(s.islands, (IslandsSettings{{}, 95, 16, 0, 0}));
  // check_all has only the settings to go by, so the type has to be set here; set_field got it as
  // an argument.
  s.world_type = 4;
  ASSERT_EQ(set_field(s, 4, "island_density", "4"), "");
  EXPECT_EQ(first_error(check_all(s)), "Islands density must be between 5 and 95");
}

TEST(SetField, EveryFieldIsListedOncePerRecord) {
  std::set<std::pair<std::string, std::string>> seen;
  for (const FieldHelp& f : settable_fields()) {
    // The key is record and name together, since min_distance is a field of both planetoids and
    // biospheres.
    EXPECT_TRUE(seen.insert({f.record, f.name}).second) << f.record << "." << f.name;
    EXPECT_FALSE(f.description.empty()) << f.name;
  }
  // Every field of every record can be set (the level's computed fields aside).
  // level 19, map 4, border 16, flat 1, forest 5, desert 18, islands 4, planetoids 7, biospheres 19, tunnels 17
  EXPECT_EQ(seen.size(), 110u);
}

}  // namespace
}  // namespace ardoven

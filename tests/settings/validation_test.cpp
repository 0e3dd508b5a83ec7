/*
 * Runs the checks that stand between typed text and the settings records. A typical case turns a
 * record into a form of strings with an _input_of function, changes a field or two, and passes the
 * form to its check, which parses it, stores the accepted values in the record and returns a list
 * of messages. A notice in that list means a value was corrected and stored; an error means the
 * input was refused. first_error picks the first refusal, or gives an empty string, so the tables
 * also pin the order of the checks. check_all applies the rules to records that were filled
 * without a form.
 */
#include "settings/validation.h"

#include <gtest/gtest.h>

namespace ardoven {
namespace {

// Builds the exact list a correction should return. Comparing whole lists pins the kind, number
// and order of the messages, so an extra error fails the test as surely as a wrong text.
CheckMessages notices(std::initializer_list<const char*> texts) {
  CheckMessages out;
  for (const char* t : texts) out.push_back({CheckKind::Notice, t});
  return out;
}

TEST(GeneralChecks, MapSizeInOrder) {
  struct Case {
    const char* width;
    const char* length;
    int type;
    const char* message;
  } cases[] = {
      {"", "20", 0, "You entered wrong general settings"},
      {"5", "20", 0, "Size of the map must be between 6 and 1024"},
      {"1025", "20", 0, "Size of the map must be between 6 and 1024"},
      {"20", "1026", 0, "Size of the map must be between 6 and 1024"},
      {"21", "20", 0, "You must enter even number in map size section"},
      {"20", "21", 0, "You must enter even number in map size section"},
      {"48", "60", 6, "Size of the BioSphere map must be greater then 50"},
      {"49", "60", 6, "Size of the BioSphere map must be greater then 50"},  // checked before evenness
      {"50", "50", 6, ""},
      {"6", "1024", 0, ""},
      {"2x", "20", 0, "'2x' is not a valid integer value"},
  };
  // The rows fix the order of the checks: 5 and 1025 are odd as well as out of range and get the
  // range message, so evenness comes later. An empty box has its own message, while 2x gets the
  // one that quotes the text.
  for (const Case& c : cases) {
    EXPECT_EQ(check_map_size(c.width, c.length, c.type), c.message) << c.width << " x " << c.length;
  }
}

TEST(GeneralChecks, SidTimesAndWeather) {
  const char* sid_message =
      "You have entered wrong SID.\r\nSID must be between -9223372036854775808 and 9223372036854775807";
  std::int64_t seed = 0;
  EXPECT_EQ(check_sid("-9223372036854775808", &seed), "");
  EXPECT_EQ(seed, INT64_MIN);
  // One past the largest signed 64-bit value. The next text, 10 to the power 19, would still fit
  // an unsigned 64-bit number, so the limit has to be the signed one. Text that is no number at
  // all gets a different message.
  EXPECT_EQ(check_sid("9223372036854775808"), sid_message);
  EXPECT_EQ(check_sid("10000000000000000000"), sid_message);
  EXPECT_EQ(check_sid(""), "'' is not a valid integer value");

  GeneralInput in;
  GeneralValues v;
  // An untouched form passes and fills v with the default times, 6 hours and 2500 seconds of rain
  // time among them.
  EXPECT_TRUE(check_general(in, v).empty());
  EXPECT_EQ(v.hours, 6);
  EXPECT_EQ(v.rain_time, 2500);
  in.hours = "24";
  EXPECT_EQ(first_error(check_general(in, v)), "Hours must be between 0 and 23");
  // Put back in range first, since first_error would otherwise go on reporting the hours.
  in.hours = "23";
  in.minutes = "60";
  EXPECT_EQ(first_error(check_general(in, v)), "Minutes must be between 0 and 59");
  in.minutes = "";  // an emptied field becomes 0
  EXPECT_FALSE(has_error(check_general(in, v)));
  EXPECT_EQ(v.minutes, 0);
  // Nine digits are refused for their count. A shorter number above 1048575 gets the range message
  // tested below instead.
  in.rain_time = "123456789";
  EXPECT_NE(first_error(check_general(in, v)).find("at most 8 digits"), std::string::npos);
}

// The settings file keeps void widths in 6 or 7 bits and weather times in
// 20: the largest value each keeps is accepted and reloads as itself, the
// next one is refused with a message naming that largest value.
TEST(SettingsFileLimits, EachLimitIsAcceptedAndTheNextValueRefused) {
  struct Case {
    const char* field;
    int limit;
    const char* refusal;
  } cases[] = {
      {"wall_void_width", 63, "Void thickness must be between 1 and 63"},
      {"void_width", 127, "Void thickness must be between 1 and 127"},
      {"castle_void_width", 127, "Void thickness behind a castle wall must be between 1 and 127"},
      {"rain_time", 1048575,
       "Time until rain must be at most 1048575 seconds (the largest the settings file can keep)"},
      {"thunder_time", 1048575,
       "Time until thunder must be at most 1048575 seconds (the largest the settings file can keep)"},
  };
  for (const Case& c : cases) {
    const std::string field = c.field;
    // One past the limit would lose its top bit in the file: 64 is 1000000, and its low six bits
    // read back as 0.
    for (int value : {c.limit, c.limit + 1}) {
      BorderInput border = border_input_of(BorderSettings{});
      GeneralInput general;
      if (field == "wall_void_width") border.wall_void_width = std::to_string(value);
      if (field == "void_width") border.void_width = std::to_string(value);
      if (field == "castle_void_width") border.castle_void_width = std::to_string(value);
      if (field == "rain_time") general.rain_time = std::to_string(value);
      if (field == "thunder_time") general.thunder_time = std::to_string(value);
      AllSettings s;
      GeneralValues v;
      // Each case changes a single box in one of the two forms. The other form keeps its defaults
      // and should add no message, so the text found belongs to the field under test.
      std::string message = first_error(check_border_input(border, BorderSettings{}, s));
      if (message.empty()) message = first_error(check_general(general, v));
      EXPECT_EQ(message, value == c.limit ? "" : c.refusal) << c.field << " = " << value;
    }
  }
}

TEST(GeneralChecks, MapNames) {
  // Two dots are refused only as the whole name, and the staging name only as an exact match, so
  // a..b and .ardoven-staging2 pass. Cyrillic and a four-byte emoji are valid UTF-8.
  for (const char* good : {"New map", "map_2", "Карта", "a..b", "Beach \xF0\x9F\x98\x80", ".ardoven-staging2"}) {
    EXPECT_EQ(check_map_name(good), "") << good;
  }
  // Both kinds of slash, control characters and broken UTF-8 are refused. FC is a lone Latin-1
  // byte that cannot occur in UTF-8, and F0 9F is a four-byte sequence cut after two.
  for (const char* bad :
       {"", ".", "..", "a/b", "..\\x", "tab\there", "del\x7F", "latin1 K\xFCste", "cut \xF0\x9F", ".ardoven-staging"}) {
    EXPECT_NE(check_map_name(bad), "") << bad;
  }
  // Spaces a file manager would not show.
  for (const char* hidden : {" ", "   ", " New map", "New map "}) {
    EXPECT_EQ(check_map_name(hidden), "Map name can't begin or end with a space") << '"' << hidden << '"';
  }
  EXPECT_NE(check_map_name(std::string(256, 'a')), "");
}

TEST(WorldTypeChange, KeepsBorderCompatible) {
  AllSettings s;
  s.border.border_kind = 3;
  // Here the world type wins: a castle border, kind 3, falls back to kind 0 with a notice.
  // check_border_input, given the same pair from the other side, refuses the border.
  CheckMessages m = change_world_type(s, 7);
  EXPECT_EQ(s.border.border_kind, 0);
  EXPECT_EQ(m, notices({"You cannot use this type of border with Golden Tunnels type map\r\nBorder type changed to "
                        "\"Normal transition\""}));
  // Set again because the change to type 7 reset it. With a wall border the underwater option is
  // switched off, and the skyholes go with it, under a single notice.
  s.border.border_kind = 1;
  s.biospheres.underwater = 1;
  s.biospheres.skyholes = 1;
  m = change_world_type(s, 6);
  EXPECT_EQ(s.biospheres.underwater, 0);
  EXPECT_EQ(s.biospheres.skyholes, 0);
  EXPECT_EQ(m.size(), 1u);
}

TEST(FlatLayerChecks, StartsAndHeight) {
  FlatmapSettings f;
  // The check also recomputes each start from the widths below it: layer 2 starts at 1 + 100 = 101
  // and layer 3 at 101 + 3 = 104.
  f.layers[1].width = 100;  // 1 + 100 + 3 + 1 = 105
  EXPECT_TRUE(check_flat_layers(f).empty());
  EXPECT_EQ(f.layers[2].start, 101);
  EXPECT_EQ(f.layers[3].start, 104);
  f.layers[1].width = 123;  // 128 levels
  EXPECT_EQ(first_error(check_flat_layers(f)), "Width is too high for this altitude");
  // A fresh record, because the width of 123 would still be reported. Wool has data values 0 to
  // 15, so 16 is the first one refused.
  f = FlatmapSettings{};
  f.layers[1].block = 35;
  f.layers[1].block_data = 16;
  EXPECT_EQ(first_error(check_flat_layers(f)), "Data value 16 is not available for Wool");
  f.layers.clear();
  EXPECT_TRUE(has_error(check_flat_layers(f)));
}

TEST(PlayerChecks, MessagesInOrder) {
  struct Case {
    // Lambdas that capture nothing convert to plain function pointers, so each row can carry its
    // own edit of the form.
    void (*change)(PlayerInput&);
    const char* message;
  } cases[] = {
      {[](PlayerInput& p) { p.level = "101"; }, "Level must be between 0 and 100"},
      {[](PlayerInput& p) { p.level = "2,5"; }, "Level must be between 0 and 100"},
      {[](PlayerInput& p) { p.level = "x"; }, "Unknown error"},
      {[](PlayerInput& p) { p.experience = "100"; }, "Experience must be between 0 and 100"},
      {[](PlayerInput& p) { p.score = "1000001"; }, "Score must be between 0 and 1000000"},
      {[](PlayerInput& p) { p.x = "1-2"; }, "Unknown error"},
      {[](PlayerInput& p) { p.y = "0"; }, "Y position must be between 1 and 127"},
      {[](PlayerInput& p) { p.food_level = "21"; }, "Food level must be between 0 and 20"},
      {[](PlayerInput& p) { p.health = "21"; }, "Health level must be between 0 and 20"},
      {[](PlayerInput& p) { p.yaw = "-360,5"; }, "Players Yaw must be between -360 and 360"},
      {[](PlayerInput& p) { p.pitch = "91"; }, "Players Pitch must be between -90 and 90"},
  };
  for (const Case& c : cases) {
    // Each row starts from the default form, so only its own edit can be refused. Custom position
    // is off there, and still the bad x and y are reported: the boxes are checked even when they
    // will not be stored.
    PlayerInput in = player_input_of(LevelSettings{});
    c.change(in);
    // An experience of 100 is refused, so the stored progress, typed percent over 100, stays below
    // 1.
    LevelSettings l;
    EXPECT_EQ(first_error(check_player_input(in, l)), c.message);
  }
}

TEST(PlayerChecks, StoresExperienceTotalAndPositionsOnlyWhenChosen) {
  LevelSettings l;
  PlayerInput in = player_input_of(l);
  in.level = "3";
  in.experience = "50";
  // The comma is the decimal separator in this form, so this is 12.5.
  in.x = "12,5";
  in.y = "";  // becomes 64
  in.yaw = "-";
  EXPECT_TRUE(check_player_input(in, l).empty());
  // Three levels give 3 * 64 = 192, and 50% adds 0.64 * 50 = 32. The progress is kept as the
  // fraction 0.5, which binary floating point holds exactly, so comparing with EXPECT_EQ is fine.
  EXPECT_EQ(l.xp_total, 224);
  EXPECT_EQ(l.xp_progress, 0.5L);
  EXPECT_EQ(l.pos_x, 0);  // Change position is off
  // The same form again with only this flag changed; now the typed x and the replacement y of 64
  // reach the record.
  in.custom_position = true;
  EXPECT_TRUE(check_player_input(in, l).empty());
  EXPECT_EQ(l.pos_x, 12.5L);
  EXPECT_EQ(l.pos_y, 64);
  EXPECT_EQ(l.food_saturation, 5.0);
  EXPECT_EQ(l.food_exhaustion, 1.0);
  // Rounding halves to even: 0.64 * 12.5 = 8.
  in.experience = "12,5";
  EXPECT_TRUE(check_player_input(in, l).empty());
  EXPECT_EQ(l.xp_total, 3 * 64 + 8);
  // The record form checks the same rules.
  l.pos_y = 0;
  EXPECT_EQ(first_error(check_player(l)), "Y position must be between 1 and 127");
}

TEST(PlanetoidsChecks, CorrectionsAndRefusals) {
  PlanetoidsSettings p;
  PlanetoidsInput in = planetoids_input_of(p);
  // Density out of range is corrected to the nearer limit and reported as a notice, whereas a
  // ground level above 64 is refused.
  in.density = "3";
  EXPECT_EQ(check_planetoids_input(in, p), notices({"Planet density changed to minimum (5%)"}));
  EXPECT_EQ(p.density, 5);
  in.density = "96";
  EXPECT_EQ(check_planetoids_input(in, p), notices({"Planet density changed to maximum (95%)"}));

  in = planetoids_input_of(PlanetoidsSettings{});
  in.ground_level = "70";
  EXPECT_EQ(first_error(check_planetoids_input(in, p)), "Ground level must be between 0 and 64");
  // A negative ground level is refused for map type 1 only. With type 0 the same text is accepted
  // and stored as 0.
  in.ground_level = "-3";
  in.map_type = 1;
  EXPECT_EQ(first_error(check_planetoids_input(in, p)), "Ground level must be between 0 and 64 in that type of map");
  in.map_type = 0;
  EXPECT_FALSE(has_error(check_planetoids_input(in, p)));
  EXPECT_EQ(p.ground_level, 0);

  // Ground 40, distance 10, maximum radius 50: u = 71, the maximum becomes 33.
  in = planetoids_input_of(PlanetoidsSettings{});
  in.map_type = 1;
  in.ground_level = "40";
  in.min_distance = "10";
  in.max_radius = "50";
  in.min_radius = "40";
  // The second correction follows from the first: a minimum of 40 was fine below 50 but exceeds
  // the new maximum of 33. The maximum therefore has to be settled before the minimum.
  EXPECT_EQ(check_planetoids_input(in, p),
            notices({"Maximum planet radius is too big for this settings.\r\nMaximum planet radius changed to 33.",
                     "Minimum planet radius is too big for this settings.\r\nMinimum planet radius changed to 33."}));
  EXPECT_EQ(p.max_radius, 33);
  EXPECT_EQ(p.min_radius, 33);

  in = planetoids_input_of(PlanetoidsSettings{});
  in.max_radius = "300";  // the low 8 bits
  in.min_radius = "3";
  in.min_distance = "2";
  // 300 - 256 leaves 44 for the maximum, and no notice is given for that; the list holds just the
  // two raised minimums.
  EXPECT_EQ(check_planetoids_input(in, p),
            notices({"Minimum planet radius must be larger, than 5.\n\rChanged to minimum (5).",
                     "Minimum planet distance must be larger, than 4.\n\rChanged to minimum (4)."}));
  EXPECT_EQ(p.max_radius, 44);

  // No room left for any planet: refused instead of a wrapped radius.
  in = planetoids_input_of(PlanetoidsSettings{});
  in.map_type = 1;
  in.ground_level = "64";
  in.min_distance = "40";
  // p still holds values from the accepted calls above, not the defaults, so a copy is needed to
  // show that the refusal leaves it untouched.
  PlanetoidsSettings before = p;
  EXPECT_TRUE(has_error(check_planetoids_input(in, p)));
  EXPECT_EQ(p, before);

  in.min_distance = "abc";
  EXPECT_EQ(first_error(check_planetoids_input(in, p)), "'abc' is not a valid integer value");
}

// The dialog's checks in order: density range, tree range, whole numbers;
// a refusal stores nothing.
TEST(IslandsChecks, Table) {
  struct Case {
    const char* density;
    const char* trees;
    const char* error;  // "" accepted
  } cases[] = {
      {"5", "0", ""},
      {"95", "16", ""},
      {"4", "0", "Islands density must be between 5 and 95"},
      {"96", "99", "Islands density must be between 5 and 95"},
      {"50", "17", "Trees per chunk must be between 0 and 16"},
      {"50", "-1", "Trees per chunk must be between 0 and 16"},
      {"5o", "4", "You have entered wrong number"},
      {"50", "", "You have entered wrong number"},
      {"300", "x", "Islands density must be between 5 and 95"},
  };
  // The row with 300 and x shows that the density range is reported before the unreadable tree
  // count, and the row with 96 and 99 that density goes first when both are out of range.
  for (const Case& c : cases) {
    IslandsSettings s;
    IslandsInput in = islands_input_of(s);
    in.island_density = c.density;
    in.tree_density = c.trees;
    // The default is on. Turning it off makes every accepted row store a visible change, and it
    // would expose a refused row that stored anything.
    in.plants = false;
    const CheckMessages m = check_islands_input(in, s);
    EXPECT_EQ(first_error(m), c.error) << c.density << " " << c.trees;
    if (*c.error == 0) {
      EXPECT_EQ(std::to_string(s.island_density), c.density);
      EXPECT_EQ(std::to_string(s.tree_density), c.trees);
      EXPECT_EQ(s.plants, 0);
    } else {
      EXPECT_EQ(s, IslandsSettings());
    }
  }
  AllSettings all;
  all.world_type = 4;
  // One above the limit, placed straight in the record, so check_all must find it without any text
  // to parse.
  all.islands.tree_density = 17;
  EXPECT_EQ(first_error(check_all(all)), "Trees per chunk must be between 0 and 16");
}

TEST(ForestChecks, MessagesInOrder) {
  struct Case {
    const char *trees, *birch, *big;
    const char* message;
  } cases[] = {
      {"0", "20", "10", "Trees per chunk must be between 1 and 32"},
      {"33", "200", "10", "Trees per chunk must be between 1 and 32"},
      {"32", "101", "10", "Birch trees must be between 0 and 100%"},
      {"1", "-1", "10", "Birch trees must be between 0 and 100%"},
      {"8", "20", "101", "Big oaks must be between 0 and 100%"},
      {"8", "60", "41", "Birch trees and big oaks together cannot be more than 100%"},
      {"8", "60", "40", ""},
      {"x", "20", "10", "You have entered wrong number"},
      {"8", "", "10", "You have entered wrong number"},
      {"8", "20", "1.5", "You have entered wrong number"},
  };
  // The pair 60 and 41 adds up to 101 and is refused, while 60 and 40 reach exactly 100 and pass.
  // Each share is checked against its own range before the sum.
  for (const Case& c : cases) {
    ForestSettings f;
    ForestInput in = forest_input_of(f);
    in.tree_density = c.trees;
    in.birch_percent = c.birch;
    in.big_percent = c.big;
    // Clearings 3 and plants off both differ from the defaults, so comparing with the copy below
    // would show a partial store.
    in.clearings = 3;
    in.plants = false;
    const ForestSettings before = f;
    EXPECT_EQ(first_error(check_forest_input(in, f)), c.message) << c.trees << " " << c.birch << " " << c.big;
    if (*c.message != 0) {
      EXPECT_EQ(f, before);  // nothing stored
    } else {
      // Only one row is accepted, so its values can be written out here. A second accepted row
      // would need its own expected numbers.
      EXPECT_EQ(f.birch_percent, 60);
      EXPECT_EQ(f.big_percent, 40);
      EXPECT_EQ(f.clearings, 3);
      EXPECT_EQ(f.plants, 0);
    }
  }
  // The command line's values go through the same checks.
  AllSettings s;
  s.world_type = 2;
  // 91 is allowed by itself, but the default 10% of big oaks brings the sum to 101.
  s.forest.birch_percent = 91;
  EXPECT_EQ(first_error(check_all(s)), "Birch trees and big oaks together cannot be more than 100%");
  s.forest.birch_percent = 90;
  s.forest.big_percent = 0;
  EXPECT_EQ(first_error(check_all(s)), "");
}

TEST(TunnelsChecks, Table) {
  struct Case {
    void (*change)(TunnelsInput&);
    const char* message;
  } cases[] = {
      {[](TunnelsInput& t) { t.min_radius_h = "4"; }, "Tunnel radius mus be between 5 and 30"},
      {[](TunnelsInput& t) {
         // The vertical radius is only looked at when tunnels are not round, so the vertical rows
         // have to switch this off first.
         t.round_tunnels = false;
         t.max_radius_v = "31";
       },
       "Tunnel radius mus be between 5 and 30"},
      {[](TunnelsInput& t) { t.round_percent = "96"; }, "Percent of round tunnels must be between 5 and 95"},
      {[](TunnelsInput& t) { t.light_density = "4"; }, "Lightsource density must be between 5 and 95"},
      {[](TunnelsInput& t) { t.tunnel_density = "100"; }, "Tunnel density must be between 5 and 95"},
      {[](TunnelsInput& t) { t.skyhole_density = "201"; }, "Skyholes density must be between 5 and 200"},
      {[](TunnelsInput& t) { t.light_sources = t.skyholes = false; },
       "You must use the generation of light sourse or skyholes,\r\nor the tunnels will be pitch black."},
      {[](TunnelsInput& t) { t.tunnel_density = ""; }, "You have entered wrong number"},
      // A minimum above its maximum is refused (a radius is drawn below
      // maximum - minimum).
      {[](TunnelsInput& t) {
         t.min_radius_h = "20";
         t.max_radius_h = "10";
       },
       "Minimum tunnel radius must not be greater than maximum radius"},
      {[](TunnelsInput& t) {
         t.round_tunnels = false;
         t.min_radius_v = "12";
         t.max_radius_v = "11";
       },
       "Minimum tunnel radius must not be greater than maximum radius"},
      {[](TunnelsInput& t) {
         t.min_radius_h = "15";
         t.max_radius_h = "15";
       },
       ""},
  };
  for (const Case& c : cases) {
    TunnelsSettings t;
    TunnelsInput in = tunnels_input_of(t);
    c.change(in);
    // Messages are compared whole, odd spellings included, so a wording change in the check has to
    // be made in this table too.
    EXPECT_EQ(first_error(check_tunnels_input(in, t)), c.message);
  }
  TunnelsSettings t;
  TunnelsInput in = tunnels_input_of(t);
  in.min_radius_h = "12";
  in.max_radius_h = "20";
  // Valid by itself, yet replaced: with round tunnels on, both vertical radii are copied from the
  // horizontal ones.
  in.min_radius_v = "5";
  EXPECT_TRUE(check_tunnels_input(in, t).empty());
  EXPECT_EQ(t.min_radius_v, 12);  // round tunnels: vertical follows horizontal
  EXPECT_EQ(t.max_radius_v, 20);
}

TEST(BiospheresChecks, Table) {
  BorderSettings normal;
  BiospheresSettings b;
  // The two strings are bridge width and distance. 5 lies inside 4 to 10, so only its oddness can
  // refuse it; 12 is even and fails on range alone.
  EXPECT_EQ(first_error(check_biospheres_input({"5", "100"}, b, normal)), "Bridge width must be even number");
  EXPECT_EQ(first_error(check_biospheres_input({"12", "100"}, b, normal)), "Bridge width must be between 4 and 10");
  EXPECT_EQ(first_error(check_biospheres_input({"4", "19"}, b, normal)), "Distance must be between 20 and 300");
  EXPECT_EQ(first_error(check_biospheres_input({"x", "100"}, b, normal)), "Unknown error");
  BiospheresSettings none = b;
  // All eight biomes are turned off at once. The record passed in supplies the switches, while the
  // two numbers come from the strings.
  none.forest = none.rainforest = none.desert = none.plains = none.taiga = none.ice_desert = none.tundra = none.nether =
      0;
  EXPECT_EQ(first_error(check_biospheres_input({"4", "100"}, none, normal)),
            "You must choose to generate at least one of the biomes");
  BiospheresSettings under = b;
  under.underwater = 1;
  BorderSettings wall;
  wall.border_kind = 1;
  // Choosing underwater while a wall border is set is refused here. Changing the world type or
  // choosing a castle border resolves the clash by turning underwater off.
  EXPECT_EQ(first_error(check_biospheres_input({"4", "100"}, under, wall)),
            "You cannot use this option with selected type of border");
  // Spheres in a grid: bridges on, distance 150, no ellipsoids.
  b.grid_spheres = 1;
  b.make_bridges = 0;
  b.ellipsoids = 1;
  b.skyholes = 1;
  // A distance of 19 was refused above. With grid spheres it is ignored and 150 is stored, so the
  // text is not held to the range of 20 to 300.
  EXPECT_FALSE(has_error(check_biospheres_input({"6", "19"}, b, normal)));
  EXPECT_EQ(b.min_distance, 150);
  EXPECT_EQ(b.make_bridges, 1);
  EXPECT_EQ(b.ellipsoids, 0);
  EXPECT_EQ(b.skyholes, 0);  // only with the underwater map
  EXPECT_EQ(b.bridge_width, 6);
}

TEST(DesertChecks, Table) {
  DesertSettings d;
  for (const char* bad : {"0", "101", "-3"}) {
    EXPECT_EQ(first_error(check_desert_input(bad, d)), "Oasis count must be between 1 and 100") << bad;
  }
  EXPECT_EQ(first_error(check_desert_input("abc", d)), "Unknown error");
  d.ruined = 0;
  d.villages = 0;
  // One of the two kinds is enough, which is why switching ruined back on alone makes the next
  // call pass.
  EXPECT_EQ(first_error(check_desert_input("5", d)), "You must choose at least one type of village");
  d.ruined = 1;
  d.village_names = {"al-Waha", "a name of twenty chars"};
  EXPECT_TRUE(check_desert_input("7", d).empty());
  // Names are cut to 15 characters without a message, and village_count is set from the length of
  // the list.
  EXPECT_EQ(d.village_names[1], "a name of twent");
  EXPECT_EQ(d.village_count, 2);
  EXPECT_EQ(d.oasis_count, 7);

  std::vector<std::string> names;
  EXPECT_NE(first_error(check_village_names(names)).find("You can't delete the last village name."), std::string::npos);
  // 40 names is the most this check allows. Names within both limits can still be too long for the
  // settings string, which check_sid_limits tests separately.
  names.assign(41, "v");
  EXPECT_EQ(first_error(check_village_names(names)), "You can't add more than 40 villages");
  names = {"a", ""};
  EXPECT_EQ(first_error(check_village_names(names)), "Name of the village can't be empty");
}

TEST(BorderChecks, Table) {
  struct Case {
    // The strings stand for wall thickness, void width, wall void width and castle void width, in
    // that order. The two plain void messages differ only in their upper limit, 127 or 63, so
    // swapped columns would show up there.
    BorderInput input;
    const char* message;
  } cases[] = {
      {{"17", "10", "10", "10"}, "Wall thickness must be between 1 and 16"},
      {{"1", "0", "10", "10"}, "Void thickness must be between 1 and 127"},
      {{"1", "10", "0", "10"}, "Void thickness must be between 1 and 63"},
      {{"1", "10", "10", "0"}, "Void thickness behind a castle wall must be between 1 and 127"},
      {{"", "10", "10", "10"}, "You have entered wrong number"},
      {{"16", "127", "1", "127"}, ""},
  };
  for (const Case& c : cases) {
    AllSettings s;
    BorderSettings chosen;
    chosen.border_kind = 2;  // the boxes are checked whatever kind is chosen
    EXPECT_EQ(first_error(check_border_input(c.input, chosen, s)), c.message);
  }
  AllSettings s;
  s.world_type = 7;
  BorderSettings castle;
  castle.border_kind = 3;
  EXPECT_EQ(first_error(check_border_input(border_input_of(castle), castle, s)),
            "You cannot use this type of border with Golden Tunnels type map");
  s.world_type = 6;
  s.biospheres.underwater = 1;
  // With biospheres the castle border is accepted and the underwater option gives way, whereas
  // golden tunnels refuse it outright. Both the stored border and the cleared option are checked
  // below.
  CheckMessages m = check_border_input(border_input_of(castle), castle, s);
  EXPECT_EQ(m, notices({"You cannot use this type of border with BioSpheres underwater option.\r\nBioSphere underwater "
                        "option changed to default."}));
  EXPECT_EQ(s.border.border_kind, 3);
  EXPECT_EQ(s.biospheres.underwater, 0);
}

TEST(AllChecks, RecordsFromTheCommandLine) {
  AllSettings s;
  s.world_type = 5;
  s.planetoids.density = 3;
  // Corrections are written into the records themselves, so the density is already 5 when
  // check_all runs again below.
  CheckMessages m = check_all(s);
  EXPECT_EQ(m, notices({"Planet density changed to minimum (5%)"}));
  EXPECT_EQ(s.planetoids.density, 5);
  s.border.wall_thickness = 17;
  EXPECT_EQ(first_error(check_all(s)), "Wall thickness must be between 1 and 16");
  // Restored so that the wall no longer hides the player error that follows.
  s.border.wall_thickness = 1;
  s.level.pitch = -91;
  EXPECT_EQ(first_error(check_all(s)), "Players Pitch must be between -90 and 90");
  // Types run from 0 to 7. The pitch is still -91 here, so the type is reported ahead of the
  // player checks.
  s.world_type = 8;  // past the end of the list
  EXPECT_EQ(first_error(check_all(s)), "Not ready yet");
}

}  // namespace
}  // namespace ardoven

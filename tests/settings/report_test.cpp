/*
 * Pins the exact wording, order and line ends of the settings report, and how it is written to
 * disk. Most tests start from the settings made by named_map, change a few fields, have
 * build_settings_report render the text, cut one section out of it with between and compare it
 * line by line. One test compares a whole report byte for byte, and two use a temporary directory
 * to check write_settings_report. Each test owns its settings object, but assignments inside a
 * test pile up, so later expectations depend on the fields set before them.
 */
#include "settings/report.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "settings/sid.h"

namespace ardoven {
namespace {

// This version string is printed unchanged in the report. GeneralSectionEdgeCases uses
// 10.100.1000.0 to get the text "Not released version" instead.
const VersionInfo kRelease{"Ardoven", "Minecraft map generator", "0.8.0.0"};

// Splits on CR LF and drops the line ends. Blank lines are kept as empty strings, which lets the
// tests check the blank line that closes a section. Empty text gives an empty vector.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find("\r\n", from);
    // An EXPECT, because an ASSERT returns without a value and does not compile in a function that
    // returns a vector.
    EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
    // Without this break, end + 2 would wrap from npos to 1 and the loop would start again near
    // the beginning of the text, without end.
    if (end == std::string::npos) break;
    lines.push_back(text.substr(from, end - from));
    from = end + 2;
  }
  return lines;
}

// The lines from `first` (inclusive) up to `last` (exclusive).
std::vector<std::string> between(const std::string& text, const std::string& first, const std::string& last) {
  auto lines = lines_of(text);
  auto a = std::find(lines.begin(), lines.end(), first);
  // The search for the end starts at a, so an equal line before the section is ignored. If `first`
  // is missing, both iterators are at the end and the result is empty; if `last` is missing, the
  // result runs to the end of the report.
  auto b = std::find(a, lines.end(), last);
  return {a, b};
}

// Sets only the map name and folder. The remaining values in the expected texts, such as the 20 x
// 20 map size or the four flat layers, are the defaults of AllSettings, so changing a default
// breaks these tests.
AllSettings named_map() {
  AllSettings s;
  s.level.map_name = "New map";
  s.level.folder = "/maps/";
  return s;
}

TEST(Report, WholeFileOfDefaultFlatMap) {
  AllSettings s = named_map();
  std::string text = build_settings_report(s, kRelease, "/opt/ardoven/ardoven");
  // The SID comes from the same function and settings, so this test checks where it stands in the
  // report, not how it is encoded.
  std::string sid = build_settings_sid(s, kRelease);
  std::string pad14(14, ' ');
  // The length is passed because the heading contains a zero byte, at which a plain C string would
  // end: 21 characters, 5 control bytes and CR LF make 28. The layer lines are split after \xB9
  // because a hex escape takes in every hex digit that follows, so the layer number must start a
  // new literal. Each layer starts where the one below ends: 0 + 1 = 1, 1 + 60 = 61, 61 + 3 = 64.
  std::string expected = std::string("Ardoven settings file\x00\x01\x02\x01\x05\r\n", 28) + sid +
                         "\r\n"
                         "\r\n"
                         "[General]\r\n"
                         "SID: 0\r\n"
                         "Generator path: /opt/ardoven/ardoven\r\n"
                         "Generator name: Ardoven\r\n"
                         "Extra generator info: Minecraft map generator\r\n"
                         "Generator version: 0.8.0.0\r\n"
                         "Raining: False\r\n"
                         "Time until rain starts: 0 seconds\r\n"
                         "Thundering: False\r\n"
                         "Time until thunder starts: 0 seconds\r\n"
                         "Game mode: Survival\r\n"
                         "Map name: New map\r\n"
                         "Map path: /maps/\r\n"
                         "Map width: 20\r\n"
                         "Map length: 20\r\n"
                         "Populate chunks: False\r\n"
                         "\r\n"
                         "[Map settings]\r\n"
                         "Map type: Flatmap\r\n"
                         "Map layers:\r\n"
                         "Layer \xB9"
                         "0   Starting altitude: 0      Layer width: 1      Layer material: Bedrock              "
                         "Layer data: Item data not available\r\n"
                         "Layer \xB9"
                         "1   Starting altitude: 1      Layer width: 60     Layer material: Stone                "
                         "Layer data: Item data not available\r\n"
                         "Layer \xB9"
                         "2   Starting altitude: 61     Layer width: 3      Layer material: Dirt                 "
                         "Layer data: Item data not available\r\n"
                         "Layer \xB9"
                         "3   Starting altitude: 64     Layer width: 1      Layer material: Grass                "
                         "Layer data: Item data not available\r\n"
                         "\r\n"
                         "[Border settings]\r\n"
                         "Border type: Normal transition\r\n"
                         "This type of border has no settings\r\n"
                         "\r\n"
                         "[Player settings]\r\n"
                         "XP Level: 0\r\n"
                         "Experience on current level(%): 0\r\n"
                         "Total score: 0\r\n"
                         "Override position: False\r\n"
                         "Line of sight Yaw: 0\r\n"
                         "Line of sight Pitch: 0\r\n"
                         "Health: 20\r\n"
                         "Food level: 20\r\n"
                         "Inventory: empty\r\n"
                         "\r\n"
                         "[Features settings]\r\n"
                         "Not yet ready\r\n"
                         "\r\n";
  EXPECT_EQ(text, expected);
}

TEST(Report, GeneralSectionEdgeCases) {
  AllSettings s = named_map();
  // For a flat map the SID line in [General] shows this seed. UnknownWorldTypeHasNoMapSection gets
  // its number from level.random_seed instead.
  s.flat.seed = -1;
  // The flag picks the wording: while it rains the time runs until the rain stops, otherwise until
  // it starts. Thunder is left off below to cover the other wording.
  s.level.raining = 1;
  s.level.rain_time = 61;
  s.level.thundering = 0;
  s.level.thunder_time = 11;
  s.level.game_type = 2;
  s.level.folder = "/maps//";  // one separator at the end, whatever was chosen
  VersionInfo dev{"Ardoven", "desc", "10.100.1000.0"};
  std::string text = build_settings_report(s, dev, "p");
  EXPECT_EQ(between(text, "SID: -1", "Map name: New map"),
            (std::vector<std::string>{"SID: -1", "Generator path: p", "Generator name: Ardoven",
                                      "Extra generator info: desc", "Generator version: Not released version",
                                      "Raining: True", "Time until rain stops: 1 minute 1 second", "Thundering: False",
                                      "Time until thunder starts: 11 second", "Game mode: Hardcore"}));
  EXPECT_NE(text.find("\r\nMap path: /maps/\r\n"), std::string::npos);
  // A folder with no separator at the end gains one, so "/maps//" and "/maps" both print as
  // "/maps/". The CR LF on both sides of the search text makes it match the whole line.
  s.level.folder = "/maps";
  EXPECT_NE(build_settings_report(s, dev, "p").find("\r\nMap path: /maps/\r\n"), std::string::npos);
}

// Times below 60 have no minutes part, and from 60 on the seconds are always written, even when 0.
// Minutes are not turned into hours: 8000 is 133 * 60 + 20. The expected texts use the singular
// word for 1, 11 and 41, so the choice follows the last digit here, not the whole number.
TEST(Report, TimeTexts) {
  EXPECT_EQ(time_text(0), "0 seconds");
  EXPECT_EQ(time_text(1), "1 second");
  EXPECT_EQ(time_text(11), "11 second");
  EXPECT_EQ(time_text(59), "59 seconds");
  EXPECT_EQ(time_text(60), "1 minute 0 seconds");
  EXPECT_EQ(time_text(61), "1 minute 1 second");
  EXPECT_EQ(time_text(2500), "41 minute 40 seconds");
  EXPECT_EQ(time_text(8000), "133 minutes 20 seconds");
}

// The cases sit on both sides of the switch to exponent form: 1e-5 and 1e14 are written out in
// full, while 1.5e-6 and 1.5e15 use a capital E with no plus sign. Negative zero loses its sign.
TEST(Report, ShortestDecimalForm) {
  struct Case {
    double v;
    const char* text;
  } cases[] = {{0, "0"},
               {-0.0, "0"},
               {50, "50"},
               {12.3456, "12.3456"},
               {0.1, "0.1"},
               {-3.5, "-3.5"},
               {1e-5, "0.00001"},
               {1.5e-6, "1.5E-6"},
               {1e14, "100000000000000"},
               {1.5e15, "1.5E15"},
               {123456789.25, "123456789.25"}};
  for (const Case& c : cases) EXPECT_EQ(format_shortest(c.v), c.text) << c.v;
}

// One settings object goes through world types 1 to 7. Values set for an earlier type stay in it,
// so each exact comparison also shows that they do not leak into another type's section. The flat
// type is covered by the whole-file test.
TEST(Report, MapSectionOfEachWorldType) {
  AllSettings s = named_map();
  s.world_type = 1;
  EXPECT_EQ(between(build_settings_report(s, kRelease, "p"), "[Map settings]", "[Border settings]"),
            (std::vector<std::string>{"[Map settings]", "Map type: Original (like-Vorne)", ""}));

  s.world_type = 2;
  // Clearings are stored as a number and printed as a word, here 3 as "Many". The tree figures are
  // defaults.
  s.forest.clearings = 3;
  s.forest.plants = 0;
  EXPECT_EQ(
      between(build_settings_report(s, kRelease, "p"), "[Map settings]", "[Border settings]"),
      (std::vector<std::string>{"[Map settings]", "Map type: Forest", "Trees per chunk: 8", "Birch trees: 20%",
                                "Big oaks: 10%", "Clearings: Many", "Generate tall grass and flowers: False", ""}));

  s.world_type = 3;
  s.desert.villages = 1;
  s.desert.ruined = 1;
  s.desert.hidden = 1;
  s.desert.village_names = {"al-Waha", "Maa"};
  s.desert.heightmap_preview = 1;
  EXPECT_EQ(between(build_settings_report(s, kRelease, "p"), "[Map settings]", "[Border settings]"),
            (std::vector<std::string>{"[Map settings]",
                                      "Map type: Desert",
                                      "Block material under the sand: Stone",
                                      "Generate shrubs: True",
                                      "Generate cactuses: True",
                                      "Generate pyramids: False",
                                      "Generate volcanoes: False",
                                      "Generate oasises: True",
                                      "Oasis count: 5",
                                      "Generate heightmap preview: True",
                                      "Generate oasises preview: True",
                                      "Generate villages preview: True",
                                      "Generate only preview: False",
                                      "Generate villages: True",
                                      "Villages types: Ruined, Hidden",
                                      "Village count: 2",
                                      "Village names:",
                                      "  1. al-Waha",
                                      "  2. Maa",
                                      ""}));
  // No village type: the two removed characters are the label's ": ".
  s.desert.ruined = s.desert.hidden = 0;
  // Switching oases off drops the oasis count. Switching the heightmap preview off drops the three
  // preview lines that depended on it, so four lines fewer are expected than in the block above.
  s.desert.oases = 0;
  s.desert.heightmap_preview = 0;
  auto desert = between(build_settings_report(s, kRelease, "p"), "Generate oasises: False", "Village names:");
  EXPECT_EQ(desert, (std::vector<std::string>{"Generate oasises: False", "Generate heightmap preview: False",
                                              "Generate villages: True", "Villages types", "Village count: 2"}));

  s.world_type = 4;
  // A zero density is still written as "Trees per chunk: 0"; the line is not left out.
  s.islands.tree_density = 0;
  s.islands.caves = 0;
  EXPECT_EQ(between(build_settings_report(s, kRelease, "p"), "[Map settings]", "[Border settings]"),
            (std::vector<std::string>{"[Map settings]", "Map type: Floating islands", "Islands density: 50%",
                                      "Trees per chunk: 0", "Generate tall grass and flowers: True",
                                      "Generate caves: False", ""}));

  s.world_type = 5;
  s.planetoids.map_type = 2;
  s.planetoids.planet_type = 1;
  EXPECT_EQ(between(build_settings_report(s, kRelease, "p"), "[Map settings]", "[Border settings]"),
            (std::vector<std::string>{"[Map settings]", "Map type: Planetoids", "Planetoid map type: Lava below",
                                      "Planetoids type: Cube", "Minimum distance between planets: 5",
                                      "Minimum planet radius: 10", "Maximum planet radius: 20", "Planets density: 50%",
                                      "Ground level: 0", ""}));

  s.world_type = 6;
  s.biospheres.underwater = 1;
  s.biospheres.skyholes = 1;
  // The biomes switched off here are missing from the joined list at the end of the section, with
  // no gap or extra comma left behind.
  s.biospheres.desert = 0;
  s.biospheres.nether = 0;
  EXPECT_EQ(between(build_settings_report(s, kRelease, "p"), "[Map settings]", "[Border settings]"),
            (std::vector<std::string>{
                "[Map settings]", "Map type: BioSpheres", "Spheres position: Random", "Water around BioSpheres: True",
                "Generate skyholes: True", "Generate land noise: True", "Generate bridges between BioSpheres: True",
                "Bridge width: 4", "Bridge material: Wooden Plank", "Bridge rail material: Fence",
                "BioSpheres outer layer material: Glass", "Minimum distance between BioSpheres: 100",
                "Generate ellipsoid BioSpheres: False",
                "BioSpheres biomes: Forest, Rainforest, Plains, Taiga, Ice Desert, Tundra", ""}));

  s.world_type = 7;
  // Light blocks are named from their block ids and keep the stored order, so 89 comes before 50.
  // The inventory, in contrast, is printed sorted by slot.
  s.tunnels.light_blocks = {89, 50};
  s.tunnels.skyholes = 1;
  EXPECT_EQ(
      between(build_settings_report(s, kRelease, "p"), "[Map settings]", "[Border settings]"),
      (std::vector<std::string>{
          "[Map settings]", "Map type: Golden Tunnels", "Tunnels density: 90%", "Round tunnels: True",
          "Minimum tunnel radius: 10", "Maximum tunnel radius: 15", "Generate light sourses: True",
          "Light source density: 80%", "Light source placement type: Original", "Light blocks: Glowstone Block, Torch",
          "Generate skyholes: True", "Skyholes density: 50%", "Generate tall grass: True", "Generate HUBs: False",
          "Generate seperate tunnel systems: False", "Generate flooded tunnels: False", ""}));
  // Without round tunnels the single radius range is replaced by a horizontal range, a vertical
  // range and the percentage of round tunnels. Without light sources their density, placement and
  // block lines disappear.
  s.tunnels.round_tunnels = 0;
  s.tunnels.light_sources = 0;
  // The end marker exists because skyholes was set to 1 above. With skyholes off that line would
  // read False, and between would return everything up to the end of the report.
  EXPECT_EQ(between(build_settings_report(s, kRelease, "p"), "Round tunnels: False", "Generate skyholes: True"),
            (std::vector<std::string>{"Round tunnels: False", "Minimum horizontal tunnel radius: 10",
                                      "Maximum horizontal tunnel radius: 15", "Minimum vertical tunnel radius: 10",
                                      "Maximum vertical tunnel radius: 10", "Percent of round tunnels: 80%",
                                      "Generate light sourses: False"}));
}

TEST(Report, FlatLayerColumnsNeverCutLongNames) {
  AllSettings s = named_map();
  // The material text comes from the block id and not from the stored name: 76 prints "Redstone
  // Torch on state" although the layer is called "x". For wool, id 35, the data value 14 prints as
  // "Red color".
  s.flat.layers = {{0, 1, 7, 0, "Bedrock"}, {1, 100, 76, 0, "x"}, {101, 2, 35, 14, "y"}};
  auto lines = between(build_settings_report(s, kRelease, "p"), "Map layers:", "");
  // Must be an ASSERT, because the checks below index up to lines[3]. The four lines are the "Map
  // layers:" heading and three layers, so lines[1] is the first layer.
  ASSERT_EQ(lines.size(), 4u);
  // The material column is padded to 21 characters. This name has 23, so it is printed whole and
  // "Layer data" follows with no space between; "Wool" in the next line gets 17 spaces.
  EXPECT_EQ(lines[2],
            "Layer \xB9"
            "1   Starting altitude: 1      Layer width: 100    Layer material: Redstone Torch on state"
            "Layer data: Item data not available");
  EXPECT_EQ(lines[3],
            "Layer \xB9"
            "2   Starting altitude: 101    Layer width: 2      Layer material: Wool                 "
            "Layer data: Red color");
}

TEST(Report, UnknownWorldTypeHasNoMapSection) {
  AllSettings s = named_map();
  s.world_type = 8;
  s.level.random_seed = 7;
  std::string text = build_settings_report(s, kRelease, "p");
  // "Unknown" comes straight after the game mode, so the map name, path, size and populate lines
  // are missing along with the [Map settings] heading. The border section still follows as usual.
  EXPECT_EQ(between(text, "Game mode: Survival", "[Player settings]"),
            (std::vector<std::string>{"Game mode: Survival", "Unknown", "", "[Border settings]",
                                      "Border type: Normal transition", "This type of border has no settings", ""}));
  EXPECT_NE(text.find("\r\nSID: 7\r\n"), std::string::npos);
}

TEST(Report, BorderSections) {
  AllSettings s = named_map();
  // Captures the settings by reference and builds a new report on each call, so every check sees
  // the fields assigned just before it.
  auto border = [&] {
    return between(build_settings_report(s, kRelease, "p"), "[Border settings]", "[Player settings]");
  };
  s.border.border_kind = 1;
  // The wall is stored as a block id and printed by name, 7 as Bedrock. A plain wall prints its
  // void width even when the void is off, unlike the castle wall below.
  s.border.wall_block = 7;
  s.border.wall_thickness = 3;
  EXPECT_EQ(border(), (std::vector<std::string>{"[Border settings]", "Border type: Wall", "Wall material: Bedrock",
                                                "Wall thickness: 3", "Generate void behind the wall: False",
                                                "Void width: 10", ""}));
  s.border.border_kind = 2;
  s.border.void_width = 12;
  EXPECT_EQ(border(), (std::vector<std::string>{"[Border settings]", "Border type: Void", "Void width: 12", ""}));
  s.border.border_kind = 3;
  s.border.towers = 1;
  s.border.rails = 1;
  s.border.interior = 1;
  s.border.loopholes = 1;
  s.border.loophole_type = 2;
  s.border.gates = 1;
  s.border.castle_void = 1;
  // The castle wall has its own width field. void_width still holds 12 from the previous check, so
  // the expected 10 proves which of the two is printed.
  s.border.castle_void_width = 10;
  EXPECT_EQ(border(), (std::vector<std::string>{
                          "[Border settings]", "Border type: Castle Wall", "Generate towers: True",
                          "Towers type: Square towers", "Generate rails around a map: True", "Generate interior: True",
                          "Generate loopholes: True", "Loophole type: Square", "Generate gates: True",
                          "Gates type: Bars gate", "Generate void behind a wall: True", "Void width: 10", ""}));
  // Without the void no empty line follows: the player section starts at once.
  s.border.towers = 0;
  s.border.interior = 0;
  s.border.gates = 0;
  s.border.castle_void = 0;
  // Rails and loopholes are still set to 1, but their lines depend on towers and interior and
  // vanish with them. The type lines for towers and gates go too.
  EXPECT_EQ(border(), (std::vector<std::string>{"[Border settings]", "Border type: Castle Wall",
                                                "Generate towers: False", "Generate interior: False",
                                                "Generate gates: False", "Generate void behind a wall: False"}));
  // An unknown border kind still gets a type line and the closing blank line, so the sections
  // after it keep their place.
  s.border.border_kind = 9;
  EXPECT_EQ(border(), (std::vector<std::string>{"[Border settings]", "Border type: Unknown", ""}));
}

TEST(Report, PlayerSection) {
  AllSettings s = named_map();
  s.level.xp_level = 3;
  // Progress is stored as a fraction and printed as a percentage, so 0.5 gives 50.
  s.level.xp_progress = 0.5L;
  s.level.score = 224;
  // The three position lines appear only with this flag; the default report goes straight from
  // "Override position: False" to the yaw.
  s.level.custom_position = 1;
  s.level.pos_x = -12.5L;
  s.level.pos_y = 70;
  s.level.pos_z = 123456789;
  // Angles are cut towards zero, not rounded: -90.7 prints as -90, where rounding or flooring
  // would give -91. Positions keep their fraction, as -12.5 shows.
  s.level.yaw = -90.7L;
  s.level.pitch = 45.2L;
  EXPECT_EQ(
      between(build_settings_report(s, kRelease, "p"), "[Player settings]", "[Features settings]"),
      (std::vector<std::string>{"[Player settings]", "XP Level: 3", "Experience on current level(%): 50",
                                "Total score: 224", "Override position: True", "New X-pos: -12.5", "New Y-pos: 70",
                                "New Z-pos: 123456789", "Line of sight Yaw: -90", "Line of sight Pitch: 45",
                                "Health: 20", "Food level: 20", "Inventory: empty", ""}));
  s.level.xp_progress = 0.123456L;
  auto text = build_settings_report(s, kRelease, "p");
  // The search text has no line end, so it matches any value that begins with 12.345, such as
  // 12.3456. The digits after that are left open.
  EXPECT_NE(text.find("Experience on current level(%): 12.345"), std::string::npos);
  // The inventory in slot order, whatever order the record holds.
  s.level.inventory = {{50, 0, 16, 1}, {274, 3, 1, 0}};
  // The last number of a record is its slot, so the pickaxe in slot 0 comes before the torches
  // although it is stored second. Its 3 in the second position does not show up in the text. The
  // two line ends show that no separator trails the last item.
  EXPECT_NE(build_settings_report(s, kRelease, "p")
                .find("\r\nFood level: 20\r\nInventory: 1 x Stone Pickaxe (slot 0), 16 x Torch (slot 1)\r\n\r\n"),
            std::string::npos);
}

// Gives each test an empty directory of its own under the system's temporary path; the test name
// in the path keeps the tests of this fixture apart.
class ReportFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("ardoven_report_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The path can be the same in a later run, so files left by a run that stopped before TearDown
    // are removed first. They would upset the file count and the check that settings.txt does not
    // exist. Removing a missing path is not an error.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(ReportFile, WritesWholeTextAndReplacesAnEarlierFile) {
  AllSettings s = named_map();
  {
    // The inner block closes the stream, so the old text is on disk and the file is no longer open
    // when the report replaces it.
    std::ofstream old(dir_ / "settings.txt");
    old << "an older, longer report that must disappear entirely";
  }
  // An empty string means success; any other result is the error message.
  ASSERT_EQ(write_settings_report(dir_, s, kRelease, "p"), "");
  // Binary mode keeps CR LF as it is on platforms that translate line ends in text mode, so the
  // bytes can be compared with the built text.
  std::ifstream in(dir_ / "settings.txt", std::ios::binary);
  std::stringstream buf;
  buf << in.rdbuf();
  EXPECT_EQ(buf.str(), build_settings_report(s, kRelease, "p"));
  // No temporary file is left behind.
  int files = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir_)) ++files;
  // The one file is settings.txt itself, read back above.
  EXPECT_EQ(files, 1);
}

TEST_F(ReportFile, FailuresAreReportedNotThrown) {
  AllSettings s = named_map();
  // The subdirectory is never created, and the writer is expected to report that rather than
  // create it. The expected words are the system's own text for a missing path.
  std::string message = write_settings_report(dir_ / "missing", s, kRelease, "p");
  EXPECT_NE(message.find("No such file or directory"), std::string::npos) << message;
  // One layer above the limit is the smallest count that must be refused. This error arises while
  // the text is being built, not from the file system, yet it also has to come back as a message.
  s.flat.layers.assign(kSidMaxFlatLayers + 1, FlatLayer{0, 1, 1, 0, "x"});
  EXPECT_NE(write_settings_report(dir_, s, kRelease, "p").find("Too many flat map layers"), std::string::npos);
  // The directory itself exists here, so this shows that a refused report leaves no settings.txt
  // behind, not even an empty or partial one.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "settings.txt"));
}

}  // namespace
}  // namespace ardoven

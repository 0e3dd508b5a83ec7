/*
 * Checks that a settings file can be read back and that a damaged or forged one is refused. The
 * text opens with a header line and a SID line of hex records, each a tag byte, a length byte and
 * a body, with the checksum record last. read_settings_text splits and checks them and fills a
 * summary; apply_settings then writes the records into an AllSettings, and SettingsLoader holds
 * the open file between those two steps. Some tests write settings and load them again; others
 * swap one record and sign the SID anew, so that only this record can cause a refusal.
 */
#include "settings/loader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "settings/checks/inventory.h"
#include "settings/item_names.h"
#include "settings/report.h"
#include "settings/sid.h"

namespace ardoven {
namespace {

const VersionInfo kRelease{"Ardoven", "Minecraft map generator", "0.8.0.0"};
const VersionInfo kDevelopment{"Ardoven", "Minecraft map generator", "10.100.1000.0"};

std::string report_of(const AllSettings& s, const VersionInfo& v = kRelease) {
  return build_settings_report(s, v, "/opt/ardoven");
}

std::string header_line() { return std::string(kSettingsHeader) + "\r\n"; }

// A settings file around a SID body (every record but the checksum), signed.
std::string file_with_body(const std::string& body) {
  // "01" is the checksum's tag and "04" its length in bytes. The sum is taken over the very body
  // passed in, so an altered body still carries a matching checksum and the loader's other checks
  // decide.
  return header_line() + body + "0104" + sid_crc_hex(body) + "\r\n\r\n";
}

// The SID of the settings without its checksum record.
std::string body_of(const AllSettings& s) {
  std::string sid = build_settings_sid(s, kRelease);
  // The checksum record is the last 12 characters: two for the tag, two for the length and eight
  // digits of CRC.
  return sid.substr(0, sid.size() - 12);
}

// Replaces the record with the given tag in a SID body.
std::string replace_record(const std::string& body, int tag, const std::string& record) {
  // d counts characters and moves from record head to record head; the body must therefore be well
  // formed.
  std::size_t d = 0;
  while (d + 4 <= body.size()) {
    int t = std::stoi(body.substr(d, 2), nullptr, 16);
    int len = std::stoi(body.substr(d + 2, 2), nullptr, 16);
    // Four characters of head plus two for each byte of the body: a length of 08 makes 4 + 16 = 20
    // characters.
    std::size_t size = 4 + 2 * static_cast<std::size_t>(len);
    if (t == tag) return body.substr(0, d) + record + body.substr(d + size);
    d += size;
  }
  return body + record;
}

// A desert world record whose name stream is `stream` (flags all zero).
std::string desert_record(const std::vector<std::uint8_t>& stream) {
  BitWriter w;
  w.put(3, 5);
  w.put(0, 30);
  // The head is 5 + 30 = 35 bits, so the stream starts three bits into the fifth byte and is not
  // byte-aligned.
  for (auto b : stream) w.put(b, 8);
  char len[3];
  // Two hex digits hold at most 255, so the record must not be longer than that many bytes.
  std::snprintf(len, sizeof len, "%02X", w.byte_count());
  return std::string("05") + len + w.hex();
}

// Fills the record of the given world type, some of its values at the ends of their ranges, and a
// level and player that are the same for every type but for nothing the type decides. The values
// must come back unchanged from the loader, so none may lie outside the limits it clamps or cuts
// to.
AllSettings settings_of_type(int type) {
  AllSettings s;
  s.world_type = type;
  MapCommon* map = s.common(type);
  map->map_width = 1024;
  map->map_length = 50;
  map->seed = -8070450532247928833;
  map->populate = 1;
  s.level.random_seed = map->seed;
  s.level.map_features = 1;
  s.level.game_type = 2;
  s.level.raining = 1;
  s.level.rain_time = 1048575;
  // Comes back as 1 only because raining is set too; thunder without rain comes back as 0.
  s.level.thundering = 1;
  s.level.thunder_time = 123;
  switch (type) {
    case 0:
      // Each start is the end of the layer below: 0 + 1 = 1, then 1 + 20 = 21. The names are the
      // ones the loader builds from the blocks, as the file does not give back a name of one's
      // own.
      s.flat.layers = {{0, 1, 7, 0, "Bedrock"}, {1, 20, 35, 14, "Wool layer"}, {21, 5, 98, 2, "Stone Bricks layer"}};
      break;
    case 3:
      s.desert.cactus = 0;
      s.desert.oases = 1;
      s.desert.oasis_count = 100;
      s.desert.pyramids = 1;
      s.desert.only_previews = 1;
      s.desert.villages = 1;
      s.desert.under_sand_block = 98;
      s.desert.village_names = {"al-Waha", "Qarya Sagheerah", "x"};
      s.desert.village_count = 3;
      s.desert.normal = 1;
      s.desert.hidden = 1;
      break;
    case 4:
      s.islands.island_density = 95;
      s.islands.tree_density = 16;
      s.islands.plants = 0;
      s.islands.caves = 1;
      break;
    case 2:
      s.forest.tree_density = 32;
      s.forest.birch_percent = 0;
      // Together with 0% birches this makes exactly 100, the most the loader lets through without
      // cutting the big oaks.
      s.forest.big_percent = 100;
      s.forest.clearings = 3;
      s.forest.plants = 0;
      break;
    case 5:
      s.planetoids.planet_type = 1;
      s.planetoids.map_type = 2;
      s.planetoids.min_radius = 7;
      s.planetoids.max_radius = 33;
      s.planetoids.min_distance = 63;
      s.planetoids.density = 95;
      s.planetoids.ground_level = 64;
      break;
    case 6:
      s.biospheres.grid_spheres = 1;
      s.biospheres.underwater = 1;
      s.biospheres.skyholes = 1;
      s.biospheres.land_noise = 0;
      s.biospheres.bridge_block = 112;
      s.biospheres.rail_block = 101;
      s.biospheres.bridge_width = 10;
      s.biospheres.outer_block = 89;
      s.biospheres.min_distance = 300;
      s.biospheres.ellipsoids = 1;
      s.biospheres.rainforest = 0;
      s.biospheres.tundra = 0;
      break;
    case 7:
      s.tunnels.round_tunnels = 0;
      s.tunnels.min_radius_h = 5;
      s.tunnels.max_radius_h = 30;
      s.tunnels.min_radius_v = 6;
      s.tunnels.max_radius_v = 29;
      s.tunnels.round_percent = 95;
      s.tunnels.tunnel_density = 5;
      s.tunnels.skyhole_density = 127;
      s.tunnels.light_density = 94;
      s.tunnels.light_blocks = {89, 91, 50, 74};
      s.tunnels.light_placement = 3;
      s.tunnels.tall_grass = 0;
      s.tunnels.skyholes = 1;
      s.tunnels.hubs = 1;
      s.tunnels.separate_systems = 1;
      s.tunnels.flooded_tunnels = 1;
      break;
    default:
      break;
  }
  LevelSettings& l = s.level;
  l.xp_level = 100;
  // Stored as millionths, here 999999; further decimal places would be cut and not come back.
  l.xp_progress = 0.999999L;
  l.score = 1000000;
  l.custom_position = 1;
  l.pos_x = -999999999;
  l.pos_y = 127;
  l.pos_z = 2147483647;
  l.health = 17;
  l.yaw = -360;
  l.pitch = 90;
  l.food_level = 3;
  return s;
}

// Sets only the fields that belong to the chosen kind. The loader leaves the fields of other kinds
// as they are in its target, so a value set here for another kind would not come back and the
// round trip would fail.
BorderSettings border_of_kind(int kind) {
  BorderSettings b;
  b.border_kind = static_cast<std::uint8_t>(kind);
  switch (kind) {
    case 1:
      b.wall_block = 89;
      b.wall_thickness = 16;
      b.wall_void = 1;
      b.wall_void_width = 63;
      break;
    case 2:
      b.void_width = 127;
      break;
    case 3:
      b.towers = 1;
      b.tower_type = 0;
      b.rails = 1;
      b.interior = 1;
      b.loopholes = 1;
      b.loophole_type = 2;
      b.gates = 1;
      b.gate_type = 2;
      b.castle_void = 1;
      b.castle_void_width = 10;
      break;
    default:
      break;
  }
  return b;
}

TEST(LoaderRoundTrip, EveryWorldTypeAndBorderKind) {
  for (int type : {0, 1, 2, 3, 4, 5, 6, 7}) {
    for (int kind = 0; kind <= 3; ++kind) {
      SCOPED_TRACE("type " + std::to_string(type) + " border " + std::to_string(kind));
      AllSettings written = settings_of_type(type);
      written.border = border_of_kind(kind);
      OpenResult opened = read_settings_text(report_of(written), kRelease);
      ASSERT_TRUE(opened.ok()) << opened.error;
      EXPECT_EQ(opened.summary.seed, written.common(type)->seed);
      EXPECT_EQ(opened.summary.map_width, 1024);
      EXPECT_EQ(opened.summary.map_length, 50);
      EXPECT_TRUE(opened.summary.player_present);
      EXPECT_EQ(opened.summary.version_colour, VersionColour::Green);
      EXPECT_FALSE(opened.summary.needs_confirmation);

      AllSettings loaded;  // defaults, as a fresh window
      ASSERT_EQ(apply_settings(opened.records, loaded), "");
      EXPECT_EQ(loaded.world_type, type);
      EXPECT_EQ(loaded.border, written.border);
      EXPECT_EQ(*loaded.common(type), *written.common(type));
      // Type 1 has no case of its own: settings_of_type sets only the common fields for it, and
      // those are compared above.
      switch (type) {
        case 0:
          EXPECT_EQ(loaded.flat, written.flat);
          break;
        case 2:
          EXPECT_EQ(loaded.forest, written.forest);
          break;
        case 3:
          EXPECT_EQ(loaded.desert, written.desert);
          break;
        case 4:
          EXPECT_EQ(loaded.islands, written.islands);
          break;
        case 5:
          EXPECT_EQ(loaded.planetoids, written.planetoids);
          break;
        case 6:
          EXPECT_EQ(loaded.biospheres, written.biospheres);
          break;
        case 7:
          EXPECT_EQ(loaded.tunnels, written.tunnels);
          break;
        default:
          break;
      }
      // The level is compared by single fields because not all of it travels in the SID; the map
      // name does not.
      const LevelSettings& a = loaded.level;
      const LevelSettings& b = written.level;
      EXPECT_EQ(a.random_seed, b.random_seed);
      EXPECT_EQ(a.map_features, b.map_features);
      EXPECT_EQ(a.game_type, b.game_type);
      EXPECT_EQ(a.raining, b.raining);
      EXPECT_EQ(a.rain_time, b.rain_time);
      EXPECT_EQ(a.thundering, b.thundering);
      EXPECT_EQ(a.thunder_time, b.thunder_time);
      EXPECT_EQ(a.xp_level, b.xp_level);
      EXPECT_EQ(a.xp_progress, b.xp_progress);
      EXPECT_EQ(a.score, b.score);
      EXPECT_EQ(a.custom_position, b.custom_position);
      EXPECT_EQ(a.pos_x, b.pos_x);
      EXPECT_EQ(a.pos_y, b.pos_y);
      EXPECT_EQ(a.pos_z, b.pos_z);
      EXPECT_EQ(a.health, b.health);
      EXPECT_EQ(a.yaw, b.yaw);
      EXPECT_EQ(a.pitch, b.pitch);
      EXPECT_EQ(a.food_level, b.food_level);
      // Writing the loaded settings again gives the same SID.
      EXPECT_EQ(build_settings_sid(loaded, kRelease), build_settings_sid(written, kRelease));
    }
  }
}

// The file is of world type 5, yet its size, seed and populate flag must reach the records of
// other types too. Flat, tunnels and desert are sampled, one field each.
TEST(LoaderRoundTrip, MainWindowFieldsGoToEveryWorldType) {
  AllSettings written = settings_of_type(5);
  AllSettings loaded;
  ASSERT_EQ(apply_settings(read_settings_text(report_of(written)).records, loaded), "");
  EXPECT_EQ(loaded.flat.map_width, 1024);
  EXPECT_EQ(loaded.tunnels.seed, written.planetoids.seed);
  EXPECT_EQ(loaded.desert.populate, 1);
}

struct Refusal {
  const char* name;
  std::string file;
  const char* message;
};

TEST(LoaderRefusals, EachMessage) {
  AllSettings s = settings_of_type(0);
  const std::string good = report_of(s);
  const std::string body = body_of(s);
  std::string changed_seed = good;
  // Character 19 of the SID is the last digit of the seed: two for the tag, two for the length,
  // then sixteen digits at 4..19. Here it is F and becomes 0, still valid hex, so only the
  // checksum can object.
  changed_seed[header_line().size() + 19] = changed_seed[header_line().size() + 19] == '0' ? '1' : '0';

  // Rows that replace a record go through file_with_body and so carry a right checksum; what they
  // show is the format check alone. The odd SID row adds one digit to a body of whole bytes. The
  // row with a record after the checksum shows that the checksum must end the SID.
  const Refusal refusals[] = {
      {"empty file", "", kLoadNotSettingsFile},
      {"header followed by a space", std::string(kSettingsHeader) + " \r\n" + body + "\r\n", kLoadNotSettingsFile},
      {"other text", "Hello\r\nworld\r\n", kLoadNotSettingsFile},
      {"header line too long", std::string(kSettingsHeader) + std::string(100000, 'x'), kLoadNotSettingsFile},
      {"odd SID", header_line() + body + "0\r\n", kLoadCorrupted},
      {"non-hex SID", header_line() + "02080000000000000001ZZ\r\n", kLoadCorrupted},
      {"SID line too long", header_line() + std::string(kLoadMaxLineBytes + 2, '0'), kLoadCorrupted},
      {"no SID", header_line(), kLoadWrongFormat},
      {"no world record", file_with_body(replace_record(body, 5, "")), kLoadWrongFormat},
      {"record after the checksum", header_line() + build_settings_sid(s, kRelease) + "0700\r\n", kLoadWrongFormat},
      {"short general record", file_with_body(replace_record(body, 3, "030100")), kLoadWrongFormat},
      {"short border record", file_with_body(replace_record(body, 6, "060110")), kLoadWrongFormat},
      {"changed seed digit", changed_seed, kLoadWrongChecksum},
      {"lowercase checksum",
       header_line() + body + "0104" +
           [&] {
             // The digits are compared by case. The row needs a checksum with at least one letter
             // in it; settings_of_type(0) gives one, and a change there has to keep that true.
             std::string crc = sid_crc_hex(body);
             for (char& c : crc) c = static_cast<char>(std::tolower(c));
             return crc;
           }() +
           "\r\n",
       kLoadWrongChecksum},
  };
  for (const Refusal& r : refusals) {
    OpenResult result = read_settings_text(r.file, kRelease);
    EXPECT_EQ(result.error, r.message) << r.name;
    EXPECT_FALSE(result.records.complete()) << r.name;
  }
  EXPECT_TRUE(read_settings_text(good, kRelease).ok());
  // LF alone, CR alone and a missing final line end are read as line ends too.
  std::string sid = build_settings_sid(s, kRelease);
  EXPECT_TRUE(read_settings_text(std::string(kSettingsHeader) + "\n" + sid + "\n", kRelease).ok());
  EXPECT_TRUE(read_settings_text(std::string(kSettingsHeader) + "\r" + sid, kRelease).ok());
}

// A record with the given tag around the bits of `w`.
std::string record_of(int tag, const BitWriter& w) {
  char head[5];
  std::snprintf(head, sizeof head, "%02X%02X", tag, w.byte_count());
  return head + w.hex();
}

// SIDs whose checksum is right but whose values no dialog produces are
// refused as a damaged record is, never read as some other value.
TEST(LoaderRefusals, ForgedValuesAreWrongFormat) {
  // 4 + 8 + 20 = 32 bits, so the record is as long as the castle wall's and a refusal cannot come
  // from a short record.
  auto border = [](int kind, int block) {
    BitWriter w;
    w.put(static_cast<std::uint64_t>(kind), 4);
    w.put(static_cast<std::uint64_t>(block), 8);
    w.put(0x1F1, 20);  // the rest of the longest record (castle wall)
    return record_of(6, w);
  };
  auto planetoids = [](int map_type, int planet_type) {
    BitWriter w;
    w.put(5, 5);
    w.put(static_cast<std::uint64_t>(map_type), 3);
    for (int v : {10, 7, 20}) w.put(static_cast<std::uint64_t>(v), 6);
    w.put(50, 7);
    w.put(30, 7);
    w.put(static_cast<std::uint64_t>(planet_type), 4);
    w.put(0, 4);
    return record_of(5, w);
  };
  // Each layer is 20 bits: width, block and data value. Starts and names are not stored. The world
  // type and two layers make 45 bits, and what is left of the sixth byte is too short to pass for
  // a third layer.
  auto flat = [](int block) {
    BitWriter w;
    w.put(0, 5);
    for (int b : {7, block}) {
      w.put(1, 8);
      w.put(static_cast<std::uint64_t>(b), 8);
      w.put(0, 4);
    }
    return record_of(5, w);
  };
  const std::string flat_body = body_of(settings_of_type(0));
  const std::string planet_body = body_of(settings_of_type(5));
  struct Case {
    const char* name;
    std::string body;
    // The accepted rows come from the same helpers as the refused ones, so the bits around the
    // tested value are known to be acceptable. Border kinds 3 and 4 and layer blocks 115 and 116
    // sit on either side of their limits.
    bool accepted;
  } cases[] = {
      {"border kind 3", replace_record(flat_body, 6, border(3, 0)), true},
      {"border kind 4", replace_record(flat_body, 6, border(4, 0)), false},
      {"border kind 15", replace_record(flat_body, 6, border(15, 0)), false},
      {"wall of block 115", replace_record(flat_body, 6, border(1, 115)), true},
      {"wall of block 200", replace_record(flat_body, 6, border(1, 200)), false},
      {"flat layer of block 115", replace_record(flat_body, 5, flat(115)), true},
      {"flat layer of block 116", replace_record(flat_body, 5, flat(116)), false},
      {"planet type 1, lava below", replace_record(planet_body, 5, planetoids(2, 1)), true},
      {"planet type 15", replace_record(planet_body, 5, planetoids(0, 15)), false},
      {"planetoid map type 3", replace_record(planet_body, 5, planetoids(3, 0)), false},
  };
  for (const Case& c : cases) {
    OpenResult result = read_settings_text(file_with_body(c.body), kRelease);
    EXPECT_EQ(result.error, c.accepted ? "" : kLoadWrongFormat) << c.name;
  }
}

// A hand-edited islands record is clamped into the dialog's ranges, so the
// worker never sees a density or a tree count it was not made for.
TEST(LoaderEdgeCases, IslandsFieldsAreClampedIntoRange) {
  auto islands = [](int density, int trees) {
    BitWriter w;
    w.put(4, 5);
    w.put(static_cast<std::uint64_t>(density), 7);
    w.put(static_cast<std::uint64_t>(trees), 5);
    w.put(0b10, 2);  // plants on, caves off
    w.put(0, 5);
    return record_of(5, w);
  };
  const std::string body = body_of(settings_of_type(4));
  struct Case {
    int density, trees, want_density, want_trees;
  } cases[] = {{0, 0, 5, 0}, {127, 31, 95, 16}, {4, 17, 5, 16}, {96, 16, 95, 16}, {5, 0, 5, 0}, {60, 7, 60, 7}};
  // 127 and 31 are the most that seven and five bits hold and come back as 95 and 16; 4 and 17 are
  // one step outside and come back as 5 and 16. Values in range, such as 60 and 7, stay.
  for (const Case& c : cases) {
    OpenResult opened =
        read_settings_text(file_with_body(replace_record(body, 5, islands(c.density, c.trees))), kRelease);
    ASSERT_TRUE(opened.ok()) << opened.error;
    AllSettings loaded;
    ASSERT_EQ(apply_settings(opened.records, loaded), "");
    EXPECT_EQ(loaded.islands.island_density, c.want_density) << c.density;
    EXPECT_EQ(loaded.islands.tree_density, c.want_trees) << c.trees;
    EXPECT_EQ(loaded.islands.plants, 1);
    EXPECT_EQ(loaded.islands.caves, 0);
  }
}

TEST(LoaderRefusals, UnknownTagsAreSkippedByteByByte) {
  AllSettings s = settings_of_type(1);
  std::string body = body_of(s);
  // An unknown tag byte between records is skipped.
  std::string with_junk = body.substr(0, 20) + "FF" + body.substr(20);
  // The first 20 characters are the seed record, 4 of head and 16 digits, so FF lands where a tag
  // is expected. It is signed along with the rest.
  OpenResult result = read_settings_text(file_with_body(with_junk), kRelease);
  ASSERT_TRUE(result.ok()) << result.error;
  AllSettings loaded;
  EXPECT_EQ(apply_settings(result.records, loaded), "");
  EXPECT_EQ(loaded.original.seed, s.original.seed);
}

// Four name streams that cannot be unpacked pass read_settings_text and are refused by
// apply_settings, which must then leave its target alone.
TEST(LoaderRefusals, VillageNamesAndTheSettingsStayUntouched) {
  AllSettings s = settings_of_type(3);
  std::string body = body_of(s);

  std::vector<std::uint8_t> not_zlib = {1, 2, 3, 4, 5, 6};
  std::string text = "no zero byte";
  std::vector<std::uint8_t> no_zero(compressBound(text.size()));
  uLongf size = no_zero.size();
  // A sound zlib stream whose text lacks the zero byte that the loader looks for. compress2 sets
  // size to the bytes really written, and the buffer is cut to that.
  compress2(no_zero.data(), &size, reinterpret_cast<const Bytef*>(text.data()), text.size(), 9);
  no_zero.resize(size);
  // 70000 zero bytes: more than the loader inflates.
  std::vector<std::uint8_t> zeros(70000, 0);
  std::vector<std::uint8_t> bomb(compressBound(zeros.size()));
  // Has to be set again: the last call left the length of its own output here.
  size = bomb.size();
  compress2(bomb.data(), &size, zeros.data(), zeros.size(), 9);
  bomb.resize(size);
  std::vector<std::uint8_t> truncated = pack_village_names({"al-Waha"});
  truncated.resize(truncated.size() - 3);

  for (const auto& stream : {not_zlib, no_zero, bomb, truncated}) {
    OpenResult result = read_settings_text(file_with_body(replace_record(body, 5, desert_record(stream))), kRelease);
    ASSERT_TRUE(result.ok()) << result.error;  // the names are read at load time
    AllSettings target;
    // World type 6 against 3 in the file, so that anything applied before the refusal would show.
    target.world_type = 6;
    target.border.border_kind = 2;
    AllSettings before = target;
    EXPECT_EQ(apply_settings(result.records, target), kLoadVillageNames);
    EXPECT_EQ(target.world_type, before.world_type);
    EXPECT_EQ(target.desert, before.desert);
    EXPECT_EQ(target.border, before.border);
    EXPECT_EQ(target.flat.map_width, before.flat.map_width);
  }
}

TEST(LoaderRefusals, NothingToLoad) {
  AllSettings s;
  EXPECT_EQ(apply_settings(SidRecords{}, s), kLoadNotLoaded);
  SettingsLoader loader(kRelease);
  EXPECT_EQ(loader.load(s), kLoadNotLoaded);
}

// Forest values beyond their ranges are clamped, and big oaks give way to
// birches when the two would pass 100%.
TEST(LoaderEdgeCases, ForestValuesAreClamped) {
  struct Case {
    int trees, birch, big, clearings;
    ForestSettings expected;
  };
  auto forest = [](int trees, int birch, int big, int clearings, int plants) {
    ForestSettings f;
    f.tree_density = static_cast<std::uint8_t>(trees);
    f.birch_percent = static_cast<std::uint8_t>(birch);
    f.big_percent = static_cast<std::uint8_t>(big);
    f.clearings = static_cast<std::uint8_t>(clearings);
    f.plants = static_cast<std::uint8_t>(plants);
    return f;
  };
  // Second row: 63 trees drop to 32, birches 127 to 100, and nothing is left for big oaks. Third
  // row: 33 trees drop to 32, and 70% birches leave 100 - 70 = 30 of the 50% big oaks. The last
  // row is in range and passes unchanged.
  const Case cases[] = {
      {0, 0, 0, 0, forest(1, 0, 0, 0, 1)},
      {63, 127, 127, 3, forest(32, 100, 0, 3, 1)},
      {33, 70, 50, 2, forest(32, 70, 30, 2, 1)},
      {8, 20, 10, 1, forest(8, 20, 10, 1, 1)},
  };
  // The body of another type will do: record 05 is swapped whole, and its first five bits change
  // the world type to 2.
  const std::string body = body_of(settings_of_type(1));
  for (const Case& c : cases) {
    BitWriter w;
    w.put(2, 5);
    w.put(static_cast<std::uint64_t>(c.trees), 6);
    w.put(static_cast<std::uint64_t>(c.birch), 7);
    w.put(static_cast<std::uint64_t>(c.big), 7);
    w.put(static_cast<std::uint64_t>(c.clearings), 2);
    w.flag(true);
    w.put(0, 4);
    const OpenResult opened = read_settings_text(file_with_body(replace_record(body, 5, record_of(5, w))), kRelease);
    ASSERT_TRUE(opened.ok()) << opened.error;
    EXPECT_EQ(opened.summary.map_type, "Forest");
    AllSettings loaded;
    ASSERT_EQ(apply_settings(opened.records, loaded), "");
    EXPECT_EQ(loaded.world_type, 2);
    ForestSettings got = loaded.forest;
    got.map_width = got.map_length = 20;
    got.seed = 0;
    got.populate = 0;
    EXPECT_EQ(got, c.expected) << c.trees << " " << c.birch << " " << c.big;
  }
}

TEST(LoaderEdgeCases, ThreeFlatLayers) {
  AllSettings s;
  s.flat.layers = {{0, 1, 7, 0, "my bedrock"}, {1, 3, 3, 0, "mud"}, {4, 60, 2, 0, "lawn"}};
  AllSettings loaded;
  ASSERT_EQ(apply_settings(read_settings_text(report_of(s)).records, loaded), "");
  ASSERT_EQ(loaded.flat.layers.size(), 3u);
  // Only width, block and data value travel; start and name are worked out again, so "my bedrock"
  // becomes "Bedrock" and "mud" becomes "Dirt layer".
  EXPECT_EQ(loaded.flat.layers[0], (FlatLayer{0, 1, 7, 0, "Bedrock"}));
  EXPECT_EQ(loaded.flat.layers[1], (FlatLayer{1, 3, 3, 0, "Dirt layer"}));
  EXPECT_EQ(loaded.flat.layers[2], (FlatLayer{4, 60, 2, 0, "Grass layer"}));
  // A long block name is cut to 26 characters with its suffix.
  s.flat.layers = {{0, 1, 7, 0, "b"}, {1, 1, 94, 0, "r"}};
  ASSERT_EQ(apply_settings(read_settings_text(report_of(s)).records, loaded), "");
  EXPECT_EQ(loaded.flat.layers[1].name, "Redstone Repeater on state");
}

// 100 + 100 = 200 passes the height of 127. Unlike a bad block id, this is found only by
// apply_settings, so opening succeeds and the target's layers must stay as they were.
TEST(LoaderEdgeCases, FlatLayersAbove127AreRefused) {
  AllSettings s;
  s.flat.layers = {{0, 100, 7, 0, "a"}, {100, 100, 1, 0, "b"}};
  OpenResult opened = read_settings_text(report_of(s));
  ASSERT_TRUE(opened.ok());
  AllSettings loaded;
  EXPECT_EQ(apply_settings(opened.records, loaded), kLoadWrongFormat);
  EXPECT_EQ(loaded.flat, FlatmapSettings{});
}

TEST(LoaderEdgeCases, BioSpheresWithoutAnyBiomeAreRefused) {
  AllSettings s;
  s.world_type = static_cast<int>(WorldType::BioSpheres);
  BiospheresSettings& b = s.biospheres;
  b.forest = b.rainforest = b.desert = b.plains = b.taiga = b.ice_desert = b.tundra = b.nether = 0;
  AllSettings loaded;
  EXPECT_EQ(apply_settings(read_settings_text(report_of(s)).records, loaded), kLoadNoBiome);
  EXPECT_EQ(loaded.biospheres, BiospheresSettings{});
  // One biome is enough.
  b.tundra = 1;
  ASSERT_EQ(apply_settings(read_settings_text(report_of(s)).records, loaded), "");
  EXPECT_EQ(loaded.biospheres.tundra, 1);
  EXPECT_EQ(loaded.biospheres.forest, 0);
}

TEST(LoaderEdgeCases, BorderWidthsAndYaw) {
  AllSettings s;
  s.border.border_kind = 3;
  s.border.castle_void = 1;
  s.border.castle_void_width = 10;
  AllSettings loaded;
  loaded.border.wall_block = 45;  // fields of other kinds keep their values
  ASSERT_EQ(apply_settings(read_settings_text(report_of(s)).records, loaded), "");
  EXPECT_EQ(loaded.border.castle_void_width, 10);
  EXPECT_EQ(loaded.border.wall_block, 45);

  s.border.border_kind = 1;
  s.border.wall_void_width = 70;
  s.level.yaw = -90;
  ASSERT_EQ(apply_settings(read_settings_text(report_of(s)).records, loaded), "");
  // The record keeps six bits of this width: 70 - 64 = 6.
  EXPECT_EQ(loaded.border.wall_void_width, 6);
  EXPECT_EQ(loaded.level.yaw, -90);
}

TEST(LoaderEdgeCases, NineDefaultVillageNames) {
  AllSettings s;
  s.world_type = 3;
  AllSettings loaded;
  loaded.desert.village_names = {"one"};
  loaded.desert.village_count = 1;
  ASSERT_EQ(apply_settings(read_settings_text(report_of(s)).records, loaded), "");
  // The single name in the target is replaced, not added to, and the count follows the new list.
  EXPECT_EQ(loaded.desert.village_names, DesertSettings::default_village_names());
  EXPECT_EQ(loaded.desert.village_count, 9);
}

TEST(LoaderEdgeCases, ExperienceProgressSurvivesReadAndWrite) {
  // A progress read back as millionths / 1000000 writes the same millionths.
  for (std::int64_t v = 0; v < (1 << 20); ++v) {
    // The division and the multiplication back can land just below v, and cutting would then give
    // v - 1. The loop covers all 2^20 values that twenty bits can hold.
    ASSERT_EQ(progress_millionths(static_cast<long double>(v) / 1000000.0L), v) << v;
  }
  EXPECT_EQ(progress_millionths(0.1234569L), 123456);  // a real fraction is still cut
}

TEST(LoaderEdgeCases, ThunderOnlyWhileRaining) {
  AllSettings s;
  s.level.raining = 0;
  s.level.thundering = 1;
  AllSettings loaded;
  ASSERT_EQ(apply_settings(read_settings_text(report_of(s)).records, loaded), "");
  EXPECT_EQ(loaded.level.thundering, 0);
}

TEST(LoaderVersion, ColoursAndConfirmation) {
  AllSettings s;
  OpenResult dev = read_settings_text(report_of(s, kDevelopment), kRelease);
  ASSERT_TRUE(dev.ok());
  EXPECT_EQ(dev.summary.settings_version, "0.0.0.0");
  EXPECT_EQ(dev.summary.version_colour, VersionColour::Red);
  EXPECT_TRUE(dev.summary.needs_confirmation);

  struct Case {
    // Against 0.8.0 the same version is green, 0.4.2 and 0.5.0 are olive, and 0.4.1 is red. A file
    // newer than the program is red, as 0.8.3 against 0.8.2, and so is another major number. 0.0.0
    // stays red even when the program has the same number.
    int major, minor, release;
    const char* running;
    VersionColour colour;
  } cases[] = {
      {0, 8, 0, "0.8.0.0", VersionColour::Green}, {0, 5, 0, "0.8.0.0", VersionColour::Olive},
      {0, 4, 2, "0.8.0.0", VersionColour::Olive}, {0, 4, 1, "0.8.0.0", VersionColour::Red},
      {0, 8, 3, "0.8.2.0", VersionColour::Red},   {0, 8, 1, "0.8.2.0", VersionColour::Olive},
      {0, 9, 0, "0.8.0.0", VersionColour::Red},   {1, 8, 0, "0.8.0.0", VersionColour::Red},
      {0, 0, 0, "0.0.0.0", VersionColour::Red},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(settings_version_colour(c.major, c.minor, c.release, {"", "", c.running}), c.colour)
        << c.major << "." << c.minor << "." << c.release << " vs " << c.running;
  }
}

TEST(LoaderSummary, Texts) {
  AllSettings s = settings_of_type(7);
  s.border = border_of_kind(3);
  s.level.map_name = "Golden halls";
  OpenResult r = read_settings_text(report_of(s));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.summary.map_type, "Golden Tunnels");
  EXPECT_EQ(r.summary.border_type, "Castle Wall");
  EXPECT_EQ(r.summary.feature_types, "None");
  EXPECT_EQ(r.summary.player_text(), "Present");
  EXPECT_EQ(r.summary.sid, build_settings_sid(s, kRelease));
  // The name of the map the file describes, for regenerating it.
  EXPECT_EQ(r.summary.map_name, "Golden halls");
  // A SID without a player record loads without touching the player.
  std::string body = body_of(s);
  // 0813 is the head of the player record: tag 08 and 0x13 = 19 bytes. find takes the first match,
  // so these four digits must not turn up earlier in the body.
  std::string no_player = body.substr(0, body.find("0813"));
  OpenResult without = read_settings_text(file_with_body(no_player));
  ASSERT_TRUE(without.ok()) << without.error;
  EXPECT_EQ(without.summary.player_text(), "Not Present");
  EXPECT_EQ(without.summary.map_name, "");  // no report below the SID
  AllSettings loaded;
  ASSERT_EQ(apply_settings(without.records, loaded), "");
  // The settings behind the file had health 17 and a custom position, so 20 and 0 can only be the
  // target's own defaults.
  EXPECT_EQ(loaded.level.health, 20);
  EXPECT_EQ(loaded.level.custom_position, 0);
}

// A text refused at its header leaves the file that is already open in place. One that gets as far
// as its records, here with a wrong checksum, drops it, and so does a successful load.
TEST(SettingsLoaderFlow, RefusalsBeforeSplittingKeepTheOpenFile) {
  SettingsLoader loader(kRelease);
  AllSettings s = settings_of_type(5);
  ASSERT_TRUE(loader.open_text(report_of(s)).ok());
  EXPECT_EQ(loader.open_text("not a settings file").error, kLoadNotSettingsFile);
  EXPECT_TRUE(loader.has_file());
  EXPECT_EQ(loader.summary().map_type, "Planetoids");
  std::string bad = report_of(s);
  bad[40] = bad[40] == 'A' ? 'B' : 'A';
  EXPECT_EQ(loader.open_text(bad).error, kLoadWrongChecksum);
  EXPECT_FALSE(loader.has_file());

  ASSERT_TRUE(loader.open_text(report_of(s)).ok());
  AllSettings loaded;
  EXPECT_EQ(loader.load(loaded), "");
  EXPECT_EQ(loaded.planetoids, s.planetoids);
  EXPECT_FALSE(loader.has_file());  // dropped after a load
}

TEST(SettingsLoaderFlow, MissingFileIsAnInputOutputError) {
  SettingsLoader loader(kRelease);
  OpenResult r = loader.open("/nonexistent/settings.txt");
  EXPECT_TRUE(r.io_error);
  EXPECT_NE(r.error.find("No such file"), std::string::npos);
}

// Random damage to valid files must end in a refusal or a load, never in a
// crash or an unbounded allocation (the fuzzer goes further).
TEST(LoaderRobustness, DamagedFilesNeverBreakTheLoader) {
  std::vector<std::string> files;
  for (int type : {0, 1, 3, 5, 6, 7}) files.push_back(report_of(settings_of_type(type)));
  // A fixed start, so a failing round comes back on the next run.
  std::uint32_t state = 2024;
  auto next = [&state](std::uint32_t n) {
    state = state * 1664525u + 1013904223u;
    // The low eight bits are dropped because in such a generator they repeat after few steps. n
    // must not be 0.
    return (state >> 8) % n;
  };
  int accepted = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string file = files[next(static_cast<std::uint32_t>(files.size()))];
    // The position is at least 28 and below the file's length, so erase and insert cannot throw
    // and the first 28 characters stay whole.
    std::size_t at = 28 + next(static_cast<std::uint32_t>(file.size() - 28));
    switch (next(3)) {
      case 0:
        file[at] = "0123456789ABCDEF"[next(16)];
        break;
      case 1:
        file.erase(at, 1 + next(8));
        break;
      default:
        file.insert(at, std::string(1 + next(4), "0123456789ABCDEF"[next(16)]));
        break;
    }
    OpenResult r = read_settings_text(file, kRelease);
    if (r.ok()) {
      AllSettings target;
      // The message is ignored: a refusal here is as good as a load.
      apply_settings(r.records, target);
      ++accepted;
    }
  }
  // A round may well load, for example when a digit is replaced by itself; this line only makes
  // sure that damage is noticed at all.
  EXPECT_LT(accepted, 3000);
}

}  // namespace
}  // namespace ardoven

namespace ardoven {
namespace {

// Every slot filled: 36 blocks and items with the largest counts and damages
// their kinds allow, and armour in the four armour slots.
std::vector<InventoryItem> full_inventory() {
  std::vector<InventoryItem> inventory;
  const std::int16_t ids[] = {1, 35, 50, 274, 278, 332, 351, 357, 358, 373, 2256, 2266};
  for (int slot = 0; slot < 36; ++slot) {
    // item_kind is dereferenced without a test, so each id in the list must be in the item table.
    // With 12 ids for 36 slots, every kind turns up three times.
    const ItemKind& kind = *item_kind(ids[slot % std::size(ids)]);
    inventory.push_back({kind.id, static_cast<std::int16_t>(kind.max_damage), static_cast<std::uint8_t>(kind.max_stack),
                         static_cast<std::uint8_t>(slot)});
  }
  const std::int16_t armour[] = {313, 312, 311, 310};  // diamond boots .. helmet
  for (int k = 0; k < 4; ++k) {
    inventory.push_back({armour[k], static_cast<std::int16_t>(item_kind(armour[k])->max_damage), 1,
                         static_cast<std::uint8_t>(100 + k)});
  }
  return inventory;
}

TEST(SidInventory, RecordFollowsThePlayerOnlyWhenNotEmpty) {
  AllSettings s = settings_of_type(1);
  const std::string without = build_settings_sid(s, kRelease);
  s.level.inventory = {{50, 0, 16, 1}, {274, 131, 1, 0}};  // out of order on purpose
  const std::string with = build_settings_sid(s, kRelease);
  // Count 2; then slot 0, id 0112, count 1, damage 0083; slot 1, id 0032, count 16, damage 0.
  const std::string record =
      "090D"
      "02"
      "00011201"
      "0083"
      "01003210"
      "0000";
  // Without an inventory the player record is the last before the 12 characters of checksum, so
  // this is where it ends.
  const std::size_t player_end = without.size() - 12;
  EXPECT_EQ(with.substr(0, player_end), without.substr(0, player_end));
  // 0D is 13 bytes: one for the count and six for each of the two entries. The entry for slot 0
  // comes first although it was put in second.
  EXPECT_EQ(with.substr(player_end, record.size()), record);
  EXPECT_EQ(with.substr(player_end + record.size(), 4), "0104");
  EXPECT_EQ(with.size(), without.size() + record.size());

  // 40 entries take 241 bytes, within a record's 255.
  s.level.inventory = full_inventory();
  // F1 is 241: one count byte and 40 entries of six bytes, 36 slots and four pieces of armour.
  EXPECT_EQ(build_settings_sid(s, kRelease).substr(player_end, 4), "09F1");
}

TEST(SidInventory, RoundTripThroughTheLoader) {
  const std::vector<InventoryItem> extreme = {{2266, 0, 1, 103}, {358, 32767, 1, 35}, {1, 0, 64, 0}};
  struct Case {
    const char* name;
    std::vector<InventoryItem> inventory;
  } cases[] = {{"empty", {}}, {"full", full_inventory()}, {"extreme", extreme}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AllSettings written = settings_of_type(0);
    written.level.inventory = c.inventory;
    OpenResult opened = read_settings_text(report_of(written), kRelease);
    ASSERT_TRUE(opened.ok()) << opened.error;
    AllSettings loaded;
    // An empty inventory writes no record, so the first case shows that a missing record clears
    // the list instead of leaving this entry.
    loaded.level.inventory = {{5, 0, 1, 7}};  // a window that held something else
    ASSERT_EQ(apply_settings(opened.records, loaded), "");
    std::vector<InventoryItem> expected = c.inventory;
    // check_inventory also sorts its argument by slot, which the loaded list already is; without
    // the call the extreme case would not compare equal.
    ASSERT_FALSE(has_error(check_inventory(expected)));  // slot order
    EXPECT_EQ(loaded.level.inventory, expected);
    EXPECT_EQ(build_settings_sid(loaded, kRelease), build_settings_sid(written, kRelease));
  }
}

TEST(SidInventory, ForgedRecordsAreWrongFormat) {
  // The record's order is slot, id, count, damage, while InventoryItem starts with the id. The
  // count is passed apart from the entries so that the two can disagree.
  auto record = [](int count, std::vector<std::array<int, 4>> entries) {  // slot, id, count, damage
    BitWriter w;
    w.put(static_cast<std::uint64_t>(count), 8);
    for (const auto& e : entries) {
      w.put(static_cast<std::uint64_t>(e[0]), 8);
      w.put(static_cast<std::uint64_t>(e[1]), 16);
      w.put(static_cast<std::uint64_t>(e[2]), 8);
      w.put(static_cast<std::uint64_t>(e[3]), 16);
    }
    return record_of(9, w);
  };
  const std::string body = body_of(settings_of_type(1));
  struct Case {
    const char* name;
    std::string record;
    bool accepted;
  } cases[] = {
      {"one torch", record(1, {{1, 50, 16, 0}}), true},
      {"count says two", record(2, {{1, 50, 16, 0}}), false},
      {"count says none", record(0, {{1, 50, 16, 0}}), false},
      {"slot 36", record(1, {{36, 50, 16, 0}}), false},
      {"slot 104", record(1, {{104, 50, 16, 0}}), false},
      {"slot 100", record(1, {{100, 50, 16, 0}}), true},
      {"id 116", record(1, {{1, 116, 1, 0}}), false},
      {"id 0", record(1, {{1, 0, 1, 0}}), false},
      {"65 torches", record(1, {{1, 50, 65, 0}}), false},
      {"two pickaxes", record(1, {{1, 274, 2, 0}}), false},
      {"worn beyond its durability", record(1, {{1, 274, 1, 132}}), false},
      {"negative damage", record(1, {{1, 274, 1, 0xFFFF}}), false},
      {"slot used twice", record(2, {{1, 50, 1, 0}, {1, 1, 1, 0}}), false},
  };
  for (const Case& c : cases) {
    // The body ends with the player record, so the inventory is appended where the writer puts it.
    const OpenResult opened = read_settings_text(file_with_body(body + c.record), kRelease);
    EXPECT_EQ(opened.error, c.accepted ? "" : kLoadWrongFormat) << c.name;
  }
  // Records that a file opened earlier passed on are refused by Load too.
  OpenResult opened = read_settings_text(file_with_body(body + record(1, {{1, 50, 16, 0}})), kRelease);
  ASSERT_TRUE(opened.ok());
  // Reads as count 01, slot 00, id 0032, count 41 and damage 0000. Hex 41 is 65 torches, one more
  // than a stack, so apply_settings must test the records again and not rely on the check at
  // opening.
  opened.records.bits[kSidInventory] = hex_to_bits(
      "0100003241"
      "0000");
  AllSettings untouched;
  EXPECT_EQ(apply_settings(opened.records, untouched), kLoadWrongFormat);
  EXPECT_TRUE(untouched.level.inventory.empty());
}

}  // namespace
}  // namespace ardoven

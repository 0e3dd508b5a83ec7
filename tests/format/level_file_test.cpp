/*
 * Checks the path from a LevelSettings record to level.dat: build_level_nbt makes the NBT bytes,
 * gzip_wrap puts them into a gzip stream, and write_level_file does both and writes the result
 * into a folder. The NBT tests decode the bytes with decode_nbt and compare tag order, types and
 * values. The file tests inflate level.dat with zlib's own gzip reader first, so the project's
 * compression is not checked against itself. write_level_file also changes the record it is given,
 * turning the weather times into ticks, while build_level_nbt takes them as they are.
 */
#include "format/level_file.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "format/byte_fixture.h"
#include "format/compression.h"
#include "format/level_reader.h"
#include "format/level_settings.h"
#include "format/nbt_test_reader.h"

namespace ardoven {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::decode_nbt;
using testing::NbtTag;
using testing::slice;

LevelSettings flat_map_defaults() {
  LevelSettings l;
  // A name is required, since build_level_nbt gives no data for an empty one.
  l.map_name = "New World";
  l.spawn_y = 64;  // the flat map's default top layer
  return l;
}

// Builds and decodes in one step and checks the outer shape on the way: an unnamed root with Data
// as its single child. The subtree is returned by value because the decoded root ends with this
// function.
NbtTag data_of(const LevelSettings& l, std::int64_t last_played = 0) {
  const auto nbt = build_level_nbt(l, last_played);
  EXPECT_TRUE(nbt.has_value());
  const NbtTag root = decode_nbt(*nbt);
  EXPECT_EQ(root.name, "");
  EXPECT_EQ(root.names(), std::vector<std::string>{"Data"});
  return root["Data"];
}

// Inflates with zlib's own gzip mode, which checks the CRC-32 and length.
std::vector<std::uint8_t> gunzip(const std::vector<std::uint8_t>& gz) {
  z_stream zs{};
  // Adding 16 to the window bits makes zlib accept a gzip wrapper and nothing else.
  EXPECT_EQ(inflateInit2(&zs, 16 + MAX_WBITS), Z_OK);
  // With Z_FINISH the whole output must fit into this buffer, so the helper handles levels of up
  // to 65536 bytes.
  std::vector<std::uint8_t> out(1 << 16);
  zs.next_in = const_cast<Bytef*>(gz.data());
  zs.avail_in = static_cast<uInt>(gz.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&zs, Z_FINISH), Z_STREAM_END);
  EXPECT_EQ(zs.avail_in, 0u);  // nothing after the trailer
  out.resize(zs.total_out);
  inflateEnd(&zs);
  return out;
}

// Tick 0 is 06:00 and an hour has 1000 ticks, so earlier times belong to the end of the day.
// Minutes are rounded to the nearest tick: 00:01 is 18000 + 16.67 and gives 18017, while 05:59 is
// 23000 + 983.33 and gives 23983.
TEST(DayTime, FromClock) {
  struct Case {
    int hours, minutes, ticks;
  };
  for (const Case c : {Case{6, 0, 0}, Case{12, 0, 6000}, Case{0, 0, 18000}, Case{18, 30, 12500}, Case{5, 59, 23983},
                       Case{0, 1, 18017}, Case{23, 59, 17983}, Case{6, 1, 17}}) {
    EXPECT_EQ(day_time_from_clock(c.hours, c.minutes), c.ticks) << c.hours << ":" << c.minutes;
  }
}

TEST(LevelNbt, TagOrderTypesAndDefaults) {
  // The timestamp in milliseconds does not fit into 32 bits, so a narrowing on the way would show.
  const NbtTag data = data_of(flat_map_defaults(), 1700000000123);
  EXPECT_EQ(data.names(),
            (std::vector<std::string>{"MapFeatures", "hardcore", "GameType", "thunderTime", "thundering", "rainTime",
                                      "raining", "SpawnX", "SpawnY", "SpawnZ", "LastPlayed", "RandomSeed", "SizeOnDisk",
                                      "Time", "version", "LevelName", "Player"}));
  std::vector<int> types;
  for (const NbtTag& t : data.items) types.push_back(t.type);
  // The NBT type numbers: 1 byte, 3 int, 4 long, 8 string and 10 compound. The player list below
  // adds 2 for short, 5 for float and 9 for list.
  EXPECT_EQ(types, (std::vector<int>{1, 1, 3, 3, 1, 3, 1, 3, 3, 3, 4, 4, 4, 4, 3, 8, 10}));
  // SpawnY is written two above the spawn_y of the record: 64 gives 66.
  EXPECT_EQ(data["SpawnY"].integer, 66);
  EXPECT_EQ(data["version"].integer, 19132);
  EXPECT_EQ(data["LastPlayed"].integer, 1700000000123);
  EXPECT_EQ(data["LevelName"].text, "New World");

  const NbtTag& player = data["Player"];
  EXPECT_EQ(player.names(), (std::vector<std::string>{"foodExhaustionLevel",
                                                      "foodSaturationLevel",
                                                      "XpP",
                                                      "foodTickTimer",
                                                      "foodLevel",
                                                      "XpLevel",
                                                      "XpTotal",
                                                      "Score",
                                                      "Health",
                                                      "Air",
                                                      "AttackTime",
                                                      "DeathTime",
                                                      "Fire",
                                                      "HurtTime",
                                                      "FallDistance",
                                                      "OnGround",
                                                      "Inventory",
                                                      "Motion",
                                                      "Pos",
                                                      "Rotation",
                                                      "Sleeping",
                                                      "Dimension",
                                                      "SleepTimer"}));
  types.clear();
  for (const NbtTag& t : player.items) types.push_back(t.type);
  EXPECT_EQ(types, (std::vector<int>{5, 5, 5, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 5, 1, 9, 9, 9, 9, 1, 3, 2}));
  // An empty list still names compounds as its element type.
  EXPECT_EQ(player["Inventory"].element_type, 10);
  EXPECT_TRUE(player["Inventory"].items.empty());
  EXPECT_EQ(player["Motion"].element_type, 6);
  EXPECT_EQ(player["Motion"].items.size(), 3u);
  EXPECT_EQ(player["Rotation"].element_type, 5);
  EXPECT_EQ(player["Rotation"].items.size(), 2u);
  EXPECT_EQ(player["Health"].integer, 20);
  EXPECT_EQ(player["foodLevel"].integer, 20);
  EXPECT_EQ(player["foodSaturationLevel"].real, 5.0);
  EXPECT_EQ(player["foodExhaustionLevel"].real, 1.0);
  EXPECT_EQ(player["Air"].integer, 300);
  EXPECT_EQ(player["Fire"].integer, -20);
  const auto& pos = player["Pos"].items;
  ASSERT_EQ(pos.size(), 3u);
  // The spawn column is 0, and the player stands in the middle of the block, hence the added half.
  EXPECT_EQ(pos[0].real, 0.5);
  // The sum is formed in long double and rounded to double once. Adding in plain double could
  // differ in the last bit, so the exact comparison pins the way of calculating; the next check
  // states the readable value.
  EXPECT_EQ(pos[1].real, static_cast<double>(64.0L + 2.8L));
  EXPECT_DOUBLE_EQ(pos[1].real, 66.8);
  EXPECT_EQ(pos[2].real, 0.5);
}

TEST(LevelNbt, GameTypes) {
  struct Case {
    int game_type;
    bool present;
    int hardcore, game_type_tag;
  };
  // Game type 2 is not passed on as a number: it becomes hardcore 1 with GameType 0. For values
  // outside 0 to 2 both tags are left out, which also changes the tag order test's list for such
  // records.
  for (const Case c :
       {Case{0, true, 0, 0}, Case{1, true, 0, 1}, Case{2, true, 1, 0}, Case{3, false, 0, 0}, Case{-1, false, 0, 0}}) {
    LevelSettings l = flat_map_defaults();
    l.game_type = c.game_type;
    const NbtTag data = data_of(l);
    ASSERT_EQ(data.has("hardcore"), c.present) << c.game_type;
    ASSERT_EQ(data.has("GameType"), c.present) << c.game_type;
    // Looking up a tag that is not there would be pointless, so the absent cases end here.
    if (!c.present) continue;
    EXPECT_EQ(data["hardcore"].integer, c.hardcore) << c.game_type;
    EXPECT_EQ(data["GameType"].integer, c.game_type_tag) << c.game_type;
  }
}

TEST(LevelNbt, FieldValuesAndEncodings) {
  LevelSettings l = flat_map_defaults();
  l.map_name = std::string(20, 'm');
  l.day_time = 18000;
  // 2^32 + 5 keeps 5 after the cut to a 32-bit int. In the same way the health of 65536 + 19
  // becomes 19 as a 16-bit short.
  l.spawn_x = (std::int64_t{1} << 32) + 5;  // low 32 bits only
  l.spawn_z = -7;
  l.health = 65536 + 19;  // low 16 bits only
  l.random_seed = -1234567890123456789;
  l.size_on_disk = 123456789012;
  l.thunder_time = 40;
  l.rain_time = 60;
  l.raining = 1;
  l.map_features = 1;
  // The record holds long double, the tag a float. The value read back is therefore 0.1f widened
  // to double, not 0.1.
  l.xp_progress = 0.1L;
  l.yaw = 45.5L;
  l.pitch = -10.25L;
  const auto nbt = *build_level_nbt(l, 0);
  const NbtTag data = decode_nbt(nbt)["Data"];

  // Time is a Long: its payload follows the 7-byte header.
  EXPECT_EQ(slice(nbt, data["Time"].offset + 7, 8), Bytes().hex("0000000000004650").get());
  // LevelName: header 08 00 09 "LevelName", then the 16-bit length.
  EXPECT_EQ(slice(nbt, data["LevelName"].offset, 14), Bytes().hex("08 0009").ascii("LevelName").hex("0014").get());
  EXPECT_EQ(data["SpawnX"].integer, 5);
  EXPECT_EQ(data["SpawnZ"].integer, -7);
  EXPECT_EQ(data["RandomSeed"].integer, -1234567890123456789);
  EXPECT_EQ(data["SizeOnDisk"].integer, 123456789012);
  EXPECT_EQ(data["thunderTime"].integer, 40);  // taken as given: the file writer converts
  EXPECT_EQ(data["rainTime"].integer, 60);
  EXPECT_EQ(data["raining"].integer, 1);
  EXPECT_EQ(data["MapFeatures"].integer, 1);
  const NbtTag& player = data["Player"];
  EXPECT_EQ(player["Health"].integer, 19);
  EXPECT_EQ(player["XpP"].real, static_cast<double>(0.1f));
  EXPECT_EQ(player["Rotation"].items[0].real, 45.5);
  EXPECT_EQ(player["Rotation"].items[1].real, -10.25);

  l.day_time = 0;
  const auto zero = *build_level_nbt(l, 0);
  // A day time of 0 must still be written as a full eight-byte value.
  EXPECT_EQ(slice(zero, decode_nbt(zero)["Data"]["Time"].offset + 7, 8), Bytes().hex("0000000000000000").get());
}

// The own position counts just when custom_position is set. Half a block is added to x and z in
// both cases, also for negative values: -200 gives -199.5 and -3 gives -2.5.
TEST(LevelNbt, PlayerPosition) {
  LevelSettings l = flat_map_defaults();
  l.spawn_x = 100;
  l.spawn_z = -200;
  l.pos_x = 10;
  l.pos_y = 70;
  l.pos_z = -3;
  auto pos = data_of(l)["Player"]["Pos"].items;
  EXPECT_EQ(pos[0].real, 100.5);  // custom position off: the spawn point
  EXPECT_EQ(pos[2].real, -199.5);

  l.custom_position = 1;
  pos = data_of(l)["Player"]["Pos"].items;
  EXPECT_EQ(pos[0].real, 10.5);
  // The height gets the same offset of 2.8 as at the spawn point, so 70 becomes 72.8.
  EXPECT_EQ(pos[1].real, static_cast<double>(70.0L + 2.8L));
  EXPECT_EQ(pos[2].real, -2.5);
}

// The empty inventory is the empty list of compounds, byte for byte; a
// filled one is one item compound per entry, in slot order, that the
// project's level reader gives back.
TEST(LevelNbt, Inventory) {
  LevelSettings l = flat_map_defaults();
  const auto empty = *build_level_nbt(l, 0);
  // The decoded trees are kept: the tags are references into them.
  const NbtTag empty_root = decode_nbt(empty);
  const NbtTag& empty_list = empty_root["Data"]["Player"]["Inventory"];
  EXPECT_EQ(slice(empty, empty_list.offset, 17), Bytes().hex("09 0009").ascii("Inventory").hex("0A 00000000").get());

  // The slots are deliberately out of order (101, 0, 35, 9), so the sorting has something to do.
  l.inventory = {{308, 20, 1, 101}, {274, 131, 1, 0}, {50, 0, 64, 35}, {35, 14, 3, 9}};
  const auto nbt = *build_level_nbt(l, 0);
  // An item takes 36 bytes, as in a chest, and the list header has the same size whether the list
  // is empty or not.
  EXPECT_EQ(nbt.size(), empty.size() + 4 * 36);
  const NbtTag root = decode_nbt(nbt);
  const NbtTag& list = root["Data"]["Player"]["Inventory"];
  ASSERT_EQ(list.items.size(), 4u);
  // After sorting, the first record is the item of slot 0, which was given second: id 274 is
  // 0x0112 and damage 131 is 0x0083.
  EXPECT_EQ(slice(nbt, list.items[0].offset, 36), Bytes()
                                                      .hex("02 0002")
                                                      .ascii("id")
                                                      .hex("0112")
                                                      .hex("02 0006")
                                                      .ascii("Damage")
                                                      .hex("0083")
                                                      .hex("01 0005")
                                                      .ascii("Count")
                                                      .hex("01")
                                                      .hex("01 0004")
                                                      .ascii("Slot")
                                                      .hex("00")
                                                      .hex("00")
                                                      .get());
  std::vector<int> slots;
  for (const NbtTag& item : list.items) slots.push_back(static_cast<int>(item["Slot"].integer));
  EXPECT_EQ(slots, (std::vector<int>{0, 9, 35, 101}));

  const LevelInfo info = decode_level_file(gzip_wrap(nbt));
  // The reader returns the items in the order of the file, so the sorted order is expected here
  // and not the one of the input.
  EXPECT_EQ(info.inventory,
            (std::vector<InventoryItem>{{274, 131, 1, 0}, {35, 14, 3, 9}, {50, 0, 64, 35}, {308, 20, 1, 101}}));
  EXPECT_TRUE(decode_level_file(gzip_wrap(empty)).inventory.empty());
}

// Default settings have no map name. The empty optional tells the caller that there is nothing to
// write.
TEST(LevelNbt, EmptyMapNameGivesNoData) { EXPECT_FALSE(build_level_nbt(LevelSettings{}, 0).has_value()); }

TEST(GzipWrap, HeaderTrailerAndStandardReadability) {
  const auto nbt = *build_level_nbt(flat_map_defaults(), 42);
  const auto gz = gzip_wrap(nbt);
  // The gzip magic 1F 8B, method 8 for deflate, no flags, a time stamp of zero, then the
  // extra-flags byte 2 and the system byte 0. With no time in the header, the same NBT data gives
  // the same header on every run.
  EXPECT_EQ(slice(gz, 0, 10), Bytes().hex("1F8B0800 00000000 0200").get());
  const std::uint32_t crc = crc32_of(nbt.data(), nbt.size());
  const std::size_t n = gz.size();
  // The trailer is little-endian, unlike NBT: first the CRC-32 of the uncompressed bytes, low byte
  // first.
  EXPECT_EQ(slice(gz, n - 8, 4),
            (std::vector<std::uint8_t>{static_cast<std::uint8_t>(crc), static_cast<std::uint8_t>(crc >> 8),
                                       static_cast<std::uint8_t>(crc >> 16), static_cast<std::uint8_t>(crc >> 24)}));
  // The uncompressed length. Its two upper bytes are 0 because this level is shorter than 65536
  // bytes.
  EXPECT_EQ(slice(gz, n - 4, 4), (std::vector<std::uint8_t>{static_cast<std::uint8_t>(nbt.size()),
                                                            static_cast<std::uint8_t>(nbt.size() >> 8), 0, 0}));
  EXPECT_EQ(gunzip(gz), nbt);
}

class LevelFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) /
           ("level_file_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Returns the compressed bytes of level.dat as they are on disk; callers pass them to gunzip.
  std::vector<std::uint8_t> read_level() const {
    std::ifstream in(dir_ / "level.dat", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  fs::path dir_;
};

TEST_F(LevelFileTest, WritesGzipWithWeatherInTicks) {
  LevelSettings l = flat_map_defaults();
  l.rain_time = 2500;
  l.thunder_time = 7;
  using namespace std::chrono;
  // The writer takes LastPlayed from the clock itself. The test cannot know the exact value, so it
  // brackets the call between two readings in the same unit, milliseconds since the epoch.
  const std::int64_t before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  ASSERT_EQ(write_level_file(l, dir_), "");
  const std::int64_t after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();

  // The times are multiplied by 20: 2500 becomes 50000 and 7 becomes 140. The change is made in
  // the caller's record, so writing the same record twice would convert it twice.
  EXPECT_EQ(l.rain_time, 50000);  // the record keeps the ticks
  EXPECT_EQ(l.thunder_time, 140);
  const NbtTag data = decode_nbt(gunzip(read_level()))["Data"];
  EXPECT_EQ(data["rainTime"].integer, 50000);
  EXPECT_EQ(data["thunderTime"].integer, 140);
  EXPECT_GE(data["LastPlayed"].integer, before);
  EXPECT_LE(data["LastPlayed"].integer, after);
  // Just level.dat is in the folder, so no temporary file remains.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), 1);
}

TEST_F(LevelFileTest, HugeWeatherTimesAreClampedNotWrapped) {
  LevelSettings l = flat_map_defaults();
  // Times 20 this is 4000000000, beyond the 32-bit maximum of 2147483647. A wrapped result would
  // turn negative, so the conversion has to stop at the limits in both directions.
  l.rain_time = 200000000;
  l.thunder_time = -200000000;
  ASSERT_EQ(write_level_file(l, dir_), "");
  EXPECT_EQ(l.rain_time, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(l.thunder_time, std::numeric_limits<std::int32_t>::min());
}

TEST_F(LevelFileTest, FailuresAreReported) {
  // Without a name the call is refused. The rain time must then still be 10 and not 200, so the
  // check comes before the conversion to ticks.
  LevelSettings unnamed;
  unnamed.rain_time = 10;
  const std::string reason = write_level_file(unnamed, dir_);
  EXPECT_NE(reason.find("map name"), std::string::npos) << reason;
  EXPECT_EQ(unnamed.rain_time, 10);  // a refused call changes nothing
  EXPECT_FALSE(fs::exists(dir_ / "level.dat"));

  LevelSettings l = flat_map_defaults();
  // Errors of the file system come back as the system's own text.
  EXPECT_EQ(write_level_file(l, dir_ / "no such folder"), "No such file or directory");
}

// The game reads strings as modified UTF-8 (java.io.DataInput.readUTF):
// one to three bytes per UTF-16 unit, U+0000 as C0 80; a four-byte UTF-8
// sequence is malformed there.
std::u16string read_modified_utf8(const std::string& bytes) {
  std::u16string units;
  for (std::size_t i = 0; i < bytes.size();) {
    // Bounds-checked access: a sequence that is cut off at the end of the text throws instead of
    // reading past it.
    const auto b = [&](std::size_t k) {
      if (k >= bytes.size()) throw std::runtime_error("cut sequence");
      return static_cast<unsigned char>(bytes[k]);
    };
    const unsigned a = b(i);
    if (a < 0x80) {
      // A zero character has to arrive as C0 80, which the two-byte branch turns into 0.
      if (a == 0) throw std::runtime_error("raw zero byte");
      units.push_back(static_cast<char16_t>(a)), i += 1;
    } else if ((a & 0xE0) == 0xC0 && (b(i + 1) & 0xC0) == 0x80) {
      // Five bits of the first byte and six of the second: C3 BC gives 3 * 64 + 60 = 252, the
      // letter ü.
      units.push_back(static_cast<char16_t>(((a & 0x1F) << 6) | (b(i + 1) & 0x3F))), i += 2;
    } else if ((a & 0xF0) == 0xE0 && (b(i + 1) & 0xC0) == 0x80 && (b(i + 2) & 0xC0) == 0x80) {
      // Surrogates are decoded like any other unit and stay separate: ED A0 BD gives D83D and ED
      // B8 80 gives DE00, together the pair for U+1F600.
      units.push_back(static_cast<char16_t>(((a & 0x0F) << 12) | ((b(i + 1) & 0x3F) << 6) | (b(i + 2) & 0x3F)));
      i += 3;
    } else {
      // Lead bytes of four-byte sequences such as F0 end up here, so a name copied as plain UTF-8
      // makes the test fail.
      throw std::runtime_error("malformed byte " + std::to_string(a));
    }
  }
  return units;
}

TEST_F(LevelFileTest, LevelNameIsModifiedUtf8) {
  LevelSettings l = flat_map_defaults();
  l.map_name = "Ferien \xF0\x9F\x98\x80 K\xC3\xBCste";  // "Ferien 😀 Küste"
  ASSERT_EQ(write_level_file(l, dir_), "");
  const NbtTag data = decode_nbt(gunzip(read_level()))["Data"];
  // Compared in UTF-16 units, where the emoji counts as two, the same form that the decoder above
  // returns.
  EXPECT_EQ(read_modified_utf8(data["LevelName"].text), u"Ferien \U0001F600 K\u00FCste");
  // The emoji as its two surrogates of three bytes each.
  EXPECT_NE(data["LevelName"].text.find("\xED\xA0\xBD\xED\xB8\x80"), std::string::npos);
}

}  // namespace
}  // namespace ardoven

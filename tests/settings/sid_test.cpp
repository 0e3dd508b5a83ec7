/*
 * Checks the block name table and the settings string, a run of hex digits made of records: two
 * digits of tag, two digits of payload length in bytes, then the payload. The build cases fill an
 * AllSettings, pass it to build_settings_sid and mostly cut records out by position: seed at 0,
 * version at 20, general at 28, world at 50. Those positions hold only while the earlier records
 * keep their lengths. hex_to_bits and bits_to_int, tested on their own first, then split a payload
 * into its bit fields.
 */
#include "settings/sid.h"

#include <gtest/gtest.h>

#include "settings/block_names.h"

namespace ardoven {
namespace {

const VersionInfo kRelease{"Ardoven", "Minecraft map generator", "0.8.0.0"};
// These numbers give an all-zero version payload, although 10 would fit the four major bits as
// 1010, so they are not written out the way the release numbers are.
const VersionInfo kDevelopment{"Ardoven", "Minecraft map generator", "10.100.1000.0"};

TEST(BlockNames, TableEndsAndLookups) {
  // The end marker is counted in the size, so real ids stop at 115 and id 116 is unknown although
  // the table has text there. The reverse lookup answers 255 for that text too: 255 means no such
  // block.
  EXPECT_EQ(block_names.size(), 117u);
  EXPECT_EQ(block_names[116], "End of the array");
  EXPECT_EQ(block_name_of_id(33), "Pison");
  EXPECT_EQ(block_name_of_id(115), "Nether Wart");
  EXPECT_EQ(block_name_of_id(116), "Unknown block");
  EXPECT_EQ(block_name_of_id(-1), "Unknown block");
  EXPECT_EQ(block_id_of_name("glowstone block"), 89);
  EXPECT_EQ(block_id_of_name("Pison"), 33);
  EXPECT_EQ(block_id_of_name("Piston"), 33);  // the dialogs' spelling
  EXPECT_EQ(block_id_of_name("Sticky Piston"), 29);
  EXPECT_EQ(block_id_of_name("End of the array"), 255);
  EXPECT_EQ(block_id_of_name("Stone "), 255);
  EXPECT_EQ(block_data_name(35, 15), "Black color");
  EXPECT_EQ(block_data_name(1, 0), "Item data not available");
}

TEST(SidBits, HexAndBitTexts) {
  EXPECT_EQ(hex_to_bits("A1f"), "101000011111");
  EXPECT_EQ(hex_to_bits("G-0"), "0000");  // other characters are skipped
  EXPECT_EQ(bits_to_int("101"), 5u);
  // The x still holds its place and counts as 0, giving 101. hex_to_bits differs: it drops foreign
  // characters altogether.
  EXPECT_EQ(bits_to_int("1x1"), 5u);
  EXPECT_EQ(bits_to_int(std::string(64, '1')), ~std::uint64_t{0});
  EXPECT_EQ(bits_to_int("1" + std::string(64, '0')), 0u);  // the 65th bit from the right is dropped
}

TEST(SidBits, ChecksumIsInvertedCrc32) {
  // The usual CRC-32 of these nine digits is CBF43926; with every bit flipped it is 340BC6D9.
  // Empty text has a CRC-32 of zero, hence all ones below.
  EXPECT_EQ(sid_crc("123456789"), 0x340BC6D9u);
  EXPECT_EQ(sid_crc_hex("123456789"), "340BC6D9");
  EXPECT_EQ(sid_crc(""), 0xFFFFFFFFu);
}

TEST(SidBuild, SeedAndVersionRecords) {
  AllSettings s;
  s.flat.seed = 1;
  std::string sid = build_settings_sid(s, kDevelopment);
  // Four digits of tag and length plus sixteen for the eight-byte seed make 20, where the version
  // record starts.
  EXPECT_EQ(sid.substr(0, 20), "02080000000000000001");
  EXPECT_EQ(sid.substr(20, 8), "04020000");
  // 0.8.0: 0000 001000 000000
  EXPECT_EQ(build_settings_sid(s, kRelease).substr(20, 8), "04020200");

  s.flat.seed = -1;
  EXPECT_EQ(build_settings_sid(s, kRelease).substr(0, 20), "0208FFFFFFFFFFFFFFFF");
}

TEST(SidBuild, GeneralRecordAndSquareBit) {
  AllSettings s;
  s.world_type = 1;
  s.original.map_width = 20;
  s.original.map_length = 20;
  std::string sid = build_settings_sid(s, kRelease);
  std::string general = sid.substr(28, 22);
  ASSERT_EQ(general.substr(0, 4), "0309");
  // Bits 0 to 11 are the width, 12 to 23 the length, and bit 24 is set when the two are equal.
  std::string bits = hex_to_bits(general.substr(4));
  EXPECT_EQ(bits_to_int(bits.substr(0, 12)), 20u);
  EXPECT_EQ(bits[24], '1');
  s.original.map_length = 30;
  bits = hex_to_bits(build_settings_sid(s, kRelease).substr(32, 18));
  EXPECT_EQ(bits[24], '0');
  EXPECT_EQ(bits_to_int(bits.substr(12, 12)), 30u);
}

TEST(SidBuild, ExactSidOfDefaultsWithWeather) {
  AllSettings s;
  s.world_type = 1;
  s.original.seed = 1;
  s.original.populate = 1;
  s.level.raining = 1;
  s.level.rain_time = 61;
  s.level.game_type = 1;
  // general: 20, 20, square, populate, no structures, creative, raining 61 s,
  // no thunder, 0 s:
  // 000000010100 000000010100 1 1 0 001 1 00000000000000111101 0 00000000000000000000
  std::string sid = build_settings_sid(s, kRelease);
  EXPECT_EQ(sid.substr(0, 28),
            "02080000000000000001"
            "04020200");
  EXPECT_EQ(sid.substr(28, 22),
            "0309"
            "014014C60007A00000");
  // The type takes five bits, 00001, and three zero bits fill the byte: 00001000 is 08.
  EXPECT_EQ(sid.substr(50, 6), "050108");
  EXPECT_EQ(sid.substr(56, 6), "060100");
  // Default player: level 0, progress 0, score 0, no position, y 64, health 20,
  // yaw 0, pitch 0, food 20.
  std::string player = sid.substr(62, 42);
  // Hex 13 is 19 bytes, so the record has 4 + 38 = 42 digits and 152 payload bits. It runs from 62
  // to 104, where the checksum record begins.
  EXPECT_EQ(player.substr(0, 4), "0813");
  std::string bits = hex_to_bits(player.substr(4));
  ASSERT_EQ(bits.size(), 152u);
  EXPECT_EQ(bits_to_int(bits.substr(80, 8)), 64u);
  EXPECT_EQ(bits_to_int(bits.substr(120, 5)), 20u);
  EXPECT_EQ(bits_to_int(bits.substr(143, 5)), 20u);
  // Checksum record over everything before it.
  EXPECT_EQ(sid.substr(104, 4), "0104");
  EXPECT_EQ(sid.substr(108), sid_crc_hex(sid.substr(0, 104)));
  EXPECT_EQ(sid.size(), 116u);
}

TEST(SidBuild, WorldRecordLayouts) {
  AllSettings s;
  struct Case {
    int type;
    std::string prefix;  // tag and length of the world record
  };
  // Flat default: 5 + 4 * 20 bits = 85 -> 11 bytes; planetoids 6; biospheres 8; tunnels 9.
  for (const Case& c : {Case{0, "050B"}, Case{1, "0501"}, Case{5, "0506"}, Case{6, "0508"}, Case{7, "0509"}}) {
    s.world_type = c.type;
    std::string sid = build_settings_sid(s, kRelease);
    EXPECT_EQ(sid.substr(50, 4), c.prefix) << c.type;
  }
  // Planetoids defaults: type 00101, map 000, distance 000101, radii 001010 010100,
  // density 0110010, ground 0000000, shape 0000, 0000.
  s.world_type = 5;
  EXPECT_EQ(build_settings_sid(s, kRelease).substr(54, 12), "2814A5190000");

  // Islands: type 00100, density 7 bits, trees 5, plants, caves, five zero bits.
  s.world_type = 4;
  EXPECT_EQ(build_settings_sid(s, kRelease).substr(50, 10), "0503232260");
  s.islands = {{}, 95, 16, 1, 1};
  EXPECT_EQ(build_settings_sid(s, kRelease).substr(50, 10), "050325F860");
}

// Every world type writes the general record (tag 03), also the types whose
// generator came later.
TEST(SidBuild, GeneralRecordForEveryWorldType) {
  for (int type = 0; type <= 7; ++type) {
    AllSettings s;
    s.world_type = type;
    s.general.map_width = 30;
    // common() may return null for a type. The width can then come only from s.general, so both
    // places are set to 30.
    if (MapCommon* map = s.common(type)) map->map_width = 30;
    EXPECT_EQ(build_settings_sid(s, kRelease).substr(28, 4), "0309") << type;
    const std::string bits = hex_to_bits(build_settings_sid(s, kRelease).substr(32, 6));
    EXPECT_EQ(bits_to_int(bits.substr(0, 12)), 30u) << type;
  }
}

// The forest record: 00010, trees 6 bits, birch 7, big oaks 7, clearings 2,
// plants 1, four zero bits. Every world type has the general record.
TEST(SidBuild, ForestRecord) {
  AllSettings s;
  s.world_type = 2;
  EXPECT_EQ(build_settings_sid(s, kRelease).substr(28, 4), "0309");
  // The defaults are 8 trees, 20% birch, 10% big oaks, clearings 1 and plants on: 00010 001000
  // 0010100 0001010 01 1 0000, which regroups to 11050530.
  EXPECT_EQ(build_settings_sid(s, kRelease).substr(50, 12), "050411050530");
  s.forest = ForestSettings{};
  s.forest.tree_density = 32;
  s.forest.birch_percent = 0;
  s.forest.big_percent = 100;
  s.forest.clearings = 3;
  EXPECT_EQ(build_settings_sid(s, kRelease).substr(50, 12), "050414003270");
  s.forest.tree_density = 1;
  s.forest.big_percent = 0;
  s.forest.clearings = 0;
  s.forest.plants = 0;
  EXPECT_EQ(build_settings_sid(s, kRelease).substr(50, 12), "050410200000");
}

TEST(SidBuild, ValuesWiderThanTheirFieldKeepLowBits) {
  AllSettings s;
  s.border.border_kind = 1;
  s.border.wall_void_width = 70;  // 1000110 in 6 bits: 000110
  s.border.wall_block = 1;
  s.border.wall_thickness = 3;
  s.border.wall_void = 1;
  std::string sid = build_settings_sid(s, kRelease);
  // Searching from 50 keeps digits of the seed, version and general records from matching by
  // chance. A wall border has three payload bytes; kind 0 has one.
  std::size_t at = sid.find("0603", 50);
  ASSERT_NE(at, std::string::npos);
  std::string bits = hex_to_bits(sid.substr(at + 4, 6));
  EXPECT_EQ(bits,
            "0001"
            "00000001"
            "1"
            "000110"
            "00011");
}

TEST(SidLimits, FlatLayersAndVillageNames) {
  AllSettings s;
  EXPECT_EQ(check_sid_limits(s), "");
  // A layer takes 20 bits after the 5 type bits. 101 layers need 2025 bits, or 254 bytes; 102 need
  // 2045 bits, or 256 bytes, more than a two-digit length can state.
  s.flat.layers.assign(kSidMaxFlatLayers, FlatLayer{0, 1, 1, 0, "x"});
  EXPECT_EQ(check_sid_limits(s), "");
  EXPECT_NO_THROW(build_settings_sid(s, kRelease));
  s.flat.layers.push_back(FlatLayer{0, 1, 1, 0, "x"});
  EXPECT_NE(check_sid_limits(s).find("Too many flat map layers (102)"), std::string::npos);
  EXPECT_THROW(build_settings_sid(s, kRelease), SidLimitError);
  s.world_type = 1;  // the flat record is not written for another type
  EXPECT_NO_THROW(build_settings_sid(s, kRelease));
  EXPECT_EQ(check_sid_limits_for(s, 1), "");

  AllSettings d;
  d.world_type = 3;
  // 40 names of 15 distinct characters compress poorly.
  d.desert.village_names.clear();
  // A fixed start value gives the same names on each run, and the unsigned arithmetic wraps by
  // definition.
  std::uint32_t state = 12345;
  for (int i = 0; i < 40; ++i) {
    std::string name;
    for (int k = 0; k < 15; ++k) {
      state = state * 1103515245u + 12345u;
      name.push_back(static_cast<char>('a' + (state >> 16) % 26));
    }
    d.desert.village_names.push_back(name);
  }
  // 600 random letters at about 4.7 bits each carry some 350 bytes, so packing cannot bring them
  // under 255.
  EXPECT_NE(check_sid_limits(d).find("Village names are too long"), std::string::npos);
  EXPECT_THROW(build_settings_sid(d, kRelease), SidLimitError);
}

}  // namespace
}  // namespace ardoven

/*
 * Checks how tile entities and entities are turned into NBT compounds: their sizes, tag order,
 * values and the handling of odd input. The format code works in two steps, a size function and a
 * writer that fills a buffer of that size and moves a position forward. The encode helper runs
 * both and requires them to agree, and decode_compounds reads the bytes back and requires that
 * nothing is left over. The expected sizes are worked out from the tag layout, so a change of a
 * tag name, type or order shows up here.
 */
#include "format/entity_nbt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/byte_fixture.h"
#include "format/nbt_test_reader.h"

namespace ardoven {
namespace {

using testing::Bytes;
using testing::NbtReader;
using testing::NbtTag;

// Writes the list into a buffer of exactly the announced size, at an offset,
// and checks that the writer ends exactly where the size says.
template <class Record, class SizeFn, class WriteFn>
std::vector<std::uint8_t> encode(const std::vector<Record>& list, SizeFn size_fn, WriteFn write_fn) {
  // The size is asked for first, because the buffer is allocated from it before the writer runs.
  const std::int32_t size = size_fn(list);
  constexpr std::int32_t kOffset = 5;
  // The five leading bytes keep a known pattern. They must survive, which shows that the writer
  // starts at the given position and not at 0.
  std::vector<std::uint8_t> out(static_cast<std::size_t>(kOffset + size), 0xAB);
  std::int32_t pos = kOffset;
  write_fn(pos, list, out);
  EXPECT_EQ(pos, kOffset + size);
  for (int i = 0; i < kOffset; ++i) EXPECT_EQ(out[i], 0xAB);
  return {out.begin() + kOffset, out.end()};
}

std::vector<std::uint8_t> encode_tiles(const std::vector<TileEntity>& list) {
  return encode(list, tile_entities_nbt_size, write_tile_entities_nbt);
}
std::vector<std::uint8_t> encode_entities(const std::vector<Entity>& list) {
  return encode(list, entities_nbt_size, write_entities_nbt);
}

// Decodes `count` consecutive compounds and requires them to fill the buffer.
std::vector<NbtTag> decode_compounds(const std::vector<std::uint8_t>& bytes, std::size_t count) {
  // Each record is a compound payload without type byte and name, as in an NBT list, so the reader
  // is called once per record instead of decoding a named root.
  NbtReader r(bytes);
  std::vector<NbtTag> out;
  for (std::size_t i = 0; i < count; ++i) out.push_back(r.compound_payload());
  EXPECT_EQ(r.pos(), bytes.size());
  return out;
}

// The fields are id, damage, count and slot. Each item takes 36 bytes: 7 for id, 11 for Damage, 9
// for Count, 8 for Slot and 1 end byte. The negative id checks the signed 16-bit encoding.
std::vector<InventoryItem> three_items() { return {{1, 0, 64, 0}, {264, 0, 3, 1}, {-2, 5, 1, 26}}; }

TEST(TileEntityNbt, MobSpawnerFixture) {
  const std::vector<TileEntity> list = {{"MobSpawner", 10, 20, -5, MobSpawnerTileEntityData{"Zombie", 50}}};
  // clang-format off
  const std::vector<std::uint8_t> expected = Bytes()
      .hex("03 0001").ascii("x").hex("0000000A")
      .hex("03 0001").ascii("y").hex("00000014")
      .hex("03 0001").ascii("z").hex("FFFFFFFB")
      .hex("08 0002").ascii("id").hex("000A").ascii("MobSpawner")
      .hex("02 0005").ascii("Delay").hex("0032")
      .hex("08 0008").ascii("EntityId").hex("0006").ascii("Zombie")
      .hex("00");
  // clang-format on
  ASSERT_EQ(expected.size(), 71u);
  EXPECT_EQ(encode_tiles(list), expected);
  // The count is separate from the size because the list header, which holds it, is written by the
  // caller and not by the list writer.
  EXPECT_EQ(tile_entities_nbt_count(list), 1);
}

TEST(TileEntityNbt, SignsRecordPlayersAndChests) {
  SignTileEntityData village_sign;
  village_sign.text = {"Welcome to", "", "al-Waha", ""};
  SignTileEntityData long_sign;
  // Twenty characters, of which the writer keeps the first 15.
  long_sign.text = {"12345678901234567890", "", "", ""};
  FurnaceTileEntityData furnace{3, 4, three_items()};

  struct Case {
    const char* what;
    TileEntity tile;
    // Size of the whole record. The common tags take 31 bytes plus the id text: three integers of
    // 8 bytes and 7 bytes around the id. A sign adds four text tags of 10 bytes and the end byte,
    // so 31 + 4 + 40 + 1 = 76 before any text; the village sign has 10 + 7 characters and comes to
    // 93.
    std::size_t size;
  };
  // The id selects the tags, not the type of the attached data. A Chest carrying music data is
  // therefore written as an empty chest of 50 bytes, and an unknown id gets the common tags alone.
  const Case cases[] = {
      {"village sign", {"Sign", 1, 2, 3, village_sign}, 93},
      {"long sign line", {"Sign", 1, 2, 3, long_sign}, 76 + 15},
      {"record player without record", {"RecordPlayer", 0, 0, 0, RecordPlayerTileEntityData{-1}}, 44},
      {"record player with record", {"RecordPlayer", 0, 0, 0, RecordPlayerTileEntityData{2257}}, 57},
      {"chest with three items", {"Chest", 0, 0, 0, ChestTileEntityData{three_items()}}, 158},
      {"trap with three items", {"Trap", 0, 0, 0, DispenserTileEntityData{three_items()}}, 157},
      {"empty chest", {"Chest", 0, 0, 0, ChestTileEntityData{}}, 50},
      {"furnace", {"Furnace", 0, 0, 0, furnace}, 31 + 7 + 39 + 108 + 1},
      {"music", {"Music", 0, 0, 0, MusicTileEntityData{7}}, 31 + 5 + 8 + 1},
      {"case ignored", {"mobspawner", 0, 0, 0, MobSpawnerTileEntityData{"Zombie", 50}}, 71},
      {"unknown kind: common tags", {"Beacon", 0, 0, 0, {}}, 31 + 6 + 1},
      {"kind data of another kind: zero values", {"Chest", 0, 0, 0, MusicTileEntityData{7}}, 50},
  };
  for (const Case& c : cases) {
    const std::vector<TileEntity> list = {c.tile};
    const auto bytes = encode_tiles(list);
    EXPECT_EQ(bytes.size(), c.size) << c.what;
    const NbtTag t = decode_compounds(bytes, 1).at(0);
    EXPECT_EQ(t["id"].text, c.tile.id) << c.what;  // written as given
  }

  const NbtTag sign = decode_compounds(encode_tiles({{"Sign", 1, 2, 3, long_sign}}), 1).at(0);
  EXPECT_EQ(sign.names(), (std::vector<std::string>{"x", "y", "z", "id", "Text1", "Text2", "Text3", "Text4"}));
  EXPECT_EQ(sign["Text1"].text, "123456789012345");

  // A record value of -1 leaves the tag out instead of writing -1, which accounts for the 13 bytes
  // between the two record player cases.
  EXPECT_FALSE(decode_compounds(encode_tiles({{"RecordPlayer", 0, 0, 0, RecordPlayerTileEntityData{-1}}}), 1)
                   .at(0)
                   .has("Record"));

  const auto chest_bytes = encode_tiles({{"Chest", 0, 0, 0, ChestTileEntityData{three_items()}}});
  const NbtTag chest = decode_compounds(chest_bytes, 1).at(0);
  const NbtTag& items = chest["Items"];
  ASSERT_EQ(items.items.size(), 3u);
  // The offset points to the type byte of the list tag. Type, name length and the five letters of
  // the name take 8 bytes and the element type 1, so the count starts at 9.
  EXPECT_EQ(testing::read_be32(chest_bytes, items.offset + 9), 3u);  // the count field
  EXPECT_EQ(items.items[2].names(), (std::vector<std::string>{"id", "Damage", "Count", "Slot"}));
  EXPECT_EQ(items.items[2]["id"].integer, -2);
  EXPECT_EQ(items.items[2]["Slot"].integer, 26);

  const NbtTag f = decode_compounds(encode_tiles({{"Furnace", 0, 0, 0, furnace}}), 1).at(0);
  EXPECT_EQ(f.names(), (std::vector<std::string>{"x", "y", "z", "id", "BurnTime", "CookTime", "Items"}));
}

// For empty lists the size is 0, the position stays put and the writers must cope with a buffer
// that has no bytes at all.
TEST(TileEntityNbt, EmptyListsWriteNothing) {
  std::vector<std::uint8_t> out;
  std::int32_t pos = 0;
  EXPECT_EQ(tile_entities_nbt_size({}), 0);
  EXPECT_EQ(entities_nbt_size({}), 0);
  write_tile_entities_nbt(pos, {}, out);
  write_entities_nbt(pos, {}, out);
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(tile_entities_nbt_count({}), 0);
  EXPECT_EQ(entities_nbt_count({}), 0);
}

// The common fields get distinct values, among them negative and fractional ones, so a swapped or
// wrongly typed tag is noticed in the tests that read them back.
Entity entity(const std::string& id, EntityKindData data = {}) {
  Entity e;
  e.id = id;
  e.pos_x = 1.5;
  e.pos_y = 64;
  e.pos_z = -7.25;
  e.motion_y = -0.08;
  e.yaw = 90;
  e.fall_distance = 2.5f;
  e.fire = -1;
  e.air = 300;
  e.on_ground = 1;
  e.kind_data = std::move(data);
  return e;
}

TEST(EntityNbt, SizeOfEveryKindAndItsTagOrder) {
  const std::vector<std::string> common = {"Motion", "OnGround",     "Air",      "Pos",
                                           "Fire",   "FallDistance", "Rotation", "id"};
  const std::vector<std::string> mob = {"AttackTime", "HurtTime", "Health", "DeathTime"};
  // Takes the first list by value and returns the extended copy, so the shared lists of common and
  // mob tags stay unchanged between cases.
  auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case {
    Entity e;
    // Bytes beyond the common tags, the id text and the end byte. The four shared mob tags take 15
    // + 13 + 11 + 14 = 53 bytes; powered adds 3 + 7 + 1 = 11, which gives the 64 of the Zombie.
    std::size_t kind_bytes;
    std::vector<std::string> kind_tags;
  };
  // Minecart has several cases because its tags depend on the type value: 1 adds Items, 2 adds the
  // push values and Fuel, while 0 and the unknown 7 write just Type. For type 2 that is 11 + 16 +
  // 16 + 9 = 52 bytes.
  const std::vector<Case> cases = {
      {entity("Zombie", MobEntityData{}), 64, with(mob, {"powered"})},
      {entity("Ghast", MobEntityData{}), 64, with(mob, {"powered"})},
      {entity("Slime", SlimeEntityData{}), 64, with(mob, {"Size"})},
      {entity("PigZombie", PigZombieEntityData{}), 63, with(mob, {"Anger"})},
      {entity("Pig", PigEntityData{}), 63, with(mob, {"Saddle"})},
      {entity("Wolf", WolfEntityData{{}, "Notch", 1, 0}), 83 + 5, with(mob, {"Angry", "Sitting", "Owner"})},
      {entity("Sheep", SheepEntityData{}), 73, with(mob, {"Color", "Sheared"})},
      {entity("Item", ItemEntityData{}), 54, {"Age", "Item", "Health"}},
      {entity("Arrow", ArrowEntityData{}),
       81,
       {"yTile", "xTile", "zTile", "inTile", "inGround", "shake", "inData", "player"}},
      {entity("Snowball", ArrowEntityData{}),
       81,
       {"yTile", "xTile", "zTile", "inTile", "inGround", "shake", "inData", "player"}},
      {entity("Painting", PaintingEntityData{0, "Kebab", 1, 2, 3}),
       54 + 5,
       {"TileX", "TileY", "TileZ", "Dir", "Motive"}},
      {entity("Minecart", MinecartEntityData{0, 0, 0, 0, {}}), 11, {"Type"}},
      {entity("Minecart", MinecartEntityData{1, 0, 0, 0, three_items()}), 24 + 3 * 36, {"Type", "Items"}},
      {entity("Minecart", MinecartEntityData{2, 0.5, -0.5, 100, {}}), 52, {"Type", "PushX", "PushZ", "Fuel"}},
      {entity("Minecart", MinecartEntityData{7, 0, 0, 0, {}}), 11, {"Type"}},
      {entity("Boat"), 0, {}},
      {entity("Egg"), 0, {}},
      {entity("PrimedTnt", PrimedTntEntityData{80}), 8, {"Fuse"}},
      {entity("FallingSand", FallingSandEntityData{12}), 8, {"Tile"}},
      {entity("Dragon"), 0, {}},
  };
  std::vector<Entity> all;
  std::size_t total = 0;
  for (const Case& c : cases) {
    const auto bytes = encode_entities({c.e});
    // The 152 bytes are the common tags with an empty id: Motion 38, OnGround 12, Air 8, Pos 35,
    // Fire 9, FallDistance 19, Rotation 24 and id 7. The final 1 is the end byte.
    const std::size_t expected = 152 + c.e.id.size() + c.kind_bytes + 1;
    EXPECT_EQ(bytes.size(), expected) << c.e.id;
    const NbtTag t = decode_compounds(bytes, 1).at(0);
    EXPECT_EQ(t.names(), with(common, c.kind_tags)) << c.e.id;
    all.push_back(c.e);
    total += expected;
  }
  // A whole list is the records back to back, one compound each.
  const auto bytes = encode_entities(all);
  // The sizes must add up exactly, as nothing is written between the records.
  EXPECT_EQ(bytes.size(), total);
  EXPECT_EQ(entities_nbt_count(all), static_cast<std::int32_t>(all.size()));
  EXPECT_EQ(decode_compounds(bytes, all.size()).size(), all.size());
}

TEST(EntityNbt, CommonTagValues) {
  const NbtTag t = decode_compounds(encode_entities({entity("Cow", MobEntityData{})}), 1).at(0);
  // Element type 6 is a double and 5 a float. Positions and motion therefore come back bit for
  // bit, even -0.08, and the float values used here are exactly representable.
  EXPECT_EQ(t["Pos"].element_type, 6);
  ASSERT_EQ(t["Pos"].items.size(), 3u);
  EXPECT_EQ(t["Pos"].items[0].real, 1.5);
  EXPECT_EQ(t["Pos"].items[2].real, -7.25);
  EXPECT_EQ(t["Motion"].items[1].real, -0.08);
  EXPECT_EQ(t["Rotation"].element_type, 5);
  EXPECT_EQ(t["Rotation"].items[0].real, 90.0);
  EXPECT_EQ(t["FallDistance"].real, 2.5);
  EXPECT_EQ(t["Fire"].integer, -1);
  EXPECT_EQ(t["Air"].integer, 300);
  EXPECT_EQ(t["OnGround"].integer, 1);
}

TEST(EntityNbt, FlagBytes) {
  // Encodes and decodes one entity per call and returns the plain number, so nothing refers to the
  // temporary tree afterwards.
  auto tag = [](const Entity& e, const char* name) {
    return decode_compounds(encode_entities({e}), 1).at(0)[name].integer;
  };
  MobEntityData powered;
  EXPECT_EQ(encode_entities({entity("Zombie", powered)}).size(), 223u);
  EXPECT_EQ(tag(entity("Zombie", powered), "powered"), 0);
  // For powered every nonzero value counts as set, and 7 is written as 1. The other flags below
  // follow a stricter rule: 1 gives 1, while values such as 2 or 3 give 0.
  powered.powered = 7;
  EXPECT_EQ(tag(entity("Zombie", powered), "powered"), 1);

  PigEntityData pig;
  pig.saddle = 2;
  EXPECT_EQ(tag(entity("Pig", pig), "Saddle"), 0);
  pig.saddle = 1;
  EXPECT_EQ(tag(entity("Pig", pig), "Saddle"), 1);

  SheepEntityData sheep;
  // The color is a number and not a flag, so 14 has to come through unchanged.
  sheep.color = 14;
  sheep.sheared = 3;
  EXPECT_EQ(tag(entity("Sheep", sheep), "Color"), 14);
  EXPECT_EQ(tag(entity("Sheep", sheep), "Sheared"), 0);

  Entity floating = entity("Zombie", MobEntityData{});
  floating.on_ground = 2;
  EXPECT_EQ(tag(floating, "OnGround"), 0);

  // The kind is found ignoring case; the id is written as given.
  const NbtTag t = decode_compounds(encode_entities({entity("zOMBIE", MobEntityData{})}), 1).at(0);
  EXPECT_EQ(t["id"].text, "zOMBIE");
  EXPECT_TRUE(t.has("powered"));
}

}  // namespace
}  // namespace ardoven

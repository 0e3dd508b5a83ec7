/*
 * Plain value types that hold what a region's entities and tile entities carry, with the zero or
 * empty defaults the encoder falls back on. Each record pairs an id string with a variant, and
 * nothing here ties the two together: code that fills a record must store the alternative that
 * fits its id. The encoder chooses the tags from the id and reads the variant only if it holds the
 * matching type.
 */
#pragma once
// Entities and tile entities carried by the chunks of a region buffer, with
// the kind-specific data of every kind the chunk format knows. Encoding lives
// in entity_nbt.h; placement helpers (spawners, signs) in placement.h.
#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace ardoven {

// The slot travels with each item, so gaps between slots need no placeholder entries.
struct InventoryItem {
  std::int16_t item_id = 0;
  std::int16_t damage = 0;
  std::uint8_t count = 0;
  std::uint8_t slot = 0;
  bool operator==(const InventoryItem&) const = default;
};

// A shared base, so that one encoder function can write these four values for each mob type
// derived from it.
struct MobFields {
  std::int16_t attack_time = 0;
  std::int16_t death_time = 0;
  std::int16_t health = 0;
  std::int16_t hurt_time = 0;
};

struct MobEntityData : MobFields {
  std::uint8_t powered = 0;
};
struct SlimeEntityData : MobFields {
  std::int32_t size = 0;
};
struct PigZombieEntityData : MobFields {
  std::int16_t anger = 0;
};
struct PigEntityData : MobFields {
  std::uint8_t saddle = 0;
};
struct SheepEntityData : MobFields {
  std::uint8_t sheared = 0;
  std::uint8_t color = 0;
};
struct WolfEntityData : MobFields {
  std::string owner;
  std::uint8_t sitting = 0;
  std::uint8_t angry = 0;
};
struct ItemEntityData {
  std::int16_t health = 0;
  std::int16_t age = 0;
  std::int16_t item_id = 0;
  std::int16_t damage = 0;
  std::uint8_t count = 0;
};
// Also read for the id "Snowball", which has no data type of its own.
struct ArrowEntityData {
  std::int16_t x_tile = 0, y_tile = 0, z_tile = 0;
  std::uint8_t in_tile = 0, in_data = 0, player = 0, shake = 0, in_ground = 0;
};
struct PaintingEntityData {
  std::uint8_t dir = 0;
  std::string motive;
  std::int32_t tile_x = 0, tile_y = 0, tile_z = 0;
};
// The type selects which other fields are encoded: items for 1, push and fuel for 2. Items set on
// a type 0 cart are not written.
struct MinecartEntityData {
  std::int32_t type = 0;  // 0 plain, 1 with chest, 2 with furnace
  double push_x = 0, push_z = 0;
  std::int16_t fuel = 0;
  std::vector<InventoryItem> items;
};
struct PrimedTntEntityData {
  std::uint8_t fuse = 0;
};
struct FallingSandEntityData {
  std::uint8_t tile = 0;
};

using EntityKindData =
    std::variant<std::monostate, MobEntityData, SlimeEntityData, PigZombieEntityData, PigEntityData, SheepEntityData,
                 WolfEntityData, ItemEntityData, ArrowEntityData, PaintingEntityData, MinecartEntityData,
                 PrimedTntEntityData, FallingSandEntityData>;

struct Entity {
  std::string id;
  double pos_x = 0, pos_y = 0, pos_z = 0;
  double motion_x = 0, motion_y = 0, motion_z = 0;
  float yaw = 0, pitch = 0;
  float fall_distance = 0;
  std::int16_t fire = 0;
  std::int16_t air = 0;
  std::uint8_t on_ground = 0;
  EntityKindData kind_data;
};

struct FurnaceTileEntityData {
  std::int16_t burn_time = 0;
  std::int16_t cook_time = 0;
  std::vector<InventoryItem> items;
};
// Lines are kept here in full; cutting to the length limit happens during encoding.
struct SignTileEntityData {
  std::array<std::string, 4> text;
};
struct MobSpawnerTileEntityData {
  std::string entity_id;
  std::int16_t delay = 0;
};
struct ChestTileEntityData {
  std::vector<InventoryItem> items;
};
struct MusicTileEntityData {
  std::uint8_t note = 0;
};
// Belongs to the id "Trap". It has the same layout as the chest data but is a distinct type, so
// chest data stored under "Trap" encodes as an empty item list.
struct DispenserTileEntityData {
  std::vector<InventoryItem> items;
};
struct RecordPlayerTileEntityData {
  // The default is -1 because 0 would be encoded as a record number.
  std::int32_t record = -1;
};

using TileEntityKindData =
    std::variant<std::monostate, FurnaceTileEntityData, SignTileEntityData, MobSpawnerTileEntityData,
                 ChestTileEntityData, MusicTileEntityData, DispenserTileEntityData, RecordPlayerTileEntityData>;

struct TileEntity {
  std::string id;
  std::int32_t x = 0, y = 0, z = 0;
  TileEntityKindData kind_data;
};

}  // namespace ardoven

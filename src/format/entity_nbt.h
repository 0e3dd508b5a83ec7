#pragma once
// NBT encoding of entity and tile-entity lists (the compounds inside the
// chunk record's "Entities" and "TileEntities" lists). Each size function
// returns exactly what its writer writes.
//
// A record's kind is its id compared with the kind names, ignoring ASCII
// case; the id itself is written as given. Kind data of another kind than the
// id names (or none) is encoded as that kind's data with zero values. Records
// whose id names no kind, and Egg and Boat, are written with the common tags
// only, so every record of a list yields exactly one compound.
#include <cstdint>
#include <string_view>
#include <vector>

#include "format/entities.h"
#include "format/nbt_writer.h"

namespace ardoven {

// A list of item compounds (a chest's items, a player's inventory), in the
// order given.
template <class Out>
void encode_item_list(Out& w, std::string_view name, const std::vector<InventoryItem>& items) {
  w.list_header(name, nbt::kCompound, static_cast<std::uint32_t>(items.size()));
  for (const InventoryItem& item : items) {
    w.short_tag("id", item.item_id);
    w.short_tag("Damage", item.damage);
    w.byte_tag("Count", item.count);
    w.byte_tag("Slot", item.slot);
    w.end();
  }
}

enum class EntityKind {
  kMonster,
  kGiant,
  kZombie,
  kCreeper,
  kSkeleton,
  kSpider,
  kChicken,
  kCow,
  kGhast,
  kSlime,
  kPigZombie,
  kPig,
  kWolf,
  kSheep,
  kItem,
  kArrow,
  kSnowball,
  kEgg,
  kPainting,
  kMinecart,
  kBoat,
  kPrimedTnt,
  kFallingSand,
  kUnknown,
};

enum class TileEntityKind { kFurnace, kSign, kMobSpawner, kChest, kMusic, kTrap, kRecordPlayer, kUnknown };

EntityKind entity_kind_of(std::string_view id);
TileEntityKind tile_entity_kind_of(std::string_view id);

// Sign lines hold at most this many characters; longer lines are cut.
inline constexpr std::size_t kSignLineLength = 15;
// The first 15 characters of a sign line (never splitting a UTF-8 sequence).
std::string_view sign_line(std::string_view line);

std::int32_t entities_nbt_size(const std::vector<Entity>& list);
// Writes the compounds at `pos` and advances it; `out` is already sized.
void write_entities_nbt(std::int32_t& pos, const std::vector<Entity>& list, std::vector<std::uint8_t>& out);
// Number of compounds write_entities_nbt writes (the list count field).
std::int32_t entities_nbt_count(const std::vector<Entity>& list);

std::int32_t tile_entities_nbt_size(const std::vector<TileEntity>& list);
void write_tile_entities_nbt(std::int32_t& pos, const std::vector<TileEntity>& list, std::vector<std::uint8_t>& out);
std::int32_t tile_entities_nbt_count(const std::vector<TileEntity>& list);

}  // namespace ardoven

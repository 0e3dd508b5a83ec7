/*
 * Turns the inflated NBT of one chunk into plain arrays and typed entity lists. The bytes are
 * first parsed into a tag tree, from which the position, blocks and height map are taken, then
 * light, data and entities if asked for. Missing or wrongly sized arrays raise an error, while
 * details inside an entity are read leniently and fall back to defaults. An entity's id selects
 * which kind-specific fields are read. The output object is meant to be reused, so its arrays are
 * overwritten in place.
 */
#include "format/chunk_reader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "format/modified_utf8.h"
#include "format/nbt_reader.h"

namespace ardoven {

namespace {

using nbt::Tag;

constexpr std::size_t kBlocks = 32768;
constexpr std::size_t kPacked = kBlocks / 2;
constexpr std::size_t kColumns = 256;

// For tags a record cannot do without. Looking up by name alone first lets a missing tag and a tag
// of the wrong type give different messages.
const Tag& required(const Tag& level, std::string_view name, nbt::TagId type) {
  const Tag* t = level.find(name);
  if (t == nullptr) throw MapReadError("the chunk record has no " + std::string(name));
  if (t->type != type) throw MapReadError("the chunk record's " + std::string(name) + " has the wrong tag type");
  return *t;
}

// The exact size check is what keeps the fixed-length copies and unpacking in decode_chunk_nbt
// within the source. The span must be used while the tag tree and the input bytes are still alive.
std::span<const std::uint8_t> array_of(const Tag& level, std::string_view name, std::size_t size) {
  const Tag& t = required(level, name, nbt::kByteArray);
  if (t.bytes.size() != size) {
    throw MapReadError("the chunk record's " + std::string(name) + " is " + std::to_string(t.bytes.size()) +
                       " bytes, not " + std::to_string(size));
  }
  return t.bytes;
}

// Reads a list of compounds; an empty list may have any element type.
const Tag* compound_list(const Tag& level, std::string_view name) {
  // A missing list and an empty one both give null, so the caller simply adds no entities.
  const Tag* t = level.find(name, nbt::kList);
  if (t == nullptr || t->items.empty()) return nullptr;
  if (t->element_type != nbt::kCompound) {
    throw MapReadError("the chunk record's " + std::string(name) + " is not a list of compounds");
  }
  return t;
}

// The cast narrows without a range check, so a value outside T wraps: a Count of 300 read as an
// unsigned byte becomes 44, and -1 becomes 255.
template <typename T>
T as(const Tag& c, std::string_view name, std::int64_t fallback = 0) {
  return static_cast<T>(nbt::integer_of(c, name, fallback));
}

std::vector<InventoryItem> items_of(const Tag& c) {
  std::vector<InventoryItem> items;
  const Tag* list = c.find("Items", nbt::kList);
  if (list == nullptr) return items;
  for (const Tag& e : list->items) {
    // Elements that are not compounds are skipped here, whereas compound_list rejects the whole
    // list.
    if (e.type != nbt::kCompound) continue;
    items.push_back({as<std::int16_t>(e, "id"), as<std::int16_t>(e, "Damage"), as<std::uint8_t>(e, "Count"),
                     as<std::uint8_t>(e, "Slot")});
  }
  return items;
}

// Ignores case for ASCII letters only and does not depend on the locale. Both ends are passed to
// std::equal, so names of different lengths never match: "Pig" is not taken for "PigZombie".
bool same_name(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

// Fills the fields the mob kinds share; entity_kind_of then adds those of the particular kind. Mob
// must therefore have these four members.
template <typename Mob>
Mob mob_of(const Tag& c) {
  Mob m;
  m.attack_time = as<std::int16_t>(c, "AttackTime");
  m.death_time = as<std::int16_t>(c, "DeathTime");
  m.health = as<std::int16_t>(c, "Health");
  m.hurt_time = as<std::int16_t>(c, "HurtTime");
  return m;
}

void read_triple(const Tag& c, std::string_view name, double& a, double& b, double& d) {
  const Tag* t = c.find(name, nbt::kList);
  // Leaves the outputs as they were unless there are exactly three elements, so the caller's
  // initial values stand.
  if (t == nullptr || t->items.size() != 3) return;
  a = t->items[0].real;
  b = t->items[1].real;
  d = t->items[2].real;
}

// Kind data as the encoders write it; unknown kinds keep the common fields.
EntityKindData entity_kind_of(const Tag& c, std::string_view id) {
  // These names share one data type, and powered is read for each of them, with 0 as the fallback.
  for (const char* mob : {"Monster", "Giant", "Zombie", "Creeper", "Skeleton", "Spider", "Chicken", "Cow", "Ghast"}) {
    if (same_name(id, mob)) {
      auto m = mob_of<MobEntityData>(c);
      m.powered = as<std::uint8_t>(c, "powered");
      return m;
    }
  }
  if (same_name(id, "Slime")) {
    auto m = mob_of<SlimeEntityData>(c);
    m.size = as<std::int32_t>(c, "Size");
    return m;
  }
  if (same_name(id, "PigZombie")) {
    auto m = mob_of<PigZombieEntityData>(c);
    m.anger = as<std::int16_t>(c, "Anger");
    return m;
  }
  if (same_name(id, "Pig")) {
    auto m = mob_of<PigEntityData>(c);
    m.saddle = as<std::uint8_t>(c, "Saddle");
    return m;
  }
  if (same_name(id, "Sheep")) {
    auto m = mob_of<SheepEntityData>(c);
    m.sheared = as<std::uint8_t>(c, "Sheared");
    m.color = as<std::uint8_t>(c, "Color");
    return m;
  }
  if (same_name(id, "Wolf")) {
    auto m = mob_of<WolfEntityData>(c);
    m.owner = nbt::text_of(c, "Owner");
    m.sitting = as<std::uint8_t>(c, "Sitting");
    m.angry = as<std::uint8_t>(c, "Angry");
    return m;
  }
  if (same_name(id, "Item")) {
    ItemEntityData d;
    d.health = as<std::int16_t>(c, "Health");
    d.age = as<std::int16_t>(c, "Age");
    // The stack sits in its own nested compound; without it the item fields keep their initial
    // values, but health and age are still read.
    if (const Tag* item = c.find("Item", nbt::kCompound)) {
      d.item_id = as<std::int16_t>(*item, "id");
      d.damage = as<std::int16_t>(*item, "Damage");
      d.count = as<std::uint8_t>(*item, "Count");
    }
    return d;
  }
  // Both projectiles use the same fields and the same data type, so only the entity's id tells
  // them apart afterwards.
  if (same_name(id, "Arrow") || same_name(id, "Snowball")) {
    ArrowEntityData d;
    d.x_tile = as<std::int16_t>(c, "xTile");
    d.y_tile = as<std::int16_t>(c, "yTile");
    d.z_tile = as<std::int16_t>(c, "zTile");
    d.in_tile = as<std::uint8_t>(c, "inTile");
    d.in_data = as<std::uint8_t>(c, "inData");
    d.player = as<std::uint8_t>(c, "player");
    d.shake = as<std::uint8_t>(c, "shake");
    d.in_ground = as<std::uint8_t>(c, "inGround");
    return d;
  }
  if (same_name(id, "Painting")) {
    PaintingEntityData d;
    d.dir = as<std::uint8_t>(c, "Dir");
    d.motive = nbt::text_of(c, "Motive");
    d.tile_x = as<std::int32_t>(c, "TileX");
    d.tile_y = as<std::int32_t>(c, "TileY");
    d.tile_z = as<std::int32_t>(c, "TileZ");
    return d;
  }
  if (same_name(id, "Minecart")) {
    MinecartEntityData d;
    d.type = as<std::int32_t>(c, "Type");
    d.push_x = nbt::real_of(c, "PushX");
    d.push_z = nbt::real_of(c, "PushZ");
    d.fuel = as<std::int16_t>(c, "Fuel");
    d.items = items_of(c);
    return d;
  }
  if (same_name(id, "PrimedTnt")) return PrimedTntEntityData{as<std::uint8_t>(c, "Fuse")};
  if (same_name(id, "FallingSand")) return FallingSandEntityData{as<std::uint8_t>(c, "Tile")};
  // An unknown id is not an error: the entity is kept with its id and common fields, but its
  // kind-specific tags are dropped.
  return std::monostate{};
}

Entity entity_of(const Tag& c) {
  Entity e;
  // The id has to be read before kind_data, which is chosen by it.
  e.id = nbt::text_of(c, "id");
  read_triple(c, "Pos", e.pos_x, e.pos_y, e.pos_z);
  read_triple(c, "Motion", e.motion_x, e.motion_y, e.motion_z);
  // Applied only when both angles are present, yaw first and pitch second.
  if (const Tag* r = c.find("Rotation", nbt::kList); r != nullptr && r->items.size() == 2) {
    e.yaw = static_cast<float>(r->items[0].real);
    e.pitch = static_cast<float>(r->items[1].real);
  }
  e.fall_distance = static_cast<float>(nbt::real_of(c, "FallDistance"));
  e.fire = as<std::int16_t>(c, "Fire");
  e.air = as<std::int16_t>(c, "Air");
  e.on_ground = as<std::uint8_t>(c, "OnGround");
  e.kind_data = entity_kind_of(c, e.id);
  return e;
}

TileEntityKindData tile_kind_of(const Tag& c, std::string_view id) {
  if (same_name(id, "Furnace")) {
    return FurnaceTileEntityData{as<std::int16_t>(c, "BurnTime"), as<std::int16_t>(c, "CookTime"), items_of(c)};
  }
  if (same_name(id, "Sign")) {
    SignTileEntityData d;
    for (int i = 0; i < 4; ++i)
      d.text[static_cast<std::size_t>(i)] = from_modified_utf8(nbt::text_of(c, "Text" + std::to_string(i + 1)));
    return d;
  }
  if (same_name(id, "MobSpawner")) {
    return MobSpawnerTileEntityData{nbt::text_of(c, "EntityId"), as<std::int16_t>(c, "Delay")};
  }
  if (same_name(id, "Chest")) return ChestTileEntityData{items_of(c)};
  if (same_name(id, "Music")) return MusicTileEntityData{as<std::uint8_t>(c, "note")};
  if (same_name(id, "Trap")) return DispenserTileEntityData{items_of(c)};
  // The fallback is -1 rather than 0, which keeps a missing Record distinct from a stored 0.
  if (same_name(id, "RecordPlayer")) return RecordPlayerTileEntityData{as<std::int32_t>(c, "Record", -1)};
  return std::monostate{};
}

// Positions are taken as stored and are not checked against the chunk's own position.
TileEntity tile_entity_of(const Tag& c) {
  TileEntity t;
  t.id = nbt::text_of(c, "id");
  t.x = as<std::int32_t>(c, "x");
  t.y = as<std::int32_t>(c, "y");
  t.z = as<std::int32_t>(c, "z");
  t.kind_data = tile_kind_of(c, t.id);
  return t;
}

}  // namespace

ChunkData::ChunkData()
    : blocks(kBlocks), data(kBlocks), sky_light(kBlocks), block_light(kBlocks), height_map(kColumns) {}

// The reverse of pack_nibbles: the byte 0xA3 gives 3, then 10. The output must have room for 2 * n
// values.
void unpack_nibbles(const std::uint8_t* packed, std::size_t n, std::uint8_t* values) {
  for (std::size_t k = 0; k < n; ++k) {
    values[2 * k] = packed[k] & 15;
    values[2 * k + 1] = static_cast<std::uint8_t>(packed[k] >> 4);
  }
}

// The output is filled step by step, so an exception can leave it with some parts from this record
// and others from the previous one. The arrays must still have the sizes the constructor gave
// them, since nothing here resizes them.
void decode_chunk_nbt(std::span<const std::uint8_t> bytes, ChunkData& out, ChunkParts parts) {
  // Level and the array spans below refer into this tree, so it has to live until decoding ends.
  const Tag root = nbt::parse(bytes);
  if (root.type != nbt::kCompound) throw MapReadError("the chunk record is not a compound");
  const Tag* level = root.find("Level", nbt::kCompound);
  if (level == nullptr) throw MapReadError("the chunk record has no Level compound");
  out.x = static_cast<std::int32_t>(required(*level, "xPos", nbt::kInt).integer);
  out.z = static_cast<std::int32_t>(required(*level, "zPos", nbt::kInt).integer);
  out.populated = nbt::integer_of(*level, "TerrainPopulated") != 0;
  const auto blocks = array_of(*level, "Blocks", kBlocks);
  std::memcpy(out.blocks.data(), blocks.data(), kBlocks);
  const auto height = array_of(*level, "HeightMap", kColumns);
  std::memcpy(out.height_map.data(), height.data(), kColumns);
  // When light and data are not wanted, their tags are not even checked, and a reused output keeps
  // the values of the chunk decoded before.
  if (parts.light_and_data) {
    unpack_nibbles(array_of(*level, "Data", kPacked).data(), kPacked, out.data.data());
    unpack_nibbles(array_of(*level, "SkyLight", kPacked).data(), kPacked, out.sky_light.data());
    unpack_nibbles(array_of(*level, "BlockLight", kPacked).data(), kPacked, out.block_light.data());
  }
  // Cleared ahead of the early return, so a reused output never carries over entities from an
  // earlier chunk, even when none are requested.
  out.entities.clear();
  out.tile_entities.clear();
  if (!parts.entities) return;
  if (const Tag* list = compound_list(*level, "Entities")) {
    for (const Tag& e : list->items) out.entities.push_back(entity_of(e));
  }
  if (const Tag* list = compound_list(*level, "TileEntities")) {
    for (const Tag& t : list->items) out.tile_entities.push_back(tile_entity_of(t));
  }
}

}  // namespace ardoven

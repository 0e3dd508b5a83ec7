/*
 * Turns lists of entities and tile entities into NBT compounds by running one set of encode
 * templates twice: over nbt::Counter to learn the byte count, then over nbt::Writer to fill a
 * buffer the caller has sized. A record's id, not the variant alternative it stores, picks the
 * kind, and the kind picks the tags added to the common ones. Size and output agree because both
 * passes make the same calls, so a new tag belongs in the templates, and a list must not change
 * between the passes.
 */
#include "format/entity_nbt.h"

#include <array>
#include <cassert>

#include "format/nbt_writer.h"

namespace ardoven {

namespace {

// A name's position is the numeric value of its EntityKind, so the order must match the enum:
// "Slime" is at index 9, and kSlime is 9. A new kind needs its name and its enumerator at the same
// position, with kUnknown staying last.
constexpr std::array<std::string_view, 23> kEntityNames = {
    "Monster",  "Giant", "Zombie",    "Creeper",  "Skeleton", "Spider",    "Chicken",    "Cow",
    "Ghast",    "Slime", "PigZombie", "Pig",      "Wolf",     "Sheep",     "Item",       "Arrow",
    "Snowball", "Egg",   "Painting",  "Minecart", "Boat",     "PrimedTnt", "FallingSand"};

// Paired with TileEntityKind in the same way: "Trap" is at index 5, the value of kTrap.
constexpr std::array<std::string_view, 7> kTileEntityNames = {"Furnace", "Sign", "MobSpawner",  "Chest",
                                                              "Music",   "Trap", "RecordPlayer"};

// Folds only A to Z, independent of the locale; the bytes of multi-byte UTF-8 characters pass
// through unchanged.
constexpr char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

// An id that matches no name gives N, which is 23 for entities and 7 for tile entities. Those are
// the values of the two kUnknown enumerators, so the result can be cast to the enum without a
// separate check.
template <std::size_t N>
int index_of(const std::array<std::string_view, N>& names, std::string_view id) {
  for (std::size_t i = 0; i < N; ++i) {
    if (equals_ignoring_case(names[i], id)) return static_cast<int>(i);
  }
  return static_cast<int>(N);
}

// The kind data a record's kind expects, or zero values when the record holds
// none (or another kind's).
template <class T, class Variant>
const T& data_or_default(const Variant& v) {
  // Yields null both for an empty variant and for another kind's data, so a mismatch takes the
  // default below instead of throwing as std::get would.
  if (const T* p = std::get_if<T>(&v)) return *p;
  // The members' own initialisers apply, so a default RecordPlayerTileEntityData has record -1 and
  // produces no Record tag. Static storage keeps the returned reference valid after the call.
  static const T zero{};
  return zero;
}

// Values other than 1 count as unset: a stored 2 is written as 0. The "powered" tag does not use
// this and maps every nonzero value to 1.
std::uint8_t flag_if_one(std::uint8_t v) { return v == 1 ? 1 : 0; }

template <class Out>
void encode_mob_fields(Out& w, const MobFields& m) {
  w.short_tag("AttackTime", m.attack_time);
  w.short_tag("HurtTime", m.hurt_time);
  w.short_tag("Health", m.health);
  w.short_tag("DeathTime", m.death_time);
}

// Adds only the tags specific to the kind. The compound stays open, and encode_entity closes it
// afterwards.
template <class Out>
void encode_entity_kind(Out& w, EntityKind kind, const EntityKindData& d) {
  switch (kind) {
    case EntityKind::kMonster:
    case EntityKind::kGiant:
    case EntityKind::kZombie:
    case EntityKind::kCreeper:
    case EntityKind::kSkeleton:
    case EntityKind::kSpider:
    case EntityKind::kChicken:
    case EntityKind::kCow:
    case EntityKind::kGhast: {
      const auto& m = data_or_default<MobEntityData>(d);
      encode_mob_fields(w, m);
      w.byte_tag("powered", m.powered != 0 ? 1 : 0);
      break;
    }
    case EntityKind::kSlime: {
      const auto& m = data_or_default<SlimeEntityData>(d);
      encode_mob_fields(w, m);
      w.int_tag("Size", m.size);
      break;
    }
    case EntityKind::kPigZombie: {
      const auto& m = data_or_default<PigZombieEntityData>(d);
      encode_mob_fields(w, m);
      w.short_tag("Anger", m.anger);
      break;
    }
    case EntityKind::kPig: {
      const auto& m = data_or_default<PigEntityData>(d);
      encode_mob_fields(w, m);
      w.byte_tag("Saddle", flag_if_one(m.saddle));
      break;
    }
    case EntityKind::kWolf: {
      const auto& m = data_or_default<WolfEntityData>(d);
      encode_mob_fields(w, m);
      w.byte_tag("Angry", flag_if_one(m.angry));
      w.byte_tag("Sitting", flag_if_one(m.sitting));
      w.string_tag("Owner", m.owner);
      break;
    }
    case EntityKind::kSheep: {
      const auto& m = data_or_default<SheepEntityData>(d);
      encode_mob_fields(w, m);
      w.byte_tag("Color", m.color);
      w.byte_tag("Sheared", flag_if_one(m.sheared));
      break;
    }
    case EntityKind::kItem: {
      const auto& m = data_or_default<ItemEntityData>(d);
      w.short_tag("Age", m.age);
      // Opens a nested compound that holds id, Damage and Count until end() closes it. Health
      // comes after that end() so that it belongs to the entity and not to the item inside it.
      w.header(nbt::kCompound, "Item");
      w.short_tag("id", m.item_id);
      w.short_tag("Damage", m.damage);
      w.byte_tag("Count", m.count);
      w.end();
      w.short_tag("Health", m.health);
      break;
    }
    case EntityKind::kArrow:
    case EntityKind::kSnowball: {
      const auto& m = data_or_default<ArrowEntityData>(d);
      w.short_tag("yTile", m.y_tile);
      w.short_tag("xTile", m.x_tile);
      w.short_tag("zTile", m.z_tile);
      w.byte_tag("inTile", m.in_tile);
      w.byte_tag("inGround", m.in_ground);
      w.byte_tag("shake", m.shake);
      w.byte_tag("inData", m.in_data);
      w.byte_tag("player", m.player);
      break;
    }
    case EntityKind::kPainting: {
      const auto& m = data_or_default<PaintingEntityData>(d);
      w.int_tag("TileX", m.tile_x);
      w.int_tag("TileY", m.tile_y);
      w.int_tag("TileZ", m.tile_z);
      w.byte_tag("Dir", m.dir);
      w.string_tag("Motive", m.motive);
      break;
    }
    case EntityKind::kMinecart: {
      const auto& m = data_or_default<MinecartEntityData>(d);
      w.int_tag("Type", m.type);
      // The tags depend on the type, so the counting pass must see the same type as the writing
      // pass. An empty item list still gets its list header, with a count of 0.
      if (m.type == 1) {
        encode_item_list(w, "Items", m.items);
      } else if (m.type == 2) {
        w.double_tag("PushX", m.push_x);
        w.double_tag("PushZ", m.push_z);
        w.short_tag("Fuel", m.fuel);
      }
      // Other types: the type alone, like a plain minecart.
      break;
    }
    case EntityKind::kPrimedTnt:
      w.byte_tag("Fuse", data_or_default<PrimedTntEntityData>(d).fuse);
      break;
    case EntityKind::kFallingSand:
      w.byte_tag("Tile", data_or_default<FallingSandEntityData>(d).tile);
      break;
    case EntityKind::kEgg:
    case EntityKind::kBoat:
    case EntityKind::kUnknown:
      break;
  }
}

// Starts without a compound header, because elements of an NBT list carry neither a type nor a
// name; the final end() is what separates one record from the next. The raw_ calls likewise write
// bare values, so their number must equal the count given to list_header: 3, 3 and 2.
template <class Out>
void encode_entity(Out& w, const Entity& e) {
  w.list_header("Motion", nbt::kDouble, 3);
  w.raw_double(e.motion_x);
  w.raw_double(e.motion_y);
  w.raw_double(e.motion_z);
  w.byte_tag("OnGround", flag_if_one(e.on_ground));
  w.short_tag("Air", e.air);
  w.list_header("Pos", nbt::kDouble, 3);
  w.raw_double(e.pos_x);
  w.raw_double(e.pos_y);
  w.raw_double(e.pos_z);
  w.short_tag("Fire", e.fire);
  w.float_tag("FallDistance", e.fall_distance);
  w.list_header("Rotation", nbt::kFloat, 2);
  w.raw_float(e.yaw);
  w.raw_float(e.pitch);
  w.string_tag("id", e.id);
  encode_entity_kind(w, entity_kind_of(e.id), e.kind_data);
  w.end();
}

template <class Out>
void encode_tile_entity_kind(Out& w, TileEntityKind kind, const TileEntityKindData& d) {
  switch (kind) {
    case TileEntityKind::kFurnace: {
      const auto& m = data_or_default<FurnaceTileEntityData>(d);
      w.short_tag("BurnTime", m.burn_time);
      w.short_tag("CookTime", m.cook_time);
      encode_item_list(w, "Items", m.items);
      break;
    }
    case TileEntityKind::kSign: {
      const auto& m = data_or_default<SignTileEntityData>(d);
      // All four tags are written, with empty strings for blank lines. The cut is made here, in
      // both passes, so the counted size already reflects the shortened text.
      w.string_tag("Text1", sign_line(m.text[0]));
      w.string_tag("Text2", sign_line(m.text[1]));
      w.string_tag("Text3", sign_line(m.text[2]));
      w.string_tag("Text4", sign_line(m.text[3]));
      break;
    }
    case TileEntityKind::kMobSpawner: {
      const auto& m = data_or_default<MobSpawnerTileEntityData>(d);
      w.short_tag("Delay", m.delay);
      w.string_tag("EntityId", m.entity_id);
      break;
    }
    case TileEntityKind::kChest:
      encode_item_list(w, "Items", data_or_default<ChestTileEntityData>(d).items);
      break;
    case TileEntityKind::kTrap:
      encode_item_list(w, "Items", data_or_default<DispenserTileEntityData>(d).items);
      break;
    case TileEntityKind::kMusic:
      w.byte_tag("note", data_or_default<MusicTileEntityData>(d).note);
      break;
    case TileEntityKind::kRecordPlayer: {
      // -1 means no record: the tag is left out.
      const std::int32_t record = data_or_default<RecordPlayerTileEntityData>(d).record;
      if (record != -1) w.int_tag("Record", record);
      break;
    }
    case TileEntityKind::kUnknown:
      break;
  }
}

template <class Out>
void encode_tile_entity(Out& w, const TileEntity& t) {
  w.int_tag("x", t.x);
  w.int_tag("y", t.y);
  w.int_tag("z", t.z);
  w.string_tag("id", t.id);
  encode_tile_entity_kind(w, tile_entity_kind_of(t.id), t.kind_data);
  w.end();
}

// A dry run that stores no bytes; an empty list gives 0.
template <class Record, class Encode>
std::int32_t list_size(const std::vector<Record>& list, Encode encode) {
  nbt::Counter c;
  for (const Record& r : list) encode(c, r);
  return static_cast<std::int32_t>(c.size());
}

// The writer gets a bare pointer and cannot grow the vector, so `out` must already have room for
// the whole list from `pos` on.
template <class Record, class Encode>
void write_list(std::int32_t& pos, const std::vector<Record>& list, std::vector<std::uint8_t>& out, Encode encode) {
  nbt::Writer w(out.data() + pos);
  for (const Record& r : list) encode(w, r);
  // Converts the end pointer back to an offset: 40 bytes written from position 100 leave `pos` at
  // 140, where the next part of the record goes.
  pos = static_cast<std::int32_t>(w.pos() - out.data());
  assert(static_cast<std::size_t>(pos) <= out.size());
}

}  // namespace

EntityKind entity_kind_of(std::string_view id) { return static_cast<EntityKind>(index_of(kEntityNames, id)); }

TileEntityKind tile_entity_kind_of(std::string_view id) {
  return static_cast<TileEntityKind>(index_of(kTileEntityNames, id));
}

std::string_view sign_line(std::string_view line) {
  // The limit counts bytes. With 14 ASCII letters and then a two-byte character the line has 16
  // bytes; line[15] is a continuation byte, so n drops to 14, where the lead byte sits, and the
  // whole character is left out. The result is a view into the argument, which must outlive it.
  if (line.size() <= kSignLineLength) return line;
  std::size_t n = kSignLineLength;
  // Back off over UTF-8 continuation bytes so that no character is split.
  while (n > 0 && (static_cast<unsigned char>(line[n]) & 0xC0) == 0x80) --n;
  return line.substr(0, n);
}

std::int32_t entities_nbt_size(const std::vector<Entity>& list) {
  // The generic lambda is instantiated here with the counter and in the write function with the
  // writer, which is how one encoder serves both.
  return list_size(list, [](auto& w, const Entity& e) { encode_entity(w, e); });
}

void write_entities_nbt(std::int32_t& pos, const std::vector<Entity>& list, std::vector<std::uint8_t>& out) {
  write_list(pos, list, out, [](auto& w, const Entity& e) { encode_entity(w, e); });
}

std::int32_t entities_nbt_count(const std::vector<Entity>& list) { return static_cast<std::int32_t>(list.size()); }

std::int32_t tile_entities_nbt_size(const std::vector<TileEntity>& list) {
  return list_size(list, [](auto& w, const TileEntity& t) { encode_tile_entity(w, t); });
}

// Needs at least tile_entities_nbt_size(list) bytes in `out` after `pos`.
void write_tile_entities_nbt(std::int32_t& pos, const std::vector<TileEntity>& list, std::vector<std::uint8_t>& out) {
  write_list(pos, list, out, [](auto& w, const TileEntity& t) { encode_tile_entity(w, t); });
}

// Equals the list's length because records of an unknown kind are written too.
std::int32_t tile_entities_nbt_count(const std::vector<TileEntity>& list) {
  return static_cast<std::int32_t>(list.size());
}

}  // namespace ardoven

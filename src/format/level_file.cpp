/*
 * Turns LevelSettings into the bytes of level.dat and stores them in the map folder. Control runs
 * from write_level_file through build_level_nbt and gzip_wrap to Folder::write_file. The encoder
 * templates take their sink as a parameter and run twice, first on an nbt::Counter that yields the
 * size, then on an nbt::Writer that fills a buffer of that size. Both runs must make the same
 * calls in the same order, so what an encoder writes may depend on its arguments alone.
 */
#include "format/level_file.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>

#include "format/compression.h"
#include "format/entity_nbt.h"
#include "format/file_io.h"
#include "format/modified_utf8.h"
#include "format/nbt_writer.h"

namespace ardoven {

namespace {

constexpr int kTicksPerSecond = 20;
constexpr long double kPosYAboveSpawn = 2.8L;  // the player stands on the spawn block
constexpr long double kBlockCentre = 0.5L;
constexpr std::uint32_t kSpawnYAbove = 2;

// Keeps the low 32 bits, so a coordinate outside the Int range wraps instead of being clamped:
// 4294967301 becomes 5.
std::int32_t low32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

// One item compound per entry, in slot order; no entries give the empty list.
template <class Out>
void encode_inventory(Out& w, const std::vector<InventoryItem>& inventory) {
  // Sorts a copy because the settings are const here; the stable sort leaves entries that share a
  // slot in their given order.
  std::vector<InventoryItem> sorted = inventory;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const InventoryItem& a, const InventoryItem& b) { return a.slot < b.slot; });
  encode_item_list(w, "Inventory", sorted);
}

template <class Out>
void encode_player(Out& w, const LevelSettings& l) {
  // The spawn block is the default, and pos_* replaces it only when custom_position is exactly 1.
  // The offsets added under Pos apply to either: a y of 64 is written as 66.8 and an x of -3 as
  // -2.5.
  long double px = l.spawn_x, py = l.spawn_y, pz = l.spawn_z;
  if (l.custom_position == 1) {
    px = l.pos_x;
    py = l.pos_y;
    pz = l.pos_z;
  }
  w.header(nbt::kCompound, "Player");
  w.float_tag("foodExhaustionLevel", static_cast<float>(l.food_exhaustion));
  w.float_tag("foodSaturationLevel", static_cast<float>(l.food_saturation));
  w.float_tag("XpP", static_cast<float>(l.xp_progress));
  w.int_tag("foodTickTimer", 0);
  w.int_tag("foodLevel", l.food_level);
  w.int_tag("XpLevel", l.xp_level);
  w.int_tag("XpTotal", l.xp_total);
  w.int_tag("Score", l.score);
  w.short_tag("Health", static_cast<std::int16_t>(static_cast<std::uint16_t>(l.health)));
  w.short_tag("Air", 300);
  w.short_tag("AttackTime", 0);
  w.short_tag("DeathTime", 0);
  w.short_tag("Fire", -20);
  w.short_tag("HurtTime", 0);
  w.float_tag("FallDistance", 0.0f);
  w.byte_tag("OnGround", 0);
  encode_inventory(w, l.inventory);
  // The list header declares the element count and the raw values carry no names, so exactly that
  // many must follow.
  w.list_header("Motion", nbt::kDouble, 3);
  w.raw_double(0.0);
  w.raw_double(0.0);
  w.raw_double(0.0);
  w.list_header("Pos", nbt::kDouble, 3);
  w.raw_double(static_cast<double>(px + kBlockCentre));
  w.raw_double(static_cast<double>(py + kPosYAboveSpawn));
  w.raw_double(static_cast<double>(pz + kBlockCentre));
  w.list_header("Rotation", nbt::kFloat, 2);
  w.raw_float(static_cast<float>(l.yaw));
  w.raw_float(static_cast<float>(l.pitch));
  w.byte_tag("Sleeping", 0);
  w.int_tag("Dimension", 0);
  w.short_tag("SleepTimer", 0);
  w.end();
}

// level_name: the map name in the game's modified UTF-8.
template <class Out>
void encode_level(Out& w, const LevelSettings& l, std::string_view level_name, std::int64_t last_played_ms) {
  w.header(nbt::kCompound, "");
  w.header(nbt::kCompound, "Data");
  w.byte_tag("MapFeatures", l.map_features);
  // Hardcore is survival with the hardcore flag; other game types have neither tag.
  if (l.game_type >= 0 && l.game_type <= 2) {
    w.byte_tag("hardcore", l.game_type == 2 ? 1 : 0);
    // A game_type of 2 gives hardcore 1 with GameType 0, while 1 gives hardcore 0 with GameType 1.
    w.int_tag("GameType", l.game_type == 2 ? 0 : l.game_type);
  }
  w.int_tag("thunderTime", l.thunder_time);
  w.byte_tag("thundering", l.thundering);
  w.int_tag("rainTime", l.rain_time);
  w.byte_tag("raining", l.raining);
  w.int_tag("SpawnX", low32(l.spawn_x));
  // The sum is unsigned so that it wraps rather than overflowing a signed value; 64 is stored as
  // 66.
  w.int_tag("SpawnY", static_cast<std::int32_t>(static_cast<std::uint32_t>(l.spawn_y) + kSpawnYAbove));
  w.int_tag("SpawnZ", low32(l.spawn_z));
  w.long_tag("LastPlayed", last_played_ms);
  w.long_tag("RandomSeed", l.random_seed);
  w.long_tag("SizeOnDisk", l.size_on_disk);
  w.long_tag("Time", l.day_time);
  w.int_tag("version", kLevelVersion);
  w.string_tag("LevelName", level_name);
  encode_player(w, l);
  // Closes Data, then the unnamed root; encode_player has already closed its own compound.
  w.end();
  w.end();
}

std::int32_t seconds_to_ticks(std::int32_t seconds) {
  // Multiplied in 64 bits so that the clamp sees the true product: 200000000 seconds make
  // 4000000000 ticks, stored as 2147483647.
  const std::int64_t ticks = static_cast<std::int64_t>(seconds) * kTicksPerSecond;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(ticks, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

std::int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void put_le32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

std::optional<std::vector<std::uint8_t>> build_level_nbt(const LevelSettings& level, std::int64_t last_played_ms) {
  if (level.map_name.empty()) return std::nullopt;
  const std::string level_name = to_modified_utf8(level.map_name);
  nbt::Counter size;
  encode_level(size, level, level_name, last_played_ms);
  // The Writer gets a bare pointer without a length, so this size from the counting run is what
  // keeps the second run inside the buffer.
  std::vector<std::uint8_t> out(size.size());
  nbt::Writer w(out.data());
  encode_level(w, level, level_name, last_played_ms);
  return out;
}

std::vector<std::uint8_t> gzip_wrap(const std::vector<std::uint8_t>& nbt) {
  static constexpr std::uint8_t kHeader[10] = {0x1F, 0x8B, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00};
  const std::vector<std::uint8_t> deflated = raw_deflate(nbt.data(), nbt.size(), 9);
  std::vector<std::uint8_t> out(sizeof kHeader + deflated.size() + 8);
  std::uint8_t* p = out.data();
  std::memcpy(p, kHeader, sizeof kHeader);
  p += sizeof kHeader;
  // An empty vector may have a null data(), which memcpy must not be given even for zero bytes.
  if (!deflated.empty()) std::memcpy(p, deflated.data(), deflated.size());
  p += deflated.size();
  // The checksum and the length describe the uncompressed NBT, not the deflated bytes.
  put_le32(p, crc32_of(nbt.data(), nbt.size()));
  put_le32(p + 4, static_cast<std::uint32_t>(nbt.size()));  // ISIZE: the length modulo 2^32
  return out;
}

std::string write_level_file(LevelSettings& level, const std::filesystem::path& map_folder) {
  Folder folder;
  if (const int err = Folder::open(map_folder, folder); err != 0) return reason_of(err);
  return write_level_file(level, folder);
}

std::string write_level_file(LevelSettings& level, const Folder& folder) {
  // Has to come before the conversion below, which changes the caller's settings. The times must
  // be in seconds on entry, since nothing records that they have been converted.
  if (level.map_name.empty()) return "The map name is empty";
  level.rain_time = seconds_to_ticks(level.rain_time);
  level.thunder_time = seconds_to_ticks(level.thunder_time);
  const std::optional<std::vector<std::uint8_t>> nbt = build_level_nbt(level, now_ms());
  // nbt holds a value here: build_level_nbt gives nullopt only for an empty map name, refused
  // above.
  const std::vector<std::uint8_t> file = gzip_wrap(*nbt);
  const std::span<const std::uint8_t> part(file);
  // A failure to write is passed on as its reason, and the times in level are ticks by then either
  // way.
  return folder.write_file("level.dat", {&part, 1});
}

}  // namespace ardoven

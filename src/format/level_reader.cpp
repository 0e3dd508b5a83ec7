/*
 * Reads level.dat back: read_level_file fetches the bytes, gunzip inflates them under a size
 * limit, nbt::parse builds a tag tree, and decode_level_file copies the wanted values into a
 * LevelInfo. Damage found by the inflater or the parser leaves decode_level_file as a MapReadError
 * with the label in front. A missing field under Data is no error, but a missing Data compound is.
 */
#include "format/level_reader.h"

#include <zlib.h>

#include "format/file_read.h"
#include "format/modified_utf8.h"
#include "format/nbt_reader.h"

namespace ardoven {

namespace {

// level.dat is a few kilobytes; anything near this is not one.
constexpr std::size_t kMaxLevelNbt = 4u << 20;

template <typename T>
std::optional<T> integer(const nbt::Tag& data, std::string_view name, nbt::TagId type) {
  // Looks up by name and type together, so no match gives nullopt. T is chosen at each call to fit
  // the tag type, such as int8_t for kByte, so the cast loses nothing.
  const nbt::Tag* t = data.find(name, type);
  if (t == nullptr) return std::nullopt;
  return static_cast<T>(t->integer);
}

}  // namespace

std::vector<std::uint8_t> gunzip(std::span<const std::uint8_t> file, std::size_t max_out) {
  z_stream zs{};
  // 16 + window bits: a gzip member; zlib checks the CRC-32 and the length.
  if (inflateInit2(&zs, MAX_WBITS + 16) != Z_OK) throw std::bad_alloc();
  // Starts at four times the input but at least 4096 bytes, and never above max_out + 1. That one
  // extra byte lets output beyond the limit show itself without inflating the rest.
  std::vector<std::uint8_t> out(std::min<std::size_t>(max_out + 1, std::max<std::size_t>(file.size() * 4, 4096)));
  zs.next_in = const_cast<Bytef*>(file.data());
  zs.avail_in = static_cast<uInt>(std::min<std::size_t>(file.size(), UINT32_MAX));
  std::size_t used = 0;
  std::string error;
  for (;;) {
    zs.next_out = out.data() + used;
    zs.avail_out = static_cast<uInt>(out.size() - used);
    const int rc = inflate(&zs, Z_NO_FLUSH);
    used = out.size() - zs.avail_out;
    // Tested before the limit, so a stream that ends just past max_out leaves the loop here and is
    // caught by the second check after it.
    if (rc == Z_STREAM_END) break;
    if (used > max_out) {
      error = "inflates to more than " + std::to_string(max_out) + " bytes";
      break;
    }
    if (rc == Z_OK || (rc == Z_BUF_ERROR && zs.avail_out == 0)) {
      // Doubles a full buffer up to the cap. Here used is at most max_out, so a full buffer is
      // still below the cap and each resize makes room.
      if (used == out.size()) out.resize(std::min(out.size() * 2, max_out + 1));
      continue;
    }
    // Z_BUF_ERROR with output space left means that the input has run out before the end of the
    // stream; an empty file ends here too.
    error = rc == Z_BUF_ERROR   ? std::string("the compressed data ends early")
            : zs.msg != nullptr ? std::string("bad compressed data (") + zs.msg + ")"
                                : std::string("bad compressed data");
    break;
  }
  // Errors found in the loop are kept as text and thrown only after this call, which frees zlib's
  // state. The text already holds its own copy of zs.msg.
  inflateEnd(&zs);
  if (error.empty() && used > max_out) error = "inflates to more than " + std::to_string(max_out) + " bytes";
  if (!error.empty()) throw MapReadError(error);
  out.resize(used);
  return out;
}

LevelInfo decode_level_file(std::span<const std::uint8_t> file, const std::string& label) {
  std::vector<std::uint8_t> bytes;
  try {
    bytes = gunzip(file, kMaxLevelNbt);
  } catch (const MapReadError& e) {
    throw MapReadError(label + ": " + e.what());
  }
  nbt::Tag root;
  // Parser errors are turned into MapReadError so that callers have one type to catch for a
  // damaged file.
  try {
    root = nbt::parse(bytes);
  } catch (const nbt::NbtError& e) {
    throw MapReadError(label + ": " + e.what());
  }
  const nbt::Tag* data = root.find("Data", nbt::kCompound);
  if (data == nullptr) throw MapReadError(label + ": there is no Data compound");
  LevelInfo info;
  info.level_name = from_modified_utf8(nbt::text_of(*data, "LevelName"));
  info.seed = integer<std::int64_t>(*data, "RandomSeed", nbt::kLong);
  info.spawn_x = integer<std::int32_t>(*data, "SpawnX", nbt::kInt);
  info.spawn_y = integer<std::int32_t>(*data, "SpawnY", nbt::kInt);
  info.spawn_z = integer<std::int32_t>(*data, "SpawnZ", nbt::kInt);
  info.game_type = integer<std::int32_t>(*data, "GameType", nbt::kInt);
  info.hardcore = integer<std::int8_t>(*data, "hardcore", nbt::kByte);
  info.map_features = integer<std::int8_t>(*data, "MapFeatures", nbt::kByte);
  info.time = integer<std::int64_t>(*data, "Time", nbt::kLong);
  info.raining = integer<std::int8_t>(*data, "raining", nbt::kByte);
  info.thundering = integer<std::int8_t>(*data, "thundering", nbt::kByte);
  info.rain_time = integer<std::int32_t>(*data, "rainTime", nbt::kInt);
  info.thunder_time = integer<std::int32_t>(*data, "thunderTime", nbt::kInt);
  info.size_on_disk = integer<std::int64_t>(*data, "SizeOnDisk", nbt::kLong);
  info.last_played = integer<std::int64_t>(*data, "LastPlayed", nbt::kLong);
  info.version = integer<std::int32_t>(*data, "version", nbt::kInt);
  // A level without a Player is accepted: has_player stays false and the inventory empty.
  if (const nbt::Tag* player = data->find("Player", nbt::kCompound)) {
    info.has_player = true;
    if (const nbt::Tag* inventory = player->find("Inventory", nbt::kList)) {
      for (const nbt::Tag& item : inventory->items) {
        if (item.type != nbt::kCompound) continue;
        // The values must follow the member order of InventoryItem. The casts keep only the low
        // bits, so a Count of -1 reads as 255.
        info.inventory.push_back({static_cast<std::int16_t>(nbt::integer_of(item, "id")),
                                  static_cast<std::int16_t>(nbt::integer_of(item, "Damage")),
                                  static_cast<std::uint8_t>(nbt::integer_of(item, "Count")),
                                  static_cast<std::uint8_t>(nbt::integer_of(item, "Slot"))});
      }
    }
  }
  return info;
}

LevelInfo read_level_file(const std::filesystem::path& map_folder) {
  // The file's bytes need to last only for this call, as LevelInfo owns its strings and items.
  return decode_level_file(read_regular_file(map_folder / "level.dat", "level.dat"));
}

}  // namespace ardoven

#pragma once
// Reading level.dat (a gzip member around an NBT compound) back into the
// values a user asks about. Fields another program left out read as absent
// (std::nullopt) rather than as zero.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "format/entities.h"
#include "format/map_read_error.h"

namespace ardoven {

struct LevelInfo {
  std::string level_name;
  std::optional<std::int64_t> seed;
  std::optional<std::int32_t> spawn_x, spawn_y, spawn_z;
  std::optional<std::int32_t> game_type;
  std::optional<std::int8_t> hardcore;
  std::optional<std::int8_t> map_features;
  std::optional<std::int64_t> time;
  std::optional<std::int8_t> raining, thundering;
  std::optional<std::int32_t> rain_time, thunder_time;
  std::optional<std::int64_t> size_on_disk;
  std::optional<std::int64_t> last_played;
  std::optional<std::int32_t> version;
  bool has_player = false;
  // The player's "Inventory" in file order; entries missing a field read it
  // as 0.
  std::vector<InventoryItem> inventory;
};

// Inflates a gzip member (header, deflate data, CRC-32 and length checked).
// Throws MapReadError for damaged data or more than max_out bytes.
std::vector<std::uint8_t> gunzip(std::span<const std::uint8_t> file, std::size_t max_out);

// Decodes the file's bytes. Throws MapReadError (`label` in front).
LevelInfo decode_level_file(std::span<const std::uint8_t> file, const std::string& label = "level.dat");
// Reads and decodes map_folder/level.dat.
LevelInfo read_level_file(const std::filesystem::path& map_folder);

}  // namespace ardoven

#pragma once
// level.dat: the world and player record as gzip-wrapped NBT.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "format/folder.h"
#include "format/level_settings.h"

namespace ardoven {

// The level file's format version ("version").
inline constexpr std::int32_t kLevelVersion = 19132;

// The NBT of level.dat with the weather times taken as they stand (the caller
// converts them to ticks); nullopt when map_name is empty. last_played_ms is
// the "LastPlayed" value.
std::optional<std::vector<std::uint8_t>> build_level_nbt(const LevelSettings& level, std::int64_t last_played_ms);

// gzip member around `nbt`: fixed 10-byte header 1F 8B 08 00 00 00 00 00 02 00,
// raw deflate at level 9, CRC-32 and length little-endian.
std::vector<std::uint8_t> gzip_wrap(const std::vector<std::uint8_t>& nbt);

// Converts the weather times of `level` from seconds to ticks (in place, as
// the record keeps them afterwards; a time beyond the Int range is clamped),
// builds the record with the current time as LastPlayed and writes
// map_folder/level.dat atomically. Returns an empty string on success,
// otherwise the reason. An empty map name is refused before anything changes.
std::string write_level_file(LevelSettings& level, const std::filesystem::path& map_folder);
// The same into a folder held open.
std::string write_level_file(LevelSettings& level, const Folder& folder);

}  // namespace ardoven

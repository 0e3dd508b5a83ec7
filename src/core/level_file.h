#pragma once
// level.dat: the world and player record as gzip-wrapped NBT.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/level_settings.h"

namespace ardoven {

// The NBT of level.dat with the weather times already in ticks as given (the
// caller converts); nullopt when map_name is empty. last_played_ms is the
// "LastPlayed" value.
std::optional<std::vector<std::uint8_t>> build_level_nbt(const LevelSettings& level, std::int64_t last_played_ms);

// gzip member around `nbt`: fixed 10-byte header, raw deflate at level 9,
// CRC-32 and length trailer.
std::vector<std::uint8_t> gzip_wrap(const std::vector<std::uint8_t>& nbt);

// Converts the weather times of `level` to ticks (in place, as the record
// keeps them afterwards), builds and writes folder/map_name/level.dat.
// Returns an empty string on success, otherwise the reason.
std::string write_level_file(LevelSettings& level, const std::filesystem::path& map_folder);

}  // namespace ardoven

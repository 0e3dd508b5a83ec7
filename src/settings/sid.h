#pragma once
// The settings SID: the second line of settings.txt. It packs the seed and
// every setting into tagged records of bit fields, written as hexadecimal
// text, and ends with a checksum record. Field widths and order are an
// exchange format: files written by earlier versions must keep loading.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "settings/records.h"
#include "settings/version_info.h"

namespace ardoven {

// Record tags.
enum SidTag : int {
  kSidChecksum = 1,
  kSidSeed = 2,
  kSidGeneral = 3,
  kSidVersion = 4,
  kSidWorld = 5,
  kSidBorder = 6,
  kSidPlayer = 8,
  kSidInventory = 9,  // written only when the player carries something
};
// The highest tag a SID holds.
inline constexpr int kSidLastTag = kSidInventory;

// The inventory record: the number of entries in 8 bits, then per entry the
// slot in 8 bits, the item id in 16, the count in 8 and the damage in 16.
inline constexpr int kSidInventoryCountBits = 8;
inline constexpr int kSidInventoryEntryBits = 48;

// A record's data is at most 255 bytes: its length is one byte.
inline constexpr int kSidMaxRecordBytes = 255;
// Most flat layers one record holds: 5 + 20 bits per layer in 255 bytes.
inline constexpr int kSidMaxFlatLayers = (kSidMaxRecordBytes * 8 - 5) / 20;
// Most bytes of compressed village names one desert record holds.
inline constexpr int kSidMaxVillageNameBytes = kSidMaxRecordBytes - 5;
// Largest values the SID's fields keep (6, 7 and 20 bits); larger ones would
// reload as other values, so the dialogs refuse them.
inline constexpr int kSidMaxWallVoidWidth = 63;
inline constexpr int kSidMaxVoidWidth = 127;        // void_width and castle_void_width
inline constexpr int kSidMaxWeatherTime = 1048575;  // rain_time and thunder_time, seconds

// Thrown by build_settings_sid when a record would not fit its length byte
// (check_sid_limits tells beforehand).
class SidLimitError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Appends fields most significant bit first; a value wider than its field
// keeps its low bits.
class BitWriter {
 public:
  void put(std::uint64_t value, int width);
  void flag(bool on) { bits_.push_back(on ? '1' : '0'); }
  // Zero bits to a whole byte, then two uppercase hexadecimal digits per byte.
  std::string hex() const;
  int byte_count() const { return static_cast<int>((bits_.size() + 7) / 8); }
  const std::string& bits() const { return bits_; }

 private:
  std::string bits_;
};

// Every hexadecimal digit (either case) becomes its four bits, most
// significant first; other characters are skipped.
std::string hex_to_bits(std::string_view hex);
// Each "1" at position i from the right adds 2^i (positions past 63 are
// dropped); other characters count as 0.
std::uint64_t bits_to_int(std::string_view bits);
// CRC-32 (zlib's polynomial and table) without the final inversion.
std::uint32_t sid_crc(std::string_view text);
// sid_crc as 8 uppercase hexadecimal digits.
std::string sid_crc_hex(std::string_view text);

// trunc(progress * 1000000): the experience progress in millionths, as the
// SID stores it. A product within 1e-6 of a whole number counts as that
// number, so that a progress read back from a SID (millionths / 1000000)
// gives the same millionths again instead of one less.
std::int64_t progress_millionths(long double progress);

// The seed the SID and the report show: the world type's record seed, or the
// level's for the types without a record.
std::int64_t settings_seed(const AllSettings& s);

// The whole SID for the settings' world type. Throws SidLimitError when a
// record would exceed 255 data bytes.
std::string build_settings_sid(const AllSettings& s, const VersionInfo& version);

// The zlib stream (level 9) of the village names, each followed by a zero byte.
std::vector<std::uint8_t> pack_village_names(const std::vector<std::string>& names);

// Empty when every record the settings can produce fits the SID's one-byte
// length; otherwise a message that says what to reduce. Checks the flat map
// layers and the desert village names whatever world type is chosen, so that
// callers can refuse such values where they are entered.
std::string check_sid_limits(const AllSettings& s);
// The same, only for the record of one world type (what a report of that
// type writes).
std::string check_sid_limits_for(const AllSettings& s, int world_type);

}  // namespace ardoven

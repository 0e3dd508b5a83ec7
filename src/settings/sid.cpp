/*
 * Packs the map settings into a single line of hexadecimal text. build_settings_sid drives it:
 * each record is filled bit by bit in a BitWriter, append_record puts tag and length in front and
 * adds it to the growing string, and a checksum over all of that text closes it. A reader finds
 * fields only by position, so the order and width of the put and flag calls are the format itself.
 * hex_to_bits and bits_to_int do the reverse conversion, and the check functions report oversized
 * flat and desert records before a build would throw.
 */
#include "settings/sid.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ardoven {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void append_hex_byte(std::string& out, unsigned value) {
  out.push_back(kHexDigits[(value >> 4) & 15]);
  out.push_back(kHexDigits[value & 15]);
}

// Tag byte, length byte, data.
void append_record(std::string& sid, int tag, const BitWriter& data) {
  // The length must be tested before it is written: append_hex_byte keeps only the low eight bits,
  // so 256 would go out as 00. Throwing here also leaves sid untouched. A 64-bit seed becomes 02,
  // 08 and then 16 digits.
  if (data.byte_count() > kSidMaxRecordBytes) {
    throw SidLimitError("settings record " + std::to_string(tag) + " is longer than 255 bytes");
  }
  append_hex_byte(sid, static_cast<unsigned>(tag));
  append_hex_byte(sid, static_cast<unsigned>(data.byte_count()));
  sid += data.hex();
}

// trunc toward zero, saturating instead of overflowing on values no dialog
// lets through.
std::int64_t trunc_to_int64(long double v) {
  // NaN has to go first, because it fails both range comparisons below and would reach the cast,
  // which is undefined for it. The bound 9.2e18 lies slightly under 2^63, so whatever passes fits
  // the type.
  if (std::isnan(v)) return 0;
  v = std::trunc(v);
  if (v >= 9.2e18L) return std::numeric_limits<std::int64_t>::max();
  if (v <= -9.2e18L) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

// Negates in unsigned arithmetic, since the smallest int64 has no positive counterpart and a
// signed negation would overflow; it gives 2^63 here.
std::uint64_t magnitude(std::int64_t v) {
  return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

// The fields add up to 72 bits, exactly nine bytes, so no padding is needed. The first flag is
// derived from the two sizes and marks a square map.
BitWriter general_record(const AllSettings& s, const MapCommon& map) {
  const LevelSettings& level = s.level;
  BitWriter w;
  w.put(static_cast<std::uint32_t>(map.map_width), 12);
  w.put(static_cast<std::uint32_t>(map.map_length), 12);
  w.flag(map.map_width == map.map_length);
  w.flag(map.populate != 0);
  w.flag(level.map_features != 0);
  w.put(static_cast<std::uint32_t>(level.game_type), 3);
  w.flag(level.raining != 0);
  w.put(static_cast<std::uint32_t>(level.rain_time), 20);
  w.flag(level.thundering != 0);
  w.put(static_cast<std::uint32_t>(level.thunder_time), 20);
  return w;
}

// Only the first three version parts are stored, in 4, 6 and 6 bits. Version 2.10.3 gives 0010
// 001010 000011, which is 2283 in hexadecimal. The development version is replaced first, so that
// it is stored as zeros.
BitWriter version_record(const VersionInfo& version) {
  std::string text = version.file_version;
  if (text == kDevelopmentFileVersion) text = "0.0.0.0";
  auto parts = parse_file_version(text);
  BitWriter w;
  w.put(static_cast<std::uint32_t>(parts[0]), 4);
  w.put(static_cast<std::uint32_t>(parts[1]), 6);
  w.put(static_cast<std::uint32_t>(parts[2]), 6);
  return w;
}

// No layer count is stored; it follows from the record length, as (bytes * 8 - 5) / 20 rounded
// down. Two layers take 5 + 40 bits, padded to 6 bytes, and 43 / 20 gives 2 again. The padding is
// under eight bits, so it can't look like another layer.
void put_flat(BitWriter& w, const FlatmapSettings& f) {
  for (const FlatLayer& layer : f.layers) {
    w.put(static_cast<std::uint32_t>(layer.width), 8);
    w.put(static_cast<std::uint32_t>(layer.block), 8);
    w.put(layer.block_data, 4);
  }
}

void put_forest(BitWriter& w, const ForestSettings& f) {
  w.put(f.tree_density, 6);
  w.put(f.birch_percent, 7);
  w.put(f.big_percent, 7);
  w.put(f.clearings, 2);
  w.flag(f.plants != 0);
  // Filler: with the five type bits written by build_settings_sid, the record comes to 32 bits.
  // The zero fields that end the other world records do the same.
  w.put(0, 4);
}

// Flags in this record are set only by the value 1, unlike the other world records, where anything
// but zero counts as on.
void put_desert(BitWriter& w, const DesertSettings& d) {
  w.flag(d.oases == 1);
  w.put(static_cast<std::uint32_t>(d.oasis_count), 7);
  w.put(d.under_sand_block, 8);
  for (std::uint8_t f : {d.shrubs, d.cactus, d.pyramids, d.volcano, d.heightmap_preview, d.oases_preview,
                         d.villages_preview, d.only_previews, d.villages}) {
    w.flag(f == 1);
  }
  for (std::uint8_t f : {d.ruined, d.normal, d.normal_vegetation, d.fortified, d.hidden}) w.flag(f == 1);
  // The names start at bit 35 of the record, counting the type bits, so their bytes don't line up
  // with the hexadecimal digits and must be cut from the bit string. With 250 packed bytes the
  // record has 2035 bits and just fits 255 bytes; one more byte would need 256.
  for (std::uint8_t byte : pack_village_names(d.village_names)) w.put(byte, 8);
}

void put_islands(BitWriter& w, const IslandsSettings& s) {
  w.put(s.island_density, 7);
  w.put(s.tree_density, 5);
  w.flag(s.plants != 0);
  w.flag(s.caves != 0);
  w.put(0, 5);
}

void put_planetoids(BitWriter& w, const PlanetoidsSettings& p) {
  w.put(p.map_type, 3);
  w.put(p.min_distance, 6);
  w.put(p.min_radius, 6);
  w.put(p.max_radius, 6);
  w.put(p.density, 7);
  w.put(p.ground_level, 7);
  w.put(p.planet_type, 4);
  w.put(0, 4);
}

void put_biospheres(BitWriter& w, const BiospheresSettings& b) {
  for (std::uint8_t f : {b.grid_spheres, b.underwater, b.skyholes, b.land_noise, b.make_bridges}) w.flag(f != 0);
  w.put(b.bridge_block, 8);
  w.put(b.rail_block, 8);
  w.put(b.bridge_width, 4);
  w.put(b.outer_block, 8);
  w.put(static_cast<std::uint32_t>(b.min_distance), 9);
  w.flag(b.ellipsoids != 0);
  // Nine biome bits: the record this format was made for had a spare byte
  // between tundra and nether; both last bits carry nether.
  for (std::uint8_t f :
       {b.forest, b.rainforest, b.desert, b.plains, b.taiga, b.ice_desert, b.tundra, b.nether, b.nether}) {
    w.flag(f != 0);
  }
  w.put(0, 7);
}

bool has_light_block(const TunnelsSettings& t, std::uint8_t id) {
  for (std::uint8_t b : t.light_blocks) {
    if (b == id) return true;
  }
  return false;
}

void put_tunnels(BitWriter& w, const TunnelsSettings& t) {
  w.put(t.tunnel_density, 7);
  w.flag(t.round_tunnels != 0);
  w.put(static_cast<std::uint32_t>(t.min_radius_h), 5);
  w.put(static_cast<std::uint32_t>(t.max_radius_h), 5);
  w.put(static_cast<std::uint32_t>(t.min_radius_v), 5);
  w.put(static_cast<std::uint32_t>(t.max_radius_v), 5);
  w.put(t.round_percent, 7);
  w.flag(t.tall_grass != 0);
  w.flag(t.hubs != 0);
  w.flag(t.separate_systems != 0);
  w.flag(t.flooded_tunnels != 0);
  w.flag(t.light_sources != 0);
  w.put(t.light_density, 7);
  // The order of these ids fixes which bit belongs to which block. The list of light blocks is
  // reduced to membership, so its order, its duplicates and ids outside this table are not stored.
  constexpr std::uint8_t kLightIds[] = {89, 11, 91, 87, 50, 74};
  for (std::uint8_t id : kLightIds) w.flag(has_light_block(t, id));
  w.put(t.light_placement, 3);
  w.flag(t.skyholes != 0);
  w.put(t.skyhole_density, 7);
  w.put(0, 3);
}

// The kind comes first because it decides which fields follow. Each case fills up to whole bytes:
// 24 bits for kind 1, 16 for kind 2, 32 for kind 3 and 8 otherwise.
BitWriter border_record(const BorderSettings& b) {
  BitWriter w;
  w.put(b.border_kind, 4);
  switch (b.border_kind) {
    case 1:
      w.put(b.wall_block, 8);
      w.flag(b.wall_void != 0);
      w.put(b.wall_void_width, 6);
      w.put(b.wall_thickness, 5);
      break;
    case 2:
      w.put(b.void_width, 7);
      w.put(0, 5);
      break;
    case 3:
      w.flag(b.towers != 0);
      w.put(b.tower_type, 4);
      w.flag(b.rails != 0);
      w.flag(b.interior != 0);
      w.flag(b.loopholes != 0);
      w.put(b.loophole_type, 4);
      w.flag(b.gates != 0);
      w.put(b.gate_type, 4);
      w.flag(b.castle_void != 0);
      w.put(b.castle_void_width, 7);
      w.put(0, 3);
      break;
    default:  // Normal transition (and kinds no dialog sets)
      w.put(0, 4);
      break;
  }
  return w;
}

// Stores a sign bit and then the magnitude, not two's complement. A yaw of -90.7 is cut to -90 and
// written as 1 and 001011010; -0.5 becomes plain zero with the sign bit clear.
void put_signed_degrees(BitWriter& w, long double degrees, int width) {
  std::int64_t t = trunc_to_int64(degrees);
  w.flag(t < 0);
  w.put(magnitude(t), width);
}

BitWriter player_record(const LevelSettings& l) {
  BitWriter w;
  w.put(static_cast<std::uint32_t>(l.xp_level), 7);
  // Twenty bits reach 1048575, so a full progress of 1000000 millionths still fits.
  w.put(static_cast<std::uint64_t>(progress_millionths(l.xp_progress)), 20);
  w.put(static_cast<std::uint32_t>(l.score), 20);
  w.flag(l.custom_position == 1);
  // Coordinates, unlike the angles, keep the low bits of their two's complement form: -100.5 is
  // cut to -100 and stored as FFFFFF9C, which a reader has to sign-extend. They are written even
  // when the custom position flag is off, so later fields keep their place.
  w.put(static_cast<std::uint64_t>(trunc_to_int64(l.pos_x)), 32);
  w.put(static_cast<std::uint64_t>(trunc_to_int64(l.pos_y)), 8);
  w.put(static_cast<std::uint64_t>(trunc_to_int64(l.pos_z)), 32);
  w.put(static_cast<std::uint32_t>(l.health), 5);
  put_signed_degrees(w, l.yaw, 9);
  put_signed_degrees(w, l.pitch, 7);
  w.put(static_cast<std::uint32_t>(l.food_level), 5);
  w.put(0, 4);
  return w;
}

// At most 42 entries fit: 8 + 42 * 48 bits make 253 bytes, while a 43rd brings 259 and
// append_record throws.
BitWriter inventory_record(const std::vector<InventoryItem>& inventory) {
  BitWriter w;
  w.put(inventory.size(), kSidInventoryCountBits);
  for (const InventoryItem& e : inventory) {
    w.put(e.slot, 8);
    w.put(static_cast<std::uint16_t>(e.item_id), 16);
    w.put(e.count, 8);
    w.put(static_cast<std::uint16_t>(e.damage), 16);
  }
  return w;
}

}  // namespace

void BitWriter::put(std::uint64_t value, int width) {
  for (int i = width - 1; i >= 0; --i) {
    // Shifting a 64-bit value by 64 or more is undefined, so the bits of a field beyond that width
    // are written as zeros.
    bits_.push_back(i < 64 && ((value >> i) & 1) ? '1' : '0');
  }
}

std::string BitWriter::hex() const {
  std::string out;
  out.reserve(static_cast<std::size_t>(byte_count()) * 2);
  for (std::size_t i = 0; i < bits_.size(); i += 4) {
    unsigned nibble = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      // Bits past the end read as zero, which fills the last digit: 10110 gives B and 0.
      nibble = nibble * 2 + ((i + k < bits_.size() && bits_[i + k] == '1') ? 1 : 0);
    }
    out.push_back(kHexDigits[nibble]);
  }
  // An odd digit count gets one more zero, so that the text has exactly two digits for each byte
  // that byte_count reports. The length byte in append_record relies on this.
  if (out.size() % 2 != 0) out.push_back('0');
  return out;
}

std::string hex_to_bits(std::string_view hex) {
  std::string bits;
  bits.reserve(hex.size() * 4);
  for (char c : hex) {
    int v;
    if (c >= '0' && c <= '9')
      v = c - '0';
    else if (c >= 'A' && c <= 'F')
      v = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      v = c - 'a' + 10;
    else
      continue;
    for (int i = 3; i >= 0; --i) bits.push_back((v >> i) & 1 ? '1' : '0');
  }
  return bits;
}

std::uint64_t bits_to_int(std::string_view bits) {
  std::uint64_t value = 0;
  const std::size_t n = bits.size();
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t from_right = n - 1 - i;
    // Bits are placed by their distance from the right end, so 0101 gives 5 and an empty string
    // gives 0. The test on 64 also keeps the shift defined for longer strings.
    if (bits[i] == '1' && from_right < 64) value |= std::uint64_t{1} << from_right;
  }
  return value;
}

std::uint32_t sid_crc(std::string_view text) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes lengths as uInt: feed long texts in pieces.
  const auto* p = reinterpret_cast<const Bytef*>(text.data());
  std::size_t left = text.size();
  while (left > 0) {
    uInt piece = static_cast<uInt>(std::min<std::size_t>(left, 1u << 30));
    crc = crc32(crc, p, piece);
    p += piece;
    left -= piece;
  }
  // zlib inverts its result at the end, and this undoes it. Empty text therefore gives FFFFFFFF.
  return ~static_cast<std::uint32_t>(crc);
}

std::string sid_crc_hex(std::string_view text) {
  std::uint32_t crc = sid_crc(text);
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) append_hex_byte(out, (crc >> shift) & 0xFF);
  return out;
}

std::int64_t progress_millionths(long double progress) {
  long double scaled = progress * 1000000.0L;
  long double nearest = std::nearbyint(scaled);
  // A product of 122999.9999999 is taken as 123000, while 123456.7 is too far from a whole number
  // and is cut to 123456. NaN fails this test and becomes 0 in trunc_to_int64.
  if (std::fabs(scaled - nearest) < 1e-6L) return trunc_to_int64(nearest);
  return trunc_to_int64(scaled);
}

// A null record here is also what makes build_settings_sid leave out the general and world
// records.
std::int64_t settings_seed(const AllSettings& s) {
  const MapCommon* map = s.common(s.world_type);
  return map ? map->seed : s.level.random_seed;
}

std::vector<std::uint8_t> pack_village_names(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) {
    joined += name;
    // The zero byte ends each name so that the list can be split again after unpacking; an empty
    // list still yields a short zlib stream.
    joined.push_back('\0');
  }
  // compressBound gives the worst-case size, so the buffer can't be too small. compress2 then
  // overwrites size with the real length, to which the vector is cut below.
  uLongf size = compressBound(static_cast<uLong>(joined.size()));
  std::vector<std::uint8_t> out(size);
  int rc =
      compress2(out.data(), &size, reinterpret_cast<const Bytef*>(joined.data()), static_cast<uLong>(joined.size()), 9);
  if (rc != Z_OK) throw std::runtime_error("zlib could not compress the village names");
  out.resize(size);
  return out;
}

// Records go out in a fixed order that is not the order of their tags: seed, version, general,
// world, border, player, inventory, checksum.
std::string build_settings_sid(const AllSettings& s, const VersionInfo& version) {
  std::string sid;
  BitWriter seed;
  seed.put(static_cast<std::uint64_t>(settings_seed(s)), 64);
  append_record(sid, kSidSeed, seed);
  append_record(sid, kSidVersion, version_record(version));

  const int type = s.world_type;
  // Every world type has a general record and a world record of its own.
  if (const MapCommon* map = s.common(type)) {
    append_record(sid, kSidGeneral, general_record(s, *map));
    BitWriter world;
    // The type leads the record because it tells a reader which layout follows, and the put
    // functions count on these five bits to end on a whole byte.
    world.put(static_cast<std::uint32_t>(type), 5);
    switch (type) {
      case 0:
        put_flat(world, s.flat);
        break;
      case 1:
        // Type 1 has no fields of its own, so its whole record is 050108.
        world.put(0, 3);
        break;
      case 2:
        put_forest(world, s.forest);
        break;
      case 3:
        put_desert(world, s.desert);
        break;
      case 4:
        put_islands(world, s.islands);
        break;
      case 5:
        put_planetoids(world, s.planetoids);
        break;
      case 6:
        put_biospheres(world, s.biospheres);
        break;
      case 7:
        put_tunnels(world, s.tunnels);
        break;
      default:
        break;
    }
    append_record(sid, kSidWorld, world);
  }
  append_record(sid, kSidBorder, border_record(s.border));
  append_record(sid, kSidPlayer, player_record(s.level));
  // Without an inventory the SID stays as every earlier version wrote it.
  if (!s.level.inventory.empty()) {
    // Sorts a copy, as the settings are read-only here. Entries then appear by slot however the
    // player's list was ordered, and the stable sort keeps entries sharing a slot in their given
    // order.
    std::vector<InventoryItem> inventory = s.level.inventory;
    std::stable_sort(inventory.begin(), inventory.end(),
                     [](const InventoryItem& a, const InventoryItem& b) { return a.slot < b.slot; });
    append_record(sid, kSidInventory, inventory_record(inventory));
  }

  // Must be taken before the checksum record's own tag 01 and length 04 are added. It covers the
  // hexadecimal characters, not the bytes they stand for, so even a change of letter case alters
  // it.
  std::string crc = sid_crc_hex(sid);
  sid += "0104";
  sid += crc;
  return sid;
}

std::string check_sid_limits_for(const AllSettings& s, int world_type) {
  if (world_type == static_cast<int>(WorldType::Flat) && static_cast<int>(s.flat.layers.size()) > kSidMaxFlatLayers) {
    return "Too many flat map layers (" + std::to_string(s.flat.layers.size()) +
           "): the settings file can hold at most " + std::to_string(kSidMaxFlatLayers) + " layers";
  }
  if (world_type == static_cast<int>(WorldType::Desert)) {
    // The packed size depends on how well the names compress, so they are really compressed here,
    // just as put_desert does when it writes them.
    std::size_t packed = pack_village_names(s.desert.village_names).size();
    if (packed > static_cast<std::size_t>(kSidMaxVillageNameBytes)) {
      return "Village names are too long for the settings file (" + std::to_string(packed) +
             " bytes compressed, at most " + std::to_string(kSidMaxVillageNameBytes) + "): use fewer or shorter names";
    }
  }
  return "";
}

// Flat layers are checked first, and a message from them hides one about the village names until
// the layers are reduced.
std::string check_sid_limits(const AllSettings& s) {
  std::string message = check_sid_limits_for(s, static_cast<int>(WorldType::Flat));
  if (message.empty()) message = check_sid_limits_for(s, static_cast<int>(WorldType::Desert));
  return message;
}

}  // namespace ardoven

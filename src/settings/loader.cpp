/*
 * Turns the text of a saved settings file into settings, in two stages. Reading takes the header
 * line and the line of hex digits below it, splits the digits into tagged records, checks
 * checksum, lengths and value ranges, and returns the records with a summary; no settings change.
 * Applying repeats the record checks, decodes the fields into a copy of the settings and hands the
 * copy over at the end. SettingsLoader holds the records between the two stages. The decoders
 * address a record as a text of '0' and '1' characters with positions counted from 1, so a bit
 * position must agree with the minimum lengths and the range checks.
 */
#include "settings/loader.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

#include "format/file_read.h"
#include "settings/block_names.h"
#include "settings/checks/inventory.h"
#include "settings/report.h"
#include "settings/sid.h"
#include "settings/text.h"

namespace ardoven {

namespace {

// Bits a..b (1-based, inclusive) of a record as an unsigned number; positions
// past the end read as 0 (records are length-checked before they are read).
std::uint64_t field(const std::string& bits, int a, int b) {
  // The first position is the most significant bit: "00101" read over 1..5 gives 5. A span of more
  // than 64 positions would lose its leading bits.
  std::uint64_t v = 0;
  for (int i = a; i <= b; ++i) {
    bool one = i >= 1 && static_cast<std::size_t>(i) <= bits.size() && bits[static_cast<std::size_t>(i - 1)] == '1';
    v = (v << 1) | (one ? 1u : 0u);
  }
  return v;
}

bool bit(const std::string& bits, int a) { return field(bits, a, a) != 0; }
std::uint8_t flag_byte(const std::string& bits, int a) { return bit(bits, a) ? 1 : 0; }
// The cast keeps just the low bits that fit T, so the span a..b must not be wider than T unless
// that is wanted.
template <typename T>
T get(const std::string& bits, int a, int b) {
  return static_cast<T>(field(bits, a, b));
}

// Splits the input at its first line end (CR LF, LF or CR). Returns false when
// no line end is found within `max` bytes and more input follows.
bool next_line(std::string_view& rest, std::string_view& line, std::size_t max) {
  std::size_t end = rest.find_first_of("\r\n");
  if (end == std::string_view::npos) {
    // Input without a line end counts as a last line if it is short enough; rest is then empty,
    // which is how report_map_name knows to stop.
    if (rest.size() > max) return false;
    line = rest;
    rest = {};
    return true;
  }
  if (end > max) return false;
  line = rest.substr(0, end);
  std::size_t skip = end + 1;
  // CR LF is one line end. Taken as two, it would put an empty line between the header and the hex
  // digits.
  if (rest[end] == '\r' && skip < rest.size() && rest[skip] == '\n') ++skip;
  rest.remove_prefix(skip);
  return true;
}

// The -1 serves as the test for foreign characters: read_settings_text checks each digit with it
// once, so that byte_at can later combine pairs without looking again.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Minimum bit counts each record needs for the fields that are read from it.
std::size_t world_record_bits(int type) {
  // Each number is the last position the decoder of that type reads, such as 69 for
  // skyhole_density in type 7. A decoder that reads further needs a higher number here, or field()
  // quietly supplies zeros. For type 3 the 35 also keeps the subtraction in decode_village_names
  // from wrapping below zero.
  switch (type) {
    case 2:
      return 28;
    case 3:
      return 35;
    case 4:
      return 19;
    case 5:
      return 44;
    case 6:
      return 57;
    case 7:
      return 69;
    default:
      return 5;
  }
}

std::size_t border_record_bits(int kind) {
  // As with the world record, these are the last positions decode_border reads for each kind. An
  // unknown kind passes with its 4 bits and is turned down by values_in_range.
  switch (kind) {
    case 1:
      return 24;
    case 2:
      return 11;
    case 3:
      return 29;
    default:
      return 4;
  }
}

bool named_block(std::uint64_t id) { return id < static_cast<std::uint64_t>(kNamedBlockCount); }

// Values no dialog produces and no generator knows. A file carrying them was
// forged or damaged: reading them would put another value in their place
// (an unknown border kind keeps the old border) or a block into the map that
// the game cannot read.
bool values_in_range(const SidRecords& r) {
  const std::string& border = r[kSidBorder];
  switch (get<int>(border, 1, 4)) {
    case 0:
    case 2:
    case 3:
      break;
    case 1:
      if (!named_block(field(border, 5, 12))) return false;
      break;
    default:
      return false;
  }
  const std::string& w = r[kSidWorld];
  switch (get<int>(w, 1, 5)) {
    case 0:
      // A layer takes 20 bits from position 6 on: 8 for the width, 8 for the block, 4 for the data
      // value. The condition leaves out an incomplete layer at the end, just as the division in
      // decode_flat does: 48 bits hold the layers at 6 and 26, and 3 bits are left over.
      for (std::size_t a = 6; a + 19 <= w.size(); a += 20) {
        if (!named_block(field(w, static_cast<int>(a) + 8, static_cast<int>(a) + 15))) return false;
      }
      return true;
    case 3:
      return named_block(field(w, 14, 21));
    case 5:
      return field(w, 6, 8) <= 2 && field(w, 41, 44) <= 1;  // map type, planet type
    case 6:
      // The bridge, rail and outer block, at the positions decode_biospheres reads.
      return named_block(field(w, 11, 18)) && named_block(field(w, 19, 26)) && named_block(field(w, 31, 38));
    case 7:
      return field(w, 59, 61) <= 3;  // light source placement
    // World types above 7 also pass here; they can be opened and shown as "Unknown", and
    // apply_settings refuses them.
    default:
      return true;
  }
}

// The entries of an inventory record; nullopt when its length does not match
// its count or an entry is one the inventory could not hold.
std::optional<std::vector<InventoryItem>> decode_inventory(const std::string& r) {
  const std::size_t count = field(r, 1, kSidInventoryCountBits);
  // The length must match exactly, so every position read below lies inside the record.
  if (count > static_cast<std::size_t>(kMaxInventoryEntries) ||
      r.size() != kSidInventoryCountBits + count * kSidInventoryEntryBits) {
    return std::nullopt;
  }
  std::vector<InventoryItem> inventory;
  for (std::size_t k = 0; k < count; ++k) {
    // First position of entry k. The values stand in the record in another order than in
    // InventoryItem, so the braces below do not follow the positions. The 16-bit ones go through
    // an unsigned type first and may come out negative: 65535 becomes -1.
    const int a = static_cast<int>(kSidInventoryCountBits + 1 + k * kSidInventoryEntryBits);
    inventory.push_back({static_cast<std::int16_t>(get<std::uint16_t>(r, a + 8, a + 23)),
                         static_cast<std::int16_t>(get<std::uint16_t>(r, a + 32, a + 47)),
                         get<std::uint8_t>(r, a + 24, a + 31), get<std::uint8_t>(r, a, a + 7)});
  }
  if (has_error(check_inventory(inventory))) return std::nullopt;
  return inventory;
}

// The record is optional, so an empty one is fine. One that is present gets decoded in full and
// the result dropped; passing here is what allows apply_settings to dereference the optional
// later.
bool inventory_in_range(const SidRecords& r) {
  return r[kSidInventory].empty() || decode_inventory(r[kSidInventory]).has_value();
}

bool records_long_enough(const SidRecords& r) {
  // The highest positions read from these records by read_settings_text and apply_settings. This
  // check has to come before the range checks, which would otherwise judge zeros that the record
  // does not hold.
  if (r[kSidSeed].size() < 64 || r[kSidVersion].size() < 16 || r[kSidGeneral].size() < 72) return false;
  if (r[kSidWorld].size() < world_record_bits(get<int>(r[kSidWorld], 1, 5))) return false;
  if (r[kSidBorder].size() < border_record_bits(get<int>(r[kSidBorder], 1, 4))) return false;
  if (!r[kSidPlayer].empty() && r[kSidPlayer].size() < 148) return false;
  return true;
}

std::string map_type_text(int type) {
  // The record has five bits for the type, so numbers from 8 to 31 can arrive and fall to the
  // default.
  switch (type) {
    case 0:
      return "Flatmap";
    case 1:
      return "Original";
    case 2:
      return "Forest";
    case 3:
      return "Desert";
    case 4:
      return "Floating islands";
    case 5:
      return "Planetoids";
    case 6:
      return "BioSpheres";
    case 7:
      return "Golden Tunnels";
    default:
      return "Unknown";
  }
}

std::string border_type_text(int kind) {
  switch (kind) {
    case 0:
      return "Normal transition";
    case 1:
      return "Wall";
    case 2:
      return "Void";
    case 3:
      return "Castle Wall";
    default:
      return "Unknown";
  }
}

// The name after "Map name: " in the report below the SID, or "".
std::string report_map_name(std::string_view rest) {
  constexpr std::string_view kPrefix = "Map name: ";
  std::string_view line;
  // A line over the limit makes next_line fail and ends the search, so a name below it is not
  // found and the summary shows none.
  while (!rest.empty() && next_line(rest, line, kLoadMaxLineBytes)) {
    if (line.starts_with(kPrefix)) return std::string(line.substr(kPrefix.size()));
  }
  return "";
}

OpenResult refuse(const char* message) {
  OpenResult result;
  result.error = message;
  return result;
}

// Inflates the village-name stream into at most kLoadMaxVillageNameText bytes.
bool inflate_names(const std::vector<std::uint8_t>& packed, std::string& text) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  // One byte more than allowed tells a text of exactly the limit from a longer one. The fixed
  // buffer also bounds the memory, however much a small stream would expand to.
  text.assign(kLoadMaxVillageNameText + 1, '\0');
  // zlib declares next_in without const by default, but inflate does not write to its input.
  z.next_in = const_cast<Bytef*>(packed.data());
  z.avail_in = static_cast<uInt>(packed.size());
  z.next_out = reinterpret_cast<Bytef*>(text.data());
  z.avail_out = static_cast<uInt>(text.size());
  // Z_FINISH expects the whole stream in a single call, so any result but Z_STREAM_END means that
  // it is cut short, damaged or too long for the buffer. inflateEnd runs before the result is
  // judged, which frees the zlib state in both cases.
  int rc = inflate(&z, Z_FINISH);
  std::size_t produced = text.size() - z.avail_out;
  inflateEnd(&z);
  if (rc != Z_STREAM_END || produced > kLoadMaxVillageNameText) return false;
  text.resize(produced);
  return true;
}

bool decode_village_names(const std::string& record, std::vector<std::string>& names) {
  std::vector<std::uint8_t> packed;
  // The packed names follow the 35 bits of type and flags, and bits that do not fill a byte are
  // dropped: a record of 120 bits gives (120 - 35) / 8 = 10 bytes, with 5 bits left over. Byte k
  // starts at position 36 + 8 * k.
  const std::size_t whole_bytes = (record.size() - 35) / 8;
  packed.reserve(whole_bytes);
  for (std::size_t k = 0; k < whole_bytes; ++k) {
    int a = static_cast<int>(36 + 8 * k);
    packed.push_back(get<std::uint8_t>(record, a, a + 7));
  }
  std::string text;
  if (!inflate_names(packed, text)) return false;
  if (text.find('\0') == std::string::npos) return false;
  names.clear();
  std::size_t from = 0;
  // A zero ends each name, so "Ab\0Cd\0" gives "Ab" and "Cd". Text after the last zero is not a
  // name and is ignored, and two zeros in a row give an empty name.
  for (std::size_t zero = text.find('\0'); zero != std::string::npos; zero = text.find('\0', from)) {
    names.push_back(cut_to_chars(std::string_view(text).substr(from, zero - from), 15));
    from = zero + 1;
  }
  return true;
}

// Flat layers from the bottom; the first is "Bedrock", the others are named
// after their block.
bool decode_flat(const std::string& r, FlatmapSettings& f) {
  const std::size_t count = (r.size() - 5) / 20;
  std::vector<FlatLayer> layers;
  layers.reserve(count);
  // The record stores widths alone; each start is the sum of the widths below it. Widths of 1, 3
  // and 60 give starts of 0, 1 and 4 and leave the sum at 64 for the height check.
  std::int32_t start = 0;
  for (std::size_t k = 0; k < count; ++k) {
    int a = static_cast<int>(6 + 20 * k);
    FlatLayer layer;
    layer.start = start;
    layer.width = get<std::int32_t>(r, a, a + 7);
    layer.block = get<std::int32_t>(r, a + 8, a + 15);
    layer.block_data = get<std::uint8_t>(r, a + 16, a + 19);
    layer.name = k == 0 ? "Bedrock" : cut_to_chars(std::string(block_name_of_id(layer.block)) + " layer", 26);
    start += layer.width;
    layers.push_back(std::move(layer));
  }
  // The flat dialog keeps every layer below y 127; a file claiming more was
  // not written by this program.
  if (start > 127) return false;
  // Assigned after the height check, so a refused record leaves f as it was.
  f.layers = std::move(layers);
  return true;
}

// Covers the fixed part of the record. The village names behind it are decoded separately because
// that step can fail; values_in_range has already checked under_sand_block.
void decode_desert_flags(const std::string& r, DesertSettings& d) {
  d.oases = flag_byte(r, 6);
  d.oasis_count = get<std::int32_t>(r, 7, 13);
  d.under_sand_block = get<std::uint8_t>(r, 14, 21);
  d.shrubs = flag_byte(r, 22);
  d.cactus = flag_byte(r, 23);
  d.pyramids = flag_byte(r, 24);
  d.volcano = flag_byte(r, 25);
  d.heightmap_preview = flag_byte(r, 26);
  d.oases_preview = flag_byte(r, 27);
  d.villages_preview = flag_byte(r, 28);
  d.only_previews = flag_byte(r, 29);
  d.villages = flag_byte(r, 30);
  d.ruined = flag_byte(r, 31);
  d.normal = flag_byte(r, 32);
  d.normal_vegetation = flag_byte(r, 33);
  d.fortified = flag_byte(r, 34);
  d.hidden = flag_byte(r, 35);
}

// Each value is clamped into its range, and big oaks give way to birches
// when the two would share more than all broadleaf trees.
void decode_forest(const std::string& r, ForestSettings& f) {
  // Clamps the full number before narrowing it to a byte. The six bits of tree_density can hold
  // 0..63, for example, and end up within 1..32.
  auto clamped = [&r](int first, int last, int lo, int hi) {
    const std::uint64_t v = field(r, first, last);
    return static_cast<std::uint8_t>(
        std::clamp<std::uint64_t>(v, static_cast<std::uint64_t>(lo), static_cast<std::uint64_t>(hi)));
  };
  f.tree_density = clamped(6, 11, 1, 32);
  f.birch_percent = clamped(12, 18, 0, 100);
  f.big_percent = clamped(19, 25, 0, 100);
  f.clearings = clamped(26, 27, 0, 3);
  f.plants = flag_byte(r, 28);
  // Birches keep their share and big oaks get the rest: 70 and 50 become 70 and 30. The bytes are
  // added as int, so the sum cannot wrap.
  if (f.birch_percent + f.big_percent > 100) f.big_percent = static_cast<std::uint8_t>(100 - f.birch_percent);
}

// Each field clamped into what the dialog allows: a hand-edited SID must
// not reach the generator out of range.
void decode_islands(const std::string& r, IslandsSettings& s) {
  // Seven bits can carry up to 127 and the five of tree_density up to 31, hence the upper limits
  // of 95 and 16.
  s.island_density = std::clamp<std::uint8_t>(get<std::uint8_t>(r, 6, 12), 5, 95);
  s.tree_density = std::clamp<std::uint8_t>(get<std::uint8_t>(r, 13, 17), 0, 16);
  s.plants = flag_byte(r, 18);
  s.caves = flag_byte(r, 19);
}

void decode_planetoids(const std::string& r, PlanetoidsSettings& p) {
  // By the time apply_settings gets here, values_in_range has limited map_type to 0..2 and
  // planet_type to 0..1.
  p.map_type = get<std::uint8_t>(r, 6, 8);
  p.min_distance = get<std::uint8_t>(r, 9, 14);
  p.min_radius = get<std::uint8_t>(r, 15, 20);
  p.max_radius = get<std::uint8_t>(r, 21, 26);
  p.density = get<std::uint16_t>(r, 27, 33);
  p.ground_level = get<std::uint8_t>(r, 34, 40);
  p.planet_type = get<std::uint8_t>(r, 41, 44);
}

void decode_biospheres(const std::string& r, BiospheresSettings& b) {
  b.grid_spheres = flag_byte(r, 6);
  b.underwater = flag_byte(r, 7);
  b.skyholes = flag_byte(r, 8);
  b.land_noise = flag_byte(r, 9);
  b.make_bridges = flag_byte(r, 10);
  b.bridge_block = get<std::uint8_t>(r, 11, 18);
  b.rail_block = get<std::uint8_t>(r, 19, 26);
  b.bridge_width = get<std::uint8_t>(r, 27, 30);
  b.outer_block = get<std::uint8_t>(r, 31, 38);
  // Nine bits reach 511, too much for the byte that the neighbouring numbers use.
  b.min_distance = get<std::int32_t>(r, 39, 47);
  b.ellipsoids = flag_byte(r, 48);
  b.forest = flag_byte(r, 49);
  b.rainforest = flag_byte(r, 50);
  b.desert = flag_byte(r, 51);
  b.plains = flag_byte(r, 52);
  b.taiga = flag_byte(r, 53);
  b.ice_desert = flag_byte(r, 54);
  b.tundra = flag_byte(r, 55);
  // Bits 56 and 57 both carry nether; the later one is read last.
  b.nether = flag_byte(r, 56);
  b.nether = flag_byte(r, 57);
}

void decode_tunnels(const std::string& r, TunnelsSettings& t) {
  t.tunnel_density = get<std::uint8_t>(r, 6, 12);
  t.round_tunnels = flag_byte(r, 13);
  t.min_radius_h = get<std::int32_t>(r, 14, 18);
  t.max_radius_h = get<std::int32_t>(r, 19, 23);
  t.min_radius_v = get<std::int32_t>(r, 24, 28);
  t.max_radius_v = get<std::int32_t>(r, 29, 33);
  t.round_percent = get<std::uint8_t>(r, 34, 40);
  t.tall_grass = flag_byte(r, 41);
  t.hubs = flag_byte(r, 42);
  t.separate_systems = flag_byte(r, 43);
  t.flooded_tunnels = flag_byte(r, 44);
  t.light_sources = flag_byte(r, 45);
  t.light_density = get<std::uint8_t>(r, 46, 52);
  // The target is a copy of the present settings, so its old blocks must go before the file's are
  // added.
  t.light_blocks.clear();
  // The order is part of the file format: entry k belongs to bit 53 + k, so the bits 100001 give
  // 89 and 74. Reordering the list would change what saved files mean.
  const std::uint8_t ids[] = {89, 11, 91, 87, 50, 74};
  for (int k = 0; k < 6; ++k) {
    if (bit(r, 53 + k)) t.light_blocks.push_back(ids[k]);
  }
  t.light_placement = get<std::uint8_t>(r, 59, 61);
  t.skyholes = flag_byte(r, 62);
  t.skyhole_density = get<std::uint8_t>(r, 63, 69);
}

void decode_border(const std::string& r, BorderSettings& b) {
  const int kind = get<int>(r, 1, 4);
  // Writes only the fields of the kind found; those of the other kinds keep the values they had in
  // the settings.
  switch (kind) {
    case 0:
      b.border_kind = 0;
      break;
    case 1:
      b.border_kind = 1;
      b.wall_block = get<std::uint8_t>(r, 5, 12);
      b.wall_void = flag_byte(r, 13);
      b.wall_void_width = get<std::uint8_t>(r, 14, 19);
      b.wall_thickness = get<std::uint8_t>(r, 20, 24);
      break;
    case 2:
      b.border_kind = 2;
      b.void_width = get<std::uint8_t>(r, 5, 11);
      break;
    case 3:
      b.border_kind = 3;
      b.towers = flag_byte(r, 5);
      b.tower_type = get<std::uint8_t>(r, 6, 9);
      b.rails = flag_byte(r, 10);
      b.interior = flag_byte(r, 11);
      b.loopholes = flag_byte(r, 12);
      b.loophole_type = get<std::uint8_t>(r, 13, 16);
      b.gates = flag_byte(r, 17);
      b.gate_type = get<std::uint8_t>(r, 18, 21);
      b.castle_void = flag_byte(r, 22);
      b.castle_void_width = get<std::uint8_t>(r, 23, 29);
      break;
    default:
      break;  // a kind this program does not know: the border stays as it was
  }
}

void decode_player(const std::string& r, LevelSettings& l) {
  l.xp_level = get<std::int32_t>(r, 1, 7);
  // Stored in millionths: 500000 gives 0.5.
  l.xp_progress = static_cast<long double>(field(r, 8, 27)) / 1000000.0L;
  l.score = get<std::int32_t>(r, 28, 47);
  l.custom_position = flag_byte(r, 48);
  // x and z are 32-bit two's complement, so a stored 4294967295 is -1, while y is a plain 0..255.
  l.pos_x = static_cast<std::int32_t>(get<std::uint32_t>(r, 49, 80));
  l.pos_y = static_cast<long double>(field(r, 81, 88));
  l.pos_z = static_cast<std::int32_t>(get<std::uint32_t>(r, 89, 120));
  l.health = get<std::int32_t>(r, 121, 125);
  // Yaw and pitch are stored as a sign bit followed by a magnitude: a set bit 126 and the number
  // 90 give a yaw of -90.
  long double yaw = static_cast<long double>(field(r, 127, 135));
  l.yaw = bit(r, 126) ? -yaw : yaw;
  long double pitch = static_cast<long double>(field(r, 137, 143));
  l.pitch = bit(r, 136) ? -pitch : pitch;
  l.food_level = get<std::int32_t>(r, 144, 148);
}

}  // namespace

// Tags index the array directly, so it needs a slot 0, which the loops over the tags leave out.
static_assert(std::tuple_size_v<decltype(SidRecords::bits)> == kSidLastTag + 1, "one bit text per record tag");

bool SidRecords::complete() const {
  // Tags above 6 are optional. A set of empty records fails here, which is how apply_settings
  // recognises that no file has been opened.
  for (int tag = 1; tag <= 6; ++tag) {
    if ((*this)[tag].empty()) return false;
  }
  return true;
}

VersionColour settings_version_colour(int major, int minor, int release, const VersionInfo& running) {
  // Comes before the comparison, so 0.0.0 is red even when the running version is the same.
  if (major == 0 && minor == 0 && release == 0) return VersionColour::Red;
  std::string shown = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(release) + ".0";
  if (running.file_version == shown) return VersionColour::Green;
  auto [a, b, c, d] = parse_file_version(running.file_version);
  (void)d;
  bool newer_format = (minor == 4 && release > 1) || minor > 4;
  bool not_ahead = (minor == b && c >= release) || minor < b;
  if (a >= major && newer_format && not_ahead) return VersionColour::Olive;
  return VersionColour::Red;
}

OpenResult read_settings_text(std::string_view bytes, const VersionInfo& running) {
  std::string_view rest = bytes;
  std::string_view header;
  if (!next_line(rest, header, kLoadMaxLineBytes) || header != kSettingsHeader) {
    return refuse(kLoadNotSettingsFile);
  }
  std::string_view sid;
  if (!next_line(rest, sid, kLoadMaxLineBytes)) return refuse(kLoadCorrupted);
  // Two digits make a byte, so an odd count means that a digit was lost or added.
  if (sid.size() % 2 != 0) return refuse(kLoadCorrupted);
  for (char c : sid) {
    if (hex_value(c) < 0) return refuse(kLoadCorrupted);
  }

  // Split into records; bytes that are no known tag are skipped one by one.
  std::array<std::string_view, kSidLastTag + 1> hex_records{};
  const std::size_t n = sid.size() / 2;
  auto byte_at = [&](std::size_t d) { return hex_value(sid[2 * d]) * 16 + hex_value(sid[2 * d + 1]); };
  int last_tag = 0;
  // A record is a tag byte, a length byte and that many bytes of content; a length of 8 moves d on
  // by 10. A length beyond the end yields a shortened record, and a repeated tag replaces the
  // earlier one. The condition makes sure that the length byte exists.
  for (std::size_t d = 0; d + 1 < n;) {
    int tag = byte_at(d);
    std::size_t length = static_cast<std::size_t>(byte_at(d + 1));
    if (tag >= 1 && tag <= kSidLastTag) {
      std::size_t from = 2 * (d + 2);
      hex_records[static_cast<std::size_t>(tag)] = sid.substr(std::min(from, sid.size()), 2 * length);
      last_tag = tag;
      d += length + 2;
    } else {
      d += 1;
    }
  }
  for (int tag = 1; tag <= 6; ++tag) {
    if (hex_records[static_cast<std::size_t>(tag)].empty()) return refuse(kLoadWrongFormat);
  }
  if (last_tag != kSidChecksum) return refuse(kLoadWrongFormat);
  // The last 12 digits are the checksum record itself: tag, length and four bytes. The checksum
  // covers what stands before them. The comparison is between texts, so the case of the digits
  // counts, and the size test keeps the subtraction from wrapping.
  if (sid.size() < 12 || sid_crc_hex(sid.substr(0, sid.size() - 12)) != hex_records[kSidChecksum]) {
    return refuse(kLoadWrongChecksum);
  }

  OpenResult result;
  for (int tag = 1; tag <= kSidLastTag; ++tag) {
    result.records.bits[static_cast<std::size_t>(tag)] = hex_to_bits(hex_records[static_cast<std::size_t>(tag)]);
  }
  // Records too short for the fields read from them were not written by this
  // program; reading them would make up values.
  if (!records_long_enough(result.records) || !values_in_range(result.records) || !inventory_in_range(result.records)) {
    return refuse(kLoadWrongFormat);
  }

  const SidRecords& r = result.records;
  SettingsSummary& s = result.summary;
  // The summary needs its own copy, as sid is a view into the caller's bytes, and those of
  // read_settings_file are gone when it returns.
  s.sid = std::string(sid);
  s.seed = static_cast<std::int64_t>(bits_to_int(r[kSidSeed]));
  s.map_type = map_type_text(get<int>(r[kSidWorld], 1, 5));
  s.border_type = border_type_text(get<int>(r[kSidBorder], 1, 4));
  s.feature_types = "None";
  s.map_width = get<int>(r[kSidGeneral], 1, 12);
  s.map_length = get<int>(r[kSidGeneral], 13, 24);
  int major = get<int>(r[kSidVersion], 1, 4);
  int minor = get<int>(r[kSidVersion], 5, 10);
  int release = get<int>(r[kSidVersion], 11, 16);
  s.settings_version = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(release) + ".0";
  s.version_colour = settings_version_colour(major, minor, release, running);
  // Any colour but green asks the user first, which takes in 0.0.0, as that is red.
  s.needs_confirmation = s.settings_version == "0.0.0.0" || s.version_colour != VersionColour::Green;
  s.player_present = !r[kSidPlayer].empty();
  s.map_name = report_map_name(rest);
  return result;
}

OpenResult read_settings_file(const std::filesystem::path& path, const VersionInfo& running) {
  // Only the first two lines matter: read no more than they may take. A
  // FIFO or a device picked by mistake is refused without being opened.
  std::vector<std::uint8_t> bytes;
  try {
    // Two lines of the greatest length, each with a CR LF behind it, make 2 * kLoadMaxLineBytes +
    // 4.
    bytes = read_regular_file(path, "Can't open " + path.string(), nullptr, 2 * kLoadMaxLineBytes + 4);
  } catch (const MapReadError& e) {
    OpenResult result;
    result.error = e.what();
    // Tells a file that could not be read from one whose content was refused.
    result.io_error = true;
    return result;
  }
  return read_settings_text(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), running);
}

std::string apply_settings(const SidRecords& r, AllSettings& settings) {
  // Checked again although reading did so, because the records arrive as an argument and the
  // decoders below rely on these checks.
  if (!r.complete() || !records_long_enough(r)) return kLoadNotLoaded;
  if (!values_in_range(r) || !inventory_in_range(r)) return kLoadWrongFormat;
  // Everything is decoded into a copy first: a refusal leaves no half-loaded
  // settings behind.
  AllSettings s = settings;

  const std::string& general = r[kSidGeneral];
  const auto seed = static_cast<std::int64_t>(bits_to_int(r[kSidSeed]));
  const auto width = get<std::int32_t>(general, 1, 12);
  const auto length = get<std::int32_t>(general, 13, 24);
  const std::uint8_t populate = flag_byte(general, 26);
  const int game_type = get<int>(general, 28, 30);
  const int world_type = get<int>(r[kSidWorld], 1, 5);
  // The window's list holds three game modes and no world types past 7.
  if (game_type > 2 || world_type > 7) return kLoadWrongFormat;

  // The shared fields go into the record of every world type that has one, not just the file's
  // own, so they still hold when another type is chosen later.
  for (int type = 0; type <= 7; ++type) {
    if (MapCommon* map = s.common(type)) {
      map->map_width = width;
      map->map_length = length;
      map->seed = seed;
      map->populate = populate;
    }
  }
  // The main window's own fields, which Generate copies into the records.
  GeneralSettings& g = s.general;
  g.map_width = width;
  g.map_length = length;
  g.seed = seed;
  g.populate = populate;
  g.map_features = flag_byte(general, 27);
  g.game_type = game_type;
  g.raining = flag_byte(general, 31);
  g.rain_time = get<std::int32_t>(general, 32, 51);
  // The same rule as for the level record below: a stored 1 is read as 0 when it is not raining.
  g.thundering = g.raining != 0 ? flag_byte(general, 52) : 0;
  g.thunder_time = get<std::int32_t>(general, 53, 72);

  // Reads the same positions as the block above, so a change to the layout of the general record
  // has to be made in both.
  LevelSettings& level = s.level;
  level.random_seed = seed;
  level.map_features = flag_byte(general, 27);
  level.game_type = game_type;
  level.raining = flag_byte(general, 31);
  level.rain_time = get<std::int32_t>(general, 32, 51);
  // Thundering only while raining, as the window's Raining box enforces.
  level.thundering = level.raining != 0 ? flag_byte(general, 52) : 0;
  level.thunder_time = get<std::int32_t>(general, 53, 72);

  s.world_type = world_type;
  const std::string& world = r[kSidWorld];
  switch (static_cast<WorldType>(world_type)) {
    case WorldType::Flat:
      if (!decode_flat(world, s.flat)) return kLoadWrongFormat;
      break;
    case WorldType::Forest:
      decode_forest(world, s.forest);
      break;
    case WorldType::Desert: {
      decode_desert_flags(world, s.desert);
      if (!decode_village_names(world, s.desert.village_names)) return kLoadVillageNames;
      // The count is not stored in the file; it follows from the names.
      s.desert.village_count = static_cast<std::int32_t>(s.desert.village_names.size());
      break;
    }
    case WorldType::FloatingIslands:
      decode_islands(world, s.islands);
      break;
    case WorldType::Planetoids:
      decode_planetoids(world, s.planetoids);
      break;
    case WorldType::BioSpheres: {
      decode_biospheres(world, s.biospheres);
      // Without a biome the generator could never choose one.
      const BiospheresSettings& b = s.biospheres;
      if (!(b.forest || b.rainforest || b.desert || b.plains || b.taiga || b.ice_desert || b.tundra || b.nether)) {
        return kLoadNoBiome;
      }
      break;
    }
    case WorldType::Tunnels:
      decode_tunnels(world, s.tunnels);
      break;
    // Type 1 has nothing beyond its type number to decode.
    default:
      break;
  }
  decode_border(r[kSidBorder], s.border);
  // Without a player record the level keeps the player values it had.
  if (!r[kSidPlayer].empty()) decode_player(r[kSidPlayer], s.level);
  // A file with a player but no inventory record describes a player who
  // carries nothing.
  if (!r[kSidInventory].empty()) {
    // The optional has a value here, since inventory_in_range accepted the same record above.
    s.level.inventory = *decode_inventory(r[kSidInventory]);
  } else if (!r[kSidPlayer].empty()) {
    s.level.inventory.clear();
  }

  // The first write to the caller's settings; each refusal above returns before it.
  settings = std::move(s);
  return "";
}

OpenResult SettingsLoader::keep(OpenResult result) {
  // A good file replaces the one held, and a wrong format or checksum drops it. After other
  // errors, such as a file that cannot be opened, the earlier file can still be loaded.
  if (result.ok()) {
    records_ = result.records;
    summary_ = result.summary;
  } else if (result.error == kLoadWrongFormat || result.error == kLoadWrongChecksum) {
    clear();
  }
  return result;
}

OpenResult SettingsLoader::open(const std::filesystem::path& path) { return keep(read_settings_file(path, running_)); }

OpenResult SettingsLoader::open_text(std::string_view bytes) { return keep(read_settings_text(bytes, running_)); }

void SettingsLoader::clear() {
  records_.clear();
  summary_ = SettingsSummary{};
}

std::string SettingsLoader::load(AllSettings& settings) {
  // A success clears the records too, so the next load needs another open first.
  std::string error = apply_settings(records_, settings);
  // After a village-name error the window stays open with the file.
  if (error != kLoadVillageNames) clear();
  return error;
}

}  // namespace ardoven

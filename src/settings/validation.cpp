#include "settings/validation.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>

#include "format/modified_utf8.h"
#include "settings/block_names.h"
#include "settings/sid.h"
#include "settings/text.h"

namespace ardoven {

const std::vector<std::string_view> kFlatMaterials = {"Air",
                                                      "Stone",
                                                      "Grass",
                                                      "Dirt",
                                                      "Cobblestone",
                                                      "Wooden Plank",
                                                      "Bedrock",
                                                      "Stationary water",
                                                      "Stationary lava",
                                                      "Sand",
                                                      "Gravel",
                                                      "Gold Ore",
                                                      "Iron Ore",
                                                      "Coal Ore",
                                                      "Wood",
                                                      "Leaves",
                                                      "Sponge",
                                                      "Glass",
                                                      "Lapis Lazuli Ore",
                                                      "Lapis Lazuli Block",
                                                      "Sandstone",
                                                      "Sticky Piston",
                                                      "Cobweb",
                                                      "Piston",
                                                      "Wool",
                                                      "Gold Block",
                                                      "Iron Block",
                                                      "Double Slabs",
                                                      "Slabs",
                                                      "Brick Block",
                                                      "TNT",
                                                      "Bookshelf",
                                                      "Moss Stone",
                                                      "Obsidian",
                                                      "Diamond Ore",
                                                      "Diamond Block",
                                                      "Crafting Table",
                                                      "Redstone Ore",
                                                      "Glowing Redstone Ore",
                                                      "Ice",
                                                      "Snow Block",
                                                      "Cactus",
                                                      "Clay Block",
                                                      "Fence",
                                                      "Pumpkin",
                                                      "Netherrack",
                                                      "Soul Sand",
                                                      "Glowstone Block",
                                                      "Jack-O-Lantern",
                                                      "Hidden Silverfish",
                                                      "Stone Bricks",
                                                      "Huge Brown Mushroom",
                                                      "Huge Red Mushroom",
                                                      "Melon",
                                                      "Mycelium",
                                                      "Nether Brick",
                                                      "Nether Brick Fence"};

const std::vector<std::string_view> kWallMaterials = {"Stone",
                                                      "Dirt",
                                                      "Cobblestone",
                                                      "Wooden Plank",
                                                      "Bedrock",
                                                      "Water",
                                                      "Lava",
                                                      "Sand",
                                                      "Sandstone",
                                                      "Gravel",
                                                      "Wood",
                                                      "Leaves",
                                                      "Glass",
                                                      "Cobweb",
                                                      "Double Slabs",
                                                      "Brick Block",
                                                      "TNT",
                                                      "Moss Stone",
                                                      "Obsidian",
                                                      "Ice",
                                                      "Snow Block",
                                                      "Cactus",
                                                      "Sugar Cane",
                                                      "Fence",
                                                      "Netherrack",
                                                      "Soul Sand",
                                                      "Glowstone Block",
                                                      "Jack-O-Lantern",
                                                      "Stone Bricks",
                                                      "Iron Bars",
                                                      "Glass Pane",
                                                      "Melon",
                                                      "Nether Brick",
                                                      "Nether Brick Fence"};

const std::vector<std::string_view> kUnderSandMaterials = {"Stone",
                                                           "Dirt",
                                                           "Cobblestone",
                                                           "Wooden Plank",
                                                           "Sand",
                                                           "Gravel",
                                                           "Wood",
                                                           "Leaves",
                                                           "Sponge",
                                                           "Glass",
                                                           "Sandstone",
                                                           "Cobweb",
                                                           "Double Slabs",
                                                           "Slabs",
                                                           "Brick Block",
                                                           "TNT",
                                                           "Bookshelf",
                                                           "Moss Stone",
                                                           "Obsidian",
                                                           "Ice",
                                                           "Snow Block",
                                                           "Clay Block",
                                                           "Fence",
                                                           "Pumpkin",
                                                           "Netherrack",
                                                           "Soul Sand",
                                                           "Glowstone Block",
                                                           "Jack-O-Lantern",
                                                           "Stone Bricks",
                                                           "Melon",
                                                           "Nether Brick",
                                                           "Nether Brick Fence"};

const std::vector<std::string_view> kBridgeMaterials = {"Stone",
                                                        "Dirt",
                                                        "Grass",
                                                        "Cobblestone",
                                                        "Wooden Plank",
                                                        "Bedrock",
                                                        "Sand",
                                                        "Gravel",
                                                        "Wood",
                                                        "Leaves",
                                                        "Sponge",
                                                        "Glass",
                                                        "Sandstone",
                                                        "Double Slabs",
                                                        "Brick Block",
                                                        "TNT",
                                                        "Moss Stone",
                                                        "Obsidian",
                                                        "Snow Block",
                                                        "Ice",
                                                        "Fence",
                                                        "Pumpkin",
                                                        "Netherrack",
                                                        "Soul Sand",
                                                        "Glowstone Block",
                                                        "Jack-O-Lantern",
                                                        "Stone Bricks",
                                                        "Melon",
                                                        "Mycelium",
                                                        "Nether Brick",
                                                        "Nether Brick Fence"};

const std::vector<std::string_view> kRailMaterials = {"Stone",
                                                      "Grass",
                                                      "Dirt",
                                                      "Cobblestone",
                                                      "Wooden Plank",
                                                      "Sapling",
                                                      "Bedrock",
                                                      "Sand",
                                                      "Gravel",
                                                      "Wood",
                                                      "Leaves",
                                                      "Sponge",
                                                      "Glass",
                                                      "Sandstone",
                                                      "Cobweb",
                                                      "Dandelion",
                                                      "Rose",
                                                      "Brown Mushroom",
                                                      "Red Mushroom",
                                                      "Double Slabs",
                                                      "Slabs",
                                                      "Brick Block",
                                                      "TNT",
                                                      "Moss Stone",
                                                      "Obsidian",
                                                      "Ice",
                                                      "Snow Block",
                                                      "Sugar Cane",
                                                      "Fence",
                                                      "Pumpkin",
                                                      "Netherrack",
                                                      "Soul Sand",
                                                      "Glowstone Block",
                                                      "Jack-O-Lantern",
                                                      "Iron Bars",
                                                      "Glass Pane",
                                                      "Melon",
                                                      "Vines",
                                                      "Mycelium",
                                                      "Nether Brick",
                                                      "Nether Brick Fence"};

const std::vector<std::string_view> kOuterMaterials = {"Dirt",      "Cobblestone", "Wooden Plank", "Glass",
                                                       "Sandstone", "Cobweb",      "Moss Stone",   "Obsidian",
                                                       "Ice",       "Snow Block",  "Fence",        "Glowstone Block"};

bool block_in_list(int block, const std::vector<std::string_view>& list) {
  for (std::string_view name : list) {
    if (block_id_of_name(name) == block) return true;
  }
  return false;
}

bool has_error(const CheckMessages& messages) { return !first_error(messages).empty(); }

std::string first_error(const CheckMessages& messages) {
  for (const CheckMessage& m : messages) {
    if (m.kind == CheckKind::Error) return m.text;
  }
  return "";
}

namespace {

CheckMessages error(std::string text) { return {{CheckKind::Error, std::move(text)}}; }
void notice(CheckMessages& out, std::string text) { out.push_back({CheckKind::Notice, std::move(text)}); }

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A field that the window fills with a default when it is left empty.
std::string_view or_default(std::string_view text, std::string_view fallback) { return text.empty() ? fallback : text; }

std::string check_hours_minutes(std::string_view text, int max, const char* message, int* out) {
  text = or_default(text, "0");
  auto v = parse_integer(text);
  if (!v) return not_an_integer_message(text);
  if (*v < 0 || *v > max) return message;
  *out = static_cast<int>(*v);
  return "";
}

std::string check_weather_time(std::string_view text, const char* what, std::int32_t* out) {
  text = or_default(text, "0");
  if (!all_digits(text) || text.size() > 8) {
    return std::string("Time until ") + what + " must be a whole number of seconds of at most 8 digits";
  }
  const std::int64_t seconds = *parse_integer(text);
  if (seconds > kSidMaxWeatherTime) {
    return std::string("Time until ") + what + " must be at most " + std::to_string(kSidMaxWeatherTime) +
           " seconds (the largest the settings file can keep)";
  }
  *out = static_cast<std::int32_t>(seconds);
  return "";
}

}  // namespace

// ---- General settings ----

std::string check_map_size(std::string_view width, std::string_view length, int world_type, std::int32_t* w,
                           std::int32_t* l) {
  if (width.empty() || length.empty()) return "You entered wrong general settings";
  auto wv = parse_integer(width);
  if (!wv) return not_an_integer_message(width);
  auto lv = parse_integer(length);
  if (!lv) return not_an_integer_message(length);
  if (*wv < 6 || *wv > 1024 || *lv < 6 || *lv > 1024) return "Size of the map must be between 6 and 1024";
  if (world_type == static_cast<int>(WorldType::BioSpheres) && !(*wv >= 50 && *lv >= 50)) {
    return "Size of the BioSphere map must be greater then 50";
  }
  if (*wv % 2 != 0 || *lv % 2 != 0) return "You must enter even number in map size section";
  if (w) *w = static_cast<std::int32_t>(*wv);
  if (l) *l = static_cast<std::int32_t>(*lv);
  return "";
}

std::string check_sid(std::string_view text, std::int64_t* seed) {
  auto v = parse_integer(text);
  if (v) {
    if (seed) *seed = *v;
    return "";
  }
  // Digits (with an optional leading "-") that do not fit 64 bits.
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
  if (all_digits(digits)) {
    return "You have entered wrong SID.\r\nSID must be between -9223372036854775808 and 9223372036854775807";
  }
  return not_an_integer_message(text);
}

CheckMessages check_general(const GeneralInput& in, GeneralValues& values) {
  GeneralValues v;
  std::string message = check_map_size(in.width, in.length, in.world_type, &v.width, &v.length);
  if (message.empty()) message = check_sid(in.sid, &v.seed);
  if (message.empty()) message = check_hours_minutes(in.hours, 23, "Hours must be between 0 and 23", &v.hours);
  if (message.empty()) message = check_hours_minutes(in.minutes, 59, "Minutes must be between 0 and 59", &v.minutes);
  if (message.empty()) message = check_weather_time(in.rain_time, "rain", &v.rain_time);
  if (message.empty()) message = check_weather_time(in.thunder_time, "thunder", &v.thunder_time);
  if (!message.empty()) return error(message);
  values = v;
  return {};
}

std::string check_map_name(std::string_view name) {
  if (name.empty()) return "Map name can't be empty";
  if (name == "." || name == "..") return "Map name can't be \".\" or \"..\"";
  for (char c : name) {
    if (c == '/' || c == '\\') return "Map name can't contain path separators (\"/\" or \"\\\")";
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return "Map name can't contain control characters";
  }
  if (name.size() > 255) return "Map name is too long (at most 255 bytes)";
  // The level file stores the name as the game's modified UTF-8.
  if (!is_valid_utf8(name)) return "Map name must be valid UTF-8 text";
  return "";
}

CheckMessages change_world_type(AllSettings& s, int world_type) {
  CheckMessages out;
  s.world_type = world_type;
  if (world_type == static_cast<int>(WorldType::BioSpheres) && s.border.border_kind != 0 &&
      s.biospheres.underwater == 1) {
    s.biospheres.underwater = 0;
    s.biospheres.skyholes = 0;
    notice(out,
           "You cannot use this type of border with BioSphere underwater map.\r\nBioSphere underwater option changed "
           "to default.");
  }
  if (world_type == static_cast<int>(WorldType::Tunnels) && s.border.border_kind == 3) {
    s.border.border_kind = 0;
    notice(out,
           "You cannot use this type of border with Golden Tunnels type map\r\nBorder type changed to \"Normal "
           "transition\"");
  }
  return out;
}

// ---- Flat map layers ----

CheckMessages check_flat_layers(FlatmapSettings& flat) {
  if (flat.layers.empty()) return error("There must be at least one layer");
  if (static_cast<int>(flat.layers.size()) > kSidMaxFlatLayers) {
    return error("Too many flat map layers (" + std::to_string(flat.layers.size()) +
                 "): the settings file can hold at most " + std::to_string(kSidMaxFlatLayers) + " layers");
  }
  std::vector<FlatLayer> layers = flat.layers;
  std::int64_t start = 0;
  for (FlatLayer& layer : layers) {
    if (layer.width < 0) return error("Layer width can't be negative");
    layer.start = static_cast<std::int32_t>(start);
    start += layer.width;
    if (start > 127) return error("Width is too high for this altitude");
    // Only named blocks: the game of this format crashes on or drops the others.
    if (layer.block < 0 || layer.block >= kNamedBlockCount) {
      return error("Layer material must be a block id between 0 and " + std::to_string(kNamedBlockCount - 1));
    }
    if (layer.block_data >= block_data_count(layer.block)) {
      return error("Data value " + std::to_string(layer.block_data) + " is not available for " +
                   std::string(block_name_of_id(layer.block)));
    }
    layer.name = cut_to_chars(layer.name, 26);
  }
  flat.layers = std::move(layers);
  return {};
}

// ---- Player dialog ----

namespace {

// The player's ten values in the dialog's order; nullopt where the field's
// text is not a number.
struct PlayerNumbers {
  std::array<std::optional<long double>, 10> v;  // level, exp, score, x, y, z, food, health, yaw, pitch
};

bool whole(long double v) { return std::trunc(v) == v; }

std::string check_player_numbers(const PlayerNumbers& n) {
  struct Rule {
    bool integer;
    long double min, max;
    bool max_open;
    const char* message;
  };
  static const Rule rules[10] = {
      {true, 0, 100, false, "Level must be between 0 and 100"},
      {false, 0, 100, true, "Experience must be between 0 and 100"},
      {true, 0, 1000000, false, "Score must be between 0 and 1000000"},
      // The dialog's X and Z fields hold at most 9 digits.
      {false, -999999999, 999999999, false, "X position must be between -999999999 and 999999999"},
      {false, 1, 127, false, "Y position must be between 1 and 127"},
      {false, -999999999, 999999999, false, "Z position must be between -999999999 and 999999999"},
      {true, 0, 20, false, "Food level must be between 0 and 20"},
      {true, 0, 20, false, "Health level must be between 0 and 20"},
      {false, -360, 360, false, "Players Yaw must be between -360 and 360"},
      {false, -90, 90, false, "Players Pitch must be between -90 and 90"},
  };
  for (std::size_t i = 0; i < 10; ++i) {
    if (!n.v[i]) return "Unknown error";
    long double x = *n.v[i];
    const Rule& r = rules[i];
    bool inside = !std::isnan(x) && x >= r.min && (r.max_open ? x < r.max : x <= r.max);
    if (!inside || (r.integer && !whole(x))) return r.message;
  }
  return "";
}

std::int32_t xp_total_of(long double level, long double experience) {
  return static_cast<std::int32_t>(level * 64 + std::nearbyint(experience * 0.64L));
}

std::string decimal_text(long double v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

}  // namespace

PlayerInput player_input_of(const LevelSettings& l) {
  PlayerInput in;
  in.level = std::to_string(l.xp_level);
  in.experience = decimal_text(l.xp_progress * 100);
  in.score = std::to_string(l.score);
  in.x = decimal_text(l.pos_x);
  in.y = decimal_text(l.pos_y);
  in.z = decimal_text(l.pos_z);
  in.food_level = std::to_string(l.food_level);
  in.health = std::to_string(l.health);
  in.yaw = decimal_text(l.yaw);
  in.pitch = decimal_text(l.pitch);
  in.custom_position = l.custom_position != 0;
  return in;
}

CheckMessages check_player_input(const PlayerInput& in, LevelSettings& level) {
  // Empty fields take the values the dialog puts in when they are left.
  auto number = [](std::string_view text, std::string_view fallback, bool sign_alone_is_zero) {
    if (text.empty() || (sign_alone_is_zero && text == "-")) text = fallback;
    return parse_decimal(text);
  };
  PlayerNumbers n;
  n.v = {number(in.level, "0", false),       number(in.experience, "0", false),
         number(in.score, "0", false),       number(in.x, "0", true),
         number(in.y, "64", false),          number(in.z, "0", true),
         number(in.food_level, "20", false), number(in.health, "20", false),
         number(in.yaw, "0", true),          number(in.pitch, "0", true)};
  if (std::string message = check_player_numbers(n); !message.empty()) return error(message);
  const auto& v = n.v;
  level.xp_level = static_cast<std::int32_t>(*v[0]);
  level.xp_progress = *v[1] / 100;
  level.xp_total = xp_total_of(*v[0], *v[1]);
  level.score = static_cast<std::int32_t>(*v[2]);
  level.custom_position = in.custom_position ? 1 : 0;
  if (in.custom_position) {
    level.pos_x = *v[3];
    level.pos_y = *v[4];
    level.pos_z = *v[5];
  }
  level.food_level = static_cast<std::int32_t>(*v[6]);
  level.health = static_cast<std::int32_t>(*v[7]);
  level.yaw = *v[8];
  level.pitch = *v[9];
  return {};
}

CheckMessages check_player(LevelSettings& l) {
  PlayerNumbers n;
  n.v = {static_cast<long double>(l.xp_level),
         l.xp_progress * 100,
         static_cast<long double>(l.score),
         l.pos_x,
         l.pos_y,
         l.pos_z,
         static_cast<long double>(l.food_level),
         static_cast<long double>(l.health),
         l.yaw,
         l.pitch};
  if (std::string message = check_player_numbers(n); !message.empty()) return error(message);
  l.xp_total = xp_total_of(l.xp_level, l.xp_progress * 100);
  return {};
}

// ---- Planetoids dialog ----

PlanetoidsInput planetoids_input_of(const PlanetoidsSettings& p) {
  return {p.map_type,
          p.planet_type,
          std::to_string(p.min_distance),
          std::to_string(p.min_radius),
          std::to_string(p.max_radius),
          std::to_string(p.density),
          std::to_string(p.ground_level)};
}

CheckMessages check_planetoids_input(const PlanetoidsInput& in, PlanetoidsSettings& record) {
  auto g = parse_integer(in.ground_level);
  if (!g) return error(not_an_integer_message(in.ground_level));
  if (*g > 64) return error("Ground level must be between 0 and 64");
  if (*g < 0 && in.map_type != 0) return error("Ground level must be between 0 and 64 in that type of map");
  std::optional<std::int64_t> v[4];
  const std::string* texts[4] = {&in.min_radius, &in.max_radius, &in.min_distance, &in.density};
  for (int i = 0; i < 4; ++i) {
    v[i] = parse_integer(*texts[i]);
    if (!v[i]) return error(not_an_integer_message(*texts[i]));
  }
  // The record keeps the low bits of what was typed, as the dialog always has.
  PlanetoidsSettings p = record;
  p.map_type = static_cast<std::uint8_t>(in.map_type);
  p.planet_type = static_cast<std::uint8_t>(in.planet_type);
  p.min_radius = static_cast<std::uint8_t>(*v[0]);
  p.max_radius = static_cast<std::uint8_t>(*v[1]);
  p.min_distance = static_cast<std::uint8_t>(*v[2]);
  p.density = static_cast<std::uint16_t>(*v[3]);
  p.ground_level = static_cast<std::uint8_t>(*g);
  if (p.map_type == 0) p.ground_level = 0;

  CheckMessages out;
  if (p.density < 5) {
    p.density = 5;
    notice(out, "Planet density changed to minimum (5%)");
  } else if (p.density >= 96) {
    p.density = 95;
    notice(out, "Planet density changed to maximum (95%)");
  }
  if (p.min_radius < 5) {
    p.min_radius = 5;
    notice(out, "Minimum planet radius must be larger, than 5.\n\rChanged to minimum (5).");
  }
  // Room between the floor and the top of the map that a planet and its
  // distances must fit in.
  const int u = 131 - p.ground_level - 2 * p.min_distance;
  const int fitting = (u - 5) / 2;
  if ((u < 2 * p.max_radius || u < 2 * p.min_radius) && fitting < 1) {
    // A radius below 1 would be stored as a huge byte: refuse instead.
    return error("Planets do not fit on this map: lower the ground level or the minimum distance between planets");
  }
  if (u < 2 * p.max_radius) {
    p.max_radius = static_cast<std::uint8_t>(fitting);
    notice(out, "Maximum planet radius is too big for this settings.\r\nMaximum planet radius changed to " +
                    std::to_string(p.max_radius) + ".");
  }
  if (u < 2 * p.min_radius) {
    p.min_radius = static_cast<std::uint8_t>(fitting);
    notice(out, "Minimum planet radius is too big for this settings.\r\nMinimum planet radius changed to " +
                    std::to_string(p.min_radius) + ".");
  }
  if (p.max_radius < p.min_radius) {
    p.max_radius = p.min_radius;
    notice(out, "Maximum planet radius cannot be less, than minimum, changed to minimum (" +
                    std::to_string(p.min_radius) + ")");
  }
  if (p.min_distance < 4) {
    p.min_distance = 4;
    notice(out, "Minimum planet distance must be larger, than 4.\n\rChanged to minimum (4).");
  }
  record = p;
  return out;
}

CheckMessages check_planetoids(PlanetoidsSettings& p) { return check_planetoids_input(planetoids_input_of(p), p); }

// ---- Golden tunnels dialog ----

TunnelsInput tunnels_input_of(const TunnelsSettings& t) {
  TunnelsInput in;
  in.round_tunnels = t.round_tunnels != 0;
  in.min_radius_h = std::to_string(t.min_radius_h);
  in.max_radius_h = std::to_string(t.max_radius_h);
  in.min_radius_v = std::to_string(t.min_radius_v);
  in.max_radius_v = std::to_string(t.max_radius_v);
  in.round_percent = std::to_string(t.round_percent);
  in.light_density = std::to_string(t.light_density);
  in.tunnel_density = std::to_string(t.tunnel_density);
  in.skyhole_density = std::to_string(t.skyhole_density);
  in.light_sources = t.light_sources != 0;
  in.skyholes = t.skyholes != 0;
  return in;
}

CheckMessages check_tunnels_input(const TunnelsInput& in, TunnelsSettings& t) {
  // With round tunnels the vertical fields follow the horizontal ones.
  const std::string& min_v = in.round_tunnels ? in.min_radius_h : in.min_radius_v;
  const std::string& max_v = in.round_tunnels ? in.max_radius_h : in.max_radius_v;
  struct Field {
    const std::string* text;
    int min, max;
    const char* message;
  };
  const Field fields[] = {
      {&in.min_radius_h, 5, 30, "Tunnel radius mus be between 5 and 30"},
      {&min_v, 5, 30, "Tunnel radius mus be between 5 and 30"},
      {&in.max_radius_h, 5, 30, "Tunnel radius mus be between 5 and 30"},
      {&max_v, 5, 30, "Tunnel radius mus be between 5 and 30"},
      {&in.round_percent, 5, 95, "Percent of round tunnels must be between 5 and 95"},
      {&in.light_density, 5, 95, "Lightsource density must be between 5 and 95"},
      {&in.tunnel_density, 5, 95, "Tunnel density must be between 5 and 95"},
      {&in.skyhole_density, 5, 200, "Skyholes density must be between 5 and 200"},
  };
  std::int64_t v[8];
  for (int i = 0; i < 8; ++i) {
    auto parsed = parse_integer(*fields[i].text);
    if (!parsed) return error("You have entered wrong number");
    if (*parsed < fields[i].min || *parsed > fields[i].max) return error(fields[i].message);
    v[i] = *parsed;
  }
  // A radius is drawn below maximum - minimum, which must not be negative.
  if (v[0] > v[2] || v[1] > v[3]) return error("Minimum tunnel radius must not be greater than maximum radius");
  if (!in.skyholes && !in.light_sources) {
    return error("You must use the generation of light sourse or skyholes,\r\nor the tunnels will be pitch black.");
  }
  t.round_tunnels = in.round_tunnels ? 1 : 0;
  t.min_radius_h = static_cast<std::int32_t>(v[0]);
  t.min_radius_v = static_cast<std::int32_t>(v[1]);
  t.max_radius_h = static_cast<std::int32_t>(v[2]);
  t.max_radius_v = static_cast<std::int32_t>(v[3]);
  t.round_percent = static_cast<std::uint8_t>(v[4]);
  t.light_density = static_cast<std::uint8_t>(v[5]);
  t.tunnel_density = static_cast<std::uint8_t>(v[6]);
  t.skyhole_density = static_cast<std::uint8_t>(v[7]);
  t.light_sources = in.light_sources ? 1 : 0;
  t.skyholes = in.skyholes ? 1 : 0;
  return {};
}

CheckMessages check_tunnels(TunnelsSettings& t) {
  for (std::uint8_t id : t.light_blocks) {
    bool known = false;
    for (std::uint8_t k : kLightBlockIds) known = known || k == id;
    if (!known) return error("Light block " + std::to_string(id) + " is not one of 89, 11, 91, 87, 50, 74");
  }
  if (t.light_placement > 3) return error("Light source placement type must be between 0 and 3");
  return check_tunnels_input(tunnels_input_of(t), t);
}

// ---- BioSpheres dialog ----

CheckMessages check_biospheres_input(const BiospheresInput& in, BiospheresSettings& b, const BorderSettings& border) {
  auto width = parse_integer(in.bridge_width);
  if (!width) return error("Unknown error");
  if (*width < 4 || *width > 10) return error("Bridge width must be between 4 and 10");
  if (*width % 2 != 0) return error("Bridge width must be even number");
  // With spheres in a grid the distance field shows 150.
  auto distance = b.grid_spheres != 0 ? std::optional<std::int64_t>(150) : parse_integer(in.min_distance);
  if (!distance) return error("Unknown error");
  if (*distance < 20 || *distance > 300) return error("Distance must be between 20 and 300");
  if (!(b.forest || b.rainforest || b.desert || b.plains || b.taiga || b.ice_desert || b.tundra || b.nether)) {
    return error("You must choose to generate at least one of the biomes");
  }
  if (b.underwater != 0 && border.border_kind != 0) {
    return error("You cannot use this option with selected type of border");
  }
  CheckMessages out;
  b.bridge_width = static_cast<std::uint8_t>(*width);
  if (b.grid_spheres != 0 && (b.make_bridges == 0 || b.ellipsoids != 0 || b.min_distance != 150)) {
    notice(out, "Spheres in a grid always have bridges, a distance of 150 and no ellipsoids");
  }
  b.min_distance = static_cast<std::int32_t>(*distance);
  if (b.grid_spheres != 0) {
    b.make_bridges = 1;
    b.ellipsoids = 0;
  }
  if (b.underwater == 0) b.skyholes = 0;
  return out;
}

CheckMessages check_biospheres(BiospheresSettings& b, const BorderSettings& border) {
  if (!block_in_list(b.bridge_block, kBridgeMaterials)) return error("Bridge material is not in the bridge list");
  if (!block_in_list(b.rail_block, kRailMaterials)) return error("Bridge rail material is not in the rail list");
  if (!block_in_list(b.outer_block, kOuterMaterials)) {
    return error("Sphere outer layer material is not in the outer layer list");
  }
  return check_biospheres_input({std::to_string(b.bridge_width), std::to_string(b.min_distance)}, b, border);
}

// ---- Desert dialog ----

CheckMessages check_village_names(std::vector<std::string>& names) {
  if (names.empty()) {
    return error(
        "You can't delete the last village name.\r\nIf you don't want any villages, uncheck an option \"Generate "
        "villages\"");
  }
  if (names.size() > 40) return error("You can't add more than 40 villages");
  for (std::string& name : names) {
    if (name.empty()) return error("Name of the village can't be empty");
    for (char c : name) {
      auto u = static_cast<unsigned char>(c);
      if (u < 0x20 || u == 0x7F) return error("Village names can't contain control characters");
    }
    name = cut_to_chars(name, 15);
  }
  return {};
}

CheckMessages check_desert_input(std::string_view oasis_count, DesertSettings& d) {
  auto count = parse_integer(oasis_count);
  if (!count) return error("Unknown error");
  if (*count < 1 || *count > 100) return error("Oasis count must be between 1 and 100");
  if (!(d.ruined || d.normal || d.normal_vegetation || d.fortified || d.hidden)) {
    return error("You must choose at least one type of village");
  }
  std::vector<std::string> names = d.village_names;
  if (CheckMessages m = check_village_names(names); has_error(m)) return m;
  DesertSettings probe = d;
  probe.village_names = names;
  if (pack_village_names(names).size() > static_cast<std::size_t>(kSidMaxVillageNameBytes)) {
    AllSettings all;
    all.desert = probe;
    return error(check_sid_limits_for(all, static_cast<int>(WorldType::Desert)));
  }
  d.oasis_count = static_cast<std::int32_t>(*count);
  d.village_names = std::move(names);
  d.village_count = static_cast<std::int32_t>(d.village_names.size());
  return {};
}

CheckMessages check_desert(DesertSettings& d) {
  if (!block_in_list(d.under_sand_block, kUnderSandMaterials)) {
    return error("Block material under the sand is not in the list");
  }
  return check_desert_input(std::to_string(d.oasis_count), d);
}

// ---- Border dialog ----

BorderInput border_input_of(const BorderSettings& b) {
  return {std::to_string(b.wall_thickness), std::to_string(b.void_width), std::to_string(b.wall_void_width),
          std::to_string(b.castle_void_width)};
}

CheckMessages check_border_input(const BorderInput& in, const BorderSettings& chosen, AllSettings& s) {
  struct Field {
    const std::string* text;
    int min, max;
    std::string message;
  };
  // The void widths go no higher than the settings file keeps (6 bits for
  // the wall's, 7 for the others), so that the file reproduces the map.
  const std::string wall_void = std::to_string(kSidMaxWallVoidWidth);
  const std::string void_max = std::to_string(kSidMaxVoidWidth);
  const Field fields[] = {
      {&in.wall_thickness, 1, 16, "Wall thickness must be between 1 and 16"},
      {&in.void_width, 1, kSidMaxVoidWidth, "Void thickness must be between 1 and " + void_max},
      {&in.wall_void_width, 1, kSidMaxWallVoidWidth, "Void thickness must be between 1 and " + wall_void},
      {&in.castle_void_width, 1, kSidMaxVoidWidth,
       "Void thickness behind a castle wall must be between 1 and " + void_max},
  };
  std::int64_t v[4];
  for (int i = 0; i < 4; ++i) {
    auto parsed = parse_integer(*fields[i].text);
    if (!parsed) return error("You have entered wrong number");
    if (*parsed < fields[i].min || *parsed > fields[i].max) return error(fields[i].message);
    v[i] = *parsed;
  }
  if (chosen.border_kind > 3) return error("Border type must be between 0 and 3");
  if (s.world_type == static_cast<int>(WorldType::Tunnels) && chosen.border_kind == 3) {
    return error("You cannot use this type of border with Golden Tunnels type map");
  }
  BorderSettings b = chosen;
  b.wall_thickness = static_cast<std::uint8_t>(v[0]);
  b.void_width = static_cast<std::uint8_t>(v[1]);
  b.wall_void_width = static_cast<std::uint8_t>(v[2]);
  b.castle_void_width = static_cast<std::uint8_t>(v[3]);
  s.border = b;
  CheckMessages out;
  if (b.border_kind != 0 && s.biospheres.underwater == 1) {
    s.biospheres.underwater = 0;
    s.biospheres.skyholes = 0;
    notice(out,
           "You cannot use this type of border with BioSpheres underwater option.\r\nBioSphere underwater option "
           "changed to default.");
  }
  return out;
}

CheckMessages check_border(AllSettings& s) {
  if (!block_in_list(s.border.wall_block, kWallMaterials)) return error("Wall material is not in the wall list");
  BorderSettings chosen = s.border;
  return check_border_input(border_input_of(s.border), chosen, s);
}

CheckMessages check_all(AllSettings& s) {
  CheckMessages out;
  auto add = [&out](CheckMessages m) {
    out.insert(out.end(), m.begin(), m.end());
    return !has_error(out);
  };
  switch (static_cast<WorldType>(s.world_type)) {
    case WorldType::Flat:
      if (!add(check_flat_layers(s.flat))) return out;
      break;
    case WorldType::Original:
      break;
    case WorldType::Desert:
      if (!add(check_desert(s.desert))) return out;
      break;
    case WorldType::Planetoids:
      if (!add(check_planetoids(s.planetoids))) return out;
      break;
    case WorldType::BioSpheres:
      if (!add(check_biospheres(s.biospheres, s.border))) return out;
      break;
    case WorldType::Tunnels:
      if (!add(check_tunnels(s.tunnels))) return out;
      break;
    default:
      add(error("Not ready yet"));
      return out;
  }
  if (!add(check_border(s))) return out;
  if (!add(check_player(s.level))) return out;
  if (std::string limit = check_sid_limits_for(s, s.world_type); !limit.empty()) add(error(limit));
  return out;
}

}  // namespace ardoven

/*
 * Sets single settings from text, by field name, and lists the names for help. A static table
 * gives each field its record, its description and a setter; small factories build setters for
 * integers, flags, decimals, blocks and choices, while lists and names have setters of their own.
 * set_field_assignment splits FIELD=VALUE, set_field finds the table entry, using the world type
 * where a name occurs in several records, and runs its setter. An empty string means success;
 * otherwise the text says what is wrong. Many setters test only what the member can hold and leave
 * narrower ranges to record checks such as check_player.
 */
#include "settings/field_access.h"

#include <functional>
#include <limits>
#include <optional>

#include "settings/block_names.h"
#include "settings/sid.h"
#include "settings/text.h"
#include "settings/validation.h"

namespace ardoven {

namespace {

// Groups the fields for help and for qualified names. It does not decide where a value goes:
// game_type is listed under Level but its setter writes to the general settings, as do the Map
// fields.
enum class Rec { Level, Border, Map, Flat, Forest, Desert, Islands, Planetoids, Biospheres, Tunnels };

// These names are also what a user types before the dot, so changing one changes which qualified
// names set_field accepts.
std::string_view rec_name(Rec r) {
  switch (r) {
    case Rec::Level:
      return "level";
    case Rec::Border:
      return "border";
    case Rec::Map:
      return "map";
    case Rec::Flat:
      return "flat";
    case Rec::Forest:
      return "forest";
    case Rec::Desert:
      return "desert";
    case Rec::Islands:
      return "islands";
    case Rec::Planetoids:
      return "planetoids";
    case Rec::Biospheres:
      return "biospheres";
    case Rec::Tunnels:
      return "tunnels";
  }
  // Reached only for a value outside the enumerators; with no default case, compilers can warn
  // when a new enumerator lacks a name.
  return "";
}

// Used to choose between fields of the same name: tree_density exists for Forest and Islands, and
// world type 4 selects Islands. The -1 marks records tied to no single world type; their fields
// are found by a unique or qualified name instead.
int rec_world_type(Rec r) {
  switch (r) {
    case Rec::Flat:
      return 0;
    case Rec::Forest:
      return 2;
    case Rec::Desert:
      return 3;
    case Rec::Islands:
      return 4;
    case Rec::Planetoids:
      return 5;
    case Rec::Biospheres:
      return 6;
    case Rec::Tunnels:
      return 7;
    default:
      return -1;
  }
}

// A setter gets the settings, the chosen world type and the value text, and
// returns "" or what is wrong with the value.
using Setter = std::function<std::string(AllSettings&, int, std::string_view)>;

// The views point at string literals of the table, which live as long as the program.
struct Field {
  std::string_view name;
  Rec rec;
  std::string_view description;
  Setter set;
};

// Folds ASCII capitals and turns spaces and hyphens into underscores, so "Normal transition",
// "normal-transition" and "NORMAL_TRANSITION" compare equal. Outer spaces become underscores too,
// so trim first where they should not count.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == ' ' || c == '-') c = '_';
  }
  return out;
}

// Removes spaces only; tabs and line breaks stay.
std::string trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

std::string bad_value(std::string_view value, std::string_view expected) {
  return "Bad value \"" + std::string(value) + "\": expected " + std::string(expected);
}

// Gives nullopt both for text that is no integer and for a number outside lo..hi, so callers
// report the two alike.
std::optional<std::int64_t> integer_in(std::string_view value, std::int64_t lo, std::int64_t hi) {
  auto v = parse_integer(value);
  if (!v || *v < lo || *v > hi) return std::nullopt;
  return v;
}

std::string range_text(std::int64_t lo, std::int64_t hi) {
  return "a whole number between " + std::to_string(lo) + " and " + std::to_string(hi);
}

// Member of the record a setter works on.
template <typename R>
using RecordOf = R& (*)(AllSettings&);

// Without explicit limits the member's own type sets them, so a byte refuses 256 instead of
// storing 0. Explicit limits must lie within that type, or the cast would change the value. The
// range in a field's description is not tested here: score takes 2000000, and check_player is what
// refuses it.
template <typename R, typename T>
Setter integer(RecordOf<R> record, T R::*member, std::int64_t lo = std::numeric_limits<T>::min(),
               std::int64_t hi = std::numeric_limits<T>::max()) {
  // Everything is captured by copy, since the returned setter outlives this call and sits in the
  // static table.
  return [=](AllSettings& s, int, std::string_view value) -> std::string {
    auto v = integer_in(value, lo, hi);
    if (!v) return bad_value(value, range_text(lo, hi));
    record(s).*member = static_cast<T>(*v);
    return "";
  };
}

// Case is folded but spaces are not trimmed, so " yes" is refused.
std::optional<std::uint8_t> parse_bool(std::string_view value) {
  std::string v = lower(value);
  if (v == "1" || v == "true" || v == "yes" || v == "on") return 1;
  if (v == "0" || v == "false" || v == "no" || v == "off") return 0;
  return std::nullopt;
}

template <typename R>
Setter boolean(RecordOf<R> record, std::uint8_t R::*member) {
  return [=](AllSettings& s, int, std::string_view value) -> std::string {
    auto v = parse_bool(value);
    if (!v) return bad_value(value, "1 or 0 (true/false, yes/no, on/off)");
    record(s).*member = *v;
    return "";
  };
}

// Range limits are not applied here: any number parse_decimal accepts is stored, and a yaw or
// pitch out of range is left to check_player.
template <typename R>
Setter decimal(RecordOf<R> record, long double R::*member) {
  return [=](AllSettings& s, int, std::string_view value) -> std::string {
    auto v = parse_decimal(value);
    if (!v) return bad_value(value, "a decimal number (\".\" or \",\" as the decimal point)");
    record(s).*member = *v;
    return "";
  };
}

// A block by id or by name; only the named blocks (ids 0..115): the game of
// this format crashes on or drops the others.
std::optional<std::uint8_t> parse_block(std::string_view value) {
  std::string text = trim(value);
  // Numbers come first; one outside the named ids falls through to the name lookup and is refused
  // there unless a block bears that name.
  if (auto v = integer_in(text, 0, kNamedBlockCount - 1)) return static_cast<std::uint8_t>(*v);
  std::uint8_t id = block_id_of_name(text);
  if (id == kNoBlock) return std::nullopt;
  return id;
}

// Accepts every named block. Whether it belongs to a narrower list, such as the wall or bridge
// materials, is not tested here.
template <typename R, typename T>
Setter block(RecordOf<R> record, T R::*member) {
  return [=](AllSettings& s, int, std::string_view value) -> std::string {
    auto v = parse_block(value);
    if (!v) return bad_value(value, "a block id 0..115 or a block name such as \"Stone\"");
    record(s).*member = static_cast<T>(*v);
    return "";
  };
}

// An index into a list of choices, by number or by name.
template <typename R, typename T>
Setter choice(RecordOf<R> record, T R::*member, std::vector<std::string_view> names) {
  // The closure keeps its own copy of the list; the views in it must point to text that lasts as
  // long as the setter, as the table's literals do.
  return [=](AllSettings& s, int, std::string_view value) -> std::string {
    // Trimming has to come first, because lower would turn outer spaces into underscores.
    std::string key = lower(trim(value));
    std::optional<std::int64_t> index = integer_in(key, 0, static_cast<std::int64_t>(names.size()) - 1);
    // Runs only while no index is found, so a valid number wins over a name. For border_kind, "3"
    // is taken at once, and "castle wall" becomes castle_wall, which equals the folded fourth
    // name, index 3.
    for (std::size_t i = 0; i < names.size() && !index; ++i) {
      if (lower(names[i]) == key) index = static_cast<std::int64_t>(i);
    }
    if (!index) {
      // For game_type this reads "one of 0 Survival, 1 Creative, 2 Hardcore".
      std::string expected = "one of";
      for (std::size_t i = 0; i < names.size(); ++i) {
        expected += (i ? ", " : " ") + std::to_string(i) + " " + std::string(names[i]);
      }
      return bad_value(value, expected);
    }
    record(s).*member = static_cast<T>(*index);
    return "";
  };
}

// Keeps empty parts: "a,,b" gives three, "a," gives two and an empty text gives one empty part, so
// the result is never empty. The parts are views into `text` and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  while (true) {
    std::size_t at = text.find(separator, from);
    parts.push_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) break;
    from = at + 1;
  }
  return parts;
}

// These are plain functions so that a setter can hold one as a RecordOf pointer and find its
// record in whichever AllSettings it is later given.
LevelSettings& level_of(AllSettings& s) { return s.level; }
GeneralSettings& general_of(AllSettings& s) { return s.general; }
BorderSettings& border_of(AllSettings& s) { return s.border; }
ForestSettings& forest_of(AllSettings& s) { return s.forest; }
DesertSettings& desert_of(AllSettings& s) { return s.desert; }
IslandsSettings& islands_of(AllSettings& s) { return s.islands; }
PlanetoidsSettings& planetoids_of(AllSettings& s) { return s.planetoids; }
BiospheresSettings& biospheres_of(AllSettings& s) { return s.biospheres; }
TunnelsSettings& tunnels_of(AllSettings& s) { return s.tunnels; }

// Builds the new layers on a copy and replaces s.flat only after every entry and the whole list
// have passed, so a bad entry leaves the old layers. "1:7,60:1" gives a layer of width 1 with
// block 7, then one of width 60 with block 1. An empty value is refused, since split still returns
// one entry, and that has no block.
std::string set_layers(AllSettings& s, int, std::string_view value) {
  FlatmapSettings flat = s.flat;
  flat.layers.clear();
  for (std::string_view entry : split(value, ',')) {
    auto parts = split(entry, ':');
    if (parts.size() < 2 || parts.size() > 3) {
      return bad_value(entry, "a layer as width:block or width:block:data, layers separated by \",\"");
    }
    auto width = integer_in(trim(parts[0]), 1, 127);
    if (!width) return bad_value(parts[0], "a layer width between 1 and 127");
    auto id = parse_block(parts[1]);
    if (!id) return bad_value(parts[1], "a block id 0..115 or a block name such as \"Stone\"");
    std::int64_t data = 0;
    if (parts.size() == 3) {
      auto d = integer_in(trim(parts[2]), 0, 15);
      if (!d) return bad_value(parts[2], "a data value between 0 and 15");
      data = *d;
    }
    FlatLayer layer;
    layer.width = static_cast<std::int32_t>(*width);
    layer.block = *id;
    layer.block_data = static_cast<std::uint8_t>(data);
    // Block 7 is called Bedrock only as the bottom layer, which is why this must run before the
    // push_back; higher up it gets the block's name followed by "layer".
    layer.name = flat.layers.empty() && *id == 7 ? "Bedrock" : std::string(block_name_of_id(*id)) + " layer";
    flat.layers.push_back(std::move(layer));
  }
  CheckMessages checks = check_flat_layers(flat);
  // Only an error stops the change; messages of other kinds are not passed on.
  if (has_error(checks)) return first_error(checks);
  s.flat = std::move(flat);
  return "";
}

// Names are taken as typed: in "A, B" the second keeps its leading space. An empty value gives one
// empty name, which is left to check_village_names.
std::string set_village_names(AllSettings& s, int, std::string_view value) {
  std::vector<std::string> names;
  for (std::string_view name : split(value, ',')) names.emplace_back(name);
  CheckMessages checks = check_village_names(names);
  if (has_error(checks)) return first_error(checks);
  // The limit is tested on default settings that hold the new names, so other values in `s` cannot
  // influence the answer.
  AllSettings probe;
  probe.desert.village_names = names;
  if (std::string limit = check_sid_limits_for(probe, static_cast<int>(WorldType::Desert)); !limit.empty()) {
    return limit;
  }
  s.desert.village_names = std::move(names);
  // Counted on the stored list because `names` has been moved from; the count must follow the
  // list.
  s.desert.village_count = static_cast<std::int32_t>(s.desert.village_names.size());
  return "";
}

std::string set_light_blocks(AllSettings& s, int, std::string_view value) {
  std::vector<std::uint8_t> ids;
  // A blank value clears the list. Without this test split would return one empty part, which
  // would then be looked up as a block.
  if (!trim(value).empty()) {
    for (std::string_view part : split(value, ',')) {
      auto id = parse_block(part);
      bool known = false;
      // `id` is tested before it is read, so a part that is no block at all ends in the same
      // message as a block outside the list.
      for (std::uint8_t k : kLightBlockIds) known = known || (id && *id == k);
      if (!known) return bad_value(part, "light blocks among 89, 11, 91, 87, 50, 74 (ids or names)");
      // Order and repeats are kept as given.
      ids.push_back(*id);
    }
  }
  s.tunnels.light_blocks = std::move(ids);
  return "";
}

// An empty value clears the inventory, as parse_inventory reads it as the empty one.
std::string set_inventory(AllSettings& s, int, std::string_view value) {
  return parse_inventory(value, s.level.inventory);
}

std::string set_map_name(AllSettings& s, int, std::string_view value) {
  if (std::string message = check_map_name(value); !message.empty()) return message;
  s.general.map_name = std::string(value);
  return "";
}

// The main window's map size, seed and populate option: Generate copies them
// into the chosen world type's record.
Setter general_integer(std::int32_t GeneralSettings::*member, std::int64_t lo, std::int64_t hi) {
  // The table passes 0..4095 for the map size, wider than the described even 6..1024, so this
  // setter is not where evenness or the narrower range is tested.
  return [=](AllSettings& s, int, std::string_view value) -> std::string {
    auto v = integer_in(value, lo, hi);
    if (!v) return bad_value(value, range_text(lo, hi));
    s.general.*member = static_cast<std::int32_t>(*v);
    return "";
  };
}

std::string set_seed(AllSettings& s, int, std::string_view value) {
  std::int64_t seed = 0;
  // check_sid both judges the text and delivers the number; the local variable keeps a refused
  // text from reaching the settings.
  if (std::string message = check_sid(value, &seed); !message.empty()) return message;
  s.general.seed = seed;
  return "";
}

std::string set_populate(AllSettings& s, int, std::string_view value) {
  auto v = parse_bool(value);
  if (!v) return bad_value(value, "1 or 0 (true/false, yes/no, on/off)");
  s.general.populate = *v;
  return "";
}

// The extra member argument keeps this from being a Setter itself, so the table wraps it in a
// lambda for each of the two timers.
std::string set_weather_time(std::int32_t GeneralSettings::*member, AllSettings& s, std::string_view value) {
  auto v = integer_in(value, 0, kSidMaxWeatherTime);
  if (!v) {
    return bad_value(value, "a whole number of seconds, at most " + std::to_string(kSidMaxWeatherTime) +
                                " (the largest the settings file can keep)");
  }
  s.general.*member = static_cast<std::int32_t>(*v);
  return "";
}

// Built on the first call and not changed afterwards, so set_field can keep pointers to entries.
// Names may repeat across records, as tree_density, plants, min_distance and skyholes do, but a
// name must be unique within its record, because a qualified name relies on it.
const std::vector<Field>& fields() {
  using L = LevelSettings;
  using G = GeneralSettings;
  using B = BorderSettings;
  using F = ForestSettings;
  using D = DesertSettings;
  using I = IslandsSettings;
  using P = PlanetoidsSettings;
  using S = BiospheresSettings;
  using T = TunnelsSettings;
  // A row names the record its user sees, while its setter decides where the value lands. The
  // tunnel radii and the sphere distance get explicit limits looser than their descriptions; for
  // the radii, check_tunnels_input applies 5..30. Row order is also the order of the help list.
  static const std::vector<Field> table = {
      // Main window and player (level).
      {"map_name", Rec::Level, "map name: the map folder's name", set_map_name},
      {"game_type", Rec::Level, "game mode: 0 Survival, 1 Creative, 2 Hardcore",
       choice<G>(general_of, &G::game_type, {"Survival", "Creative", "Hardcore"})},
      {"map_features", Rec::Level, "set the option \"Generate structures\" (0/1)",
       boolean<G>(general_of, &G::map_features)},
      {"raining", Rec::Level, "raining (0/1)", boolean<G>(general_of, &G::raining)},
      {"rain_time", Rec::Level, "seconds until rain starts or stops, 0..1048575",
       [](AllSettings& s, int, std::string_view v) { return set_weather_time(&G::rain_time, s, v); }},
      {"thundering", Rec::Level, "thundering (0/1; only while raining)", boolean<G>(general_of, &G::thundering)},
      {"thunder_time", Rec::Level, "seconds until thunder starts or stops, 0..1048575",
       [](AllSettings& s, int, std::string_view v) { return set_weather_time(&G::thunder_time, s, v); }},
      {"xp_level", Rec::Level, "player's experience level, 0..100", integer<L>(level_of, &L::xp_level)},
      {"xp_progress", Rec::Level, "progress to the next level, 0 to below 1", decimal<L>(level_of, &L::xp_progress)},
      {"score", Rec::Level, "player's total score, 0..1000000", integer<L>(level_of, &L::score)},
      {"health", Rec::Level, "player's health, 0..20", integer<L>(level_of, &L::health)},
      {"food_level", Rec::Level, "player's food level, 0..20", integer<L>(level_of, &L::food_level)},
      {"yaw", Rec::Level, "line of sight yaw in degrees, -360..360", decimal<L>(level_of, &L::yaw)},
      {"pitch", Rec::Level, "line of sight pitch in degrees, -90..90", decimal<L>(level_of, &L::pitch)},
      {"custom_position", Rec::Level, "place the player at pos_x/pos_y/pos_z (0/1)",
       boolean<L>(level_of, &L::custom_position)},
      {"pos_x", Rec::Level, "player position x", decimal<L>(level_of, &L::pos_x)},
      {"pos_y", Rec::Level, "player position y, 1..127", decimal<L>(level_of, &L::pos_y)},
      {"pos_z", Rec::Level, "player position z", decimal<L>(level_of, &L::pos_z)},
      {"inventory", Rec::Level,
       "player's starting inventory: SLOT:ITEM[:COUNT[:DAMAGE]],... with ITEM an id or a name (slots 0..35, "
       "100..103 boots to helmet; empty for none), e.g. 0:Stone Pickaxe,1:torch:16",
       set_inventory},
      // Fields of every world type's record.
      {"map_width", Rec::Map, "map size along x in chunks, even, 6..1024",
       general_integer(&GeneralSettings::map_width, 0, 4095)},
      {"map_length", Rec::Map, "map size along z in chunks, even, 6..1024",
       general_integer(&GeneralSettings::map_length, 0, 4095)},
      {"seed", Rec::Map, "the map seed (SID), a 64-bit whole number", set_seed},
      {"populate", Rec::Map, "leave the chunks for the game to populate (0/1)", set_populate},
      // Border.
      {"border_kind", Rec::Border, "border: 0 Normal transition, 1 Wall, 2 Void, 3 Castle Wall",
       choice<B>(border_of, &B::border_kind, {"Normal transition", "Wall", "Void", "Castle Wall"})},
      {"wall_block", Rec::Border, "wall material (id or name from the wall list)", block<B>(border_of, &B::wall_block)},
      {"wall_thickness", Rec::Border, "wall thickness in blocks, 1..16", integer<B>(border_of, &B::wall_thickness)},
      {"wall_void_width", Rec::Border, "void behind the wall in chunks, 1..63",
       integer<B>(border_of, &B::wall_void_width)},
      {"wall_void", Rec::Border, "void behind the wall (0/1)", boolean<B>(border_of, &B::wall_void)},
      {"void_width", Rec::Border, "width of the Void border in chunks, 1..127", integer<B>(border_of, &B::void_width)},
      {"towers", Rec::Border, "castle wall: generate towers (0/1)", boolean<B>(border_of, &B::towers)},
      {"tower_type", Rec::Border, "castle wall: tower type, 0 Square",
       choice<B>(border_of, &B::tower_type, {"Square"})},
      {"interior", Rec::Border, "castle wall: generate interior (0/1)", boolean<B>(border_of, &B::interior)},
      {"rails", Rec::Border, "castle wall: rails around the map (0/1)", boolean<B>(border_of, &B::rails)},
      {"loopholes", Rec::Border, "castle wall: generate loopholes (0/1)", boolean<B>(border_of, &B::loopholes)},
      {"loophole_type", Rec::Border, "castle wall: loopholes 0 Line, 1 Cross, 2 Square",
       choice<B>(border_of, &B::loophole_type, {"Line", "Cross", "Square"})},
      {"gates", Rec::Border, "castle wall: generate gates (0/1)", boolean<B>(border_of, &B::gates)},
      {"gate_type", Rec::Border, "castle wall: gates 0 Bars gate, 1 Razdvizhnie, 2 Doors",
       choice<B>(border_of, &B::gate_type, {"Bars gate", "Razdvizhnie", "Doors"})},
      {"castle_void", Rec::Border, "castle wall: void behind the wall (0/1)", boolean<B>(border_of, &B::castle_void)},
      {"castle_void_width", Rec::Border, "castle wall: void width in chunks, 1..127",
       integer<B>(border_of, &B::castle_void_width)},
      // Flat map.
      {"layers", Rec::Flat, "layers from the bottom: width:block[:data],... e.g. 1:7,60:1,3:3,1:2", set_layers},
      // Forest map.
      {"tree_density", Rec::Forest, "tree attempts per chunk, 1..32", integer<F>(forest_of, &F::tree_density)},
      {"birch_percent", Rec::Forest, "birches among broadleaf trees in percent, 0..100",
       integer<F>(forest_of, &F::birch_percent)},
      {"big_percent", Rec::Forest, "big oaks among broadleaf trees in percent, 0..100 (with birches at most 100)",
       integer<F>(forest_of, &F::big_percent)},
      {"clearings", Rec::Forest, "clearings: 0 None, 1 Few, 2 Some, 3 Many",
       choice<F>(forest_of, &F::clearings, {"None", "Few", "Some", "Many"})},
      {"plants", Rec::Forest, "generate tall grass and flowers (0/1)", boolean<F>(forest_of, &F::plants)},
      // Desert.
      {"cactus", Rec::Desert, "generate cactus (0/1)", boolean<D>(desert_of, &D::cactus)},
      {"shrubs", Rec::Desert, "generate shrubs (0/1)", boolean<D>(desert_of, &D::shrubs)},
      {"oases", Rec::Desert, "generate oases (0/1)", boolean<D>(desert_of, &D::oases)},
      {"oasis_count", Rec::Desert, "number of oases, 1..100", integer<D>(desert_of, &D::oasis_count)},
      {"pyramids", Rec::Desert, "generate pyramids (0/1; stored only)", boolean<D>(desert_of, &D::pyramids)},
      {"volcano", Rec::Desert, "generate volcanoes (0/1; stored only)", boolean<D>(desert_of, &D::volcano)},
      {"heightmap_preview", Rec::Desert, "generate the height-map preview (0/1)",
       boolean<D>(desert_of, &D::heightmap_preview)},
      {"oases_preview", Rec::Desert, "preview: show oases (0/1)", boolean<D>(desert_of, &D::oases_preview)},
      {"villages_preview", Rec::Desert, "preview: show villages (0/1)", boolean<D>(desert_of, &D::villages_preview)},
      {"only_previews", Rec::Desert, "generate only the previews, no regions (0/1)",
       boolean<D>(desert_of, &D::only_previews)},
      {"villages", Rec::Desert, "generate villages (0/1)", boolean<D>(desert_of, &D::villages)},
      {"under_sand_block", Rec::Desert, "block under the sand (id or name)", block<D>(desert_of, &D::under_sand_block)},
      {"village_names", Rec::Desert, "village names separated by \",\" (1..40 names of up to 15 characters)",
       set_village_names},
      {"ruined", Rec::Desert, "village type ruined (0/1)", boolean<D>(desert_of, &D::ruined)},
      {"normal", Rec::Desert, "village type normal (0/1)", boolean<D>(desert_of, &D::normal)},
      {"normal_vegetation", Rec::Desert, "village type normal with vegetation (0/1)",
       boolean<D>(desert_of, &D::normal_vegetation)},
      {"fortified", Rec::Desert, "village type fortified (0/1)", boolean<D>(desert_of, &D::fortified)},
      {"hidden", Rec::Desert, "village type hidden (0/1)", boolean<D>(desert_of, &D::hidden)},
      // Floating islands.
      {"island_density", Rec::Islands, "islands density in percent, 5..95", integer<I>(islands_of, &I::island_density)},
      {"tree_density", Rec::Islands, "tree attempts per chunk, 0..16", integer<I>(islands_of, &I::tree_density)},
      {"plants", Rec::Islands, "generate tall grass and flowers (0/1)", boolean<I>(islands_of, &I::plants)},
      {"caves", Rec::Islands, "generate caves (0/1)", boolean<I>(islands_of, &I::caves)},
      // Planetoids.
      {"planet_type", Rec::Planetoids, "planet shape: 0 Sphere, 1 Cube",
       choice<P>(planetoids_of, &P::planet_type, {"Sphere", "Cube"})},
      {"map_type", Rec::Planetoids, "below the planets: 0 Open sky, 1 Water below, 2 Lava below",
       choice<P>(planetoids_of, &P::map_type, {"Open sky", "Water below", "Lava below"})},
      {"min_radius", Rec::Planetoids, "minimum planet radius, at least 5", integer<P>(planetoids_of, &P::min_radius)},
      {"max_radius", Rec::Planetoids, "maximum planet radius (exclusive)", integer<P>(planetoids_of, &P::max_radius)},
      {"min_distance", Rec::Planetoids, "minimum distance between planets, at least 4",
       integer<P>(planetoids_of, &P::min_distance)},
      {"density", Rec::Planetoids, "planets density in percent, 5..95", integer<P>(planetoids_of, &P::density)},
      {"ground_level", Rec::Planetoids, "height of the floor under water or lava, 0..64",
       integer<P>(planetoids_of, &P::ground_level)},
      // BioSpheres.
      {"grid_spheres", Rec::Biospheres, "original generator: spheres in a grid (0/1)",
       boolean<S>(biospheres_of, &S::grid_spheres)},
      {"underwater", Rec::Biospheres, "underwater map (0/1; only with Normal transition)",
       boolean<S>(biospheres_of, &S::underwater)},
      {"skyholes", Rec::Biospheres, "generate skyholes (0/1; only underwater)",
       boolean<S>(biospheres_of, &S::skyholes)},
      {"land_noise", Rec::Biospheres, "hilly ground inside spheres (0/1)", boolean<S>(biospheres_of, &S::land_noise)},
      {"make_bridges", Rec::Biospheres, "generate bridges (0/1)", boolean<S>(biospheres_of, &S::make_bridges)},
      {"bridge_block", Rec::Biospheres, "bridge material (id or name from the bridge list)",
       block<S>(biospheres_of, &S::bridge_block)},
      {"rail_block", Rec::Biospheres, "bridge rail material (id or name from the rail list)",
       block<S>(biospheres_of, &S::rail_block)},
      {"bridge_width", Rec::Biospheres, "bridge width, even, 4..10", integer<S>(biospheres_of, &S::bridge_width)},
      {"outer_block", Rec::Biospheres, "sphere outer layer material (id or name)",
       block<S>(biospheres_of, &S::outer_block)},
      {"min_distance", Rec::Biospheres, "minimum distance between spheres, 20..300",
       integer<S>(biospheres_of, &S::min_distance, 0, 100000)},
      {"ellipsoids", Rec::Biospheres, "ellipsoid spheres (0/1)", boolean<S>(biospheres_of, &S::ellipsoids)},
      {"forest", Rec::Biospheres, "biome Forest (0/1)", boolean<S>(biospheres_of, &S::forest)},
      {"rainforest", Rec::Biospheres, "biome Rainforest (0/1)", boolean<S>(biospheres_of, &S::rainforest)},
      {"desert", Rec::Biospheres, "biome Desert (0/1)", boolean<S>(biospheres_of, &S::desert)},
      {"plains", Rec::Biospheres, "biome Plains (0/1)", boolean<S>(biospheres_of, &S::plains)},
      {"taiga", Rec::Biospheres, "biome Taiga (0/1)", boolean<S>(biospheres_of, &S::taiga)},
      {"ice_desert", Rec::Biospheres, "biome Ice Desert (0/1)", boolean<S>(biospheres_of, &S::ice_desert)},
      {"tundra", Rec::Biospheres, "biome Tundra (0/1)", boolean<S>(biospheres_of, &S::tundra)},
      {"nether", Rec::Biospheres, "biome Nether (0/1)", boolean<S>(biospheres_of, &S::nether)},
      // Golden tunnels.
      {"round_tunnels", Rec::Tunnels, "round tunnels: vertical radii follow the horizontal ones (0/1)",
       boolean<T>(tunnels_of, &T::round_tunnels)},
      {"min_radius_h", Rec::Tunnels, "minimum horizontal tunnel radius, 5..30",
       integer<T>(tunnels_of, &T::min_radius_h, 0, 1000)},
      {"max_radius_h", Rec::Tunnels, "maximum horizontal tunnel radius, 5..30",
       integer<T>(tunnels_of, &T::max_radius_h, 0, 1000)},
      {"min_radius_v", Rec::Tunnels, "minimum vertical tunnel radius, 5..30",
       integer<T>(tunnels_of, &T::min_radius_v, 0, 1000)},
      {"max_radius_v", Rec::Tunnels, "maximum vertical tunnel radius, 5..30",
       integer<T>(tunnels_of, &T::max_radius_v, 0, 1000)},
      {"round_percent", Rec::Tunnels, "percent of round tunnels, 5..95", integer<T>(tunnels_of, &T::round_percent)},
      {"tunnel_density", Rec::Tunnels, "tunnels density in percent, 5..95", integer<T>(tunnels_of, &T::tunnel_density)},
      {"skyhole_density", Rec::Tunnels, "skyholes density, 5..200", integer<T>(tunnels_of, &T::skyhole_density)},
      {"light_density", Rec::Tunnels, "light source density in percent, 5..95",
       integer<T>(tunnels_of, &T::light_density)},
      {"light_blocks", Rec::Tunnels, "light blocks, e.g. 89,50 (ids or names among 89, 11, 91, 87, 50, 74)",
       set_light_blocks},
      {"light_placement", Rec::Tunnels,
       "light placement: 0 Original, 1 Inside Walls, 2 Inside Walls with glass, 3 Floating",
       choice<T>(tunnels_of, &T::light_placement, {"Original", "Inside Walls", "Inside Walls with glass", "Floating"})},
      {"tall_grass", Rec::Tunnels, "generate tall grass (0/1)", boolean<T>(tunnels_of, &T::tall_grass)},
      {"light_sources", Rec::Tunnels, "generate light sources (0/1)", boolean<T>(tunnels_of, &T::light_sources)},
      {"skyholes", Rec::Tunnels, "generate holes for sunlight (0/1)", boolean<T>(tunnels_of, &T::skyholes)},
      {"hubs", Rec::Tunnels, "generate HUBs (0/1; stored only)", boolean<T>(tunnels_of, &T::hubs)},
      {"separate_systems", Rec::Tunnels, "generate separate tunnel systems (0/1)",
       boolean<T>(tunnels_of, &T::separate_systems)},
      {"flooded_tunnels", Rec::Tunnels, "generate flooded tunnels (0/1)", boolean<T>(tunnels_of, &T::flooded_tunnels)},
  };
  return table;
}

}  // namespace

// Copies the table into strings once, on the first call, and returns the same list afterwards. The
// setters are left out, so callers see names, records and descriptions in table order.
const std::vector<FieldHelp>& settable_fields() {
  static const std::vector<FieldHelp> help = [] {
    std::vector<FieldHelp> out;
    for (const Field& f : fields()) {
      out.push_back({std::string(f.name), std::string(rec_name(f.rec)), std::string(f.description)});
    }
    return out;
  }();
  return help;
}

// Looks up the field, settles an ambiguous name and runs the setter. "plants" with world type 2
// means forest.plants; with world type 7 no candidate fits, and the error lists "forest, islands"
// and proposes "forest.plants". The name must match in case; `value` reaches the setter untrimmed.
std::string set_field(AllSettings& s, int world_type, std::string_view name, std::string_view value) {
  std::string qualifier;
  std::string key = trim(name);
  // Splits at the first dot. "player" is a second name for the level record: player.health and
  // level.health reach the same field.
  if (std::size_t dot = key.find('.'); dot != std::string::npos) {
    qualifier = key.substr(0, dot);
    if (qualifier == "player") qualifier = "level";
    key = key.substr(dot + 1);
  }
  std::vector<const Field*> matches;
  for (const Field& f : fields()) {
    if (f.name == key && (qualifier.empty() || rec_name(f.rec) == qualifier)) matches.push_back(&f);
  }
  if (matches.empty()) return "Unknown field \"" + std::string(name) + "\"";
  // A name found once is taken whatever the world type, so caves can be set while another world is
  // chosen.
  const Field* chosen = matches.front();
  if (matches.size() > 1) {
    // Cleared so that a missing match for the world type shows up below; the first match must not
    // win by default.
    chosen = nullptr;
    std::string records;
    for (const Field* f : matches) {
      if (rec_world_type(f->rec) == world_type) chosen = f;
      records += (records.empty() ? "" : ", ") + std::string(rec_name(f->rec));
    }
    if (!chosen) {
      return "Field \"" + key + "\" belongs to several records (" + records +
             "): choose one of those world types or qualify it, e.g. " + std::string(rec_name(matches[0]->rec)) + "." +
             key;
    }
  }
  std::string message = chosen->set(s, world_type, value);
  // The field name goes in front without its record, as in "health: Bad value ...".
  if (!message.empty()) return std::string(chosen->name) + ": " + message;
  return "";
}

// Splits at the first "=", so the value may contain more of them, and it may be empty:
// "inventory=" clears the inventory.
std::string set_field_assignment(AllSettings& s, int world_type, std::string_view assignment) {
  std::size_t eq = assignment.find('=');
  if (eq == std::string_view::npos) return "Expected FIELD=VALUE, got \"" + std::string(assignment) + "\"";
  return set_field(s, world_type, assignment.substr(0, eq), assignment.substr(eq + 1));
}

}  // namespace ardoven

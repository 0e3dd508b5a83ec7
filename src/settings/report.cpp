/*
 * Turns the settings held by the front end into the text of settings.txt and writes it into a
 * map's folder. The text opens with a header line and the SID line, followed by readable sections
 * for the general, map, border and player settings. The section functions append to one shared
 * string through Lines, so the order of their calls is the order in the file. Writing checks the
 * SID limits first and touches the disk only when they raise no objection.
 */
#include "settings/report.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "format/file_io.h"
#include "job/time_text.h"
#include "settings/block_names.h"
#include "settings/checks/inventory.h"
#include "settings/sid.h"

namespace ardoven {

namespace {

// Accumulates CR LF terminated lines.
class Lines {
 public:
  // Only a reference is kept, so the string has to outlive this object.
  explicit Lines(std::string& out) : out_(out) {}
  Lines& operator()(std::string_view text) {
    out_ += text;
    out_ += "\r\n";
    return *this;
  }
  Lines& operator()(std::string_view label, std::string_view value) {
    out_ += label;
    out_ += value;
    out_ += "\r\n";
    return *this;
  }
  // Byte-sized fields convert to long long here and so print as numbers: a radius of 10 gives
  // "10", where appending the byte itself would add a line feed.
  Lines& operator()(std::string_view label, long long value) { return (*this)(label, std::to_string(value)); }
  void empty() { out_ += "\r\n"; }

 private:
  std::string& out_;
};

// trunc toward zero of an angle; values no dialog lets through saturate.
long long trunc_degrees(long double v) {
  // Casting NaN or a value outside the range of long long is undefined behaviour, so NaN becomes 0
  // and the range is checked before the cast. The two comparisons catch infinities as well.
  if (std::isnan(v)) return 0;
  v = std::trunc(v);
  if (v >= 9.2e18L) return 9'200'000'000'000'000'000LL;
  if (v <= -9.2e18L) return -9'200'000'000'000'000'000LL;
  return static_cast<long long>(v);
}

std::string_view yes_no(std::uint8_t b) { return b != 0 ? "True" : "False"; }

// Text already at or over the width is returned whole, so a long value shifts the columns after
// it.
std::string pad_right(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// The folder as chosen, ending with exactly one path separator.
std::string folder_with_separator(const std::string& folder) {
  // An empty folder stays empty; a separator alone would name a root directory.
  if (folder.empty()) return folder;
  std::size_t end = folder.size();
  // Used only when the folder has no trailing separator of its own. The cast is there because
  // preferred_separator is a wchar_t on Windows.
  char separator = static_cast<char>(std::filesystem::path::preferred_separator);
  // Walks back over the whole trailing run and keeps its leftmost character: "maps\//" stops with
  // end at 4 and gives "maps\".
  while (end > 0 && (folder[end - 1] == '/' || folder[end - 1] == '\\')) {
    separator = folder[end - 1];
    --end;
  }
  return folder.substr(0, end) + separator;
}

// A list of "Name, " items with the last two characters removed, as the
// program has always printed them (an empty list eats the label's ": ").
void selected_list(std::string& line, std::initializer_list<std::pair<bool, std::string_view>> items) {
  for (const auto& [on, name] : items) {
    if (on) {
      line += name;
      line += ", ";
    }
  }
  // With Ruined and Hidden on, "Villages types: Ruined, Hidden, " loses just its tail. The size
  // test keeps the subtraction from wrapping around on a very short line.
  line.resize(line.size() >= 2 ? line.size() - 2 : 0);
}

void general_section(Lines& out, const AllSettings& s, const VersionInfo& version, const std::string& program_path) {
  const LevelSettings& l = s.level;
  out("[General]");
  out("SID: ", settings_seed(s));
  out("Generator path: ", program_path);
  out("Generator name: ", version.product_name);
  out("Extra generator info: ", version.file_description);
  if (version.file_version == kDevelopmentFileVersion) {
    out("Generator version: Not released version");
  } else {
    out("Generator version: ", version.file_version);
  }
  out("Raining: ", yes_no(l.raining));
  // One counter serves both states; the flag decides whether it is shown as the time to the end of
  // the rain or to its start.
  out(std::string("Time until rain ") + (l.raining != 0 ? "stops: " : "starts: "), time_text(l.rain_time));
  out("Thundering: ", yes_no(l.thundering));
  out(std::string("Time until thunder ") + (l.thundering != 0 ? "stops: " : "starts: "), time_text(l.thunder_time));
  static constexpr std::string_view kModes[] = {"Survival", "Creative", "Hardcore"};
  // game_type is signed, so both ends are tested before it indexes the table; -1 or 3 prints
  // "Unknown".
  out("Game mode: ", l.game_type >= 0 && l.game_type <= 2 ? kModes[l.game_type] : "Unknown");
}

void flat_lines(Lines& out, const FlatmapSettings& f) {
  out("Map type: Flatmap");
  out("Map layers:");
  for (std::size_t n = 0; n < f.layers.size(); ++n) {
    const FlatLayer& layer = f.layers[n];
    // Layers are numbered from 0, while village names start at 1. The byte 0xB9 is not valid UTF-8
    // on its own, so a report that lists layers can't be handled as UTF-8.
    std::string line = "Layer \xB9" + std::to_string(n) + "   Starting altitude: ";
    line += pad_right(std::to_string(layer.start), 7);
    line += "Layer width: " + pad_right(std::to_string(layer.width), 7);
    // Masking keeps the id within 0..255 for both lookups, so 257 is named as block 1.
    line += "Layer material: " + pad_right(std::string(block_name_of_id(layer.block & 0xFF)), 21);
    line += "Layer data: ";
    line += block_data_name(layer.block & 0xFF, layer.block_data);
    out(line);
  }
}

void desert_lines(Lines& out, const DesertSettings& d) {
  out("Map type: Desert");
  out("Block material under the sand: ", block_name_of_id(d.under_sand_block));
  out("Generate shrubs: ", yes_no(d.shrubs));
  out("Generate cactuses: ", yes_no(d.cactus));
  out("Generate pyramids: ", yes_no(d.pyramids));
  out("Generate volcanoes: ", yes_no(d.volcano));
  if (d.oases != 0) {
    out("Generate oasises: True");
    out("Oasis count: ", d.oasis_count);
  } else {
    out("Generate oasises: False");
  }
  if (d.heightmap_preview != 0) {
    out("Generate heightmap preview: True");
    out("Generate oasises preview: ", yes_no(d.oases_preview));
    out("Generate villages preview: ", yes_no(d.villages_preview));
    out("Generate only preview: ", yes_no(d.only_previews));
  } else {
    out("Generate heightmap preview: False");
  }
  if (d.villages != 0) {
    out("Generate villages: True");
    std::string types = "Villages types: ";
    selected_list(types, {{d.ruined != 0, "Ruined"},
                          {d.normal != 0, "Normal"},
                          {d.normal_vegetation != 0, "Normal with vegetation"},
                          {d.fortified != 0, "Fortified"},
                          {d.hidden != 0, "Hidden"}});
    out(types);
    // The count is taken from the list itself and not from village_count, so it matches the
    // numbered names printed below.
    out("Village count: ", static_cast<long long>(d.village_names.size()));
    out("Village names:");
    for (std::size_t i = 0; i < d.village_names.size(); ++i) {
      out("  " + std::to_string(i + 1) + ". " + d.village_names[i]);
    }
  } else {
    out("Generate villages: False");
  }
}

void forest_lines(Lines& out, const ForestSettings& f) {
  static constexpr std::string_view kClearings[] = {"None", "Few", "Some", "Many"};
  out("Map type: Forest");
  out("Trees per chunk: ", static_cast<long long>(f.tree_density));
  out("Birch trees: ", std::to_string(f.birch_percent) + "%");
  out("Big oaks: ", std::to_string(f.big_percent) + "%");
  out("Clearings: ", f.clearings <= 3 ? kClearings[f.clearings] : "Unknown");
  out("Generate tall grass and flowers: ", yes_no(f.plants));
}

void islands_lines(Lines& out, const IslandsSettings& s) {
  out("Map type: Floating islands");
  out("Islands density: ", std::to_string(s.island_density) + "%");
  out("Trees per chunk: ", s.tree_density);
  out("Generate tall grass and flowers: ", yes_no(s.plants));
  out("Generate caves: ", yes_no(s.caves));
}

void planetoids_lines(Lines& out, const PlanetoidsSettings& p) {
  static constexpr std::string_view kMapTypes[] = {"Open sky", "Water below", "Lava below"};
  static constexpr std::string_view kShapes[] = {"Sphere", "Cube"};
  out("Map type: Planetoids");
  // A stored byte may hold a number without a name, so it is tested before it indexes the table:
  // map_type 3 gives "Unknown". Being unsigned, it needs no lower test.
  out("Planetoid map type: ", p.map_type <= 2 ? kMapTypes[p.map_type] : "Unknown");
  out("Planetoids type: ", p.planet_type <= 1 ? kShapes[p.planet_type] : "Unknown");
  out("Minimum distance between planets: ", p.min_distance);
  out("Minimum planet radius: ", p.min_radius);
  out("Maximum planet radius: ", p.max_radius);
  out("Planets density: ", std::to_string(p.density) + "%");
  out("Ground level: ", p.ground_level);
}

void biospheres_lines(Lines& out, const BiospheresSettings& b) {
  out("Map type: BioSpheres");
  out("Spheres position: ", b.grid_spheres == 1 ? "Original (in grid)" : "Random");
  out("Water around BioSpheres: ", yes_no(b.underwater));
  if (b.underwater == 1) out("Generate skyholes: ", yes_no(b.skyholes));
  out("Generate land noise: ", yes_no(b.land_noise));
  out("Generate bridges between BioSpheres: ", yes_no(b.make_bridges));
  if (b.make_bridges != 0) {
    out("Bridge width: ", b.bridge_width);
    out("Bridge material: ", block_name_of_id(b.bridge_block));
    out("Bridge rail material: ", block_name_of_id(b.rail_block));
  }
  out("BioSpheres outer layer material: ", block_name_of_id(b.outer_block));
  out("Minimum distance between BioSpheres: ", b.min_distance);
  out("Generate ellipsoid BioSpheres: ", yes_no(b.ellipsoids));
  // The label is part of the string because selected_list trims the finished line, label included,
  // when no biome is chosen.
  std::string biomes = "BioSpheres biomes: ";
  selected_list(biomes, {{b.forest != 0, "Forest"},
                         {b.rainforest != 0, "Rainforest"},
                         {b.desert != 0, "Desert"},
                         {b.plains != 0, "Plains"},
                         {b.taiga != 0, "Taiga"},
                         {b.ice_desert != 0, "Ice Desert"},
                         {b.tundra != 0, "Tundra"},
                         {b.nether != 0, "Nether"}});
  out(biomes);
}

void tunnels_lines(Lines& out, const TunnelsSettings& t) {
  out("Map type: Golden Tunnels");
  out("Tunnels density: ", std::to_string(t.tunnel_density) + "%");
  // Round tunnels are described by one pair of radii, taken from the horizontal fields; the
  // vertical pair and the share of round tunnels appear only in the other branch.
  if (t.round_tunnels != 0) {
    out("Round tunnels: True");
    out("Minimum tunnel radius: ", t.min_radius_h);
    out("Maximum tunnel radius: ", t.max_radius_h);
  } else {
    out("Round tunnels: False");
    out("Minimum horizontal tunnel radius: ", t.min_radius_h);
    out("Maximum horizontal tunnel radius: ", t.max_radius_h);
    out("Minimum vertical tunnel radius: ", t.min_radius_v);
    out("Maximum vertical tunnel radius: ", t.max_radius_v);
    out("Percent of round tunnels: ", std::to_string(t.round_percent) + "%");
  }
  out("Generate light sourses: ", yes_no(t.light_sources));
  if (t.light_sources != 0) {
    static constexpr std::string_view kPlacements[] = {"Original", "Inside walls", "Inside walls with glass",
                                                       "Floating"};
    out("Light source density: ", std::to_string(t.light_density) + "%");
    out("Light source placement type: ", t.light_placement <= 3 ? kPlacements[t.light_placement] : "Unknown");
    // The separator goes before each name but the first, so nothing is trimmed and an empty list
    // leaves the label whole.
    std::string names;
    for (std::size_t i = 0; i < t.light_blocks.size(); ++i) {
      if (i > 0) names += ", ";
      names += block_name_of_id(t.light_blocks[i]);
    }
    out("Light blocks: ", names);
  }
  out("Generate skyholes: ", yes_no(t.skyholes));
  if (t.skyholes != 0) out("Skyholes density: ", std::to_string(t.skyhole_density) + "%");
  out("Generate tall grass: ", yes_no(t.tall_grass));
  out("Generate HUBs: ", yes_no(t.hubs));
  out("Generate seperate tunnel systems: ", yes_no(t.separate_systems));
  out("Generate flooded tunnels: ", yes_no(t.flooded_tunnels));
}

void map_section(Lines& out, const AllSettings& s) {
  // Size and populate flag come from the record of the chosen world type, not from s.general, so a
  // change made only in the general settings does not show here.
  const MapCommon* map = s.common(s.world_type);
  // A world type outside 0..7 has no record, so the section ends with "Unknown" and prints neither
  // a map name nor the [Map settings] heading.
  if (map == nullptr) {
    out("Unknown");
    out.empty();
    return;
  }
  out("Map name: ", s.level.map_name);
  out("Map path: ", folder_with_separator(s.level.folder));
  out("Map width: ", map->map_width);
  out("Map length: ", map->map_length);
  out("Populate chunks: ", yes_no(map->populate));
  out.empty();
  out("[Map settings]");
  switch (static_cast<WorldType>(s.world_type)) {
    case WorldType::Flat:
      flat_lines(out, s.flat);
      break;
    case WorldType::Original:
      out("Map type: Original (like-Vorne)");
      break;
    case WorldType::Forest:
      forest_lines(out, s.forest);
      break;
    case WorldType::Desert:
      desert_lines(out, s.desert);
      break;
    case WorldType::FloatingIslands:
      islands_lines(out, s.islands);
      break;
    case WorldType::Planetoids:
      planetoids_lines(out, s.planetoids);
      break;
    case WorldType::BioSpheres:
      biospheres_lines(out, s.biospheres);
      break;
    case WorldType::Tunnels:
      tunnels_lines(out, s.tunnels);
      break;
    default:
      break;
  }
  out.empty();
}

void border_section(Lines& out, const BorderSettings& b) {
  out("[Border settings]");
  // border_kind is a plain byte, so a number outside BorderKind can arrive here and ends in the
  // default branch.
  switch (b.border_kind) {
    case 0:
      out("Border type: Normal transition");
      out("This type of border has no settings");
      out.empty();
      break;
    case 1:
      out("Border type: Wall");
      out("Wall material: ", block_name_of_id(b.wall_block));
      out("Wall thickness: ", b.wall_thickness);
      out("Generate void behind the wall: ", yes_no(b.wall_void));
      out("Void width: ", b.wall_void_width);
      out.empty();
      break;
    case 2:
      out("Border type: Void");
      out("Void width: ", b.void_width);
      out.empty();
      break;
    case 3:
      out("Border type: Castle Wall");
      out("Generate towers: ", yes_no(b.towers));
      // The rails line belongs to the towers branch: without towers it is left out, even if rails
      // is set.
      if (b.towers != 0) {
        out("Towers type: ", b.tower_type == 0 ? "Square towers" : "Unknown");
        out("Generate rails around a map: ", yes_no(b.rails));
      }
      out("Generate interior: ", yes_no(b.interior));
      // Loopholes depend on the interior and their type depends on the loopholes, so loophole_type
      // shows only when both flags are set.
      if (b.interior != 0) {
        out("Generate loopholes: ", yes_no(b.loopholes));
        if (b.loopholes != 0) {
          static constexpr std::string_view kLoopholes[] = {"Line", "Cross", "Square"};
          out("Loophole type: ", b.loophole_type <= 2 ? kLoopholes[b.loophole_type] : "Unknown");
        }
      }
      out("Generate gates: ", yes_no(b.gates));
      if (b.gates != 0) out(b.gate_type == 0 ? "Gates type: Bars gate" : "Gates type: Unknown");
      out("Generate void behind a wall: ", yes_no(b.castle_void));
      if (b.castle_void != 0) {
        out("Void width: ", b.castle_void_width);
        out.empty();
      }
      break;
    default:
      out("Border type: Unknown");
      out.empty();
      break;
  }
}

void player_section(Lines& out, const LevelSettings& l) {
  out("[Player settings]");
  out("XP Level: ", l.xp_level);
  // Millionths divided by 10000 give percent: 255000 becomes 25.5.
  long double progress = static_cast<long double>(progress_millionths(l.xp_progress)) / 10000.0L;
  out("Experience on current level(%): ", format_shortest(static_cast<double>(progress)));
  out("Total score: ", l.score);
  if (l.custom_position != 0) {
    out("Override position: True");
    out("New X-pos: ", format_shortest(static_cast<double>(l.pos_x)));
    out("New Y-pos: ", format_shortest(static_cast<double>(l.pos_y)));
    out("New Z-pos: ", format_shortest(static_cast<double>(l.pos_z)));
  } else {
    out("Override position: False");
  }
  // The fraction is cut off, not rounded: -45.9 prints as -45.
  out("Line of sight Yaw: ", trunc_degrees(l.yaw));
  out("Line of sight Pitch: ", trunc_degrees(l.pitch));
  out("Health: ", l.health);
  out("Food level: ", l.food_level);
  out("Inventory: ", inventory_text(l.inventory));
  out.empty();
}

}  // namespace

// Prints a double with the fewest digits that still read back as the same value. std::to_chars
// supplies them in scientific form; the code separates digits and exponent, then writes a plain
// decimal for exponents -5 to 14 and a capital E form outside that range.
std::string format_shortest(double value) {
  // NaN, infinities and zero leave first, since the parsing below expects digits and an 'e'.
  // Negative zero also prints as "0", without a sign.
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";
  char buf[64];
  // Without a precision the result is the shortest that round-trips. It takes at most 24
  // characters, so the buffer holds any double and ec needs no test.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(end - buf));
  std::string out;
  if (sci.front() == '-') {
    out.push_back('-');
    sci.remove_prefix(1);
  }
  std::size_t e_pos = sci.find('e');
  std::string digits;
  // Dropping the point leaves bare digits: 1234.5 arrives as 1.2345e+03 and becomes "12345" with
  // exponent 3.
  for (char c : sci.substr(0, e_pos)) {
    if (c != '.') digits.push_back(c);
  }
  int exponent = 0;
  std::string_view exp_text = sci.substr(e_pos + 1);
  // std::from_chars accepts a minus sign but no plus sign; with "+03" it would fail and leave the
  // exponent at 0.
  if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);

  if (exponent >= -5 && exponent <= 14) {
    if (exponent < 0) {
      out += "0.";
      // 0.05 has the digit "5" and exponent -2, so one zero goes between the point and the digit.
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += digits;
    } else {
      // Exponent 3 puts four digits before the point: "12345" splits into 1234.5, while 1e+03 has
      // a single digit and is filled up with three zeros to 1000.
      std::size_t int_digits = static_cast<std::size_t>(exponent) + 1;
      if (digits.size() <= int_digits) {
        out += digits;
        out.append(int_digits - digits.size(), '0');
      } else {
        out += digits.substr(0, int_digits);
        out += '.';
        out += digits.substr(int_digits);
      }
    }
  } else {
    // One digit stays before the point: 1e15 prints as 1E15 and 0.0000015 as 1.5E-6.
    out += digits.substr(0, 1);
    if (digits.size() > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'E';
    out += std::to_string(exponent);
  }
  return out;
}

std::string time_text(std::int32_t seconds) { return duration_text(seconds); }

std::string build_settings_report(const AllSettings& s, const VersionInfo& version, const std::string& program_path) {
  std::string text;
  Lines out(text);
  // The header and the SID have to stay the first two lines: loader.h states that only these
  // matter when a file is read back.
  out(kSettingsHeader);
  out(build_settings_sid(s, version));
  out.empty();
  general_section(out, s, version, program_path);
  map_section(out, s);
  border_section(out, s.border);
  player_section(out, s.level);
  out("[Features settings]");
  out("Not yet ready");
  out.empty();
  return text;
}

std::string write_settings_report(const std::filesystem::path& map_folder, const AllSettings& s,
                                  const VersionInfo& version, const std::string& program_path) {
  // A refusal is returned before the report is built, so the map folder is left untouched.
  if (std::string limit = check_sid_limits_for(s, s.world_type); !limit.empty()) return limit;
  const std::string text = build_settings_report(s, version, program_path);
  const std::filesystem::path target = map_folder / "settings.txt";
  // The span views text without copying it, so text has to live until this call returns.
  const std::string reason = write_file_atomically(
      target, {std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())});
  return reason.empty() ? "" : "Can't write " + target.string() + ": " + reason;
}

}  // namespace ardoven

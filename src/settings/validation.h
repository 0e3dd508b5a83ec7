#pragma once
// The checks the window and its dialogs make before settings are accepted,
// with their messages, shared by every front end (the desktop window and the
// command line). Each dialog's check comes in two forms: one over the texts of
// the dialog's fields (what a window has), and one over a record whose fields
// are already numbers (what the command line has after --set), which runs the
// same checks. A check either refuses (an Error, nothing is stored) or stores
// the values, possibly corrected, with a Notice for each correction.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/records.h"

namespace ardoven {

enum class CheckKind { Error, Notice };

struct CheckMessage {
  CheckKind kind;
  std::string text;
  bool operator==(const CheckMessage&) const = default;
};
using CheckMessages = std::vector<CheckMessage>;

bool has_error(const CheckMessages& messages);
// The first error's text, or "".
std::string first_error(const CheckMessages& messages);

// Block lists of the dialogs, in the order the dialogs show them.
extern const std::vector<std::string_view> kFlatMaterials;
extern const std::vector<std::string_view> kWallMaterials;
extern const std::vector<std::string_view> kUnderSandMaterials;
extern const std::vector<std::string_view> kBridgeMaterials;
extern const std::vector<std::string_view> kRailMaterials;
extern const std::vector<std::string_view> kOuterMaterials;
// Light blocks of the tunnels, in the dialog's order.
inline constexpr std::uint8_t kLightBlockIds[] = {89, 11, 91, 87, 50, 74};
// True when the block's name is one of the list's entries.
bool block_in_list(int block, const std::vector<std::string_view>& list);

// ---- General settings (main window) ----

struct GeneralInput {
  std::string width = "20";
  std::string length = "20";
  std::string sid = "0";
  std::string hours = "6";
  std::string minutes = "0";
  std::string rain_time = "2500";
  std::string thunder_time = "8000";
  int world_type = 0;
};

struct GeneralValues {
  std::int32_t width = 0;
  std::int32_t length = 0;
  std::int64_t seed = 0;
  int hours = 0;
  int minutes = 0;
  std::int32_t rain_time = 0;
  std::int32_t thunder_time = 0;
};

// Map size, SID, time of day and weather times, in the order Generate map and
// the fields check them; fills `values` when there is no error.
CheckMessages check_general(const GeneralInput& input, GeneralValues& values);
// The map size part alone (Generate map steps 1 to 4).
std::string check_map_size(std::string_view width, std::string_view length, int world_type, std::int32_t* w = nullptr,
                           std::int32_t* l = nullptr);
// The SID field: a whole number within the 64-bit range.
std::string check_sid(std::string_view text, std::int64_t* seed = nullptr);
// The map name becomes a folder name: refuses what cannot be one folder in
// the chosen place ("", "." and "..", path separators, control characters).
std::string check_map_name(std::string_view name);

// World-type list change: keeps the border and the BioSpheres underwater
// option compatible with the new type, with the window's notices.
CheckMessages change_world_type(AllSettings& s, int world_type);

// ---- Flat map layers ----

// Recomputes the starts from the bottom and checks that the layers fit below
// y 127, that each data value is one of its block's and that the layers fit a
// settings file. Names are cut to 26 characters.
CheckMessages check_flat_layers(FlatmapSettings& flat);

// ---- Player dialog ----

struct PlayerInput {
  std::string level, experience, score, x, y, z, food_level, health, yaw, pitch;
  bool custom_position = false;
};
PlayerInput player_input_of(const LevelSettings& level);
// On success stores the player fields into `level` (positions only with
// custom_position) with xp_total = level * 64 + round(experience * 0.64).
CheckMessages check_player_input(const PlayerInput& input, LevelSettings& level);
CheckMessages check_player(LevelSettings& level);

// ---- Planetoids dialog ----

struct PlanetoidsInput {
  int map_type = 0;
  int planet_type = 0;
  std::string min_distance, min_radius, max_radius, density, ground_level;
};
PlanetoidsInput planetoids_input_of(const PlanetoidsSettings& p);
CheckMessages check_planetoids_input(const PlanetoidsInput& input, PlanetoidsSettings& p);
CheckMessages check_planetoids(PlanetoidsSettings& p);

// ---- Golden tunnels dialog ----

struct TunnelsInput {
  bool round_tunnels = true;
  std::string min_radius_h, max_radius_h, min_radius_v, max_radius_v, round_percent, light_density, tunnel_density,
      skyhole_density;
  bool light_sources = true;
  bool skyholes = false;
};
TunnelsInput tunnels_input_of(const TunnelsSettings& t);
// Stores the checked numbers and flags; the other fields of `t` (light blocks,
// placement, HUBs, ...) are kept as they are.
CheckMessages check_tunnels_input(const TunnelsInput& input, TunnelsSettings& t);
CheckMessages check_tunnels(TunnelsSettings& t);

// ---- BioSpheres dialog ----

struct BiospheresInput {
  std::string bridge_width, min_distance;
};
// Checks the two number fields and the biomes of `b`, and the underwater
// option against the border; on success stores the numbers and applies the
// "Original generator" rule (bridges on, distance 150, no ellipsoids).
CheckMessages check_biospheres_input(const BiospheresInput& input, BiospheresSettings& b, const BorderSettings& border);
CheckMessages check_biospheres(BiospheresSettings& b, const BorderSettings& border);

// ---- Desert dialog ----

CheckMessages check_desert_input(std::string_view oasis_count, DesertSettings& d);
CheckMessages check_desert(DesertSettings& d);
// A new village name list: 1 to 40 names, none empty, cut to 15 characters.
CheckMessages check_village_names(std::vector<std::string>& names);

// ---- Border dialog ----

struct BorderInput {
  std::string wall_thickness, void_width, wall_void_width, castle_void_width;
};
BorderInput border_input_of(const BorderSettings& b);
// `chosen` holds the dialog's other fields (kind, blocks, flags). On success
// it is stored into s.border, and the BioSpheres underwater option is turned
// off (with its notice) when the new kind is not "Normal transition".
CheckMessages check_border_input(const BorderInput& input, const BorderSettings& chosen, AllSettings& s);
CheckMessages check_border(AllSettings& s);

// Every check that applies to the settings of the chosen world type: its
// dialog's, the border's, the player's and the SID limits. For the command
// line before it starts a job (the general settings are checked as texts).
CheckMessages check_all(AllSettings& s);

}  // namespace ardoven

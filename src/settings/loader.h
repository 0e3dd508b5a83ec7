#pragma once
// Reads a settings.txt back: checks the header, splits the settings SID into
// its records, checks the checksum, summarises what the file holds, and on
// request writes every setting back into the front end's records. The file is
// outside input: any content is refused with a message, never trusted.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "settings/records.h"
#include "settings/version_info.h"

namespace ardoven {

inline constexpr const char* kLoadNotSettingsFile = "This is not a settings file, can't open";
inline constexpr const char* kLoadCorrupted = "Settings file is corrupted, can't read";
inline constexpr const char* kLoadWrongFormat = "Settings file have wrong format";
inline constexpr const char* kLoadWrongChecksum = "Wrong checksum. Can't read file.";
inline constexpr const char* kLoadVillageNames = "Error converting village names";
inline constexpr const char* kLoadNotLoaded = "Settings not loaded";
// The BioSpheres dialog's own refusal, for a report without any biome.
inline constexpr const char* kLoadNoBiome = "You must choose to generate at least one of the biomes";
inline constexpr const char* kLoadCompleted = "Loading completed sucsessfuly";
// Asked (OK / Cancel) before loading a file of a development build or of a
// version this program does not know to be compatible; two lines.
inline constexpr const char* kLoadDevelopmentWarning =
    "Configuration file have development version. This may cause the program to crash.";
inline constexpr const char* kLoadContinueQuestion = "Are you sure you want to continue?";

// Limits that keep a hostile file from costing time or memory.
inline constexpr std::size_t kLoadMaxLineBytes = 64 * 1024;
inline constexpr std::size_t kLoadMaxVillageNameText = 64 * 1024;

// The SID's records as bit texts ("0"/"1"), indexed by tag 1..9; an absent
// record is empty.
struct SidRecords {
  std::array<std::string, 10> bits;
  const std::string& operator[](int tag) const { return bits[static_cast<std::size_t>(tag)]; }
  bool complete() const;  // records 1..6 all present
  void clear() { bits = {}; }
};

enum class VersionColour { Black, Red, Green, Olive };

struct SettingsSummary {
  std::string map_type;       // "Flatmap", "Original", ... or "Unknown"
  std::string border_type;    // "Normal transition", ... or "Unknown"
  std::string feature_types;  // always "None"
  int map_width = 0;
  int map_length = 0;
  std::string settings_version;  // "major.minor.release.0"
  VersionColour version_colour = VersionColour::Black;
  bool player_present = false;
  std::int64_t seed = 0;
  std::string sid;  // the SID text as in the file
  // The report's "Map name: " line: the name of the map the file describes
  // ("" when the file has none), for regenerating that map.
  std::string map_name;
  // Load must ask kLoadDevelopmentWarning / kLoadContinueQuestion first.
  bool needs_confirmation = false;
  std::string player_text() const { return player_present ? "Present" : "Not Present"; }
};

struct OpenResult {
  std::string error;      // "" when the file was accepted
  bool io_error = false;  // the file could not be read (error holds the system's reason)
  SettingsSummary summary;
  SidRecords records;
  bool ok() const { return error.empty(); }
};

// Checks and summarises the bytes of a settings file.
OpenResult read_settings_text(std::string_view bytes, const VersionInfo& running = program_version_info());
// Reads the beginning of a file (only its first two lines matter) and checks it.
OpenResult read_settings_file(const std::filesystem::path& path, const VersionInfo& running = program_version_info());

// Colour of the settings version shown by the loader, compared with the
// running program's file version.
VersionColour settings_version_colour(int major, int minor, int release, const VersionInfo& running);

// Writes every record back into the settings: the main window's fields (map
// size, seed, populate, structures, game mode, weather) into the level and
// into every world type's record, the world type and its record, the border
// and the player. Returns "" on success or the refusal message; on a refusal
// the settings are left exactly as they were.
std::string apply_settings(const SidRecords& records, AllSettings& settings);

// The "Load settings" flow without a window. A file accepted by open() is
// kept until load(), clear() or the next accepted file. A file refused before
// its SID is split (not a settings file, corrupted, unreadable) leaves the
// kept file as it was; one refused later (wrong format, wrong checksum)
// clears it.
class SettingsLoader {
 public:
  explicit SettingsLoader(VersionInfo running = program_version_info()) : running_(std::move(running)) {}
  OpenResult open(const std::filesystem::path& path);
  OpenResult open_text(std::string_view bytes);
  // Applies the kept file: "" on success (the file is then dropped) or the
  // refusal message. The caller asks kLoadDevelopmentWarning first when
  // summary().needs_confirmation is set.
  std::string load(AllSettings& settings);
  void clear();
  bool has_file() const { return records_.complete(); }
  const SettingsSummary& summary() const { return summary_; }
  const SidRecords& records() const { return records_; }

 private:
  OpenResult keep(OpenResult result);
  VersionInfo running_;
  SidRecords records_;
  SettingsSummary summary_;
};

}  // namespace ardoven

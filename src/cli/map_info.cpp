/*
 * Prints a text report on a map folder: the values of level.dat, totals over the region files,
 * then the summary of settings.txt if there is one. A missing or unreadable level.dat does not end
 * the report; it sets the status to 1 and the later parts still run.
 */
#include "cli/map_info.h"

#include <cstdio>
#include <iostream>

#include "cli/info_command.h"
#include "format/level_reader.h"
#include "format/region_listing.h"

namespace ardoven::cli {

namespace {

template <typename T>
std::string or_unknown(const std::optional<T>& v) {
  return v ? std::to_string(*v) : std::string("not stored");
}

std::string game_mode(const LevelInfo& l) {
  // Hardcore is tested first, so it is shown even when no game type is stored.
  if (l.hardcore.value_or(0) != 0) return "Hardcore";
  if (!l.game_type) return "not stored";
  switch (*l.game_type) {
    case 0:
      return "Survival";
    case 1:
      return "Creative";
    default:
      return "unknown (" + std::to_string(*l.game_type) + ")";
  }
}

// Tick 0 of the day is 6:00; a day has 24000 ticks.
std::string time_of_day(std::int64_t ticks) {
  // The second modulo is for negative counts, as % keeps the sign: -1000 becomes 23000, which
  // prints as 5:00.
  const std::int64_t t = ((ticks % 24000) + 24000) % 24000;
  char buf[16];
  // Thousands give the hour and the rest is scaled to minutes: 18500 ticks give (18 + 6) % 24 = 0
  // and 500 * 60 / 1000 = 30, so 0:30.
  std::snprintf(buf, sizeof buf, "%d:%02d", static_cast<int>((t / 1000 + 6) % 24),
                static_cast<int>(t % 1000 * 60 / 1000));
  return buf;
}

std::string weather(std::optional<std::int8_t> on, std::optional<std::int32_t> ticks) {
  if (!on) return "not stored";
  std::string s = *on != 0 ? "yes" : "no";
  // The game runs 20 ticks a second; the division drops a part second.
  if (ticks) s += " (changes in " + std::to_string(*ticks / 20) + " s)";
  return s;
}

void print_level(const LevelInfo& l, std::ostream& out) {
  out << "Level name: " << l.level_name << "\n"
      << "Seed: " << or_unknown(l.seed) << "\n"
      << "Spawn: ";
  if (l.spawn_x && l.spawn_y && l.spawn_z)
    out << *l.spawn_x << ", " << *l.spawn_y << ", " << *l.spawn_z << "\n";
  else
    out << "not stored\n";
  out << "Game mode: " << game_mode(l) << "\n"
      << "Time of day: " << (l.time ? time_of_day(*l.time) + " (" + std::to_string(*l.time) + " ticks)" : "not stored")
      << "\n"
      << "Raining: " << weather(l.raining, l.rain_time) << "\n"
      << "Thundering: " << weather(l.thundering, l.thunder_time) << "\n";
}

}  // namespace

int show_map_info(const std::filesystem::path& map_folder, std::ostream& out, std::ostream& err) {
  int status = 0;
  out << "Map folder: " << map_folder.string() << "\n";
  // Stays empty when level.dat cannot be read, which also leaves out the size comparison below.
  std::optional<LevelInfo> level;
  std::error_code ec;
  if (!std::filesystem::exists(map_folder / "level.dat", ec)) {
    err << "Error: level.dat: there is no level.dat in the folder\n";
    status = 1;
  } else {
    try {
      level = read_level_file(map_folder);
      print_level(*level, out);
    } catch (const MapReadError& e) {
      err << "Error: " << e.what() << "\n";
      status = 1;
    }
  }

  const auto files = list_region_files(map_folder);
  std::int64_t chunks = 0;
  std::uintmax_t bytes = 0;
  for (const auto& f : files) {
    chunks += static_cast<std::int64_t>(region_chunk_positions(f).size());
    // A file whose size cannot be read adds nothing to the bytes but still counts under Regions.
    const auto size = std::filesystem::file_size(f.path, ec);
    if (!ec) bytes += size;
  }
  out << "Regions: " << files.size() << "\n"
      << "Chunks: " << chunks << "\n"
      << "Size on disk: " << bytes << " bytes in region files";
  // level.dat counts the region files' bodies, without their headers.
  if (level && level->size_on_disk) out << " (level.dat: " << *level->size_on_disk << " bytes of chunk records)";
  out << "\n";

  const auto settings = map_folder / "settings.txt";
  if (std::filesystem::exists(settings, ec)) {
    out << "Settings file:\n";
    if (print_settings_summary(settings.string(), out, err) != 0) status = 1;
  } else {
    out << "Settings file: none\n";
  }
  return status;
}

}  // namespace ardoven::cli

/*
 * Prints a readable report of a map folder: level values, region totals, damage and the settings
 * summary. show_map_info drives it, first letting recovery finish and then reading each part in
 * turn. Damage found in region files is gathered in one report while the totals are summed, and
 * printed after the last file, so a bad file does not hide the good ones. Facts go to one stream
 * and errors to the other, and the return value becomes 1 as soon as one part fails.
 */
#include "mapinfo/map_info.h"

#include <cstdio>
#include <iostream>

#include "format/chunk_reader.h"
#include "format/level_reader.h"
#include "format/map_damage.h"
#include "format/nbt_reader.h"
#include "format/region_listing.h"
#include "format/region_reader.h"
#include "settings/checks/inventory.h"
#include "settings/loader.h"

namespace ardoven {

namespace {

template <typename T>
std::string or_unknown(const std::optional<T>& v) {
  return v ? std::to_string(*v) : std::string("not stored");
}

std::string game_mode(const LevelInfo& l) {
  // The hardcore flag is tested first and wins over whatever game type is stored; an absent flag
  // counts as off.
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
  // The second modulo brings negative times into 0..23999: -1000 becomes 23000, shown as 5:00. For
  // 18500, the hour is (18 + 6) % 24 = 0 and the minute 500 * 60 / 1000 = 30, giving 0:30.
  const std::int64_t t = ((ticks % 24000) + 24000) % 24000;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d:%02d", static_cast<int>((t / 1000 + 6) % 24),
                static_cast<int>(t % 1000 * 60 / 1000));
  return buf;
}

std::string weather(std::optional<std::int8_t> on, std::optional<std::int32_t> ticks) {
  if (!on) return "not stored";
  std::string s = *on != 0 ? "yes" : "no";
  // The game runs 20 ticks a second, so 6000 ticks print as 300 s.
  if (ticks) s += " (changes in " + std::to_string(*ticks / 20) + " s)";
  return s;
}

void print_level(const LevelInfo& l, std::ostream& out) {
  out << "Level name: " << l.level_name << "\n"
      << "Seed: " << or_unknown(l.seed) << "\n"
      << "Spawn: ";
  // A spawn point needs all three coordinates; if one is absent, none is shown.
  if (l.spawn_x && l.spawn_y && l.spawn_z)
    out << *l.spawn_x << ", " << *l.spawn_y << ", " << *l.spawn_z << "\n";
  else
    out << "not stored\n";
  out << "Game mode: " << game_mode(l) << "\n"
      << "Time of day: " << (l.time ? time_of_day(*l.time) + " (" + std::to_string(*l.time) + " ticks)" : "not stored")
      << "\n"
      << "Raining: " << weather(l.raining, l.rain_time) << "\n"
      << "Thundering: " << weather(l.thundering, l.thunder_time) << "\n";
  if (l.has_player) out << "Inventory: " << inventory_text(l.inventory) << "\n";
}

const char* colour_name(VersionColour c) {
  switch (c) {
    case VersionColour::Red:
      return " (red: a development build or an incompatible version wrote it)";
    case VersionColour::Green:
      return " (green: this version)";
    case VersionColour::Olive:
      return " (olive: an older compatible version)";
    default:
      return "";
  }
}

struct RegionTotals {
  std::int64_t chunks = 0;  // usable (with a check: readable) chunks
  std::uintmax_t bytes = 0;
  DamageReport damage;
};

// Reads every chunk of a file whose header is sound; damaged ones go to the
// report. Returns the chunks that could be read.
std::int64_t check_every_chunk(const RegionFileRef& file, DamageReport& damage) {
  const std::string name = file.path.filename().string();
  // An exception from open() is not caught here: it reaches read_regions, which records the whole
  // file as damaged. The catches inside the loop cover one chunk each, so the rest of the file is
  // still read.
  const RegionReader region = RegionReader::open(file.path);
  ChunkInflater inflater;
  std::vector<std::uint8_t> nbt;
  ChunkData chunk;
  std::int64_t good = 0;
  for (const RegionChunkEntry& entry : region.chunks()) {
    const std::string label = chunk_label(region, entry);
    try {
      read_chunk_nbt(region, entry, inflater, nbt);
      decode_chunk_nbt(nbt, chunk);
      // The position follows from the region and the slot in it: region -1 with slot 31 is chunk
      // -1. A record that decodes well but names another position is reported and not counted as
      // good.
      const int cx = file.rx * 32 + entry.lx, cz = file.rz * 32 + entry.lz;
      if (chunk.x != cx || chunk.z != cz) {
        damage.add_chunk(name, label + ": the record is of chunk (" + std::to_string(chunk.x) + ", " +
                                   std::to_string(chunk.z) + "), not of (" + std::to_string(cx) + ", " +
                                   std::to_string(cz) + ")");
        continue;
      }
      ++good;
    } catch (const MapReadError& e) {
      const std::string what = e.what();
      // Some messages already start with the file name; those are kept as they are, so the place
      // is not named twice.
      damage.add_chunk(name, what.rfind(name, 0) == 0 ? what : label + ": " + what);
    } catch (const nbt::NbtError& e) {
      damage.add_chunk(name, label + ": " + e.what());
    }
  }
  return good;
}

RegionTotals read_regions(const RegionListing& listing, const MapInfoOptions& options) {
  RegionTotals totals;
  for (const std::string& problem : listing.problems) {
    // Takes the bare file name from the text before the first colon: "region/r.0.0.mca: reason"
    // gives "r.0.0.mca". Without a colon the whole text is used, and without a slash nothing is
    // cut, as npos + 1 wraps to 0.
    const std::string key = problem.substr(0, problem.find(':'));
    totals.damage.add_file(key.substr(key.rfind('/') + 1), problem);
  }
  for (const RegionFileRef& f : listing.files) {
    const std::string name = f.path.filename().string();
    try {
      // The header alone is cheap: 8 KiB whatever the file's size.
      const RegionHeader header = read_region_header(f.path);
      // Header faults are added here in both modes, since check_every_chunk looks only at the
      // entries from chunks().
      for (const ChunkFault& fault : header.faults) totals.damage.add_chunk(name, fault.message);
      totals.chunks +=
          options.check ? check_every_chunk(f, totals.damage) : static_cast<std::int64_t>(header.chunks.size());
      std::error_code ec;
      const auto size = std::filesystem::file_size(f.path, ec);
      // A size that cannot be read is left out of the sum and is not reported as damage.
      if (!ec) totals.bytes += size;
    } catch (const MapReadError& e) {
      totals.damage.add_file(name, e.what());
    }
  }
  return totals;
}

}  // namespace

int print_settings_summary(const std::string& file, std::ostream& out, std::ostream& err) {
  // Read in full before anything is printed, so a failure leaves `out` untouched.
  const OpenResult r = read_settings_file(file);
  if (!r.ok()) {
    err << "Error: " << r.error << "\n";
    return 1;
  }
  const SettingsSummary& s = r.summary;
  out << "File path: " << file << "\n"
      << "Settings SID: " << s.sid << "\n"
      << "Map SID: " << s.seed << "\n"
      << "Map type: " << s.map_type << "\n"
      << "Border type: " << s.border_type << "\n"
      << "Feature types: " << s.feature_types << "\n"
      << "Map width: " << s.map_width << "\n"
      << "Map length: " << s.map_length << "\n"
      << "Settings version: " << s.settings_version << colour_name(s.version_colour) << "\n"
      << "Player settings: " << s.player_text() << "\n";
  return 0;
}

bool report_recovery(const RecoveryResult& recovered, std::ostream& out, std::ostream& err) {
  if (recovered.outcome == Recovery::Failed) {
    err << "Error: " << recovered.message << "\n";
    return false;
  }
  // Outcomes other than Failed and Completed print nothing and count as success.
  if (recovered.outcome == Recovery::Completed) out << recovered.message << "\n";
  return true;
}

bool report_recovery(const RecoveryResult& recovered) { return report_recovery(recovered, std::cout, std::cerr); }

int show_map_info(const std::filesystem::path& map_folder, std::ostream& out, std::ostream& err,
                  const MapInfoOptions& options) {
  // Recovery comes before any reading because it may swap folders; if it fails, nothing else is
  // shown.
  if (!report_recovery(recover_map_folder(map_folder), out, err)) return 1;
  int status = 0;
  out << "Map folder: " << map_folder.string() << "\n";
  // Stays empty when level.dat is missing or unreadable, which also drops the comparison in the
  // size line below.
  std::optional<LevelInfo> level;
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(map_folder / "level.dat", ec))) {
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

  const RegionListing listing = scan_region_folder(map_folder);
  const RegionTotals totals = read_regions(listing, options);
  // The details go to `err`, while the counts below go to `out` as part of the report.
  for (const std::string& line : totals.damage.lines(options.verbose)) err << "Error: " << line << "\n";
  out << "Regions: " << listing.files.size() << "\n"
      << "Chunks: " << totals.chunks << (options.check ? " (every record read)" : "") << "\n";
  if (!totals.damage.empty()) {
    out << "Damaged: " << totals.damage.counts_text() << "\n";
    status = 1;
  }
  out << "Size on disk: " << totals.bytes << " bytes in region files";
  // level.dat counts the region files' bodies, without their headers.
  if (level && level->size_on_disk) out << " (level.dat: " << *level->size_on_disk << " bytes of chunk records)";
  out << "\n";

  const auto settings = map_folder / "settings.txt";
  if (std::filesystem::exists(settings, ec)) {
    out << "Settings file:\n";
    // Having no settings file is normal and leaves the status alone; one that cannot be read sets
    // it to 1.
    if (print_settings_summary(settings.string(), out, err) != 0) status = 1;
  } else {
    out << "Settings file: none\n";
  }
  return status;
}

}  // namespace ardoven

#include "cli/info_command.h"

#include <iostream>
#include <memory>

#include "cli/map_info.h"
#include "settings/loader.h"

namespace ardoven::cli {

namespace {

const char* colour_name(VersionColour c) {
  switch (c) {
    case VersionColour::Red: return " (red: a development build or an incompatible version wrote it)";
    case VersionColour::Green: return " (green: this version)";
    case VersionColour::Olive: return " (olive: an older compatible version)";
    default: return "";
  }
}

}  // namespace

int print_settings_summary(const std::string& file, std::ostream& out, std::ostream& err) {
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

namespace {

int run_info(const std::string& path, const MapInfoOptions& options) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::exists(path, ec)) {
    std::cerr << "Error: No settings file or map folder at \"" << path << "\"\n";
    return 2;
  }
  if (std::filesystem::is_directory(path, ec)) return show_map_info(path, std::cout, std::cerr, options);
  return print_settings_summary(path, std::cout, std::cerr);
}

}  // namespace

void add_info_command(CLI::App& app) {
  auto* cmd = app.add_subcommand("info", "Show what a settings file or a map folder holds");
  auto file = std::make_shared<std::string>();
  auto options = std::make_shared<MapInfoOptions>();
  cmd->add_option("FILE", *file, "settings.txt of a map, or a map folder")->required();
  cmd->add_flag("--check", options->check,
                "Map folder: read every chunk record (default: each region file's header against its size)");
  cmd->add_flag("--verbose", options->verbose, "Map folder: name every damaged chunk (default: one line per file)");
  cmd->callback([file, options] { throw CLI::RuntimeError(run_info(*file, *options)); });
}

}  // namespace ardoven::cli

#include "cli/info_command.h"

#include <iostream>
#include <memory>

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

int run_info(const std::string& file) {
  const OpenResult r = read_settings_file(file);
  if (!r.ok()) {
    std::cerr << "Error: " << r.error << "\n";
    return 1;
  }
  const SettingsSummary& s = r.summary;
  std::cout << "File path: " << file << "\n"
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

}  // namespace

void add_info_command(CLI::App& app) {
  auto* cmd = app.add_subcommand("info", "Show what a settings file holds (as the load window does)");
  auto file = std::make_shared<std::string>();
  cmd->add_option("FILE", *file, "settings.txt of a map")->required();
  cmd->callback([file] { throw CLI::RuntimeError(run_info(*file)); });
}

}  // namespace ardoven::cli

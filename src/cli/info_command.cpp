/*
 * Registers the info command and sends its path to one of two printers: a directory goes to
 * show_map_info, any other existing path to print_settings_summary. The printer's return value
 * becomes the exit code.
 */
#include "cli/info_command.h"

#include <iostream>
#include <memory>

#include "mapinfo/map_info.h"

namespace ardoven::cli {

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
  // Parsing runs this after add_info_command has returned, so the captured shared pointers keep
  // the parsed values alive. The thrown code ends up in main's RuntimeError handler.
  cmd->callback([file, options] { throw CLI::RuntimeError(run_info(*file, *options)); });
}

}  // namespace ardoven::cli

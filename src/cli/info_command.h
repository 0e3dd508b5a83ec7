#pragma once
#include <CLI/CLI.hpp>
#include <iosfwd>
#include <string>

namespace ardoven::cli {

// Adds "info FILE": what the load window shows for a settings file; given a
// map folder, what the folder holds (level, regions, settings).
void add_info_command(CLI::App& app);

// What the load window shows for a settings file; 0 on success, 1 when the
// file cannot be read (the reason goes to err).
int print_settings_summary(const std::string& file, std::ostream& out, std::ostream& err);

}  // namespace ardoven::cli

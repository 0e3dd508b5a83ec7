#pragma once
#include <CLI/CLI.hpp>
#include <iosfwd>
#include <string>

namespace ardoven::cli {

// Adds "info FILE": what the load window shows for a settings file; given a
// map folder, what the folder holds (level, regions, settings).
void add_info_command(CLI::App& app);

}  // namespace ardoven::cli

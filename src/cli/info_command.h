#pragma once
#include <CLI/CLI.hpp>

namespace ardoven::cli {

// Adds "info FILE": what the load window shows for a settings file.
void add_info_command(CLI::App& app);

}  // namespace ardoven::cli

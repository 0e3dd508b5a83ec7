#pragma once
#include <CLI/CLI.hpp>

namespace ardoven::cli {

// Adds "generate [options] FOLDER" to the program's commands.
void add_generate_command(CLI::App& app);

}  // namespace ardoven::cli

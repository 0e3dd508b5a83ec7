#pragma once
#include <CLI/CLI.hpp>

namespace ardoven::cli {

// Adds "biomes --seed S --x X --z Z --width W --depth D [--scale 1|4]
// [--png FILE]": the seed explorer.
void add_biomes_command(CLI::App& app);

}  // namespace ardoven::cli

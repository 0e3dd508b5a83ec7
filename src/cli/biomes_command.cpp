/*
 * Registers a subcommand that prints a grid of biome ids and can also save it as a picture.
 * Parsing fills one shared options object; the callback passes it to run_biomes and throws the
 * result, even 0, to carry the exit code out of the parser.
 */
#include "cli/biomes_command.h"

#include <iostream>
#include <memory>
#include <string>

#include "terrain/biome_explorer.h"

namespace ardoven::cli {

namespace {

struct BiomesOptions {
  std::int64_t seed = 0;
  BiomeRect rect;
  std::string png;
};

int run_biomes(const BiomesOptions& o) {
  const std::string problem = check_biome_rect(o.rect);
  if (!problem.empty()) {
    std::cerr << "Error: " << problem << "\n";
    return 2;  // a wrong option value
  }
  // Tested before the ids are computed, so this failure prints no rows.
  if (!o.png.empty() && !biome_png_supported()) {
    std::cerr << "Error: this build cannot write PNG files\n";
    return 1;
  }
  const std::vector<int> ids = explore_biomes(o.seed, o.rect);
  std::string line;
  for (int k = 0; k < o.rect.depth; ++k) {
    line.clear();
    for (int i = 0; i < o.rect.width; ++i) {
      if (i > 0) line += ' ';
      // Rows lie end to end in ids: with width 3, k = 1 and i = 2 read index 5.
      line += std::to_string(ids[static_cast<std::size_t>(k) * static_cast<std::size_t>(o.rect.width) + i]);
    }
    line += '\n';
    std::cout << line;
  }
  std::cout.flush();
  if (!o.png.empty()) {
    const std::string error = write_biome_png(o.png, ids, o.rect.width, o.rect.depth);
    if (!error.empty()) {
      std::cerr << "Error: " << error << "\n";
      return 1;
    }
  }
  // The flush above forces out pending rows, so a failed write shows here and gives 1.
  return std::cout ? 0 : 1;
}

}  // namespace

void add_biomes_command(CLI::App& app) {
  auto* cmd = app.add_subcommand(
      "biomes", "Print the biome ids of a rectangle of an Original Map seed, row by row with x fastest");
  // The options keep references into this object, so the callback's shared copy must hold it alive
  // through parsing.
  auto o = std::make_shared<BiomesOptions>();
  cmd->add_option("--seed", o->seed, "Map seed (SID); its low 32 bits are used, as the Original Map does")->required();
  cmd->add_option("--x", o->rect.x, "First cell along x (blocks at scale 1, cells of 4 blocks at scale 4)")->required();
  cmd->add_option("--z", o->rect.z, "First cell along z")->required();
  cmd->add_option("--width", o->rect.width, "Cells along x")->required();
  cmd->add_option("--depth", o->rect.depth, "Cells along z")->required();
  cmd->add_option("--scale", o->rect.scale, "1: block columns; 4: the 1:4 grid the terrain reads")
      ->check(CLI::IsMember({1, 4}));
  cmd->add_option("--png", o->png, "Also write a picture in the biome colours to this file");
  cmd->callback([o] { throw CLI::RuntimeError(run_biomes(*o)); });
}

}  // namespace ardoven::cli

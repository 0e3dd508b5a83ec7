// ardoven-cli: the command-line front end over the generator library.
#include <CLI/CLI.hpp>

#include <iostream>

#include "cli/biomes_command.h"
#include "cli/generate_command.h"
#include "cli/info_command.h"
#include "cli/render_command.h"
#include "settings/version_info.h"

int main(int argc, char** argv) {
  CLI::App app{"Ardoven: generates ready-to-play Minecraft maps in the McRegion layout"};
  app.name("ardoven-cli");
  app.set_version_flag("--version", std::string("ardoven-cli ") + ardoven::program_version_info().file_version);
  app.require_subcommand(1);
  ardoven::cli::add_generate_command(app);
  ardoven::cli::add_info_command(app);
  ardoven::cli::add_biomes_command(app);
  ardoven::cli::add_render_command(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::RuntimeError& e) {
    // Subcommands end by throwing their exit code.
    return e.get_exit_code();
  } catch (const CLI::ParseError& e) {
    // Help and version end well; every other parse error is a usage error,
    // whatever code the parser library gives it.
    return app.exit(e) == 0 ? 0 : 2;
  }
  return 0;
}

// ardoven-cli: the command-line front end over the generator library.
#include <CLI/CLI.hpp>

#include <iostream>
#include <regex>

#include "cli/biomes_command.h"
#include "cli/generate_command.h"
#include "cli/info_command.h"
#include "cli/render_command.h"
#include "settings/version_info.h"

namespace {

// Every command follows these codes; --help shows them.
constexpr const char* kExitCodes =
    "Exit codes (every command):\n"
    "  0        done\n"
    "  1        failed, or the map read is damaged (what could be read is still shown or drawn)\n"
    "  2        usage error: a wrong option, value or path\n"
    "  3        generate --render: the map is complete, its picture is not (stopped or failed)\n"
    "  128 + N  stopped by signal N: 130 Ctrl-C (SIGINT), 143 SIGTERM, 129 SIGHUP\n";

// The parser's "--size: At Most 1 required but received 2" in words.
std::string usage_message(const CLI::ParseError& e) {
  static const std::regex repeated(R"(^(.*): At Most 1 required but received (\d+)$)");
  std::smatch m;
  const std::string what = e.what();
  if (!std::regex_match(what, m, repeated)) return what;
  const std::string times = m[2] == "2" ? "twice" : m[2].str() + " times";
  return m[1].str() + " given " + times + " (it takes one value)";
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Ardoven: generates ready-to-play Minecraft maps in the McRegion layout"};
  app.name("ardoven-cli");
  app.set_version_flag("--version", std::string("ardoven-cli ") + ardoven::program_version_info().file_version);
  app.require_subcommand(1);
  app.footer(kExitCodes);
  ardoven::cli::add_generate_command(app);
  ardoven::cli::add_info_command(app);
  ardoven::cli::add_biomes_command(app);
  ardoven::cli::add_render_command(app);
  for (CLI::App* command : app.get_subcommands({})) command->footer(kExitCodes);
  try {
    app.parse(argc, argv);
  } catch (const CLI::RuntimeError& e) {
    // Subcommands end by throwing their exit code.
    return e.get_exit_code();
  } catch (const CLI::ArgumentMismatch& e) {
    std::cerr << "Error: " << usage_message(e) << "\nRun with --help for more information.\n";
    return 2;
  } catch (const CLI::ParseError& e) {
    // Help and version end well; every other parse error is a usage error,
    // whatever code the parser library gives it.
    return app.exit(e) == 0 ? 0 : 2;
  }
  return 0;
}

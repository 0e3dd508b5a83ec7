// End-to-end: maps with a castle wall made by ardoven-cli, checked by the
// independent map checker when it is available.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/run_command.h"

namespace ardoven {
namespace {

using testing::cli;
using testing::cli_path;
using testing::CommandResult;
using testing::fresh_temp_folder;
using testing::mapcheck;
using testing::mapcheck_script;
using testing::run_command;
using testing::shell_quote;


// The checker's count of chest tile entities (0 when it lists none).
int chests_in(const std::string& json) {
  std::smatch m;
  if (!std::regex_search(json, m, std::regex("\"Chest\":\\s*(\\d+)"))) return 0;
  return std::stoi(m[1].str());
}

struct CastleCase {
  const char* name;
  const char* args;
  int chunks;
  int chests;
};

TEST(CastleCliTest, MapsWithACastleWallPassTheChecker) {
  const CastleCase cases[] = {
      // Defaults: towers, no interior, no rails.
      {"FlatDefault", "--type flat --size 12 --border castle", 144, 0},
      // Every option; 20 x 20 has one tower per side: 4 corner chests and 2 per tower.
      {"FlatEverything",
       "--type flat --size 20 --border castle --towers 1 --interior 1 --rails 1 --loopholes 1 "
       "--set loophole_type=2 --set gates=1 --set gate_type=2 --set castle_void=1 --set castle_void_width=3",
       26 * 26, 12},
      {"FlatPlainCorners", "--type flat --width 12 --length 14 --border castle --towers 0 --interior 1 --loopholes 1",
       12 * 14, 0},
      {"FlatLineLoopholes",
       "--type flat --size 20 --border castle --interior 1 --loopholes 1 --rails 1 --set loophole_type=0", 400, 12},
      {"OriginalEverything",
       "--type original --size 12 --border castle --interior 1 --rails 1 --loopholes 1 --set castle_void=1 "
       "--set castle_void_width=2",
       16 * 16, 4},
  };
  const auto dir = fresh_temp_folder("castle");
  for (const CastleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder comes first: a trailing one would be taken as one more --set value.
    const CommandResult r =
        cli("generate " + shell_quote(dir.string()) + " -q --seed 5 --name " + c.name + " " + c.args);
    ASSERT_EQ(r.exit_code, 0) << r.output;
    if (mapcheck_script().empty()) continue;  // the checker is optional
    const CommandResult check =
        mapcheck(dir / c.name, "--json --expect-chunks " + std::to_string(c.chunks) + " --max-per-check 3");
    EXPECT_EQ(check.exit_code, 0) << check.output;
    EXPECT_EQ(chests_in(check.output), c.chests);
  }
  std::filesystem::remove_all(dir);
}

TEST(CastleCliTest, BorderChecksRefuseBadCastleSettings) {
  const auto dir = fresh_temp_folder("castle-refused");
  const CommandResult width = cli("generate " + shell_quote(dir.string()) +
                                  " -q --type flat --size 20 --border castle --set castle_void_width=0");
  EXPECT_NE(width.exit_code, 0);
  EXPECT_NE(width.output.find("Void thickness behind a castle wall must be between 1 and 127"), std::string::npos)
      << width.output;
  const CommandResult tunnels =
      cli("generate -q --type tunnels --size 20 --border castle " + shell_quote(dir.string()));
  EXPECT_NE(tunnels.exit_code, 0);
  EXPECT_NE(tunnels.output.find("You cannot use this type of border with Golden Tunnels type map"), std::string::npos)
      << tunnels.output;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ardoven

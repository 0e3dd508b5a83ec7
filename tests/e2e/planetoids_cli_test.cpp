// End-to-end: Planetoids maps made by ardoven-cli, checked by the
// independent map checker when it is available.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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


TEST(PlanetoidsCli, EveryPlanetTypeAndSeaKindPassesTheChecker) {
  // Two separate conditions, each with its own message: the program must be built, and the checker
  // must be there, since this test is about the checker's verdict.
  if (!std::filesystem::exists(cli_path())) GTEST_SKIP() << "ardoven-cli is not built";
  if (mapcheck_script().empty()) GTEST_SKIP() << "the map checker or Node.js is not available";
  const auto dir = fresh_temp_folder("planetoids");
  int n = 0;
  for (const char* type : {"0", "1"}) {
    // Every planet type is combined with every sea kind. The digits go into the name, so the maps
    // are P00 to P12 and a failure tells its combination.
    for (const char* sea : {"0", "1", "2"}) {
      const std::string name = std::string("P") + type + sea;
      // The ground level is set only together with a sea. For sea 0 the option is left out
      // entirely.
      const std::string ground = std::string(sea) == "0" ? "" : " --set ground_level=12";
      // n goes up once per map, giving the seeds 1000 to 1005, so the six maps differ in seed as
      // well as in options.
      const CommandResult r = cli(std::string("generate -q --type planetoids --size 20 --seed ") +
                                  std::to_string(1000 + n++) + " --planet-type " + type + " --sea " + sea + ground +
                                  " --name " + name + " " + shell_quote(dir.string()));
      ASSERT_EQ(r.exit_code, 0) << name << "\n" << r.output;
      // 20 x 20 chunks = 400.
      const CommandResult check = mapcheck(dir / name, "--expect-chunks 400");
      EXPECT_EQ(check.exit_code, 0) << name << "\n" << check.output;
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(PlanetoidsCli, WalledAndVoidBorderedMapsPassTheChecker) {
  if (!std::filesystem::exists(cli_path())) GTEST_SKIP() << "ardoven-cli is not built";
  if (mapcheck_script().empty()) GTEST_SKIP() << "the map checker or Node.js is not available";
  const auto dir = fresh_temp_folder("planetoids-borders");
  // The second number is the chunk count the checker must find. The wall and the castle leave it
  // at 34 x 34 = 1156. A void of width 3 adds three chunks on each side, so 34 + 2 * 3 = 40 a side
  // and 1600 in all.
  const std::pair<const char*, int> cases[] = {
      {"--border wall --set wall_thickness=2 --planet-type 1", 34 * 34},
      {"--border void --set void_width=3 --sea 1 --set ground_level=0", 40 * 40},
      {"--border castle", 34 * 34},
  };
  int n = 0;
  // The seed and size are fixed for all three maps, so only the options of the case change between
  // them.
  for (const auto& [options, chunks] : cases) {
    const std::string name = "B" + std::to_string(n++);
    const CommandResult r = cli(std::string("generate -q --type planetoids --size 34 --seed 5 ") + options +
                                " --name " + name + " " + shell_quote(dir.string()));
    ASSERT_EQ(r.exit_code, 0) << name << "\n" << r.output;
    // The count is passed on explicitly because for the void border it can't be read off --size.
    const CommandResult check = mapcheck(dir / name, "--expect-chunks " + std::to_string(chunks));
    EXPECT_EQ(check.exit_code, 0) << name << "\n" << check.output;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ardoven

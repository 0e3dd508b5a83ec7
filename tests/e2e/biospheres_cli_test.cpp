// End-to-end: BioSpheres maps made by ardoven-cli, checked by the
// independent map checker when it is available.
#include <gtest/gtest.h>

#include <filesystem>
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
using testing::shell_quote;

// Each case is generated with the command line program and then handed to the checker, which has
// to accept the whole map.
TEST(BiospheresCli, OpenAndUnderwaterGridAndRandomMapsPassTheChecker) {
  // Both skips come before the temporary folder is made, so a skipped run leaves nothing on disk.
  if (!std::filesystem::exists(cli_path())) GTEST_SKIP() << "ardoven-cli is not built";
  if (mapcheck_script().empty()) GTEST_SKIP() << "the map checker or Node.js is not available";
  const auto dir = fresh_temp_folder("biospheres");
  // The first string serves as map name, folder name and failure label; the second is added to the
  // command as it stands.
  const std::pair<const char*, const char*> cases[] = {
      {"open-random", "--set min_distance=40"},
      {"open-grid", "--set grid_spheres=1 --set land_noise=0"},
      {"underwater-ellipsoids", "--set underwater=1 --set ellipsoids=1 --set outer_block=Obsidian"},
      {"underwater-skyholes", "--set underwater=1 --set skyholes=1 --set grid_spheres=1 --set bridge_width=8"},
  };
  // Raised once per case, so the four maps use seeds 300 to 303 and a failure can be repeated with
  // its own seed.
  int seed = 300;
  for (const auto& [name, options] : cases) {
    const CommandResult r =
        cli(std::string("generate -q --type biospheres --size 50 --seed ") + std::to_string(seed++) + " " + options +
            " --name " + name + " " + shell_quote(dir.string()));
    ASSERT_EQ(r.exit_code, 0) << name << "\n" << r.output;
    // 50 x 50 chunks make 2500; none of the cases adds a border that would change the count.
    const CommandResult check = mapcheck(dir / name, "--expect-chunks 2500");
    EXPECT_EQ(check.exit_code, 0) << name << "\n" << check.output;
  }
  std::filesystem::remove_all(dir);
}

TEST(BiospheresCli, RefusesMapsBelowFiftyChunksAndSettingsWithoutBiomes) {
  if (!std::filesystem::exists(cli_path())) GTEST_SKIP() << "ardoven-cli is not built";
  const auto dir = fresh_temp_folder("biospheres-refused");
  const CommandResult small = cli("generate -q --type biospheres --size 48 --seed 1 " + shell_quote(dir.string()));
  EXPECT_NE(small.exit_code, 0);
  EXPECT_NE(small.output.find("Size of the BioSphere map must be greater then 50"), std::string::npos) << small.output;
  // The loop appends " --set forest=0" and so on for all eight biomes. The size of 50 is one that
  // is accepted, so the refusal can only be about the biomes.
  std::string none = "generate -q --type biospheres --size 50 --seed 1";
  for (const char* b : {"forest", "rainforest", "desert", "plains", "taiga", "ice_desert", "tundra", "nether"}) {
    none += std::string(" --set ") + b + "=0";
  }
  const CommandResult r = cli(none + " " + shell_quote(dir.string()));
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.output.find("You must choose to generate at least one of the biomes"), std::string::npos) << r.output;
  // Stone is refused as the outer block, while the checker test above uses Obsidian with success.
  // Only the exit code is tested here, not the wording.
  const CommandResult block =
      cli("generate -q --type biospheres --size 50 --seed 1 --set outer_block=Stone " + shell_quote(dir.string()));
  EXPECT_NE(block.exit_code, 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ardoven

// End-to-end: Golden tunnels maps made by ardoven-cli, checked by the
// independent map checker when it is available.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, so a region file absent from one map shows up as a content mismatch.
std::string read_all(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each option set is generated first and the finished folder is then handed to the checker with
// the number of chunks it must find. The counts are the 10-chunk side plus the void on both sides,
// squared: 10 + 2 * 20 = 50 for the first case, 10 + 2 * 15 = 40 for the second.
TEST(TunnelsCli, FloodedSkyholedSeparateAndBorderedMapsPassTheChecker) {
  if (!std::filesystem::exists(cli_path())) GTEST_SKIP() << "ardoven-cli is not built";
  if (mapcheck_script().empty()) GTEST_SKIP() << "the map checker or Node.js is not available";
  const auto dir = fresh_temp_folder("tunnels");
  // Every border ends as a bedrock wall with a void of at least 15 chunks
  // (the castle wall is refused for this world type before generating).
  const std::pair<const char*, int> cases[] = {
      {"--set flooded_tunnels=1 --set skyholes=1 --set skyhole_density=200 --border void --void-width 20", 50 * 50},
      {"--set separate_systems=1 --set round_tunnels=0 --set min_radius_v=5 --set max_radius_v=8 --set "
       "light_sources=0 --set skyholes=1 --border wall --wall-block 4",
       40 * 40},
  };
  int n = 0;
  for (const auto& [options, chunks] : cases) {
    const std::string name = "T" + std::to_string(n);
    const CommandResult r = cli(std::string("generate -q --type tunnels --size 10 --seed ") + std::to_string(300 + n) +
                                " " + options + " --name " + name + " " + shell_quote(dir.string()));
    ++n;
    // Fatal, because without a generated map the checker would have nothing to look at.
    ASSERT_EQ(r.exit_code, 0) << name << "\n" << r.output;
    const CommandResult check = mapcheck(dir / name, "--expect-chunks " + std::to_string(chunks));
    EXPECT_EQ(check.exit_code, 0) << name << "\n" << check.output;
  }
  std::filesystem::remove_all(dir);
}

TEST(TunnelsCli, SameSeedSameRegionFiles) {
  if (!std::filesystem::exists(cli_path())) GTEST_SKIP() << "ardoven-cli is not built";
  const auto dir = fresh_temp_folder("tunnels-same");
  for (const char* name : {"A", "B"}) {
    // Apart from the map name, the thread count is the one argument that differs, so the test also
    // shows that splitting the work does not change the bytes.
    const std::string threads = std::string(name) == "A" ? "1" : "2";
    const CommandResult r = cli("generate -q --type tunnels --size 10 --seed 77 --set flooded_tunnels=1 --threads " +
                                threads + " --name " + name + " " + shell_quote(dir.string()));
    ASSERT_EQ(r.exit_code, 0) << r.output;
  }
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "A" / "region")) {
    ++files;
    EXPECT_EQ(read_all(entry.path()), read_all(dir / "B" / "region" / entry.path().filename()))
        << entry.path().filename();
  }
  // Without this count an empty region folder would pass, since the loop above would compare
  // nothing.
  EXPECT_EQ(files, 4);
  std::filesystem::remove_all(dir);
}

TEST(TunnelsCli, MinimumRadiusAboveMaximumIsRefused) {
  if (!std::filesystem::exists(cli_path())) GTEST_SKIP() << "ardoven-cli is not built";
  const auto dir = fresh_temp_folder("tunnels-radius");
  const CommandResult r =
      cli("generate -q --type tunnels --size 10 --seed 1 --set min_radius_h=20 "
          "--set max_radius_h=12 --name R " +
          shell_quote(dir.string()));
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.output.find("Minimum tunnel radius must not be greater than maximum radius"), std::string::npos)
      << r.output;
  // The refusal has to come before any map folder is created.
  EXPECT_FALSE(std::filesystem::exists(dir / "R"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ardoven

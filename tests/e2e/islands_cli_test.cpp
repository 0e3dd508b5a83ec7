// End-to-end: Floating islands maps made by ardoven-cli, checked by the
// independent map checker when it is available.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_command.h"

namespace ardoven {
namespace {

using testing::cli;
using testing::CommandResult;
using testing::fresh_temp_folder;
using testing::mapcheck;
using testing::mapcheck_script;
using testing::shell_quote;

// Reads in binary so that comparisons are exact. A file that can't be opened yields an empty
// string.
std::string read_all(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper
// function it would leave only the helper and the test would run on. The caller supplies the
// closing semicolon.
#define REQUIRE_MAPCHECK()       \
  if (mapcheck_script().empty()) \
  GTEST_SKIP() << "the map checker (../shared/tools/mapcheck and Node.js) is not available"

TEST(IslandsCli, EveryBorderPassesTheChecker) {
  REQUIRE_MAPCHECK();
  const auto dir = fresh_temp_folder("islands-borders");
  // The number is how many chunks the border adds on each side of the map. Only the void border
  // widens it, by its void_width; walls and castles leave the chunk count at size x size.
  const std::pair<const char*, int> borders[] = {
      {"--border normal", 0},
      {"--border wall --set wall_thickness=2", 0},
      {"--border void --set void_width=2", 2},
      {"--border castle", 0},
  };
  int n = 0;
  for (int size : {6, 20}) {
    for (const auto& [options, widening] : borders) {
      // The name takes n before the increment and the seed takes it after, so the eight maps are
      // M0 with seed 1 up to M7 with seed 8. Each combination of size and border gets a folder and
      // a seed of its own.
      const std::string name = "M" + std::to_string(n++);
      const CommandResult r =
          cli("generate -q --type islands --size " + std::to_string(size) + " --seed " + std::to_string(n) + " " +
              options + " --name " + name + " " + shell_quote(dir.string()));
      ASSERT_EQ(r.exit_code, 0) << options << "\n" << r.output;
      // The widening counts on both sides: size 6 with a void of 2 gives 6 + 2 * 2 = 10 chunks a
      // side and 100 in all, size 20 gives 24 a side and 576.
      const int side = size + 2 * widening;
      const CommandResult check = mapcheck(dir / name, "--expect-chunks " + std::to_string(side * side));
      EXPECT_EQ(check.exit_code, 0) << size << " " << options << "\n" << check.output;
    }
  }
  std::filesystem::remove_all(dir);
}

// Both ends of the density range make a map; a sparse one gets the spawn
// platform.
TEST(IslandsCli, DensityExtremesComplete) {
  REQUIRE_MAPCHECK();
  const auto dir = fresh_temp_folder("islands-density");
  for (const char* density : {"5", "95"}) {
    const std::string name = std::string("D") + density;
    // The seed is the same for both maps, so the density is the one setting that differs between
    // them.
    const CommandResult r = cli(std::string("generate -q --type islands --size 6 --seed 777 --set island_density=") +
                                density + " --name " + name + " " + shell_quote(dir.string()));
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const CommandResult check = mapcheck(dir / name, "--expect-chunks 36");
    EXPECT_EQ(check.exit_code, 0) << density << "\n" << check.output;
  }
  std::filesystem::remove_all(dir);
}

// Region edges run through the map (66 chunks span three regions a side),
// with trees, plants and caves on.
TEST(IslandsCli, SameSettingsGiveIdenticalRegionFilesForAnyThreadCount) {
  const auto dir = fresh_temp_folder("islands-threads");
  // The checker isn't required for this test: comparing the files needs only the program itself,
  // so the checker is consulted at the end if it is there.
  for (const char* threads : {"1", "2", "3"}) {
    const CommandResult r = cli(std::string("generate -q --type islands --size 66 --seed 12345 "
                                            "--set tree_density=8 --threads ") +
                                threads + " --name T" + threads + " " + shell_quote(dir.string()));
    ASSERT_EQ(r.exit_code, 0) << r.output;
  }
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "T1" / "region")) {
    // The single-threaded map gives the list of names, and each file is looked up under the same
    // name in the other two maps. The bytes of T1 are read once and compared twice.
    const auto name = entry.path().filename();
    const std::string one = read_all(entry.path());
    EXPECT_EQ(one, read_all(dir / "T2" / "region" / name)) << name;
    EXPECT_EQ(one, read_all(dir / "T3" / "region" / name)) << name;
    ++files;
  }
  // A region is 32 chunks wide and negative chunks round down: chunk -33 falls in region -2 and
  // chunk 32 in region 1. That makes four regions on each axis, 4 x 4 = 16 files.
  EXPECT_EQ(files, 16);  // chunks -33..32: regions -2..1 on each axis
  if (!mapcheck_script().empty()) {
    const CommandResult check = mapcheck(dir / "T2", "--expect-chunks 4356");
    EXPECT_EQ(check.exit_code, 0) << check.output;
  }
  std::filesystem::remove_all(dir);
}

TEST(IslandsCli, SettingsFileReproducesTheMap) {
  const auto dir = fresh_temp_folder("islands-reload");
  // The non-default settings and the wall border appear in this command alone. The second one
  // below names just the settings file, so a value lost in writing or reading would change the
  // blocks of map B.
  ASSERT_EQ(cli("generate -q --type islands --size 6 --seed -5 --set island_density=70 --set tree_density=9 "
                "--set plants=0 --border wall --name A " +
                shell_quote(dir.string()))
                .exit_code,
            0);
  const auto settings = dir / "A" / "settings.txt";
  // info also accepts a settings file in place of a map folder, which tests reading the file apart
  // from generating with it.
  const CommandResult info = cli("info " + shell_quote(settings.string()));
  EXPECT_EQ(info.exit_code, 0) << info.output;
  EXPECT_NE(info.output.find("Map type: Floating islands"), std::string::npos) << info.output;
  ASSERT_EQ(cli("generate -q --settings " + shell_quote(settings.string()) + " --name B " + shell_quote(dir.string()))
                .exit_code,
            0);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "A" / "region")) {
    EXPECT_EQ(read_all(entry.path()), read_all(dir / "B" / "region" / entry.path().filename()));
    ++files;
  }
  // Six chunks centred on 0 run from -3 to 2, so they touch regions -1 and 0 on each axis, four
  // files in all.
  EXPECT_EQ(files, 4);
  const std::string reloaded = read_all(dir / "B" / "settings.txt");
  // The first three lines come from the options of map A. Caves were not mentioned there, so the
  // last line shows that a default is written out and reloaded too.
  for (const char* line : {"Islands density: 70%", "Trees per chunk: 9", "Generate tall grass and flowers: False",
                           "Generate caves: True"}) {
    EXPECT_NE(reloaded.find(line), std::string::npos) << line;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ardoven

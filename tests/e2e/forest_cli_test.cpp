// End-to-end: Forest maps through ardoven-cli and the outside map checker.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/run_command.h"

namespace ardoven {
namespace {

using testing::cli;
using testing::shell_quote;

// Binary mode keeps the \r\n pairs and the compressed region data as they are on disk. A file that
// can't be opened gives an empty string, so a region file absent from the second map compares
// unequal to a filled one instead of stopping the test.
std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Every region file of two maps, byte for byte.
void expect_same_regions(const std::filesystem::path& a, const std::filesystem::path& b) {
  // The count is checked after the loop because an empty region folder would otherwise pass
  // without a single comparison.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(a / "region")) {
    ++files;
    EXPECT_EQ(read_file(entry.path()), read_file(b / "region" / entry.path().filename())) << entry.path().filename();
  }
  EXPECT_GT(files, 0);
}

// The case name serves twice, as the --name of the map and as its folder below `dir`, so it must
// be unique within the list and need no quoting in the shell.
TEST(ForestCliTest, MapsPassTheCheckerWithEveryBorder) {
  const auto dir = testing::fresh_temp_folder("forest");
  struct Case {
    const char* name;
    const char* args;
  };
  for (const Case& c : {Case{"Normal20", "--size 20 --set clearings=3"}, Case{"Normal6", "--size 6"},
                        Case{"Wall6", "--size 6 --border wall"}, Case{"Void6", "--size 6 --border void"},
                        Case{"Castle6", "--size 6 --border castle"}}) {
    const auto r = cli(std::string("generate -q --type forest --seed 12345 ") + c.args + " --name " + c.name + " " +
                       shell_quote(dir.string()));
    ASSERT_EQ(r.exit_code, 0) << c.name << "\n" << r.output;
    // Only the checker's part is left out here. Without the checker the loop still generates all
    // five maps and tests their exit codes, and the skip is reported once after it, since
    // GTEST_SKIP returns from the test.
    if (testing::mapcheck_script().empty()) continue;
    const auto check = testing::mapcheck(dir / c.name);
    EXPECT_EQ(check.exit_code, 0) << c.name << "\n" << check.output;
  }
  if (testing::mapcheck_script().empty()) GTEST_SKIP() << "the map checker is not available";
  std::filesystem::remove_all(dir);
}

// The settings file makes the same map again.
TEST(ForestCliTest, SettingsFileReloadsTheMap) {
  const auto dir = testing::fresh_temp_folder("forest-reload");
  // The values are chosen to be recognisable in the settings file further down: 20 trees, 50%
  // birches, 0% big oaks, no clearings and no plants. The negative seed has to survive the text
  // form as well.
  ASSERT_EQ(cli("generate -q --type forest --size 6 --seed -77 --set tree_density=20 --set birch_percent=50 "
                "--set big_percent=0 --set clearings=None --set plants=0 --name First " +
                shell_quote(dir.string()))
                .exit_code,
            0);
  // Type, size and seed are not repeated, so they can only come from the first map's file. --name
  // is given so that the second map lands beside the first.
  const auto r = cli("generate -q --settings " + shell_quote((dir / "First" / "settings.txt").string()) +
                     " --name Second " + shell_quote(dir.string()));
  ASSERT_EQ(r.exit_code, 0) << r.output;
  // Just the first 200 bytes are compared. substr takes what there is when a file is shorter.
  EXPECT_EQ(read_file(dir / "First" / "settings.txt").substr(0, 200),
            read_file(dir / "Second" / "settings.txt").substr(0, 200));
  expect_same_regions(dir / "First", dir / "Second");
  const std::string report = read_file(dir / "Second" / "settings.txt");
  // This is the second map's own report, so it shows what was loaded and not what was typed:
  // plants=0 went in and comes back as the line ending in False.
  EXPECT_NE(report.find("Map type: Forest\r\nTrees per chunk: 20\r\nBirch trees: 50%\r\nBig oaks: 0%\r\n"
                        "Clearings: None\r\nGenerate tall grass and flowers: False\r\n"),
            std::string::npos)
      << report;
  std::filesystem::remove_all(dir);
}

// Region edges inside the map (66 chunks span three regions per axis): the
// same files on one, two and three threads, and the checker agrees.
TEST(ForestCliTest, SameMapOnAnyNumberOfThreads) {
  const auto dir = testing::fresh_temp_folder("forest-threads");
  for (const char* threads : {"1", "2", "3"}) {
    const auto r = cli(std::string("generate -q --type forest --size 66 --seed 12345 --threads ") + threads +
                       " --name T" + threads + " " + shell_quote(dir.string()));
    ASSERT_EQ(r.exit_code, 0) << r.output;
  }
  // Both comparisons use the single-threaded map as the base, so T2 and T3 need no comparison of
  // their own.
  expect_same_regions(dir / "T1", dir / "T2");
  expect_same_regions(dir / "T1", dir / "T3");
  if (!testing::mapcheck_script().empty()) {
    // 66 x 66 chunks = 4356.
    const auto check = testing::mapcheck(dir / "T2", "--expect-chunks 4356");
    EXPECT_EQ(check.exit_code, 0) << check.output;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ardoven

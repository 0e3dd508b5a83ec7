// End-to-end: Original Map and the seed explorer through ardoven-cli.
#include <gtest/gtest.h>

#include "support/run_command.h"

namespace ardoven {
namespace {

using testing::shell_quote;

using testing::cli;

TEST(OriginalCliTest, MapPassesTheChecker) {
  const auto dir = testing::fresh_temp_folder("original");
  // The option carries its own trailing space, so the empty string drops out of the command
  // without leaving a stray argument.
  for (const char* populate : {"", "--populate "}) {
    const std::string name = *populate ? "Populated" : "Plain";
    // The seed is above 2147483647, the largest signed 32-bit number, so it would not survive
    // being kept in one.
    const auto r = cli(std::string("generate -q --type original --size 6 --seed 3141592653 ") + populate + "--name " +
                       name + " " + shell_quote(dir.string()));
    ASSERT_EQ(r.exit_code, 0) << r.output;
    if (testing::mapcheck_script().empty()) GTEST_SKIP() << "the map checker is not available";
    const auto check = testing::mapcheck(dir / name, "--expect-chunks 36");
    EXPECT_EQ(check.exit_code, 0) << check.output;
  }
  std::filesystem::remove_all(dir);
}

TEST(OriginalCliTest, BiomesCommandPrintsTheRectangle) {
  const auto r = cli("biomes --seed 3141592653 --x -2 --z 5 --width 4 --depth 3 --scale 4");
  ASSERT_EQ(r.exit_code, 0) << r.output;
  int rows = 0;
  std::size_t from = 0;
  // Takes one line per newline found; text after the last newline would not count as a row.
  for (std::size_t nl; (nl = r.output.find('\n', from)) != std::string::npos; from = nl + 1) {
    const std::string row = r.output.substr(from, nl - from);
    int cells = 0;
    // Counts where a cell begins: a character that isn't a space and stands first or after a
    // space. "ab  c" gives 2, so neither the length of the cells nor the padding between them
    // matters.
    for (std::size_t k = 0; k < row.size(); ++k) cells += (row[k] != ' ' && (k == 0 || row[k - 1] == ' '));
    EXPECT_EQ(cells, 4) << row;
    ++rows;
  }
  // One row for each step of --depth, each with as many cells as --width.
  EXPECT_EQ(rows, 3) << r.output;
}

}  // namespace
}  // namespace ardoven

// End-to-end: maps made by ardoven-cli, checked by the independent map
// checker when it is available.
#include <gtest/gtest.h>

#include <fstream>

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

// The empty braces make the end iterator. As the mode is binary, two results are equal only if the
// files are the same byte for byte.
std::string read_all(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Has to be a macro: GTEST_SKIP returns from the function it stands in, so in a helper it would
// leave only the helper and the test would go on. The caller's semicolon ends the statement.
#define REQUIRE_MAPCHECK()                                                                    \
  if (mapcheck_script().empty())                                                              \
  GTEST_SKIP() << "the map checker (../shared/tools/mapcheck and Node.js) is not available; " \
                  "end-to-end checks skipped"

TEST(FlatCliTest, DefaultMapPassesTheChecker) {
  const auto dir = fresh_temp_folder("flat");
  // Only the width is given; the 400 chunks expected below show that the length follows it.
  const CommandResult r = cli("generate -q --type flat --width 20 --seed 1 --name Demo " + shell_quote(dir.string()));
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_NE(r.output.find("Map generation complete"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Time, spend on generation: "), std::string::npos);
  const auto map = dir / "Demo";
  EXPECT_TRUE(std::filesystem::exists(map / "level.dat"));
  EXPECT_TRUE(std::filesystem::exists(map / "settings.txt"));
  // Twenty centred chunks run from -10 to 9 on each axis and so cross the region border at 0 both
  // ways, which gives four files.
  for (const char* f : {"r.-1.-1.mcr", "r.-1.0.mcr", "r.0.-1.mcr", "r.0.0.mcr"})
    EXPECT_TRUE(std::filesystem::exists(map / "region" / f)) << f;
  // Placed after the file checks, so those still run where the checker is missing.
  REQUIRE_MAPCHECK();
  const CommandResult check = mapcheck(map, "--expect-chunks 400");
  EXPECT_EQ(check.exit_code, 0) << check.output;
  std::filesystem::remove_all(dir);
}

// A side of 66 chunks is longer than two regions of 32, so each axis has at least three regions
// and there is real work to divide among the threads.
TEST(FlatCliTest, SameSettingsGiveIdenticalRegionFilesForAnyThreadCount) {
  const auto dir = fresh_temp_folder("determinism");
  for (const char* threads : {"1", "2", "3"}) {
    const CommandResult r =
        cli(std::string("generate -q --type flat --size 66 --seed 7 --border wall --set wall_void=1 "
                        "--set wall_void_width=2 --threads ") +
            threads + " --name T" + threads + " " + shell_quote(dir.string()));
    ASSERT_EQ(r.exit_code, 0) << r.output;
  }
  // The single-threaded map is the reference, and the other two are compared with it file by file.
  for (const auto& entry : std::filesystem::directory_iterator(dir / "T1" / "region")) {
    const auto name = entry.path().filename();
    const std::string one = read_all(entry.path());
    EXPECT_EQ(one, read_all(dir / "T2" / "region" / name)) << name;
    EXPECT_EQ(one, read_all(dir / "T3" / "region" / name)) << name;
  }
  std::filesystem::remove_all(dir);
}

TEST(FlatCliTest, BordersPassTheChecker) {
  // Comes first here because without the checker this test would have little to verify.
  REQUIRE_MAPCHECK();
  const auto dir = fresh_temp_folder("borders");
  // Each pair holds the options and the expected chunk count for a map of 8 x 8. A wall lies
  // inside the map and leaves 64. A void is added on both sides: width 2 gives (8 + 2 + 2) squared
  // = 144, and width 1 gives (8 + 1 + 1) squared = 100.
  const std::pair<const char*, int> cases[] = {
      {"--border wall --set wall_thickness=3", 64},
      {"--border wall --set wall_void=1 --set wall_void_width=2", 144},
      {"--border void --set void_width=1", 100},
  };
  int n = 0;
  for (const auto& [options, chunks] : cases) {
    const std::string name = "B" + std::to_string(n++);
    const CommandResult r = cli(std::string("generate -q --size 8 --seed 3 ") + options + " --name " + name + " " +
                                shell_quote(dir.string()));
    ASSERT_EQ(r.exit_code, 0) << options << "\n" << r.output;
    const CommandResult check = mapcheck(dir / name, "--expect-chunks " + std::to_string(chunks));
    EXPECT_EQ(check.exit_code, 0) << options << "\n" << check.output;
  }
  std::filesystem::remove_all(dir);
}

TEST(FlatCliTest, RefusesWhatTheWindowRefuses) {
  const auto dir = fresh_temp_folder("refuse");
  // Most of these break one rule at a time: 1026 is even but too large, and 21 is in range but
  // odd. 5 breaks both, which shows that the range is reported first. The seed is 2 to the power
  // 63, one more than a signed 64-bit number can hold.
  const std::pair<const char*, const char*> cases[] = {
      {"--width 5", "Size of the map must be between 6 and 1024"},
      {"--width 1026", "Size of the map must be between 6 and 1024"},
      {"--width 21", "You must enter even number in map size section"},
      {"--seed 9223372036854775808", "SID must be between"},
      {"--name ../escape", ""},
  };
  for (const auto& [options, message] : cases) {
    const CommandResult r = cli(std::string("generate -q ") + options + " " + shell_quote(dir.string()));
    EXPECT_NE(r.exit_code, 0) << options;
    EXPECT_NE(r.output.find(message), std::string::npos) << options << "\n" << r.output;
  }
  // A refusal must come before anything is written, so after all the cases the folder is still
  // empty.
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  std::filesystem::remove_all(dir);
}

TEST(FlatCliTest, SetJustBeforeTheFolderTakesOneValue) {
  const auto dir = fresh_temp_folder("set-last");
  // The folder directly follows a --set value and must still be read as the folder, not as a
  // second setting.
  const CommandResult r = cli("generate -q --size 6 --seed 1 --set wall_thickness=2 " + shell_quote(dir.string()));
  EXPECT_EQ(r.exit_code, 0) << r.output;
  // No --name is given, so the map goes into the default folder, New map.
  EXPECT_TRUE(std::filesystem::exists(dir / "New map" / "level.dat"));
  std::filesystem::remove_all(dir);
}

TEST(FlatCliTest, ExistingMapNeedsOverwrite) {
  const auto dir = fresh_temp_folder("overwrite");
  const std::string base = "generate -q --size 6 --seed 2 --name M " + shell_quote(dir.string());
  ASSERT_EQ(cli(base).exit_code, 0);
  // Repeats exactly the same command, so the only new circumstance is the map that the first run
  // left behind.
  const CommandResult again = cli(base);
  EXPECT_NE(again.exit_code, 0);
  EXPECT_NE(again.output.find("already exists"), std::string::npos) << again.output;
  EXPECT_EQ(cli("generate -q --overwrite --size 6 --seed 2 --name M " + shell_quote(dir.string())).exit_code, 0);
  std::filesystem::remove_all(dir);
}

TEST(FlatCliTest, SettingsFileReproducesTheMap) {
  const auto dir = fresh_temp_folder("reload");
  // Uses a negative seed, custom layers and a border, so that values other than the defaults have
  // to survive the trip through the settings file.
  ASSERT_EQ(
      cli("generate -q --size 8 --seed -5 --layers 1:7,10:1,1:2 --border wall --name A " + shell_quote(dir.string()))
          .exit_code,
      0);
  const auto settings = dir / "A" / "settings.txt";
  const CommandResult info = cli("info " + shell_quote(settings.string()));
  EXPECT_EQ(info.exit_code, 0) << info.output;
  EXPECT_NE(info.output.find("Map type: Flatmap"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("Border type: Wall"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("Map SID: -5"), std::string::npos) << info.output;
  // Only the name is given beside the settings file. It replaces the stored one, so B is written
  // next to A instead of colliding with it.
  ASSERT_EQ(cli("generate -q --settings " + shell_quote(settings.string()) + " --name B " + shell_quote(dir.string()))
                .exit_code,
            0);
  for (const auto& entry : std::filesystem::directory_iterator(dir / "A" / "region"))
    EXPECT_EQ(read_all(entry.path()), read_all(dir / "B" / "region" / entry.path().filename()));
  // The reports differ only in the map name line.
  EXPECT_EQ(read_all(settings).substr(0, 200), read_all(dir / "B" / "settings.txt").substr(0, 200));
  std::filesystem::remove_all(dir);
}

TEST(InfoCliTest, RefusesAFileThatIsNotASettingsFile) {
  const auto dir = fresh_temp_folder("info");
  // The temporary stream is closed at the end of the statement, so the program finds the complete
  // text.
  std::ofstream(dir / "x.txt") << "hello\r\n";
  const CommandResult r = cli("info " + shell_quote((dir / "x.txt").string()));
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.output.find("This is not a settings file, can't open"), std::string::npos) << r.output;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ardoven

namespace ardoven {
namespace {

// Ctrl-C is Stop generation: the job stops, removes what it wrote and says so.
TEST(StopCliTest, InterruptAbortsAndRemovesTheMap) {
  const auto dir = testing::fresh_temp_folder("interrupt");
  // A map of 512 x 512 chunks takes long enough that the job is still running when the signal
  // arrives.
  const std::string command = testing::shell_quote(testing::cli_path().string()) +
                              " generate -q --size 512 --seed 4 --name Big " + testing::shell_quote(dir.string());
  // The program runs in the background; the shell sends it SIGINT once its
  // first region file has appeared, then reports its exit code.
  const testing::CommandResult r =
      testing::run_command("(" + command + ") & pid=$!; for i in $(seq 1 600); do ls " +
                           testing::shell_quote((dir / "Big/.ardoven-staging/region").string()) +
                           "/*.mcr >/dev/null 2>&1 && break; sleep 0.1; done; kill -INT $pid; wait $pid; echo exit=$?");
  EXPECT_NE(r.output.find("Map generation aborted"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("exit=130"), std::string::npos) << r.output;  // 128 + SIGINT
  // The job created this folder itself, so the whole of it has to go, staging folder included.
  EXPECT_FALSE(std::filesystem::exists(dir / "Big")) << r.output;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ardoven

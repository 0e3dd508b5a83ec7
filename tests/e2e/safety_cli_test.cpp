// End-to-end: nothing lost, nothing mixed. The real ardoven-cli runs as a
// child process; an old map must survive every way a job can end early, and
// two jobs never write one map.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "support/child_process.h"
#include "support/run_command.h"

namespace ardoven {
namespace {

using testing::cli;
using testing::CommandResult;
using testing::fresh_temp_folder;
using testing::shell_quote;

// Every file below `folder` (hidden ones too) with its bytes.
std::map<std::string, std::string> snapshot(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string rel = std::filesystem::relative(e.path(), folder).string();
    if (e.is_directory()) {
      files[rel + "/"] = "";
    } else {
      std::ifstream in(e.path(), std::ios::binary);
      files[rel] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return files;
}

TEST(ExistingMapCliTest, AFolderWithOnlyRegionFilesIsRefusedWithoutOverwrite) {
  const auto dir = fresh_temp_folder("region-only");
  const auto map = dir / "M";
  std::filesystem::create_directories(map / "region");
  std::ofstream(map / "region" / "r.5.5.mcr") << "a region of another map";
  const auto before = snapshot(map);
  const CommandResult r = cli("generate -q --size 6 --seed 1 --name M " + shell_quote(dir.string()));
  EXPECT_EQ(r.exit_code, 2) << r.output;
  EXPECT_NE(r.output.find("Map already exists"), std::string::npos) << r.output;
  EXPECT_EQ(snapshot(map), before);
  // Confirmed, the stale region file of the other map goes with the old map.
  const CommandResult o = cli("generate -q --overwrite --size 6 --seed 1 --name M " + shell_quote(dir.string()));
  ASSERT_EQ(o.exit_code, 0) << o.output;
  EXPECT_FALSE(std::filesystem::exists(map / "region" / "r.5.5.mcr"));
  EXPECT_TRUE(std::filesystem::exists(map / "region" / "r.0.0.mcr"));
  EXPECT_TRUE(std::filesystem::exists(map / "level.dat"));
  std::filesystem::remove_all(dir);
}

// A big map in a child process, signalled once its first region file is
// written.
struct RunningJob {
  std::filesystem::path map;
  testing::ChildProcess child;
  RunningJob(const std::filesystem::path& dir, const std::string& name, std::vector<std::string> extra = {})
      : map(dir / name),
        child(testing::cli_path(), args(dir, name, std::move(extra)),
              dir.parent_path() / (dir.filename().string() + ".log")) {}
  static std::vector<std::string> args(const std::filesystem::path& dir, const std::string& name,
                                       std::vector<std::string> extra) {
    std::vector<std::string> a = {"generate", "-q", "--size", "512", "--seed", "4", "--threads", "1", "--name", name};
    a.insert(a.end(), extra.begin(), extra.end());
    a.push_back(dir.string());
    return a;
  }
  bool wait_for_first_region() const {
    return testing::wait_until(
        [this] { return testing::holds_file_ending(map / ".ardoven-staging" / "region", ".mcr"); });
  }
};

TEST(LockCliTest, ASecondJobOnALockedMapIsRefused) {
  const auto dir = fresh_temp_folder("lock");
  RunningJob first(dir, "Big");
  ASSERT_TRUE(first.wait_for_first_region()) << first.child.output();
  const CommandResult second = cli("generate -q --overwrite --size 6 --seed 1 --name Big " + shell_quote(dir.string()));
  EXPECT_EQ(second.exit_code, 1) << second.output;
  EXPECT_NE(second.output.find("Another job is writing the map"), std::string::npos) << second.output;
  EXPECT_TRUE(testing::holds_file_ending(first.map / ".ardoven-staging" / "region", ".mcr"));  // untouched
  first.child.signal(SIGINT);
  EXPECT_NE(first.child.wait(), 0);
  EXPECT_FALSE(std::filesystem::exists(first.map)) << first.child.output();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ardoven

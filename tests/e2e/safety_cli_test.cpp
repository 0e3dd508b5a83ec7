// End-to-end: nothing lost, nothing mixed. The real ardoven-cli runs as a
// child process; an old map must survive every way a job can end early, and
// two jobs never write one map.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <thread>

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
  // Keyed by path in a sorted map, so two snapshots compare with == whatever order the directory
  // walk had. Paths are relative to the folder, which lets a caller pick out a part such as
  // "region/".
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string rel = std::filesystem::relative(e.path(), folder).string();
    if (e.is_directory()) {
      // Folders are entered with a trailing slash and no bytes, so an added or lost empty folder
      // makes a difference too.
      files[rel + "/"] = "";
    } else {
      std::ifstream in(e.path(), std::ios::binary);
      files[rel] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return files;
}

// The folder has no level.dat, the usual sign of a map, but its region file alone must be enough
// to count as one.
TEST(ExistingMapCliTest, AFolderWithOnlyRegionFilesIsRefusedWithoutOverwrite) {
  const auto dir = fresh_temp_folder("region-only");
  const auto map = dir / "M";
  std::filesystem::create_directories(map / "region");
  std::ofstream(map / "region" / "r.5.5.mcr") << "a region of another map";
  const auto before = snapshot(map);
  const CommandResult r = cli("generate -q --size 6 --seed 1 --name M " + shell_quote(dir.string()));
  // The refusal is a usage error, code 2, and comes before anything is written: the snapshot
  // afterwards is the same.
  EXPECT_EQ(r.exit_code, 2) << r.output;
  EXPECT_NE(r.output.find("Map already exists"), std::string::npos) << r.output;
  EXPECT_EQ(snapshot(map), before);
  // Confirmed, the stale region file of the other map goes with the old map.
  const CommandResult o = cli("generate -q --overwrite --size 6 --seed 1 --name M " + shell_quote(dir.string()));
  ASSERT_EQ(o.exit_code, 0) << o.output;
  // Region 5,5 lies far outside a 6-chunk map, so the new map would never write over this file. It
  // can only be gone because the old one was cleared away.
  EXPECT_FALSE(std::filesystem::exists(map / "region" / "r.5.5.mcr"));
  EXPECT_TRUE(std::filesystem::exists(map / "region" / "r.0.0.mcr"));
  EXPECT_TRUE(std::filesystem::exists(map / "level.dat"));
  std::filesystem::remove_all(dir);
}

// The README's example: the settings file alone regenerates its own map.
TEST(SettingsCliTest, SettingsFileRegeneratesTheMapOfItsName) {
  const auto dir = fresh_temp_folder("regenerate");
  ASSERT_EQ(cli("generate -q --size 8 --seed -5 --border wall --name Demo " + shell_quote(dir.string())).exit_code, 0);
  std::map<std::string, std::string> regions;
  // The rest of the folder is left out: only the region files are promised to be the same after
  // regenerating.
  for (const auto& [name, bytes] : snapshot(dir / "Demo"))
    if (name.starts_with("region/")) regions[name] = bytes;
  const auto settings = dir / "Demo" / "settings.txt";
  // No --name is given, so the target must come from the settings file. A name that got lost would
  // show as a folder with the default name, "New map", which is looked for below.
  const CommandResult r =
      cli("generate -q --overwrite --settings " + shell_quote(settings.string()) + " " + shell_quote(dir.string()));
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_FALSE(std::filesystem::exists(dir / "New map"));
  std::map<std::string, std::string> again;
  for (const auto& [name, bytes] : snapshot(dir / "Demo"))
    if (name.starts_with("region/")) again[name] = bytes;
  EXPECT_EQ(again, regions);
  // Without --overwrite the map of that name is not touched.
  const CommandResult refused =
      cli("generate -q --settings " + shell_quote(settings.string()) + " " + shell_quote(dir.string()));
  // The name taken from the file goes through the same check for an existing map as a typed one.
  EXPECT_EQ(refused.exit_code, 2) << refused.output;
  EXPECT_NE(refused.output.find("Map already exists"), std::string::npos) << refused.output;
  std::filesystem::remove_all(dir);
}

TEST(InputCliTest, WhatTheGameCannotReadIsRefused) {
  const auto dir = fresh_temp_folder("unreadable");
  // Each case breaks one rule: a block id above 115, a name with a lone byte 0xFC, which can't
  // occur in UTF-8, and the name of the staging folder. The hex escape ends before the s, as s is
  // no hex digit.
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"--layers 1:7,1:200", "a block id 0..115"},
      {"--name 'K\xFCste'", "Map name must be valid UTF-8 text"},
      {"--name .ardoven-staging", "is reserved for the program's own use"},
  };
  for (const auto& c : cases) {
    const CommandResult r = cli(std::string("generate -q --size 6 ") + c.args + " " + shell_quote(dir.string()));
    EXPECT_EQ(r.exit_code, 2) << c.args << ": " << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
  // This must come before the next command, which does write a map into the same folder.
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  // The emoji takes four bytes in UTF-8 and lies beyond the 16-bit range, so modified UTF-8 stores
  // it as two surrogates of three bytes each. The name in level.dat thus differs from the typed
  // bytes and has to be converted back for display.
  const CommandResult emoji = cli("generate -q --size 6 --name 'Beach \xF0\x9F\x98\x80' " + shell_quote(dir.string()));
  EXPECT_EQ(emoji.exit_code, 0) << emoji.output;
  EXPECT_TRUE(std::filesystem::exists(dir / "Beach \xF0\x9F\x98\x80" / "level.dat"));
  // level.dat holds the name in the game's modified UTF-8; info shows it as
  // it was typed.
  const CommandResult info = cli("info " + shell_quote((dir / "Beach \xF0\x9F\x98\x80").string()));
  EXPECT_NE(info.output.find("Level name: Beach \xF0\x9F\x98\x80\n"), std::string::npos) << info.output;
  std::filesystem::remove_all(dir);
}

TEST(UsageCliTest, UsageErrorsExitWithTwoAndNameTheOption) {
  const auto dir = fresh_temp_folder("usage");
  // The leading space belongs to the string, so it can be appended directly to each command. The
  // folder is valid in every case that uses it, which leaves the option as the one mistake.
  const std::string folder = " " + shell_quote(dir.string());
  // The arguments are std::string because `folder` is joined to them at run time.
  const struct {
    std::string args;
    const char* message;
  } cases[] = {
      {"generate --width abc" + folder, "--width: 'abc' is not a whole number"},
      {"generate --size 2x" + folder, "--size: '2x' is not a whole number"},
      {"generate --rain-time 1.5" + folder, "--rain-time: '1.5' is not a whole number"},
      {"generate --time 6:xx" + folder, "--time: 'xx' is not a whole number"},
      {"generate --threads 0" + folder, "--threads"},
      {"generate --no-such-option" + folder, "--no-such-option"},
      {"generate -q", "FOLDER is required"},
      {"generate --size 6 --size 8" + folder, "Error: --size given twice"},
      {"generate --seed 1 --seed 2 --seed 3" + folder, "Error: --seed given 3 times"},
      {"generate ''", "Error: FOLDER is empty"},
      {"generate --layers 1:7,0:1" + folder, "a layer width between 1 and 127"},
      {"generate --name ' '" + folder, "Map name can't begin or end with a space"},
      {"generate --name 'New map '" + folder, "Map name can't begin or end with a space"},
      {"biomes --seed 1 --x 0 --z 0 --width 0 --depth 4", "Error: "},
      {"render --threads 0" + folder, "--threads"},
  };
  // The message has to name the option or the rule that was broken, since the exit code 2 is the
  // same for all of them.
  for (const auto& c : cases) {
    const CommandResult r = cli(c.args);
    EXPECT_EQ(r.exit_code, 2) << c.args << ": " << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << ": " << r.output;
  }
  // Every generate command above was refused before it made a folder.
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  const CommandResult help = cli("generate --help");
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.output.find("FOLDER TEXT REQUIRED"), std::string::npos) << help.output;
  // The signal codes must appear in the help of the program and of each command. They are 128 plus
  // the signal's number, so 2, 15 and 1 give 130, 143 and 129.
  for (const char* command : {"--help", "render --help", "info --help", "biomes --help"}) {
    const CommandResult h = cli(command);
    EXPECT_NE(h.output.find("  128 + N  stopped by signal N: 130 Ctrl-C (SIGINT), 143 SIGTERM, 129 SIGHUP"),
              std::string::npos)
        << h.output;
  }
  // Listing the fields works without FOLDER, which generate otherwise requires.
  const CommandResult fields = cli("generate --list-fields");
  EXPECT_EQ(fields.exit_code, 0) << fields.output;
  EXPECT_NE(fields.output.find("wall_void_width (border)"), std::string::npos) << fields.output;
  std::filesystem::remove_all(dir);
}

// A reader that goes away (| head) does not turn a complete map into a
// failure.
TEST(UsageCliTest, AClosedOutputPipeDoesNotFailACompleteMap) {
  const auto dir = fresh_temp_folder("pipe");
  const auto status = dir / "status";
  // `true` exits at once without reading, so the program's output meets a closed pipe. The
  // pipeline's own exit code is that of `true`, so the subshell saves the program's code to a
  // file.
  const CommandResult r = testing::run_command("( " + shell_quote(testing::cli_path().string()) +
                                               " generate --size 6 --seed 1 --name M " + shell_quote(dir.string()) +
                                               " 2>/dev/null; echo $? > " + shell_quote(status.string()) + " ) | true");
  std::ifstream in(status);
  // Starts at -1 so that a status file that was never written can't be taken for success.
  int code = -1;
  in >> code;
  EXPECT_EQ(code, 0) << r.output;
  EXPECT_TRUE(std::filesystem::exists(dir / "M" / "level.dat"));
  std::filesystem::remove_all(dir);
}

// A big map in a child process, signalled once its first region file is
// written.
struct RunningJob {
  // Members are initialised in the order they are declared here. The map path is kept for the
  // tests, while the child starts running as soon as the object is constructed.
  std::filesystem::path map;
  testing::ChildProcess child;
  RunningJob(const std::filesystem::path& dir, const std::string& name, std::vector<std::string> extra = {})
      : map(dir / name), child(testing::cli_path(), args(dir, name, std::move(extra)), log_of(dir)) {}
  static std::vector<std::string> args(const std::filesystem::path& dir, const std::string& name,
                                       std::vector<std::string> extra) {
    // 512 chunks a side on a single thread keep the job busy long enough to be signalled in the
    // middle of its work.
    std::vector<std::string> a = {"generate", "-q", "--size", "512", "--seed", "4", "--threads", "1", "--name", name};
    // Extra options go in before the folder, which stays the last argument. No shell is involved,
    // so the path is passed without quotes.
    a.insert(a.end(), extra.begin(), extra.end());
    a.push_back(dir.string());
    return a;
  }
  // The child, if still running, is killed by its own destructor.
  ~RunningJob() { std::filesystem::remove(log_of(map.parent_path())); }
  static std::filesystem::path log_of(const std::filesystem::path& dir) {
    // The log lies beside the test folder and not in it: the log of a folder "lock" is "lock.log"
    // next to it. It therefore never shows up among the files a test examines, and the destructor
    // has to remove it separately.
    return dir.parent_path() / (dir.filename().string() + ".log");
  }
  bool wait_for_first_region() const {
    // Region files first appear in the staging folder inside the map folder. Once one is there,
    // the job has begun writing but is far from finished, which is the state these tests need. The
    // result is false if none turns up in the time allowed.
    return testing::wait_until(
        [this] { return testing::holds_file_ending(map / ".ardoven-staging" / "region", ".mcr"); });
  }
};

TEST(LockCliTest, ASecondJobOnALockedMapIsRefused) {
  const auto dir = fresh_temp_folder("lock");
  RunningJob first(dir, "Big");
  ASSERT_TRUE(first.wait_for_first_region()) << first.child.output();
  // With --overwrite an existing map would be no obstacle, so the refusal can only come from the
  // first job's hold on the map. It gives code 1, unlike the 2 for a map that already exists.
  const CommandResult second = cli("generate -q --overwrite --size 6 --seed 1 --name Big " + shell_quote(dir.string()));
  EXPECT_EQ(second.exit_code, 1) << second.output;
  EXPECT_NE(second.output.find("Another job is writing the map"), std::string::npos) << second.output;
  EXPECT_TRUE(testing::holds_file_ending(first.map / ".ardoven-staging" / "region", ".mcr"));  // untouched
  // The first job must still be able to end in its own way after the second was turned away. No
  // map existed before it, so the map folder itself has to disappear as well.
  first.child.signal(SIGINT);
  EXPECT_NE(first.child.wait(), 0);
  EXPECT_FALSE(std::filesystem::exists(first.map)) << first.child.output();
  std::filesystem::remove_all(dir);
}

bool holds_temporary_files(const std::filesystem::path& map) {
  for (const auto& e : std::filesystem::recursive_directory_iterator(map)) {
    const std::string name = e.path().filename().string();
    // Two kinds of leftovers count: the staging folder, and files that begin with a dot and end in
    // .tmp. The walk is recursive, so those in subfolders are found too.
    if (name == ".ardoven-staging" || (name.front() == '.' && name.ends_with(".tmp"))) return true;
  }
  return false;
}

TEST(SignalCliTest, TermAndHangUpStopTheJobAndLeaveNothingOfIt) {
  const auto dir = fresh_temp_folder("term");
  // Both rounds use the same map name without --overwrite, so the second can start only because
  // the first left nothing behind. The expected codes are 128 + 15 = 143 and 128 + 1 = 129.
  for (int sig : {SIGTERM, SIGHUP}) {
    RunningJob job(dir, "Big");
    ASSERT_TRUE(job.wait_for_first_region()) << job.child.output();
    job.child.signal(sig);
    EXPECT_EQ(job.child.wait(), 128 + sig) << job.child.output();
    EXPECT_NE(job.child.output().find("Map generation aborted"), std::string::npos) << job.child.output();
    EXPECT_FALSE(std::filesystem::exists(job.map)) << job.child.output();
  }
  std::filesystem::remove_all(dir);
}

TEST(SignalCliTest, TermDuringAnOverwriteLeavesTheOldMapByteIdentical) {
  const auto dir = fresh_temp_folder("term-old");
  ASSERT_EQ(cli("generate -q --size 6 --seed 9 --name Big " + shell_quote(dir.string())).exit_code, 0);
  // A file the program didn't make. It belongs to the old map's folder and must outlast the
  // aborted overwrite like the rest.
  std::ofstream(dir / "Big" / "notes.txt") << "my notes";
  const auto before = snapshot(dir / "Big");
  // The signal arrives while new region files are in the staging folder inside the old map. The
  // equal snapshots show both that the old files were not touched and that the staging folder is
  // gone.
  RunningJob job(dir, "Big", {"--overwrite"});
  ASSERT_TRUE(job.wait_for_first_region()) << job.child.output();
  job.child.signal(SIGTERM);
  EXPECT_EQ(job.child.wait(), 128 + SIGTERM) << job.child.output();
  EXPECT_EQ(snapshot(dir / "Big"), before);
  std::filesystem::remove_all(dir);
}

TEST(SignalCliTest, TheNextJobRemovesWhatAKilledJobLeft) {
  const auto dir = fresh_temp_folder("killed");
  {
    // The block ends the job object, and with it the log, before the next command uses the same
    // map.
    RunningJob job(dir, "Big");
    ASSERT_TRUE(job.wait_for_first_region()) << job.child.output();
    job.child.signal(SIGKILL);  // nothing can clean up after this one
    // Waits until the process is really gone, so that the next job doesn't meet a live one. The
    // exit code is of no interest here.
    job.child.wait();
  }
  // Required for the test to mean anything: had the killed job left nothing, the check for a
  // cleaned folder below would pass by itself.
  ASSERT_TRUE(holds_temporary_files(dir / "Big"));
  // No --overwrite is given, so the remains of an unfinished job must not be taken for an existing
  // map.
  const CommandResult r = cli("generate -q --size 6 --seed 1 --name Big " + shell_quote(dir.string()));
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_FALSE(holds_temporary_files(dir / "Big"));
  EXPECT_TRUE(std::filesystem::exists(dir / "Big" / "level.dat"));
  std::filesystem::remove_all(dir);
}

// Drawing stops on the first signal, with the code every command uses for
// it; generate --render says by its code 3 that the map is complete and only
// its picture is not.
TEST(SignalCliTest, DrawingStopsOnTheFirstSignal) {
  const auto dir = fresh_temp_folder("render-signal");
  ASSERT_EQ(cli("generate -q --size 128 --seed 2 --name Map " + shell_quote(dir.string())).exit_code, 0);
  const auto map = dir / "Map";
  // The children here are started directly and not through RunningJob, so the log gets the same
  // kind of place beside the folder and is removed by hand at the end.
  const auto log = dir.parent_path() / (dir.filename().string() + ".log");
  for (int sig : {SIGINT, SIGTERM}) {
    // One thread makes the drawing slow enough for the signal to arrive while it is going on.
    testing::ChildProcess render(testing::cli_path(), {"render", "-q", "--threads", "1", map.string()}, log);
    // Well after the start, well before the end (drawing takes about a second).
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    render.signal(sig);
    EXPECT_EQ(render.wait(), 128 + sig) << render.output();
    EXPECT_NE(render.output().find("Rendering aborted"), std::string::npos) << render.output();
    // No partial picture may remain. The next round relies on this too, as a leftover from the
    // first would fail its check.
    EXPECT_FALSE(std::filesystem::exists(map / "map.png"));
  }

  testing::ChildProcess job(
      testing::cli_path(),
      {"generate", "-q", "--size", "128", "--seed", "2", "--threads", "1", "--render", "--name", "Drawn", dir.string()},
      log);
  // Here level.dat is taken as the sign that the map is finished, so the signal falls into the
  // drawing that follows. A signal sent sooner would abort the map itself and give 143 instead of
  // 3.
  ASSERT_TRUE(testing::wait_until([&] { return std::filesystem::exists(dir / "Drawn" / "level.dat"); }))
      << job.output();
  job.signal(SIGTERM);
  EXPECT_EQ(job.wait(), 3) << job.output();
  const std::string out = job.output();
  // Both messages must be there, since code 3 covers a complete map and an aborted picture at
  // once. The files below confirm it: the region is in its final place and map.png is absent.
  EXPECT_NE(out.find("Map generation complete"), std::string::npos) << out;
  EXPECT_NE(out.find("Rendering aborted"), std::string::npos) << out;
  EXPECT_TRUE(std::filesystem::exists(dir / "Drawn" / "region" / "r.0.0.mcr"));
  EXPECT_FALSE(std::filesystem::exists(dir / "Drawn" / "map.png"));
  std::filesystem::remove(log);
  std::filesystem::remove_all(dir);
}

// A file size limit makes the region writes fail as a full disk does.
TEST(DiskFullCliTest, FailedOverwriteLeavesTheOldMapByteIdentical) {
  // The old map is small and made without a limit. The new one, at 64 chunks a side, has region
  // files large enough to run into it.
  const auto dir = fresh_temp_folder("full");
  ASSERT_EQ(cli("generate -q --size 6 --seed 9 --name M " + shell_quote(dir.string())).exit_code, 0);
  const auto before = snapshot(dir / "M");
  // The limit is set in the shell and inherited by the program; exec replaces the shell, so the
  // exit code is the program's own. Passing a file size limit normally kills a process with
  // SIGXFSZ, so code 1 with a message shows that it was handled as a failed write.
  const CommandResult r =
      testing::run_command("ulimit -f 40; exec " + shell_quote(testing::cli_path().string()) +
                           " generate -q --overwrite --size 64 --seed 3 --name M " + shell_quote(dir.string()));
  EXPECT_EQ(r.exit_code, 1) << r.output;
  EXPECT_NE(r.output.find("Map generation failed"), std::string::npos) << r.output;
  // Equal snapshots also mean that nothing of the failed job is left in the folder, because a
  // staging folder or temporary file would be an additional entry.
  EXPECT_EQ(snapshot(dir / "M"), before);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ardoven

// End-to-end: replacing a map is all or nothing. Whatever instant the job
// is killed at, or a file-system call fails at, the map folder holds exactly
// the old map or exactly the new one once the program has looked at it
// again; every file is on the disk before the map is called complete; and
// nothing planted in a map folder leads the program's writes elsewhere. The
// real ardoven-cli runs as a child process, with a preloaded shim
// (support/fs_fault_shim.c) that injects the faults.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>

#include "support/child_process.h"
#include "support/run_command.h"

namespace ardoven {
namespace {

namespace fs = std::filesystem;
using testing::cli;
using testing::CommandResult;
using testing::shell_quote;

constexpr const char* kCompletedNotice = "Finished replacing the map that an interrupted job left half-replaced";
constexpr const char* kStaging = ".ardoven-staging";

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string gunzip(const std::string& bytes) {
  z_stream z{};
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return {};
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  std::string out;
  char buf[65536];
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    out.append(buf, sizeof buf - z.avail_out);
  }
  inflateEnd(&z);
  return rc == Z_STREAM_END ? out : "damaged: " + bytes;
}

// Every entry below `folder` (hidden ones too) with its bytes; level.dat as
// its record with the time of writing ("LastPlayed") blanked, so that two
// writes of one map compare equal.
std::map<std::string, std::string> map_state(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    const std::string rel = fs::relative(e.path(), folder).string();
    if (e.is_symlink()) {
      files[rel + "@"] = fs::read_symlink(e.path()).string();
    } else if (e.is_directory()) {
      files[rel + "/"] = "";
    } else if (rel == "level.dat") {
      std::string nbt = gunzip(read_all(e.path()));
      const auto at = nbt.find("LastPlayed");
      if (at != std::string::npos && at + 18 <= nbt.size()) nbt.replace(at + 10, 8, 8, '\0');
      files[rel] = nbt;
    } else {
      files[rel] = read_all(e.path());
    }
  }
  return files;
}

struct ChildRun {
  int code = -1;
  std::string output;
};

// ardoven-cli as a child process, with `env` ("NAME=value") added.
ChildRun run_cli(const std::vector<std::string>& args, const fs::path& log, const std::vector<std::string>& env = {}) {
  testing::ChildProcess child(testing::cli_path(), args, log, env);
  ChildRun r;
  r.code = child.wait();
  r.output = child.output();
  fs::remove(log);
  return r;
}

std::vector<std::string> fault(const std::string& variable, int n) {
  return {std::string("LD_PRELOAD=") + ARDOVEN_FAULT_SHIM, variable + "=" + std::to_string(n)};
}

// A copy of `from` whose files are hard links: the program only ever renames
// over or removes a map's files, never writes into them, so the original
// stays as it was whatever a run does to the copy.
void link_copy(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::create_hard_links);
}

// An old map of 16 region files with the user's own files beside it, and the
// new map (6 x 6 chunks: 4 region files) that replaces it.
class SwapCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::fresh_temp_folder("swap");
    parent_ = dir_ / "p";
    map_ = parent_ / "M";
    log_ = dir_ / "child.log";
    ASSERT_EQ(run_cli({"generate", "-q", "--size", "66", "--seed", "5", "--name", "M", parent_.string()}, log_).code,
              0);
    std::ofstream(map_ / "notes.txt") << "my notes";
    fs::create_directories(map_ / "players");
    std::ofstream(map_ / "players" / "Steve.dat") << "player";
    link_copy(map_, dir_ / "old");
    old_ = map_state(map_);
    const ChildRun r = run_cli(overwrite_args(), log_);
    ASSERT_EQ(r.code, 0) << r.output;
    new_ = map_state(map_);
    ASSERT_EQ(std::count_if(new_.begin(), new_.end(), [](const auto& f) { return f.first.ends_with(".mcr"); }), 4);
    ASSERT_EQ(std::count_if(old_.begin(), old_.end(), [](const auto& f) { return f.first.ends_with(".mcr"); }), 16);
    restore();
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<std::string> overwrite_args() const {
    return {"generate", "-q", "--overwrite", "--size", "6", "--seed", "1", "--name", "M", parent_.string()};
  }
  void restore() const { link_copy(dir_ / "old", map_); }
  bool journal_left() const { return fs::exists(map_ / kStaging / "swap.journal"); }
  // After the next look at the map: exactly the old map or exactly the new.
  std::string which_map() const {
    const auto now = map_state(map_);
    return now == old_ ? "old" : now == new_ ? "new" : "a mix";
  }

  fs::path dir_, parent_, map_, log_;
  std::map<std::string, std::string> old_, new_;
};

TEST_F(SwapCliTest, KilledAtEveryChangeTheNextLookFindsTheOldMapOrTheNew) {
  std::vector<int> journaled;  // kill points that left the journal of a begun swap
  int n = 1;
  for (;; ++n) {
    ASSERT_LT(n, 200);
    restore();
    const ChildRun job = run_cli(overwrite_args(), log_, fault("ARDOVEN_TEST_KILL_AT_CHANGE", n));
    if (job.code == 0) break;  // past the last change of the job
    ASSERT_EQ(job.code, 128 + SIGKILL) << n << ": " << job.output;
    const bool journal = journal_left();
    if (journal) journaled.push_back(n);
    const ChildRun info = run_cli({"info", map_.string()}, log_);
    EXPECT_EQ(info.code, 0) << n << ": " << info.output;
    EXPECT_EQ(contains(info.output, kCompletedNotice), journal) << n << ": " << info.output;
    // Old until the journal is on the disk, new from then on.
    EXPECT_EQ(which_map(), journaled.empty() ? "old" : "new") << "killed before change " << n;
  }
  EXPECT_EQ(which_map(), "new");
  ASSERT_FALSE(journaled.empty());
  // 4 moves of region files, 12 removals, settings.txt and level.dat: the
  // journal stays until all are done.
  EXPECT_GE(journaled.size(), 18u);

  // The completion is itself killed at each of its changes: the look after
  // that still finishes the new map.
  restore();
  ASSERT_EQ(run_cli(overwrite_args(), log_, fault("ARDOVEN_TEST_KILL_AT_CHANGE", journaled.front())).code,
            128 + SIGKILL);
  link_copy(map_, dir_ / "interrupted");
  for (int m = 1;; ++m) {
    ASSERT_LT(m, 200);
    link_copy(dir_ / "interrupted", map_);
    const ChildRun look = run_cli({"info", map_.string()}, log_, fault("ARDOVEN_TEST_KILL_AT_CHANGE", m));
    if (look.code != 128 + SIGKILL) {
      EXPECT_EQ(look.code, 0) << look.output;
      EXPECT_EQ(which_map(), "new");
      break;
    }
    const ChildRun again = run_cli({"info", map_.string()}, log_);
    EXPECT_EQ(again.code, 0) << again.output;
    EXPECT_EQ(which_map(), "new") << "completion killed before change " << m;
  }

  // An error instead of a kill: the job reports the failure; one that came
  // after the swap had begun keeps the journal, which the next look
  // completes. At the journal's own rename, the first move, a removal and
  // the last move (the last journaled change removes the journal itself):
  for (int at : {journaled.front() - 1, journaled.front(), journaled.front() + 5, journaled.back() - 1}) {
    restore();
    const ChildRun job = run_cli(overwrite_args(), log_, fault("ARDOVEN_TEST_FAIL_CHANGE_AT", at));
    const bool begun = at >= journaled.front();
    EXPECT_EQ(job.code, 1) << at << ": " << job.output;
    EXPECT_TRUE(contains(job.output, "Map generation failed")) << job.output;
    EXPECT_EQ(contains(job.output, "the new map will be completed the next time the map is opened"), begun)
        << job.output;
    EXPECT_EQ(journal_left(), begun) << at;
    const ChildRun info = run_cli({"info", map_.string()}, log_);
    EXPECT_EQ(contains(info.output, kCompletedNotice), begun) << info.output;
    EXPECT_EQ(which_map(), begun ? "new" : "old") << "failing change " << at;
  }
}

// A sync that fails anywhere fails the job: the map is never called
// complete before it is on the disk.
TEST_F(SwapCliTest, AFailingSyncFailsTheJob) {
  int begun = 0;
  for (int n = 1;; ++n) {
    ASSERT_LT(n, 200);
    restore();
    const ChildRun job = run_cli(overwrite_args(), log_, fault("ARDOVEN_TEST_FAIL_SYNC_AT", n));
    if (job.code == 0) break;  // past the last sync
    EXPECT_EQ(job.code, 1) << n << ": " << job.output;
    EXPECT_TRUE(contains(job.output, "Input/output error")) << job.output;
    EXPECT_FALSE(contains(job.output, "Map generation complete")) << job.output;
    const bool journal = journal_left();
    begun += journal ? 1 : 0;
    const ChildRun info = run_cli({"info", map_.string()}, log_);
    EXPECT_EQ(info.code, 0) << info.output;
    EXPECT_EQ(which_map(), journal ? "new" : "old") << "failing sync " << n;
  }
  EXPECT_EQ(which_map(), "new");
  // The folders that received the moves are synced while the journal stands.
  EXPECT_EQ(begun, 2);
}

// Every command that opens the map completes the swap first and says so;
// without --overwrite generate then refuses the (now whole) map.
TEST_F(SwapCliTest, EveryLookAtTheMapCompletesAnInterruptedSwapFirst) {
  // A job killed once its swap has begun.
  for (int n = 1; !journal_left(); ++n) {
    ASSERT_LT(n, 200);
    restore();
    ASSERT_EQ(run_cli(overwrite_args(), log_, fault("ARDOVEN_TEST_KILL_AT_CHANGE", n)).code, 128 + SIGKILL);
  }
  link_copy(map_, dir_ / "interrupted");
  struct Look {
    std::vector<std::string> args;
    int code;
    const char* then;
  } looks[] = {
      {{"info", map_.string()}, 0, "Level name: M"},
      {{"render", "-q", "--png", (dir_ / "m.png").string(), map_.string()}, 0, "Map picture written to"},
      {{"generate", "-q", "--size", "6", "--name", "M", parent_.string()}, 2, "Map already exists"},
      {{"generate", "-q", "--overwrite", "--size", "6", "--seed", "1", "--name", "M", parent_.string()},
       0,
       "Map generation complete"},
  };
  for (const Look& look : looks) {
    link_copy(dir_ / "interrupted", map_);
    const ChildRun r = run_cli(look.args, log_);
    EXPECT_EQ(r.code, look.code) << look.args[0] << ": " << r.output;
    EXPECT_TRUE(contains(r.output, std::string(kCompletedNotice) + "\n")) << look.args[0] << ": " << r.output;
    EXPECT_TRUE(contains(r.output, look.then)) << look.args[0] << ": " << r.output;
    EXPECT_EQ(which_map(), "new") << look.args[0];
  }
}

// As a user who is not root: the map folder made read-only while the job
// runs stops the swap before its first change, with the old map whole.
TEST_F(SwapCliTest, AMapFolderMadeReadOnlyDuringTheJobKeepsTheOldMap) {
  std::vector<std::string> as_user;  // the program and arguments that run ardoven-cli as that user
  if (::geteuid() == 0) {
    if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "running as root without setpriv to become another user";
    fs::permissions(dir_, fs::perms::all);
    for (const auto& e : fs::recursive_directory_iterator(dir_)) ::lchown(e.path().c_str(), 65534, 65534);
    ::lchown(dir_.c_str(), 65534, 65534);
    as_user = {"--reuid=65534", "--regid=65534", "--clear-groups", testing::cli_path().string()};
  }
  auto run_as_user = [&](const std::vector<std::string>& args) {
    std::vector<std::string> all = as_user;
    all.insert(all.end(), args.begin(), args.end());
    return std::make_unique<testing::ChildProcess>(as_user.empty() ? testing::cli_path() : fs::path("/usr/bin/setpriv"),
                                                   all, log_);
  };
  auto job = run_as_user({"generate", "-q", "--overwrite", "--threads", "1", "--size", "128", "--seed", "1", "--name",
                          "M", parent_.string()});
  ASSERT_TRUE(testing::wait_until([&] { return testing::holds_file_ending(map_ / kStaging / "region", ".mcr"); }))
      << job->output();
  fs::permissions(map_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_EQ(job->wait(), 1) << job->output();
  EXPECT_TRUE(contains(job->output(), "cannot be changed by this user")) << job->output();
  EXPECT_FALSE(contains(job->output(), "will be completed")) << job->output();
  auto now = map_state(map_);
  std::erase_if(now, [](const auto& f) { return f.first.starts_with(kStaging); });
  EXPECT_EQ(now, old_);
  // Writable again, the next look removes what the job could not.
  fs::permissions(map_, fs::perms::owner_write, fs::perm_options::add);
  auto info = run_as_user({"info", map_.string()});
  EXPECT_EQ(info->wait(), 0) << info->output();
  EXPECT_EQ(which_map(), "old");
}

// strace shows the job's calls in order, each with the file or folder it
// works on.
struct Call {
  std::string name;  // "sync", "rename" or "complete"
  std::string from, to;
};

std::vector<Call> read_trace(const fs::path& log) {
  std::vector<Call> calls;
  const std::regex sync(R"((?:fsync|fdatasync)\(\d+<([^>]*)>)");
  const std::regex renameat(
      R"~(renameat2?\((?:\d+<([^>]*)>|AT_FDCWD), "([^"]*)", (?:\d+<([^>]*)>|AT_FDCWD), "([^"]*)")~");
  const std::regex rename(R"~(\brename\("([^"]*)", "([^"]*)")~");
  auto join = [](const std::string& dir, const std::string& name) {
    return name.starts_with("/") || dir.empty() ? name : dir + "/" + name;
  };
  std::ifstream in(log);
  std::string line;
  std::smatch m;
  while (std::getline(in, line)) {
    if (std::regex_search(line, m, sync)) {
      calls.push_back({"sync", m[1], ""});
    } else if (std::regex_search(line, m, renameat)) {
      calls.push_back({"rename", join(m[1], m[2]), join(m[3], m[4])});
    } else if (std::regex_search(line, m, rename)) {
      calls.push_back({"rename", m[1], m[2]});
    } else if (contains(line, "write(1") && contains(line, "Map generation complete")) {
      calls.push_back({"complete", "", ""});
    }
  }
  return calls;
}

TEST(DurabilityCliTest, EveryFileIsSyncedBeforeTheSwapAndTheFoldersBeforeCompletion) {
  if (testing::run_command("strace -f -o /dev/null true").exit_code != 0) {
    GTEST_SKIP() << "strace is missing or may not trace here (scripts/install-deps.sh installs it)";
  }
  const auto dir = fs::canonical(testing::fresh_temp_folder("durable"));
  const auto map = dir / "M";
  const auto staging = map / kStaging;
  for (bool overwrite : {false, true}) {
    const auto log = dir / "trace.log";
    const CommandResult r = testing::run_command(
        "strace -f -qq -y -o " + shell_quote(log.string()) +
        " -e trace=fsync,fdatasync,rename,renameat,renameat2,write " + shell_quote(testing::cli_path().string()) +
        " generate -q --size 6 --seed 1 --name M" + (overwrite ? " --overwrite " : " ") + shell_quote(dir.string()));
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const std::vector<Call> calls = read_trace(log);
    // A file keeps its flushed bytes through a rename.
    std::set<std::string> synced;
    std::set<std::string> moved;
    std::size_t first_move = calls.size(), last_move = 0, journal = calls.size(), journal_synced = calls.size();
    for (std::size_t i = 0; i < calls.size(); ++i) {
      const Call& c = calls[i];
      if (c.name == "sync") {
        synced.insert(c.from);
        if (journal < calls.size() && c.from == staging.string()) journal_synced = std::min(journal_synced, i);
      } else if (c.name == "rename") {
        if (c.to == (staging / "swap.journal").string()) {
          EXPECT_TRUE(synced.count(c.from)) << "the journal was not synced before it was named";
          EXPECT_TRUE(synced.count(staging.string()) && synced.count((staging / "region").string()))
              << "the staged names were not synced before the journal";
          journal = i;
        }
        if (c.from.starts_with(staging.string() + "/") && !c.to.starts_with(staging.string() + "/")) {
          EXPECT_TRUE(synced.count(c.from)) << c.from << " moved into the map unsynced";
          EXPECT_LT(journal_synced, i) << c.from << " moved before the journal was on the disk";
          moved.insert(fs::relative(c.to, map).string());
          first_move = std::min(first_move, i);
          last_move = i;
        }
        if (synced.count(c.from)) synced.insert(c.to);
      }
    }
    EXPECT_EQ(moved, (std::set<std::string>{"level.dat", "settings.txt", "region/r.-1.-1.mcr", "region/r.-1.0.mcr",
                                            "region/r.0.-1.mcr", "region/r.0.0.mcr"}));
    ASSERT_LT(first_move, calls.size());
    auto synced_after = [&](const fs::path& folder) {
      for (std::size_t i = last_move + 1; i < calls.size(); ++i) {
        if (calls[i].name == "complete") return false;
        if (calls[i].name == "sync" && calls[i].from == folder.string()) return true;
      }
      return false;
    };
    EXPECT_TRUE(synced_after(map / "region")) << "region/ not synced after the last move, before completion";
    EXPECT_TRUE(synced_after(map)) << "the map folder not synced after the last move, before completion";
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const Call& c) { return c.name == "complete"; }));
  }
  fs::remove_all(dir);
}

// A staging folder the job did not make is refused; what it leads to is
// never written, moved or removed.
TEST(StagingCliTest, APlantedStagingLinkOrFileIsRefusedAndNothingOutsideChanges) {
  const auto dir = testing::fresh_temp_folder("planted");
  const auto victim = dir / "victim";
  fs::create_directories(victim / "region");
  std::ofstream(victim / "settings.txt") << "victim settings";
  std::ofstream(victim / "level.dat") << "victim level";
  std::ofstream(victim / "region" / "r.0.0.mcr") << "victim region";
  const auto victim_before = map_state(victim);
  for (bool link : {true, false}) {
    const auto map = dir / "p" / "m";
    fs::remove_all(map);
    fs::create_directories(map);
    if (link) {
      fs::create_symlink(victim, map / kStaging);
    } else {
      std::ofstream(map / kStaging) << "not ours";
    }
    const auto before = map_state(map);
    const CommandResult r = cli("generate -q --size 20 --name m --overwrite " + shell_quote((dir / "p").string()));
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_TRUE(contains(r.output, "is not a folder this program made")) << r.output;
    EXPECT_EQ(map_state(map), before);
    EXPECT_EQ(map_state(victim), victim_before);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace ardoven

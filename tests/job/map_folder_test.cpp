// The names a map folder's files are known by, the swap journal, and what
// the next look at a map does with what an interrupted job left.
#include "job/map_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <map>

#include "support/run_command.h"

namespace ardoven {
namespace {

namespace fs = std::filesystem;

// A region name needs two whole numbers, negatives allowed, and ends in .mcr or .mca with nothing
// after it. A temporary name needs the leading dot and two numbers joined by a dash before .tmp,
// so .level.dat.123-0.tmp counts while .notes.tmp and .a.1x-2.tmp do not. The temporary copy of a
// region file must not pass as a region file itself.
TEST(MapFolderTest, RegionAndTemporaryNames) {
  struct Case {
    const char* name;
    bool region, temporary;
  } cases[] = {
      {"r.0.0.mcr", true, false},   {"r.-12.3.mcr", true, false},        {"r.1.-1.mca", true, false},
      {"r.a.0.mcr", false, false},  {"r.0.mcr", false, false},           {"r.0.0.mcr.bak", false, false},
      {"x.0.0.mcr", false, false},  {".r.0.0.mcr.5-6.tmp", false, true}, {".level.dat.123-0.tmp", false, true},
      {".notes.tmp", false, false}, {"level.dat.1-2.tmp", false, false}, {".a.1x-2.tmp", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_region_file_name(c.name), c.region) << c.name;
    EXPECT_EQ(is_temporary_file_name(c.name), c.temporary) << c.name;
  }
}

using Kind = SwapStep::Kind;

TEST(SwapJournalTest, ReadsBackWhatItWrote) {
  const std::vector<SwapStep> steps = {{Kind::Move, "region/r.-1.0.mcr"},
                                       {Kind::Remove, "region/r.5.5.mcr"},
                                       {Kind::Move, "settings.txt"},
                                       {Kind::Move, "level.dat"}};
  std::vector<SwapStep> read;
  // Decoding returns an error text, empty on success, and hands the steps back through its second
  // argument.
  EXPECT_EQ(decode_swap_journal(encode_swap_journal(steps), read), "");
  EXPECT_EQ(read, steps);
  // The vector still holds the four steps from above, so decoding an empty journal has to clear
  // it.
  EXPECT_EQ(decode_swap_journal(encode_swap_journal({}), read), "");
  EXPECT_TRUE(read.empty());
}

// The forged list also fixes what each kind may name: region files in .mcr form can be moved or
// removed, but settings.txt and level.dat can only be moved. A path may not appear in two steps.
TEST(SwapJournalTest, RefusesAnythingButTheMapsOwnFilesAndDamage) {
  // Well formed (right count and CRC) but naming what a swap never touches.
  const std::vector<SwapStep> forged[] = {
      {{Kind::Move, "../level.dat"}},
      {{Kind::Move, "/etc/passwd"}},
      {{Kind::Move, "region/../../x"}},
      {{Kind::Move, "region/sub/r.0.0.mcr"}},
      {{Kind::Move, "region/r.0.0.mca"}},
      {{Kind::Move, "notes.txt"}},
      {{Kind::Move, "players/Steve.dat"}},
      {{Kind::Move, ""}},
      {{Kind::Remove, "settings.txt"}},
      {{Kind::Remove, "level.dat"}},
      {{Kind::Move, "region/r.0.0.mcr"}, {Kind::Remove, "region/r.0.0.mcr"}},
  };
  std::vector<SwapStep> read;
  for (const auto& steps : forged) {
    EXPECT_NE(decode_swap_journal(encode_swap_journal(steps), read), "") << steps.front().path;
    // The last forged journal begins with an acceptable step, so this fails if steps are handed
    // out before the whole journal has been checked.
    EXPECT_TRUE(read.empty());
  }
  const std::string good = encode_swap_journal({{Kind::Move, "level.dat"}, {Kind::Move, "settings.txt"}});
  std::string flipped = good;
  // One letter changes case, which leaves the length and the number of steps as they were.
  flipped[flipped.find("level")] = 'L';
  const std::string damaged[] = {
      "",
      good.substr(0, good.size() - 1),                            // cut in the closing line
      good.substr(0, good.find("move settings.txt")),             // no closing line
      flipped,                                                    // a changed byte
      "x" + good,                                                 // not our header
      good + "move level.dat\n",                                  // a step after the end
      std::string(good).replace(good.find("end 2"), 5, "end 1"),  // the wrong count
  };
  for (const auto& text : damaged) EXPECT_NE(decode_swap_journal(text, read), "") << text;
}

// Every file below `folder` (hidden ones and links too) with its bytes or
// where its link leads.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  std::map<std::string, std::string> files;
  // By default this iterator reports a link to a folder but does not descend into it, so files
  // outside the tree are not listed as part of it.
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    const std::string rel = fs::relative(it->path(), folder).string();
    // Links have to be tested first, because is_directory follows a link and would report one that
    // leads to a folder as a folder. The @ and / endings keep links, folders and plain files apart
    // in a comparison.
    if (it->is_symlink()) {
      files[rel + "@"] = fs::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      files[rel + "/"] = "";
    } else {
      std::ifstream in(it->path(), std::ios::binary);
      files[rel] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return files;
}

void write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  // The stream is a temporary, so the file is flushed and closed when this statement ends and the
  // next step can read it.
  std::ofstream(p, std::ios::binary) << text;
}

class RecoveryTest : public ::testing::Test {
 protected:
  // Builds the half-swapped map but writes no journal; each test adds the one it needs, or none.
  void SetUp() override {
    dir_ = testing::fresh_temp_folder("recovery");
    map_ = dir_ / "M";
    outside_ = dir_ / "outside";
    staging_ = map_ / kStagingFolderName;
    write(outside_ / "secret.txt", "outside");
    write(outside_ / "region" / "r.0.0.mcr", "outside region");
    // A swap killed half-way: one region file has moved, the other, the
    // removal and settings.txt and level.dat have not.
    write(map_ / "level.dat", "old level");
    write(map_ / "settings.txt", "old settings");
    write(map_ / "region" / "r.0.0.mcr", "new 0 0");
    write(map_ / "region" / "r.-1.0.mcr", "old -1 0");
    write(map_ / "region" / "r.7.7.mcr", "old 7 7");
    // No step names notes.txt or r.9.9.mca, so both must come through a recovery unchanged.
    write(map_ / "notes.txt", "my notes");
    write(map_ / "region" / "r.9.9.mca", "a later format");
    write(staging_ / "region" / "r.-1.0.mcr", "new -1 0");
    write(staging_ / "level.dat", "new level");
    write(staging_ / "settings.txt", "new settings");
    // r.0.0.mcr is listed although nothing is staged for it: that move is already done, and
    // recovery has to accept this instead of reporting a missing file.
    steps_ = {{Kind::Move, "region/r.-1.0.mcr"},
              {Kind::Move, "region/r.0.0.mcr"},
              {Kind::Remove, "region/r.7.7.mcr"},
              {Kind::Move, "settings.txt"},
              {Kind::Move, "level.dat"}};
  }
  void TearDown() override { fs::remove_all(dir_); }

  void write_journal(const std::vector<SwapStep>& steps) const {
    write(staging_ / kSwapJournalName, encode_swap_journal(steps));
  }
  RecoveryResult recover() const { return recover_map_folder(map_); }

  fs::path dir_, map_, outside_, staging_;
  std::vector<SwapStep> steps_;
};

TEST_F(RecoveryTest, CompletesWhatTheJournalNamesAndNothingElse) {
  write_journal(steps_);
  const RecoveryResult r = recover();
  EXPECT_EQ(r.outcome, Recovery::Completed) << r.message;
  EXPECT_EQ(r.message, "Finished replacing the map that an interrupted job left half-replaced");
  auto now = snapshot(map_);
  // Comparing the whole tree also proves what is gone: r.7.7.mcr, the staging folder and the
  // journal inside it.
  EXPECT_EQ(now, (std::map<std::string, std::string>{{"level.dat", "new level"},
                                                     {"settings.txt", "new settings"},
                                                     {"notes.txt", "my notes"},
                                                     {"region/", ""},
                                                     {"region/r.0.0.mcr", "new 0 0"},
                                                     {"region/r.-1.0.mcr", "new -1 0"},
                                                     {"region/r.9.9.mca", "a later format"}}));
  // A second look finds nothing to do.
  EXPECT_EQ(recover().outcome, Recovery::Nothing);
  EXPECT_EQ(snapshot(map_), now);
}

TEST_F(RecoveryTest, AStagingFolderWithoutJournalIsAnUnfinishedJobsAndGoes) {
  // Taken before the link is planted, so the link does not get into the expected result.
  const auto before = snapshot(map_);
  fs::create_symlink(outside_, staging_ / "region" / "link");
  const RecoveryResult r = recover();
  EXPECT_EQ(r.outcome, Recovery::LeftoversRemoved) << r.message;
  // symlink_status does not follow links, so even a dangling link left at this path would count as
  // still there.
  EXPECT_FALSE(fs::exists(fs::symlink_status(staging_)));
  EXPECT_EQ(snapshot(outside_).size(), 3u);  // the link was removed, not followed
  auto expected = before;
  // Only the staging entries are dropped. Without a journal the map's own files stay as they are,
  // here a mix of new and old regions.
  for (auto it = expected.begin(); it != expected.end();) {
    it = it->first.starts_with(kStagingFolderName) ? expected.erase(it) : std::next(it);
  }
  EXPECT_EQ(snapshot(map_), expected);
}

TEST_F(RecoveryTest, RefusesForgedJournalsAndLinksAndTouchesNothing) {
  struct Case {
    const char* what;
    std::function<void()> plant;
  } cases[] = {
      {"a damaged journal", [&] { write(staging_ / kSwapJournalName, encode_swap_journal(steps_) + "x"); }},
      {"a journal naming ../",
       [&] {
         // Seen from the map folder this path leads to a file that really exists, so the refusal
         // cannot come from a missing file.
         write_journal({{Kind::Move, "../outside/secret.txt"}});
       }},
      {"a journal naming an absolute path",
       [&] {
         write_journal({{Kind::Move, (outside_ / "secret.txt").string()}});
       }},
      {"a journal that is a link",
       [&] {
         // The journal's content is valid, which leaves the link as the only reason to refuse it.
         write(outside_ / "journal", encode_swap_journal(steps_));
         fs::create_symlink(outside_ / "journal", staging_ / kSwapJournalName);
       }},
      {"a staged file that is a link out",
       [&] {
         // The bad entry belongs to the last step. The map stays unchanged only if every step is
         // checked before the first one is carried out; otherwise r.-1.0.mcr would already have
         // been replaced.
         write_journal(steps_);
         fs::remove(staging_ / "level.dat");
         fs::create_symlink(outside_ / "secret.txt", staging_ / "level.dat");
       }},
      {"a staged region folder that is a link out",
       [&] {
         write_journal(steps_);
         fs::remove_all(staging_ / "region");
         // The linked folder holds an r.0.0.mcr too, so following the link would find a file to
         // move for a step that has nothing staged.
         fs::create_symlink(outside_ / "region", staging_ / "region");
       }},
      {"a map region folder that is a link out",
       [&] {
         write_journal(steps_);
         // With the link in place, moving r.-1.0.mcr into the map would write it to the outside
         // folder.
         fs::rename(map_ / "region", dir_ / "region-moved");
         fs::create_symlink(outside_ / "region", map_ / "region");
       }},
      {"a map level.dat that is a link out",
       [&] {
         write_journal(steps_);
         fs::remove(map_ / "level.dat");
         fs::create_symlink(outside_ / "secret.txt", map_ / "level.dat");
       }},
      {"a staging folder that is a link out",
       [&] {
         fs::remove_all(staging_);
         // Through the link the staging folder appears to hold a valid journal, so the folder
         // itself has to be checked before its content is read.
         write(outside_ / kSwapJournalName, encode_swap_journal(steps_));
         fs::create_symlink(outside_, staging_);
       }},
  };
  for (const Case& c : cases) {
    // Each case damages the folders in its own way, so the fixture is built anew before every one.
    SetUp();
    c.plant();
    // Both snapshots are taken after planting, so the planted links and journals must also still
    // be there after the refusal.
    const auto before = snapshot(map_);
    const auto outside = snapshot(outside_);
    const RecoveryResult r = recover();
    EXPECT_EQ(r.outcome, Recovery::Failed) << c.what;
    EXPECT_FALSE(r.message.empty()) << c.what;
    EXPECT_EQ(snapshot(map_), before) << c.what << ": " << r.message;
    EXPECT_EQ(snapshot(outside_), outside) << c.what;
  }
}

}  // namespace
}  // namespace ardoven

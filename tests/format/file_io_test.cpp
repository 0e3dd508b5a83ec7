/*
 * Checks that write_file_atomically either puts the complete new file in place or reports a reason
 * and leaves the folder as it was. An empty result string means success. Each test works in its
 * own folder, and counting the entries of that folder afterwards reveals temporary files that were
 * left behind.
 */
#include "format/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace ardoven {
namespace {

namespace fs = std::filesystem;

class FileIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name is part of the path, so tests of this fixture do not disturb each other.
    // Removing the folder first clears what an aborted earlier run may have left.
    dir_ = fs::path(::testing::TempDir()) /
           ("file_io_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::vector<std::uint8_t> read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {})); }

  fs::path dir_;
};

TEST_F(FileIoTest, WritesThePartsInOrderAndReplacesAnEarlierFile) {
  // The empty part in the middle must add nothing and must not end the writing early: the file has
  // 3 + 0 + 10000 bytes.
  const std::vector<std::uint8_t> a = {1, 2, 3}, b = {}, c(10000, 9);
  const fs::path target = dir_ / "r.0.0.mcr";
  {
    // The inner block closes the stream, so the old text is on disk before the file is replaced.
    std::ofstream old(target);
    old << "an older and much longer file that must disappear completely";
  }
  ASSERT_EQ(write_file_atomically(target, {a, b, c}), "");
  std::vector<std::uint8_t> expected = a;
  expected.insert(expected.end(), c.begin(), c.end());
  EXPECT_EQ(read(target), expected);
  EXPECT_EQ(entries(), 1u);  // no temporary left behind
}

TEST_F(FileIoTest, FailuresGiveTheReasonAndLeaveNothingBehind) {
  const std::vector<std::uint8_t> data = {1, 2, 3};

  EXPECT_EQ(write_file_atomically(dir_ / "missing" / "level.dat", {data}), "No such file or directory");

  // The target is a folder: the rename fails, the folder stays as it was.
  const fs::path folder = dir_ / "level.dat";
  fs::create_directory(folder);
  // The temporary stream is closed at the end of the statement. With a file inside, the folder
  // also shows that its contents survive.
  std::ofstream(folder / "inside") << "x";
  const std::string reason = write_file_atomically(folder, {data});
  EXPECT_FALSE(reason.empty());
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::exists(folder / "inside"));
  EXPECT_EQ(entries(), 1u);
}

// Only a regular file (or nothing) is ever replaced: a link is neither
// followed nor replaced, a pipe or a device never written into.
TEST_F(FileIoTest, ALinkAFolderOrASpecialFileInThePlaceIsRefused) {
  const std::vector<std::uint8_t> data = {1, 2, 3};
  const fs::path victim = dir_ / "victim.txt";
  std::ofstream(victim) << "keep me";
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
  } cases[] = {
      {"link to a file", [&](const fs::path& p) { fs::create_symlink(victim, p); }},
      {"dangling link", [&](const fs::path& p) { fs::create_symlink(dir_ / "nowhere", p); }},
      {"pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
      {"folder", [](const fs::path& p) { fs::create_directory(p); }},
  };
  for (const Case& c : cases) {
    const fs::path target = dir_ / (std::string(c.name) + ".png");
    c.make(target);
    // symlink_status looks at the link itself. Plain status would follow it and report the
    // dangling link as not found.
    const auto before = fs::symlink_status(target).type();
    // The refusal has to happen before the target is opened: opening a pipe for writing normally
    // blocks until somebody reads from it.
    EXPECT_NE(write_file_atomically(target, {data}).find("only a regular file is ever replaced"), std::string::npos)
        << c.name;
    EXPECT_EQ(fs::symlink_status(target).type(), before) << c.name;
  }
  EXPECT_EQ(read(victim), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
  // Writing through the dangling link would have created this file.
  EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
  // The victim file plus one entry for each of the four cases.
  EXPECT_EQ(entries(), 5u);  // no temporary left behind
}

}  // namespace
}  // namespace ardoven

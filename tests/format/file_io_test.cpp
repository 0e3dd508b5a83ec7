#include "format/file_io.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ardoven {
namespace {

namespace fs = std::filesystem;

class FileIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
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
  const std::vector<std::uint8_t> a = {1, 2, 3}, b = {}, c(10000, 9);
  const fs::path target = dir_ / "r.0.0.mcr";
  {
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
  std::ofstream(folder / "inside") << "x";
  const std::string reason = write_file_atomically(folder, {data});
  EXPECT_FALSE(reason.empty());
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::exists(folder / "inside"));
  EXPECT_EQ(entries(), 1u);
}

}  // namespace
}  // namespace ardoven

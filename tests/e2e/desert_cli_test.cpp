// End-to-end: Desert maps made by ardoven-cli, checked by the independent
// map checker when it is available, and their preview pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/run_command.h"

namespace ardoven {
namespace {

using testing::cli;
using testing::cli_path;
using testing::CommandResult;
using testing::fresh_temp_folder;
using testing::mapcheck;
using testing::mapcheck_script;
using testing::shell_quote;

// Opens in binary mode so that the bytes arrive unchanged. A file that can't be opened gives an
// empty string, which then fails the comparison with a real file.
std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Width and height from a PNG file's header.
std::pair<int, int> png_size(const std::filesystem::path& p) {
  const std::string b = read_file(p);
  // 24 bytes cover the 8-byte signature, the length and type of the first chunk, and the two
  // 4-byte sizes. The letters PNG start at offset 1, after a non-ASCII byte. Anything else returns
  // {0, 0}, which fails the size checks of the callers.
  if (b.size() < 24 || b.compare(1, 3, "PNG") != 0) return {0, 0};
  // Reads four bytes with the highest first. The casts to unsigned char keep bytes above 127 from
  // turning negative: 00 00 00 C0 gives 192, where a signed C0 would give -64.
  auto be = [&](std::size_t o) {
    return (static_cast<unsigned char>(b[o]) << 24) | (static_cast<unsigned char>(b[o + 1]) << 16) |
           (static_cast<unsigned char>(b[o + 2]) << 8) | static_cast<unsigned char>(b[o + 3]);
  };
  return {be(16), be(20)};
}

TEST(DesertCli, MapWithAnOasisAndVillagesPassesTheChecker) {
  if (!std::filesystem::exists(cli_path())) GTEST_SKIP() << "ardoven-cli is not built";
  const auto dir = fresh_temp_folder("desert");
  // Seed 15 has an oasis on a 48 x 48 map; the wall border widens it.
  const CommandResult r =
      cli("generate -q --type desert --size 48 --seed 15 --set villages=1 --set shrubs=0 "
          "--border wall --previews --name D " +
          shell_quote(dir.string()));
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_NE(r.output.find("Preview written to"), std::string::npos) << r.output;
  // The picture lies beside the map folder, not inside it, and takes its name from the map.
  const auto [w, h] = png_size(dir / "D-preview.png");
  EXPECT_EQ(w, 192) << "the oasis strip is wider than the coarse map";
  EXPECT_GT(h, 48);
  // Skips only here, so the preview is still tested on machines without the checker.
  if (mapcheck_script().empty()) GTEST_SKIP() << "the map checker or Node.js is not available";
  // 48 x 48 = 2304: the wall stands inside the map and adds no chunks.
  const CommandResult check = mapcheck(dir / "D", "--expect-chunks 2304");
  EXPECT_EQ(check.exit_code, 0) << check.output;
  // The checker lists the blocks it found by name, so a name that appears proves the feature was
  // built and a missing one proves it was not.
  EXPECT_NE(check.output.find("Stationary water"), std::string::npos) << "the oasis pond";
  EXPECT_NE(check.output.find("Sugar Cane"), std::string::npos);
  EXPECT_EQ(check.output.find("Dead Shrubs"), std::string::npos) << "shrubs were switched off";
  std::filesystem::remove_all(dir);
}

TEST(DesertCli, VillagesGetTheirSignsAndSpawners) {
  if (!std::filesystem::exists(cli_path())) GTEST_SKIP() << "ardoven-cli is not built";
  if (mapcheck_script().empty()) GTEST_SKIP() << "the map checker or Node.js is not available";
  const auto dir = fresh_temp_folder("desert-villages");
  // Seed 2 has room for one village on a 40 x 40 map.
  const CommandResult r =
      cli("generate -q --type desert --size 40 --seed 2 --set villages=1 "
          "--set village_names=Alpha,Beta --name V " +
          shell_quote(dir.string()));
  ASSERT_EQ(r.exit_code, 0) << r.output;
  // 40 x 40 = 1600 chunks, with no border.
  const CommandResult check = mapcheck(dir / "V", "--expect-chunks 1600");
  EXPECT_EQ(check.exit_code, 0) << check.output;
  // The one village that fits brings one spawner and one sign, although two village names were
  // given.
  EXPECT_NE(check.output.find("MobSpawner 1"), std::string::npos) << check.output;
  EXPECT_NE(check.output.find("Sign 1"), std::string::npos) << check.output;
  std::filesystem::remove_all(dir);
}

TEST(DesertCli, OnlyPreviewsWritesThePictureAndNoRegion) {
  if (!std::filesystem::exists(cli_path())) GTEST_SKIP() << "ardoven-cli is not built";
  const auto dir = fresh_temp_folder("desert-previews");
  const CommandResult r =
      cli("generate -q --type desert --size 32 --seed 3 --only-previews --name P " + shell_quote(dir.string()));
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_TRUE(std::filesystem::exists(dir / "P" / "settings.txt"));
  EXPECT_TRUE(std::filesystem::exists(dir / "P" / "level.dat"));
  // is_empty throws when the path does not exist, so this also requires the region folder itself
  // to have been created.
  EXPECT_TRUE(std::filesystem::is_empty(dir / "P" / "region"));
  const auto [w, h] = png_size(dir / "P-preview.png");
  // Only a lower bound of one pixel per chunk; an oasis strip can make the picture larger, as in
  // the first test.
  EXPECT_GE(w, 32);
  EXPECT_GE(h, 32);
  // Previews belong to the desert map only.
  const CommandResult flat = cli("generate -q --type flat --previews --name F " + shell_quote(dir.string()));
  // Tests for exactly 2 rather than any failure, so an ordinary generation error would not pass
  // for this refusal.
  EXPECT_EQ(flat.exit_code, 2);
  EXPECT_NE(flat.output.find("Previews are made only for desert maps"), std::string::npos) << flat.output;
  std::filesystem::remove_all(dir);
}

// Oases and villages asked for where none fits: the map is made, and the
// user is told why they are missing.
TEST(DesertCli, MissingSitesAreNamed) {
  if (!std::filesystem::exists(cli_path())) GTEST_SKIP() << "ardoven-cli is not built";
  const auto dir = fresh_temp_folder("desert-notice");
  // No site fits a map of 6 x 6 chunks.
  const CommandResult r =
      cli("generate -q --type desert --size 6 --seed 9 --set villages=1 --name N " + shell_quote(dir.string()));
  ASSERT_EQ(r.exit_code, 0) << r.output;
  // The notice is tested in two parts, its beginning here and its closing advice below, which
  // leaves the text between them free to change.
  EXPECT_NE(r.output.find("Notice: No place for a village was found on this map: villages need a valley floor at the "
                          "lowest dune height"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("; try a larger map or another SID\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Notice: No place for an oasis was found on this map: oases need a plateau"),
            std::string::npos)
      << r.output;
  // Missing sites are only a notice: the exit code stays 0 and the map is still written.
  EXPECT_NE(r.output.find("Map written to"), std::string::npos) << r.output;
  std::filesystem::remove_all(dir);
}

// Only previews over an existing map: said before the job, and the end says
// what was written.
TEST(DesertCli, OnlyPreviewsOverAMapSaysTheRegionsGo) {
  if (!std::filesystem::exists(cli_path())) GTEST_SKIP() << "ardoven-cli is not built";
  const auto dir = fresh_temp_folder("desert-only-previews");
  // Makes a full map first, so that the second run has region files to remove.
  ASSERT_EQ(cli("generate -q --type desert --size 12 --seed 3 --name P " + shell_quote(dir.string())).exit_code, 0);
  const CommandResult r = cli("generate -q --type desert --size 12 --seed 3 --only-previews --overwrite --name P " +
                              shell_quote(dir.string()));
  ASSERT_EQ(r.exit_code, 0) << r.output;
  const auto notice = r.output.find(
      "Notice: Only previews are made: the region files of the existing map will be removed and none written");
  const auto done = r.output.find("Map generation complete");
  EXPECT_NE(notice, std::string::npos) << r.output;
  // The warning must be printed before the closing line. If it were missing, its position would be
  // npos, the largest value, and this would fail as well.
  EXPECT_LT(notice, done) << r.output;
  EXPECT_NE(r.output.find("Only previews were made: the map has no region files"), std::string::npos) << r.output;
  // The usual closing line would be misleading for a map without regions, so it must not appear.
  EXPECT_EQ(r.output.find("Map written to"), std::string::npos) << r.output;
  EXPECT_TRUE(std::filesystem::is_empty(dir / "P" / "region"));
  std::filesystem::remove_all(dir);
}

TEST(DesertCli, SameSeedSameRegionFiles) {
  if (!std::filesystem::exists(cli_path())) GTEST_SKIP() << "ardoven-cli is not built";
  const auto dir = fresh_temp_folder("desert-same");
  for (const char* t : {"1", "2"}) {
    // The thread count also names the map, giving T1 and T2. Everything else is equal, so a
    // difference can only come from how the work was shared out.
    const CommandResult r = cli(std::string("generate -q --type desert --size 20 --seed 99 --threads ") + t +
                                " --name T" + t + " " + shell_quote(dir.string()));
    ASSERT_EQ(r.exit_code, 0) << r.output;
  }
  for (const auto& e : std::filesystem::directory_iterator(dir / "T1" / "region")) {
    // Compares whole files byte for byte, including anything in their headers that might depend on
    // the time of the run.
    EXPECT_EQ(read_file(e.path()), read_file(dir / "T2" / "region" / e.path().filename())) << e.path();
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ardoven

// End-to-end: render, info MAP_FOLDER and generate --render on maps made by
// ardoven-cli, and the reader's block counts against the independent map
// checker's.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "format/chunk_reader.h"
#include "format/region_listing.h"
#include "format/region_reader.h"
#include "support/run_command.h"

namespace ardoven {
namespace {

using testing::cli;
using testing::CommandResult;
using testing::fresh_temp_folder;
using testing::shell_quote;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(MapCliTest, GenerateRenderThenInfoAndRenderViews) {
  const auto dir = fresh_temp_folder("map-cli");
  CommandResult r = cli("generate -q --type flat --size 6 --seed 5 --name Demo --render " + shell_quote(dir.string()));
  ASSERT_EQ(r.exit_code, 0) << r.output;
  const auto map = dir / "Demo";
  EXPECT_TRUE(
      contains(r.output, "Map picture written to " + (map / "map.png").string() + " (96 x 96 pixels, 36 chunks)"))
      << r.output;
  std::ifstream png(map / "map.png", std::ios::binary);
  char magic[8] = {};
  png.read(magic, 8);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");

  r = cli("info " + shell_quote(map.string()));
  ASSERT_EQ(r.exit_code, 0) << r.output;
  for (const char* line : {"Level name: Demo\n", "Seed: 5\n", "Spawn: 0, 66, 0\n", "Game mode: Survival\n",
                           "Time of day: 6:00 (0 ticks)\n", "Raining: no (changes in 2500 s)\n", "Regions: 4\n",
                           "Chunks: 36\n", "Map SID: 5\n", "Map width: 6\n"}) {
    EXPECT_TRUE(contains(r.output, line)) << line << " in\n" << r.output;
  }
  // info FILE is as before.
  r = cli("info " + shell_quote((map / "settings.txt").string()));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.output.rfind("File path: ", 0), 0u) << r.output;

  r = cli("render -q --view cave --y 10 --scale 2 --png " + shell_quote((dir / "cave.png").string()) + " " +
          shell_quote(map.string()));
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_TRUE(contains(r.output, "(48 x 48 pixels, 36 chunks)")) << r.output;
  std::filesystem::remove_all(dir);
}

TEST(MapCliTest, DamageAndMistakesAreReported) {
  const auto dir = fresh_temp_folder("map-cli-damage");
  ASSERT_EQ(cli("generate -q --type flat --size 6 --seed 5 --name Demo " + shell_quote(dir.string())).exit_code, 0);
  const auto map = dir / "Demo";
  std::filesystem::resize_file(map / "region" / "r.0.0.mcr", 8192 + 100);
  std::filesystem::remove(map / "level.dat");

  CommandResult r = cli("render -q " + shell_quote(map.string()));
  EXPECT_EQ(r.exit_code, 1);
  // Chunks (0, 0) to (0, 2) still start in the file; (1, 0) is the first
  // whose sector is gone, and the region is refused whole.
  EXPECT_TRUE(contains(r.output, "Error: r.0.0.mcr, chunk (1, 0): its sectors 5..5 lie past the end of the file"))
      << r.output;
  EXPECT_TRUE(contains(r.output, "27 chunks; left out as damaged: 1 region file or chunk)")) << r.output;
  EXPECT_TRUE(std::filesystem::exists(map / "map.png"));

  r = cli("info " + shell_quote(map.string()));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(contains(r.output, "Error: level.dat: there is no level.dat in the folder")) << r.output;
  EXPECT_TRUE(contains(r.output, "Regions: 4\n")) << r.output;

  struct Mistake {
    std::string args;
    int exit_code;
    const char* message;
  };
  for (const Mistake& m : {Mistake{"render " + shell_quote((dir / "nothing").string()), 2, "Error: No map folder at"},
                           Mistake{"render --scale 3 " + shell_quote(map.string()), 2, "--scale"},
                           Mistake{"render --view side " + shell_quote(map.string()), 2, "--view"},
                           Mistake{"render -q " + shell_quote(dir.string()), 1, "Error: No chunks to draw"}}) {
    r = cli(m.args);
    EXPECT_EQ(r.exit_code, m.exit_code) << m.args << "\n" << r.output;
    EXPECT_TRUE(contains(r.output, m.message)) << m.args << "\n" << r.output;
  }
  std::filesystem::remove_all(dir);
}

// The reader and the independent checker count the same blocks and tile
// entities in one map (a castle wall with rails brings chests).
TEST(MapCliTest, ReaderAgreesWithTheMapCheckerOnBlockCounts) {
  if (testing::mapcheck_script().empty()) GTEST_SKIP() << "the map checker is not available";
  const auto dir = fresh_temp_folder("map-agree");
  ASSERT_EQ(cli("generate -q --type original --size 6 --seed 3 --border castle --rails 1 --name Agree " +
                shell_quote(dir.string()))
                .exit_code,
            0);
  const auto map = dir / "Agree";
  std::map<int, std::int64_t> blocks;
  std::map<std::string, std::int64_t> tiles;
  std::int64_t chunks = 0;
  ChunkInflater inflater;
  std::vector<std::uint8_t> nbt;
  ChunkData d;
  for (const auto& f : list_region_files(map)) {
    const RegionReader region = RegionReader::open(f.path);
    for (const auto& e : region.chunks()) {
      read_chunk_nbt(region, e, inflater, nbt);
      decode_chunk_nbt(nbt, d);
      for (std::uint8_t b : d.blocks) ++blocks[b];
      for (const auto& t : d.tile_entities) ++tiles[t.id];
      ++chunks;
    }
  }
  const CommandResult check = testing::mapcheck(map);
  ASSERT_EQ(check.exit_code, 0) << check.output;
  EXPECT_TRUE(contains(check.output, "chunks " + std::to_string(chunks) + " ")) << check.output;
  // "   54 Chest                    123  0.01%": the checker's top ids.
  const std::regex row(R"(^\s+(\d+) .*?\s(\d+)\s+[\d.]+%$)");
  std::istringstream lines(check.output);
  std::string line;
  int rows = 0;
  while (std::getline(lines, line)) {
    std::smatch m;
    if (!std::regex_match(line, m, row)) continue;
    ++rows;
    EXPECT_EQ(blocks[std::stoi(m[1])], std::stoll(m[2])) << line;
  }
  EXPECT_GE(rows, 8);
  ASSERT_GT(tiles["Chest"], 0);
  EXPECT_TRUE(contains(check.output, "tile entities: Chest " + std::to_string(tiles["Chest"]))) << check.output;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ardoven

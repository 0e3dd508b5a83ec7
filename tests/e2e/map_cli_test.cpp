// End-to-end: render, info MAP_FOLDER and generate --render on maps made by
// ardoven-cli, and the reader's block counts against the independent map
// checker's.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

#include "format/chunk_reader.h"
#include "format/region_listing.h"
#include "format/region_reader.h"
#include "support/run_command.h"

namespace ardoven {
namespace {

namespace fs = std::filesystem;
using testing::cli;
using testing::CommandResult;
using testing::fresh_temp_folder;
using testing::shell_quote;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// An unreadable or absent file gives an empty string, so callers that index into the result must
// check its size first.
std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(MapCliTest, GenerateRenderThenInfoAndRenderViews) {
  const auto dir = fresh_temp_folder("map-cli");
  // With --render the picture goes into the map folder as map.png. It has one pixel per block: 6
  // chunks of 16 blocks make 96 pixels a side.
  CommandResult r = cli("generate -q --type flat --size 6 --seed 5 --name Demo --render " + shell_quote(dir.string()));
  ASSERT_EQ(r.exit_code, 0) << r.output;
  const auto map = dir / "Demo";
  EXPECT_TRUE(
      contains(r.output, "Map picture written to " + (map / "map.png").string() + " (96 x 96 pixels, 36 chunks)"))
      << r.output;
  std::ifstream png(map / "map.png", std::ios::binary);
  // The buffer starts as zeros, so a picture that is absent or too short fails the comparison
  // below instead of reading stray memory. The PNG signature carries its three letters in bytes 1
  // to 3, after a byte that is not text.
  char magic[8] = {};
  png.read(magic, 8);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");

  r = cli("info " + shell_quote(map.string()));
  ASSERT_EQ(r.exit_code, 0) << r.output;
  // Each expected text includes its line end, so a longer value can't pass for a shorter one:
  // "Seed: 5\n" is not found in "Seed: 50\n".
  for (const char* line : {"Level name: Demo\n", "Seed: 5\n", "Spawn: 0, 66, 0\n", "Game mode: Survival\n",
                           "Time of day: 6:00 (0 ticks)\n", "Raining: no (changes in 2500 s)\n", "Regions: 4\n",
                           "Chunks: 36\n", "Map SID: 5\n", "Map width: 6\n"}) {
    EXPECT_TRUE(contains(r.output, line)) << line << " in\n" << r.output;
  }
  // info FILE is as before.
  r = cli("info " + shell_quote((map / "settings.txt").string()));
  EXPECT_EQ(r.exit_code, 0);
  // Given a settings file, info prints another kind of report, recognised by its first words.
  // rfind with position 0 matches at the very start only.
  EXPECT_EQ(r.output.rfind("File path: ", 0), 0u) << r.output;

  // At scale 2 one pixel stands for two blocks along each side, so the 96 blocks become 48 pixels.
  // --png puts the picture outside the map folder.
  r = cli("render -q --view cave --y 10 --scale 2 --png " + shell_quote((dir / "cave.png").string()) + " " +
          shell_quote(map.string()));
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_TRUE(contains(r.output, "(48 x 48 pixels, 36 chunks)")) << r.output;

  // The legend strip widens a narrow picture and adds rows under it; the
  // file's header says the size the message says.
  const auto legend_png = dir / "legend.png";
  r = cli("render -q --legend --png " + shell_quote(legend_png.string()) + " " + shell_quote(map.string()));
  ASSERT_EQ(r.exit_code, 0) << r.output;
  const std::string bytes = read_file(legend_png);
  // This must hold before be32 is used: the height occupies bytes 20 to 23, so a shorter file
  // would be read past its end.
  ASSERT_GT(bytes.size(), 24u);
  // Reads a big-endian 32-bit number, as PNG stores them. Each char goes through uint8_t first
  // because char may be signed: a byte of 0xFF would otherwise widen to a number with all its
  // upper bits set and spoil the sum.
  auto be32 = [&](std::size_t at) {
    return (unsigned(std::uint8_t(bytes[at])) << 24) | (unsigned(std::uint8_t(bytes[at + 1])) << 16) |
           (unsigned(std::uint8_t(bytes[at + 2])) << 8) | unsigned(std::uint8_t(bytes[at + 3]));
  };
  // A PNG begins with 8 bytes of signature, then the IHDR chunk with 4 bytes of length and 4 of
  // type. Its data therefore starts at byte 16 with the width, and the height follows at byte 20.
  const unsigned width = be32(16), height = be32(20);
  EXPECT_GT(width, 96u);
  EXPECT_GT(height, 96u);
  EXPECT_TRUE(contains(r.output, "(" + std::to_string(width) + " x " + std::to_string(height) + " pixels, 36 chunks)"))
      << r.output;
  std::filesystem::remove_all(dir);
}

TEST(MapCliTest, DamageAndMistakesAreReported) {
  const auto dir = fresh_temp_folder("map-cli-damage");
  ASSERT_EQ(cli("generate -q --type flat --size 6 --seed 5 --name Demo " + shell_quote(dir.string())).exit_code, 0);
  const auto map = dir / "Demo";
  // The cut keeps the whole 8192-byte header, so the file still lists its nine chunks, but just
  // 100 bytes of chunk data remain. The map covers chunks -3 to 2, so each of the four region
  // files holds 3 x 3 = 9 chunks.
  std::filesystem::resize_file(map / "region" / "r.0.0.mcr", 8192 + 100);
  std::filesystem::remove(map / "level.dat");

  // Damage gives exit code 1 although a picture is still made from the rest: 36 - 9 = 27 chunks.
  // The missing level.dat doesn't keep render from drawing.
  CommandResult r = cli("render -q " + shell_quote(map.string()));
  EXPECT_EQ(r.exit_code, 1);
  // Chunk (0, 0) still starts in the file, the other eight of the region
  // do not: the other regions are drawn, and the nine bad chunks of one file
  // make one line.
  EXPECT_TRUE(contains(r.output, "Error: r.0.0.mcr, chunk (1, 0): its sectors ")) << r.output;
  EXPECT_TRUE(contains(r.output, "(and 8 more damaged chunks in r.0.0.mcr; --verbose lists every one)")) << r.output;
  EXPECT_TRUE(contains(r.output, "27 chunks; left out as damaged: 9 chunks)")) << r.output;
  EXPECT_TRUE(std::filesystem::exists(map / "map.png"));
  r = cli("render -q --verbose " + shell_quote(map.string()));
  // Ten lines: one for each of the nine damaged chunks and one for the picture.
  EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 10) << r.output;

  // info checks the headers (eight chunks point past the end); --check
  // reads every record, and finds the ninth cut short.
  r = cli("info " + shell_quote(map.string()));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(contains(r.output, "Error: level.dat: there is no level.dat in the folder")) << r.output;
  // The plain check trusts the header tables, so chunk (0, 0), whose start lies inside the file,
  // still counts: 36 - 8 = 28. With --check its record is read as well and the count drops to 27.
  EXPECT_TRUE(contains(r.output, "Regions: 4\nChunks: 28\nDamaged: 8 chunks\n")) << r.output;
  r = cli("info --check " + shell_quote(map.string()));
  EXPECT_TRUE(contains(r.output, "Chunks: 27 (every record read)\nDamaged: 9 chunks\n")) << r.output;

  // The arguments are held as std::string because they are built from temporary quoted paths. The
  // message is a literal and needs only a pointer.
  struct Mistake {
    std::string args;
    int exit_code;
    const char* message;
  };
  // Code 2 stands for a command that can't be carried out as typed, such as a wrong option or a
  // path that isn't there. `dir` itself exists but has no region files directly in it, so drawing
  // it is accepted as a command and then fails with 1.
  for (const Mistake& m : {Mistake{"render " + shell_quote((dir / "nothing").string()), 2, "Error: No map folder at"},
                           Mistake{"render --scale 3 " + shell_quote(map.string()), 2, "--scale"},
                           Mistake{"render --view side " + shell_quote(map.string()), 2, "--view"},
                           Mistake{"render -q " + shell_quote(dir.string()), 1, "Error: No chunks to draw"},
                           Mistake{"render -q --legend --view height " + shell_quote(map.string()), 2,
                                   "Error: The legend names block colours"},
                           Mistake{"info " + shell_quote((dir / "nothing").string()), 2, "Error: No settings file"},
                           Mistake{"info ''", 2, "Error: No settings file"}}) {
    r = cli(m.args);
    EXPECT_EQ(r.exit_code, m.exit_code) << m.args << "\n" << r.output;
    EXPECT_TRUE(contains(r.output, m.message)) << m.args << "\n" << r.output;
  }
  std::filesystem::remove_all(dir);
}

// What info meets in damaged region folders, each named, none of them
// hanging it (a FIFO is not opened), and the exit code 1.
TEST(MapCliTest, InfoNamesEveryKindOfDamage) {
  const auto dir = fresh_temp_folder("info-damage");
  ASSERT_EQ(cli("generate -q --type flat --size 6 --seed 5 --name Demo " + shell_quote(dir.string())).exit_code, 0);
  const auto map = dir / "Demo";
  const auto region = map / "region";
  // 5000 bytes is less than the header alone, so the file is refused as a whole and none of its
  // chunks are listed, unlike a cut behind the header, which is reported chunk by chunk.
  std::filesystem::resize_file(region / "r.0.0.mcr", 5000);
  std::filesystem::resize_file(region / "r.-1.0.mcr", 0);
  // Opening a FIFO for reading blocks until a writer comes, and none does here. The two odd
  // entries have valid region file names, so the listing has to look at their type and not just
  // the name.
  ASSERT_EQ(::mkfifo((region / "r.5.5.mcr").c_str(), 0600), 0);
  std::filesystem::create_directory(region / "r.6.6.mcr");
  // The program is started through run_command so that `timeout` can stand before it. If info
  // hung, timeout would end it with code 124 and the comparison with 1 would fail instead of the
  // whole test run standing still.
  CommandResult r = testing::run_command("timeout 60 " + shell_quote(testing::cli_path().string()) + " info " +
                                         shell_quote(map.string()));
  EXPECT_EQ(r.exit_code, 1) << r.output;
  // Regions counts the four regular files, the two short ones included; the FIFO and the folder
  // are not regions. Damaged counts both pairs, hence 4. The two whole files contribute 2 x 9 = 18
  // chunks.
  for (const char* line : {"Error: r.0.0.mcr: the file is 5000 bytes long, shorter than its 8192-byte header\n",
                           "Error: r.-1.0.mcr: the file is 0 bytes long, shorter than its 8192-byte header\n",
                           "Error: region/r.5.5.mcr: a FIFO, not a regular file\n",
                           "Error: region/r.6.6.mcr: a folder, not a regular file\n",
                           "Regions: 4\nChunks: 18\nDamaged: 4 region files\n", "Level name: Demo\n"}) {
    EXPECT_TRUE(contains(r.output, line)) << line << " in\n" << r.output;
  }
  // render leaves out the same and draws the two sound files.
  r = testing::run_command("timeout 60 " + shell_quote(testing::cli_path().string()) + " render -q " +
                           shell_quote(map.string()));
  EXPECT_EQ(r.exit_code, 1) << r.output;
  EXPECT_TRUE(contains(r.output, "18 chunks; left out as damaged: 4 region files)")) << r.output;

  // Ten thousand empty region files: a few lines, not ten thousand.
  const auto empty = dir / "Empty";
  std::filesystem::create_directories(empty / "region");
  // Each stream is a temporary that creates its file and closes it at the end of the statement, so
  // the loop never holds more than one open file.
  for (int i = 0; i < 10000; ++i) std::ofstream(empty / "region" / ("r." + std::to_string(i) + ".0.mcr"));
  r = cli("info " + shell_quote(empty.string()));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(contains(r.output, "Regions: 10000\nChunks: 0\nDamaged: 10000 region files\n")) << r.output;
  // 10000 - 9980 = 20 files are named one by one before the rest is summed up. The limit of 40
  // lines below leaves room for the other lines of the report.
  EXPECT_TRUE(contains(r.output, "... and 9980 more damaged files (--verbose lists every one)")) << r.output;
  EXPECT_LT(std::count(r.output.begin(), r.output.end(), '\n'), 40);
  r = cli("render -q " + shell_quote(empty.string()));
  EXPECT_EQ(r.exit_code, 1);
  // With nothing drawn there must be no picture either: an empty map.png would look like a result.
  EXPECT_TRUE(contains(r.output, "Error: Nothing to draw: no chunk of")) << r.output;
  EXPECT_FALSE(std::filesystem::exists(empty / "map.png"));
  std::filesystem::remove_all(dir);
}

// A record whose compressed data is bad passes the header check of info;
// --check reads it and names it.
TEST(MapCliTest, InfoCheckReadsEveryRecord) {
  const auto dir = fresh_temp_folder("info-check");
  ASSERT_EQ(cli("generate -q --type flat --size 6 --seed 5 --name Demo " + shell_quote(dir.string())).exit_code, 0);
  const auto map = dir / "Demo";
  {
    // Opening for reading and writing together keeps the file's contents; a stream opened with
    // std::ios::out alone would empty it.
    std::fstream f(map / "region" / "r.0.0.mcr", std::ios::in | std::ios::out | std::ios::binary);
    // The first record follows the 8192-byte header and begins with a 4-byte length and 1 byte for
    // the kind of compression, so its zlib stream starts 5 bytes in.
    f.seekp(8192 + 5);  // the first record's zlib header
    // Neither rule for a zlib header holds for these bytes: the low half of 0x12 is 2 where
    // deflate needs 8, and 0x1234 is 4660, which leaves 10 when divided by 31. Length and sector
    // entries are untouched, so only decompressing can find the damage.
    f.write("\x12\x34", 2);
  }
  CommandResult r = cli("info " + shell_quote(map.string()));
  // Without --check the damage goes unseen, so the code is 0 and all 36 chunks count. This is the
  // difference between the two modes that the test pins down.
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_TRUE(contains(r.output, "Chunks: 36\n")) << r.output;
  r = cli("info --check " + shell_quote(map.string()));
  EXPECT_EQ(r.exit_code, 1) << r.output;
  EXPECT_TRUE(contains(r.output, "Error: r.0.0.mcr, chunk (0, 0): bad compressed data")) << r.output;
  EXPECT_TRUE(contains(r.output, "Chunks: 35 (every record read)\nDamaged: 1 chunk\n")) << r.output;
  std::filesystem::remove_all(dir);
}

// The reader and the independent checker count the same blocks and tile
// entities in one map (a castle wall with rails brings chests).
TEST(MapCliTest, ReaderAgreesWithTheMapCheckerOnBlockCounts) {
  // The skip comes before any work because the whole test is a comparison with the checker.
  if (testing::mapcheck_script().empty()) GTEST_SKIP() << "the map checker is not available";
  const auto dir = fresh_temp_folder("map-agree");
  ASSERT_EQ(cli("generate -q --type original --size 6 --seed 3 --border castle --rails 1 --name Agree " +
                shell_quote(dir.string()))
                .exit_code,
            0);
  const auto map = dir / "Agree";
  // Both tallies rely on operator[] of std::map, which starts a new key at zero.
  std::map<int, std::int64_t> blocks;
  std::map<std::string, std::int64_t> tiles;
  std::int64_t chunks = 0;
  // The inflater, the byte buffer and the decoded chunk are shared by all rounds of the loop. The
  // totals therefore depend on each read and decode replacing what the previous chunk left there.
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
    // regex_match needs the whole line to fit, so headings and totals in the checker's output fall
    // through here.
    if (!std::regex_match(line, m, row)) continue;
    ++rows;
    // An id the reader never met gets a zero entry, so it shows up as a mismatch against the
    // checker's number.
    EXPECT_EQ(blocks[std::stoi(m[1])], std::stoll(m[2])) << line;
  }
  // If the checker's table changed its form, no row would match and nothing would be compared. The
  // minimum of eight rows makes that a failure.
  EXPECT_GE(rows, 8);
  // A map without chests would make the comparison of tile entities empty, so this is required
  // first.
  ASSERT_GT(tiles["Chest"], 0);
  EXPECT_TRUE(contains(check.output, "tile entities: Chest " + std::to_string(tiles["Chest"]))) << check.output;
  std::filesystem::remove_all(dir);
}

// A picture goes to a temporary name and is renamed over a regular file or
// nothing: a device, a pipe, a link or a folder in its place is refused.
TEST(RenderCliTest, APictureNeverReplacesALinkAFolderOrASpecialFile) {
  const auto dir = fresh_temp_folder("render-special");
  ASSERT_EQ(cli("generate -q --size 6 --seed 1 --name M " + shell_quote(dir.string())).exit_code, 0);
  std::ofstream(dir / "victim.txt") << "victim";
  // Each target puts something other than a regular file at the path where the picture should go.
  // The link's function captures `dir` by reference to reach the victim file; the others work from
  // the path alone.
  struct Target {
    const char* name;
    std::function<bool(const fs::path&)> make;  // false: cannot be made here
  } targets[] = {
      {"device", [](const fs::path& p) { return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0; }},
      {"pipe", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0644) == 0; }},
      {"link",
       [&](const fs::path& p) {
         fs::create_symlink(dir / "victim.txt", p);
         return true;
       }},
      {"folder", [](const fs::path& p) { return fs::create_directory(p); }},
  };
  for (const Target& t : targets) {
    const auto png = dir / t.name;
    // Making a device node normally takes root. That case is then left out with a note, and the
    // remaining targets are still tried, where a skip would end the whole test.
    if (!t.make(png)) {
      std::cout << "[ NOTE     ] cannot make a " << t.name << " here (needs root); not tried\n";
      continue;
    }
    // symlink_status looks at the link itself. Plain status would follow it and report the
    // victim's regular file, before and after, so a replaced link would go unnoticed.
    const auto type = fs::symlink_status(png).type();
    const CommandResult r =
        cli("render -q --png " + shell_quote(png.string()) + " " + shell_quote((dir / "M").string()));
    EXPECT_EQ(r.exit_code, 1) << t.name << ": " << r.output;
    EXPECT_TRUE(contains(r.output, "Cannot write " + png.string())) << r.output;
    EXPECT_EQ(fs::symlink_status(png).type(), type) << t.name;
  }
  // Writing through the link would have changed this file while leaving the link in place, which
  // the type check above can't see.
  EXPECT_EQ(read_file(dir / "victim.txt"), "victim");
  // A regular file is replaced.
  std::ofstream(dir / "old.png") << "old";
  const CommandResult r =
      cli("render -q --png " + shell_quote((dir / "old.png").string()) + " " + shell_quote((dir / "M").string()));
  EXPECT_EQ(r.exit_code, 0) << r.output;
  // The old contents were three letters long, so finding PNG in bytes 1 to 3 shows that the new
  // picture is there.
  EXPECT_EQ(read_file(dir / "old.png").substr(1, 3), "PNG");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace ardoven

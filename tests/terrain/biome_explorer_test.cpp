/*
 * Compares biome rectangles with stored game answers, with one direct query of the layer stack and
 * with the input limits, then reads back the header of a written PNG. The stored answers also
 * supply the width and depth for the query, so a test fixes only the corner and scale. Both
 * check_biome_rect and write_biome_png report success as an empty string.
 */
#include "terrain/biome_explorer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "terrain/gen_layer.h"

namespace ardoven {
namespace {

// Returns the ids of the first record with this scale and corner, and its size in w and d. An
// absent file or record gives an empty vector, with w and d possibly left from another record.
std::vector<int> read_rect(const std::string& file, int scale, int x, int z, int& w, int& d) {
  std::ifstream in(std::string(ARDOVEN_TEST_DATA) + "/biomes-1.0/" + file);
  int s, rx, rz;
  while (in >> s >> rx >> rz >> w >> d) {
    std::vector<int> ids(static_cast<std::size_t>(w * d));
    // Read even for a record that does not match: otherwise the next header would be taken from
    // these ids.
    for (int& v : ids) in >> v;
    if (s == scale && rx == x && rz == z) return ids;
  }
  return {};
}

TEST(BiomeExplorerTest, GameAnswersAtBothScales) {
  int w = 0, d = 0;
  const std::vector<int> block = read_rect("biomes-3141592653.txt", 1, -32, -32, w, d);
  ASSERT_EQ(block.size(), 64u * 64u);
  EXPECT_EQ(explore_biomes(3141592653LL, {-32, -32, w, d, 1}), block);
  const std::vector<int> coarse = read_rect("biomes-2102363.txt", 4, -134, 78, w, d);
  ASSERT_EQ(coarse.size(), 100u);
  EXPECT_EQ(explore_biomes(2102363, {-134, 78, w, d, 4}), coarse);
}

// The seed is taken as the Original Map worker takes it: only the low 32
// bits count, as an unsigned number.
TEST(BiomeExplorerTest, SeedLowHalfOnly) {
  const BiomeRect r{-100, 50, 40, 30, 1};
  const std::int64_t high_set = static_cast<std::int64_t>(0x1234567800000000ULL | 3141592653ULL);
  EXPECT_EQ(explore_biomes(high_set, r), explore_biomes(3141592653LL, r));
  // The low 32 bits of -1 are all set, which is 4294967295 as an unsigned number.
  EXPECT_EQ(explore_biomes(-1, r), explore_biomes(4294967295LL, r));
}

// Large rectangles are computed in tiles; the result equals one direct
// query of the layer.
TEST(BiomeExplorerTest, TilesDoNotChangeTheResult) {
  for (const int scale : {1, 4}) {
    const BiomeRect r{-301, 77, 530, 270, scale};
    const std::vector<int> tiled = explore_biomes(2102363, r);
    LayerStack stack(2102363);
    GenLayer& layer = scale == 1 ? stack.biomes_block() : stack.biomes_1to4();
    const int* direct = layer.GetArea(r.x, r.z, r.width, r.depth);
    ASSERT_EQ(tiled, std::vector<int>(direct, direct + r.width * r.depth)) << scale;
  }
}

// Each refused rectangle breaks the accepted one in a single respect: scale, width, depth,
// coordinate, or two sides that are too large together.
TEST(BiomeExplorerTest, RectangleChecks) {
  EXPECT_EQ(check_biome_rect({0, 0, 16, 16, 1}), "");
  EXPECT_NE(check_biome_rect({0, 0, 16, 16, 2}), "");
  EXPECT_NE(check_biome_rect({0, 0, 0, 16, 1}), "");
  EXPECT_NE(check_biome_rect({0, 0, 16, -1, 4}), "");
  EXPECT_NE(check_biome_rect({kExplorerMaxCoordinate + 1, 0, 16, 16, 1}), "");
  EXPECT_NE(check_biome_rect({0, 0, kExplorerMaxSide, kExplorerMaxSide, 1}), "");
}

TEST(BiomeExplorerTest, PngInBiomeColours) {
  if (!biome_png_supported()) GTEST_SKIP() << "built without libpng";
  const auto path = std::filesystem::temp_directory_path() / ("ardoven_biomes_" + std::to_string(getpid()) + ".png");
  const std::vector<int> ids = explore_biomes(2102363, {0, 0, 37, 21, 1});
  ASSERT_EQ(write_biome_png(path.string(), ids, 37, 21), "");
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
  // The 8-byte signature and the 25-byte IHDR chunk make 33 bytes, so the indexes used below
  // exist.
  ASSERT_GT(bytes.size(), 33u);
  const unsigned char signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  EXPECT_TRUE(std::equal(signature, signature + 8, bytes.begin()));
  // IHDR: width and height big-endian, 8 bits, colour type 2 (RGB).
  EXPECT_EQ(bytes[19], 37);
  // Height fills bytes 20 to 23; 21 fits in the last one.
  EXPECT_EQ(bytes[23], 21);
  EXPECT_EQ(bytes[24], 8);
  EXPECT_EQ(bytes[25], 2);
  std::filesystem::remove(path);
  EXPECT_NE(write_biome_png("/nonexistent-folder/x.png", ids, 37, 21), "");
}

}  // namespace
}  // namespace ardoven

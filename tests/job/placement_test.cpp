/*
 * Places mob spawners and signs in a region buffer through world coordinates and reads back the
 * block id, the block data and the tile entities. The tests first write the blocks a sign can hang
 * on or stand on, then call the placement and check both what was written and that a refusal left
 * nothing behind. They share one buffer, which is emptied before each test, and address it as
 * region (-1, 0), so that negative chunks and the outer ring of the buffer come into play.
 */
#include "job/placement.h"

#include <gtest/gtest.h>

#include <memory>

namespace ardoven {
namespace {

constexpr std::uint8_t kStone = 1;
constexpr std::uint8_t kGlass = 20;  // transparent

class PlacementTest : public ::testing::Test {
 protected:
  // Shared: the buffer is large; each test clears it.
  static void SetUpTestSuite() { buf_ = std::make_unique<RegionBuffer>(); }
  static void TearDownTestSuite() { buf_.reset(); }
  void SetUp() override { buf_->clear(); }

  RegionBuffer& buf() { return *buf_; }
  Chunk& chunk_at(int x, int z) {
    BlockRef r;
    EXPECT_TRUE(locate(buf(), kRx, kRz, x, z, r));
    return *r.chunk;
  }
  // ASSERT_TRUE requires a function returning void. A failed write ends this helper, not the test
  // that called it.
  void set(int x, int y, int z, std::uint8_t id) { ASSERT_TRUE(set_block(buf(), kRx, kRz, x, y, z, id)); }
  std::uint8_t block(int x, int y, int z) { return get_block(buf(), kRx, kRz, x, y, z); }
  std::uint8_t data(int x, int y, int z) { return get_block_data(buf(), kRx, kRz, x, y, z); }
  // Counts over the whole buffer, so a tile entity stored in a wrong chunk is noticed too.
  std::size_t tile_count() {
    std::size_t n = 0;
    for (int i = 0; i < kBufferChunks; ++i) {
      for (int j = 0; j < kBufferChunks; ++j) n += buf().at(i, j).tile_entities.size();
    }
    return n;
  }
  bool sign(int x, int y, int z, int facing, bool standing) {
    return place_sign(buf(), kRx, kRz, x, y, z, facing, "Welcome to", "", "al-Waha", "", standing);
  }

  // Chunks -34..1 along x and -2..33 along z are held.
  static constexpr int kRx = -1, kRz = 0;
  static std::unique_ptr<RegionBuffer> buf_;
};
std::unique_ptr<RegionBuffer> PlacementTest::buf_;

TEST_F(PlacementTest, MobSpawnerWritesBlockDataZeroAndTileEntity) {
  // A world position in a negative chunk: x -1 is chunk -1, local 15.
  set_block_data(buf(), kRx, kRz, -1, 40, 5, kStone, 7);
  // The 7 written before makes the 0 below meaningful: set_block_data with data 0 keeps the old
  // data, so the spawner has to clear it in another way.
  place_mob_spawner(buf(), kRx, kRz, -1, 40, 5, "CaveSpider");
  EXPECT_EQ(block(-1, 40, 5), 52);
  EXPECT_EQ(data(-1, 40, 5), 0);
  const auto& tiles = chunk_at(-1, 5).tile_entities;
  ASSERT_EQ(tiles.size(), 1u);
  EXPECT_EQ(tiles[0].id, "MobSpawner");
  EXPECT_EQ(tiles[0].x, -1);
  EXPECT_EQ(tiles[0].y, 40);
  EXPECT_EQ(tiles[0].z, 5);
  const auto& d = std::get<MobSpawnerTileEntityData>(tiles[0].kind_data);
  EXPECT_EQ(d.entity_id, "CaveSpider");
  EXPECT_EQ(d.delay, 50);
}

TEST_F(PlacementTest, MobSpawnerOutsideChangesNothing) {
  // 128 and -1 are the first heights outside 0..127.
  place_mob_spawner(buf(), kRx, kRz, 0, 128, 0, "Zombie");
  place_mob_spawner(buf(), kRx, kRz, 0, -1, 0, "Zombie");
  place_mob_spawner(buf(), kRx, kRz, 2 * 16, 10, 0, "Zombie");  // chunk 2: beyond the margin
  EXPECT_EQ(tile_count(), 0u);
}

TEST_F(PlacementTest, WallSignFacing) {
  // Sign at (0, 13, 0); neighbours (x, z+1) -> 2, (x, z-1) -> 3, (x+1, z) -> 4, (x-1, z) -> 5.
  struct Case {
    const char* what;
    std::vector<std::array<int, 2>> solid;  // (dx, dz) of non-transparent neighbours
    int requested;
    int expected;
  };
  // A requested side is taken only if its neighbour is solid. In the first case 3 needs a block at
  // z-1, but only x+1 has one, so the result is 4. The values 0 and 7 name no side and go straight
  // to the search order.
  const Case cases[] = {
      {"requested side unsupported: first supporting", {{1, 0}}, 3, 4},
      {"requested side supported", {{0, 1}, {0, -1}, {-1, 0}}, 5, 5},
      {"order z+1 first", {{0, 1}, {1, 0}}, 0, 2},
      {"order z-1 before x+1", {{0, -1}, {1, 0}}, 7, 3},
      {"across a chunk border", {{-1, 0}}, 2, 5},
  };
  for (const Case& c : cases) {
    // SetUp runs once per test, not per case. Without this the supports and the tile entity of the
    // case before would still be there.
    buf().clear();
    // The sign stands at x 0, z 0, so the offsets serve as world coordinates. An offset of -1 in x
    // lands in chunk -1, which is the border case.
    for (const auto& s : c.solid) set(s[0], 13, s[1], kStone);
    EXPECT_TRUE(sign(0, 13, 0, c.requested, false)) << c.what;
    EXPECT_EQ(block(0, 13, 0), 68) << c.what;
    EXPECT_EQ(data(0, 13, 0), c.expected) << c.what;
    ASSERT_EQ(chunk_at(0, 0).tile_entities.size(), 1u) << c.what;
  }
  const auto& t = chunk_at(0, 0).tile_entities[0];
  EXPECT_EQ(t.id, "Sign");
  const auto& lines = std::get<SignTileEntityData>(t.kind_data).text;
  EXPECT_EQ(lines[0], "Welcome to");
  EXPECT_EQ(lines[2], "al-Waha");
}

TEST_F(PlacementTest, WallSignWithoutSupportBecomesSignPost) {
  // Transparent all round, stone below: a sign post with rotation 12.
  set(0, 12, 0, kStone);
  set(1, 13, 0, kGlass);
  EXPECT_TRUE(sign(0, 13, 0, 2, false));
  EXPECT_EQ(block(0, 13, 0), 63);
  // The requested 2 is not carried over to the post; the fallback has its own rotation.
  EXPECT_EQ(data(0, 13, 0), 12);
  EXPECT_EQ(tile_count(), 1u);

  // Nothing below either: nothing is placed, and the call says so.
  buf().clear();
  EXPECT_FALSE(sign(0, 13, 0, 2, false));
  EXPECT_EQ(block(0, 13, 0), 0);
  EXPECT_EQ(tile_count(), 0u);
}

TEST_F(PlacementTest, SignPost) {
  set(5, 9, 5, kStone);
  EXPECT_TRUE(sign(5, 10, 5, 9, true));
  EXPECT_EQ(block(5, 10, 5), 63);
  // For a standing sign the facing argument is stored as the block data unchanged.
  EXPECT_EQ(data(5, 10, 5), 9);

  EXPECT_FALSE(sign(6, 10, 5, 9, true));  // air below
  set(7, 9, 5, kGlass);
  EXPECT_FALSE(sign(7, 10, 5, 9, true));  // glass below
  EXPECT_FALSE(sign(8, 0, 5, 9, true));   // nothing below y 0
  EXPECT_FALSE(sign(5, 128, 5, 9, true));
  EXPECT_EQ(tile_count(), 1u);
}

TEST_F(PlacementTest, OuterRingRefusesWallSignsButTakesSignPosts) {
  // Along x chunk -34 is buffer index 0; along z chunk 33 is index 35.
  const int ring_x = -34 * 16 + 3;
  set(ring_x, 20, 1, kStone);  // a wall to hang on
  set(ring_x, 19, 0, kStone);
  // The stone at z+1 would carry a wall sign in an inner chunk. The refusal is final: the stone at
  // y 19 does not turn the sign into a post.
  EXPECT_FALSE(sign(ring_x, 20, 0, 2, false));
  EXPECT_EQ(block(ring_x, 20, 0), 0);
  EXPECT_TRUE(sign(ring_x, 20, 0, 4, true));
  EXPECT_EQ(block(ring_x, 20, 0), 63);

  const int ring_z = 33 * 16 + 8;
  set(0, 20, ring_z + 1, kStone);
  // ring_z is 536 and its support 537, both in chunk 33, so the wall itself lies within the buffer
  // and the ring alone causes the refusal.
  EXPECT_FALSE(sign(0, 20, ring_z, 2, false));
  EXPECT_FALSE(sign(2 * 16, 20, 0, 2, false));  // outside the buffer
  // Only the standing sign left a tile entity.
  EXPECT_EQ(tile_count(), 1u);
}

TEST_F(PlacementTest, SignLinesAreCutTo15Characters) {
  set(0, 12, 0, kStone);
  // The first line has 20 characters and loses its last five; the fourth has exactly 15 and stays
  // whole.
  ASSERT_TRUE(place_sign(buf(), kRx, kRz, 0, 13, 0, 0, "12345678901234567890", "short", "", "exactly15chars!", true));
  const auto& lines = std::get<SignTileEntityData>(chunk_at(0, 0).tile_entities.at(0).kind_data).text;
  EXPECT_EQ(lines[0], "123456789012345");
  EXPECT_EQ(lines[1], "short");
  EXPECT_EQ(lines[3], "exactly15chars!");
}

}  // namespace
}  // namespace ardoven

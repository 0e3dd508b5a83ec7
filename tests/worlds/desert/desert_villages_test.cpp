#include "worlds/desert/desert_villages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "worlds/desert/desert_objects.h"

namespace ardoven {
namespace {

// The state that makes the next float draw exactly 0.5.
std::uint32_t state_before_half() {
  const std::uint32_t a = 134775813u;
  std::uint32_t inv = a;
  for (int k = 0; k < 5; ++k) inv *= 2u - a * inv;  // Newton's step for the inverse mod 2^32
  return (0x80000000u - 1u) * inv;
}

// One region buffer for all the tests here (it is large).
RegionBuffer& shared_buffer() {
  static auto buffer = std::make_unique<RegionBuffer>();
  return *buffer;
}

const TileEntity* tile_at(RegionBuffer& buf, int rx, int rz, int x, int y, int z) {
  BlockRef r;
  if (!locate(buf, rx, rz, x, z, r)) return nullptr;
  for (const TileEntity& t : r.chunk->tile_entities)
    if (t.x == x && t.y == y && t.z == z) return &t;
  return nullptr;
}

TEST(VillageAnchors, LayoutByDrawNamesInOrder) {
  SystemRandom half(state_before_half());
  EXPECT_EQ(SystemRandom(state_before_half()).random(), 0.5);
  std::vector<DesertObject> anchors;
  std::vector<VillageSign> signs;
  make_village_anchors(half, {{100, -40}}, anchors, signs);
  ASSERT_EQ(anchors.size(), 1u);
  EXPECT_EQ(anchors[0], (DesertObject{100, 10, -40, kVillageA})) << "a draw of exactly 0.5 gives kind 8";
  EXPECT_EQ(signs[0], (VillageSign{99, 13, -51, 0}));

  SystemRandom rng(31);
  anchors.clear();
  signs.clear();
  make_village_anchors(rng, {{0, 0}, {64, 64}, {-64, 200}}, anchors, signs);
  SystemRandom replay(31);
  ASSERT_EQ(signs.size(), 3u);
  for (std::uint8_t k = 0; k < 3; ++k) {
    const bool a = replay.random() >= 0.5;
    EXPECT_EQ(anchors[k].kind, a ? kVillageA : kVillageB);
    EXPECT_EQ(anchors[k].y, 10);
    EXPECT_EQ(signs[k].number, k);
    EXPECT_EQ(signs[k].z, anchors[k].z - (a ? 11 : 12));
    EXPECT_EQ(signs[k].x, anchors[k].x - 1);
  }
  EXPECT_EQ(rng.state(), replay.state());
  SystemRandom untouched(8);
  make_village_anchors(untouched, {}, anchors, signs);
  EXPECT_EQ(untouched.state(), 8u) << "no village, no draw";
}

TEST(VillageLayouts, SignFacesOutFromTheGateOfKind8) {
  RegionBuffer& buf = shared_buffer();
  buf.clear();
  const int rx = 0, rz = -1;
  build_village_a(buf, rx, rz, 100, 10, -40);
  place_village_signs(buf, rx, rz, {{99, 13, -51, 1}}, {"al-Waha", "Marhaban"});
  EXPECT_EQ(get_block(buf, rx, rz, 99, 13, -50), 24) << "the lintel behind the sign";
  EXPECT_EQ(get_block(buf, rx, rz, 99, 13, -51), 68);
  EXPECT_EQ(get_block_data(buf, rx, rz, 99, 13, -51), 2);
  const TileEntity* sign = tile_at(buf, rx, rz, 99, 13, -51);
  ASSERT_NE(sign, nullptr);
  const auto& text = std::get<SignTileEntityData>(sign->kind_data).text;
  EXPECT_EQ(text[0], "Welcome to");
  EXPECT_EQ(text[1], "");
  EXPECT_EQ(text[2], "Marhaban");
  EXPECT_EQ(text[3], "");
  const TileEntity* spawner = tile_at(buf, rx, rz, 99, 2, -43);
  ASSERT_NE(spawner, nullptr);
  EXPECT_EQ(std::get<MobSpawnerTileEntityData>(spawner->kind_data).entity_id, "Zombie");
  // Gate torches, the shaft and house A's door and floor.
  EXPECT_EQ(get_block(buf, rx, rz, 98, 12, -51), 50);
  EXPECT_EQ(get_block_data(buf, rx, rz, 98, 12, -51), 4);
  EXPECT_EQ(get_block(buf, rx, rz, 99, 9, -42), 30);
  EXPECT_EQ(get_block(buf, rx, rz, 99, 10, -42), 0);
  EXPECT_EQ(get_block(buf, rx, rz, 107, 11, -45), 64);
  EXPECT_EQ(get_block_data(buf, rx, rz, 107, 12, -45), 15);
  EXPECT_EQ(get_block(buf, rx, rz, 111, 10, -43), 5);
}

TEST(VillageLayouts, SpawnerAndGateOfKind9) {
  RegionBuffer& buf = shared_buffer();
  buf.clear();
  build_village_b(buf, 0, 0, 0, 10, 0);
  EXPECT_EQ(get_block(buf, 0, 0, -1, 2, -4), 52);
  const TileEntity* spawner = tile_at(buf, 0, 0, -1, 2, -4);
  ASSERT_NE(spawner, nullptr);
  EXPECT_EQ(std::get<MobSpawnerTileEntityData>(spawner->kind_data).entity_id, "CaveSpider");
  EXPECT_EQ(std::get<MobSpawnerTileEntityData>(spawner->kind_data).delay, 50);
  for (int x = -2; x <= 1; ++x) EXPECT_EQ(get_block(buf, 0, 0, x, 13, -11), 24) << "lintel";
  EXPECT_EQ(get_block(buf, 0, 0, 7, 10, -5), 44);
  EXPECT_EQ(get_block_data(buf, 0, 0, 7, 10, -5), 1);
  place_village_signs(buf, 0, 0, {{-1, 13, -12, 0}}, {"Riyadh"});
  EXPECT_EQ(get_block_data(buf, 0, 0, -1, 13, -12), 2);
  // House I's bed and house J's double door.
  EXPECT_EQ(get_block(buf, 0, 0, -11, 11, 1), 26);
  EXPECT_EQ(get_block_data(buf, 0, 0, -11, 11, 2), 8);
  EXPECT_EQ(get_block_data(buf, 0, 0, -9, 12, -4), 14);
}

// Every house of both layouts can be entered: a doorway (door or opening)
// two blocks high in its outline leads to an inside cell with room to stand.
TEST(VillageLayouts, EveryHouseHasAWayIn) {
  struct House {
    int dx, dz, x0, x1, z0, z1;
    bool kind_a;
  } houses[] = {
      {9, -5, -2, 2, -2, 2, true},    {9, 1, -2, 3, -2, 2, true},   {1, 7, -4, 4, -3, 3, true},
      {-9, 1, -2, 2, -2, 3, true},    {-9, -5, -2, 2, -2, 2, true}, {10, -5, -2, 2, -2, 2, false},
      {10, 2, -2, 2, -3, 2, false},   {0, 7, -3, 2, -3, 2, false},  {-10, 1, -2, 1, -2, 2, false},
      {-10, -4, -1, 1, -2, 1, false},
  };
  RegionBuffer& buf = shared_buffer();
  const int ax = 200, az = 200;
  for (const House& h : houses) {
    buf.clear();
    build_village_a(buf, 0, 0, ax, 10, az);
    if (!h.kind_a) {
      buf.clear();
      build_village_b(buf, 0, 0, ax, 10, az);
    }
    const int hx = ax + h.dx, hz = az + h.dz;
    auto passable = [&](int x, int y, int z) {
      const std::uint8_t b = get_block(buf, 0, 0, x, y, z);
      return b == 0 || b == 64 || b == 50;
    };
    bool way_in = false;
    for (int x = h.x0; x <= h.x1 && !way_in; ++x) {
      for (int z = h.z0; z <= h.z1 && !way_in; ++z) {
        const bool outline = x == h.x0 || x == h.x1 || z == h.z0 || z == h.z1;
        if (!outline || !passable(hx + x, 11, hz + z) || !passable(hx + x, 12, hz + z)) continue;
        const int ix = x == h.x0 ? x + 1 : x == h.x1 ? x - 1 : x;
        const int iz = z == h.z0 ? z + 1 : z == h.z1 ? z - 1 : z;
        way_in = passable(hx + ix, 11, hz + iz) && passable(hx + ix, 12, hz + iz);
      }
    }
    EXPECT_TRUE(way_in) << "house at " << h.dx << "," << h.dz;
  }
}

TEST(VillageLayouts, AnchorInTheMarginIsBuiltAsFarAsTheRegionReaches) {
  RegionBuffer& buf = shared_buffer();
  buf.clear();
  // Anchor in chunk 31 (region 0), built into region 1's buffer: its houses
  // east of x 512 land in region 1's own chunks, the rest in its margin.
  const int ax = 31 * 16 + 4;
  build_village_a(buf, 1, 0, ax, 10, 100);
  EXPECT_EQ(get_block(buf, 1, 0, ax + 9, 10, 95), 5) << "house A's floor in region 1's own chunk";
  EXPECT_EQ(get_block(buf, 1, 0, ax - 1, 10, 100), 24) << "the street in the margin";
  EXPECT_EQ(get_block(buf, 1, 0, ax - 40, 10, 100), 255) << "outside the buffer nothing exists";
}

// Sand ground over stone in the chunks around the seam of regions 0 and 1.
void sand_ground(RegionBuffer& buf, int rx) {
  buf.clear();
  for (int cx = 28; cx <= 36; ++cx) {
    for (int cz = 0; cz <= 3; ++cz) {
      BlockRef r;
      if (!locate(buf, rx, 0, cx * 16, cz * 16, r)) continue;
      for (int x = 0; x < 16; ++x)
        for (int z = 0; z < 16; ++z)
          for (int y = 0; y <= 10; ++y) r.chunk->blocks[block_index(x, y, z)] = y >= 8 ? 12 : 1;
    }
  }
}

std::vector<std::array<int, 3>> gravel_in(RegionBuffer& buf, int rx, int x0, int x1) {
  std::vector<std::array<int, 3>> out;
  for (int x = x0; x <= x1; ++x)
    for (int z = 0; z < 64; ++z)
      for (int y = 0; y <= 10; ++y)
        if (get_block(buf, rx, 0, x, y, z) == 13) out.push_back({x, y, z});
  return out;
}

TEST(GravelPatches, BothSidesOfARegionSeamAgree) {
  RegionBuffer& buf = shared_buffer();
  // The patch starts in chunk 32: region 1's own and within one chunk of
  // region 0's, so both regions grow it, region 0 first.
  DesertObjects objects;
  objects.add({32 * 16 + 1, 10, 20, kGravelPatch});
  objects.set_regions({0, 2}, {0, 1});
  SystemRandom rng(2024);
  sand_ground(buf, 0);
  objects.place({buf, 0, 0}, rng, 0);
  const auto first = gravel_in(buf, 0, 30 * 16, 34 * 16 + 15);
  ASSERT_FALSE(first.empty());
  const std::uint32_t after_first = rng.state();
  sand_ground(buf, 1);
  objects.place({buf, 1, 0}, rng, 0);
  const auto second = gravel_in(buf, 1, 30 * 16, 34 * 16 + 15);
  EXPECT_EQ(second, first);
  EXPECT_NE(rng.state(), after_first) << "the later region makes its own draws";
  // A region too far from the patch's chunk does not grow it at all.
  DesertObjects far;
  far.add({34 * 16, 10, 20, kGravelPatch});
  far.set_regions({0, 2}, {0, 1});
  sand_ground(buf, 0);
  SystemRandom quiet(5);
  far.place({buf, 0, 0}, quiet, 0);
  EXPECT_EQ(quiet.state(), 5u);
  EXPECT_TRUE(gravel_in(buf, 0, 30 * 16, 34 * 16 + 15).empty());
}

TEST(DesertObjectKinds, EachPlacerChecksItsGround) {
  RegionBuffer& buf = shared_buffer();
  buf.clear();
  // Ground: sand at y 20 in column x, grass in column x + 10, water beside
  // the sugar cane column.
  auto put = [&](int x, int y, int z, std::uint8_t id) { set_block(buf, 0, 0, x, y, z, id); };
  for (int x = 0; x < 40; ++x)
    for (int z = 0; z < 40; ++z) put(100 + x, 20, 100 + z, 12);
  put(110, 20, 100, 2);
  put(120, 20, 120, 9);
  DesertObjects objects;
  objects.add({100, 21, 100, kDeadBush});
  objects.add({110, 21, 100, kDeadBush});   // grass below: no bush
  objects.add({110, 21, 100, kTallGrass});  // grass below: tall grass
  objects.add({102, 21, 100, kTallGrass});  // sand below: nothing
  objects.add({104, 21, 100, kDeadShrub});
  objects.add({121, 21, 120, kSugarCane});  // water beside its ground
  objects.add({130, 21, 130, kSugarCane});  // no water
  objects.add({125, 21, 125, kBareTree});
  objects.add({135, 21, 105, kVineBush});
  objects.add({1000, 21, 1000, kDeadBush});  // outside every buffer of the range
  objects.set_regions({0, 1}, {0, 1});
  SystemRandom rng(1);
  objects.place({buf, 0, 0}, rng, 77);
  EXPECT_EQ(get_block(buf, 0, 0, 100, 21, 100), 32);
  EXPECT_EQ(get_block(buf, 0, 0, 110, 21, 100), 31);
  EXPECT_EQ(get_block_data(buf, 0, 0, 110, 21, 100), 1);
  EXPECT_EQ(get_block(buf, 0, 0, 102, 21, 100), 0);
  EXPECT_EQ(get_block(buf, 0, 0, 104, 21, 100), 31);
  EXPECT_EQ(get_block_data(buf, 0, 0, 104, 21, 100), 0);
  EXPECT_EQ(get_block(buf, 0, 0, 121, 21, 120), 83);
  EXPECT_EQ(get_block(buf, 0, 0, 130, 21, 130), 0);
  EXPECT_EQ(get_block(buf, 0, 0, 125, 21, 125), 17);
  EXPECT_NE(get_block(buf, 0, 0, 125, 22, 124), 18) << "a bare trunk has no leaves";
  EXPECT_EQ(get_block(buf, 0, 0, 135, 21, 105), 2);
  EXPECT_EQ(get_block_data(buf, 0, 0, 136, 21, 105), 2);
  EXPECT_EQ(get_block_data(buf, 0, 0, 135, 21, 104), 1);
  // The sugar cane's height comes from its own seed: s + its list index.
  Rnd cane(77 + 5);
  const int n = cane.NextInt(3) + 2;
  for (int k = 0; k < 4; ++k) EXPECT_EQ(get_block(buf, 0, 0, 121, 21 + k, 120), k < n ? 83 : 0);
  // The tree's height likewise: logs up to y + h - 2.
  Rnd tree(77 + 7);
  const int h = tree.NextInt(5) + 4;
  EXPECT_EQ(get_block(buf, 0, 0, 125, 21 + h - 2, 125), 17);
  EXPECT_EQ(get_block(buf, 0, 0, 125, 21 + h - 1, 125), 0);
  EXPECT_EQ(rng.state(), 1u) << "none of these draws from the system generator";
}

TEST(DesertObjectKinds, LeafyTreeNeedsRoomAndGround) {
  RegionBuffer& buf = shared_buffer();
  buf.clear();
  set_block(buf, 0, 0, 50, 20, 50, 3);
  EXPECT_TRUE(place_desert_tree({buf, 0, 0}, 50, 21, 50, 9, true));
  Rnd r(9);
  const int h = r.NextInt(5) + 4;
  EXPECT_EQ(get_block(buf, 0, 0, 50, 21 + h - 2, 51), 18);
  EXPECT_EQ(get_block(buf, 0, 0, 50, 21 + h - 1, 50), 18);
  // A second tree beside the first finds a log in its 3 x 3 columns.
  set_block(buf, 0, 0, 51, 20, 50, 3);
  EXPECT_FALSE(place_desert_tree({buf, 0, 0}, 51, 21, 50, 9, true));
  // Stone is no ground for it; nor is the buffer's edge.
  set_block(buf, 0, 0, 60, 20, 60, 1);
  EXPECT_FALSE(place_desert_tree({buf, 0, 0}, 60, 21, 60, 9, true));
  set_block(buf, 0, 0, -32, 20, 60, 12);
  EXPECT_FALSE(place_desert_tree({buf, 0, 0}, -32, 21, 60, 9, true));
}

}  // namespace
}  // namespace ardoven

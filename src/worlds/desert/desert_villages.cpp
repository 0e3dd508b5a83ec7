/*
 * Places the ruined desert villages in two stages. First, one random draw per village centre picks
 * kVillageA or kVillageB and records an anchor and a numbered sign. Later, for a region buffer, a
 * build function expands a table of block runs relative to the anchor, then adds five houses and a
 * spawner, while the signs are written from their own list. The sign positions computed here must
 * agree with the gates in the two tables.
 */
#include "worlds/desert/desert_villages.h"

#include "job/placement.h"
#include "worlds/desert/desert_houses.h"

namespace ardoven {

namespace {

// Air is a material like the others here: its runs hollow out the caves and shafts below the
// anchor level.
constexpr std::uint8_t kAir = 0;
constexpr std::uint8_t kWater = 9;
constexpr std::uint8_t kSand = 12;
constexpr std::uint8_t kSandstone = 24;
constexpr std::uint8_t kCobweb = 30;
constexpr std::uint8_t kSlab = 44;
constexpr std::uint8_t kTorch = 50;

}  // namespace

// Both lists grow by one entry per centre, in the same order, and the generator advances by one
// draw per centre whatever the outcome. An extra or skipped draw would change the layouts of the
// later villages. Draws of 0.5, 0.2 and 0.7 give kVillageA, kVillageB, kVillageA with signs 0, 1
// and 2.
void make_village_anchors(SystemRandom& rng, const std::vector<VillageCentre>& centres,
                          std::vector<DesertObject>& anchors, std::vector<VillageSign>& signs) {
  std::uint8_t n = 0;
  for (const VillageCentre& c : centres) {
    const double r = rng.random();
    if (r >= 0.5) {
      anchors.push_back({c.x, kDesertFloor, c.z, kVillageA});
      // This layout's gate stands at z - 10 with its lintel over x - 2 to x, so the sign hangs one
      // block outside it at the middle x. For a centre at (100, 200) that is x 99, z 189.
      signs.push_back({c.x - 1, 13, c.z - 11, n});
    } else {
      anchors.push_back({c.x, kDesertFloor, c.z, kVillageB});
      // This gate is one block further out, at z - 11, and the sign moves with it. Its lintel
      // covers x - 2 to x + 1, so x - 1 is one of two central blocks.
      signs.push_back({c.x - 1, 13, c.z - 12, n});
    }
    ++n;
  }
}

void place_village_signs(RegionBuffer& buf, int rx, int rz, const std::vector<VillageSign>& signs,
                         const std::vector<std::string>& names) {
  for (const VillageSign& s : signs) {
    // A block value of 255 marks a position outside this buffer, so the same list can be passed
    // for every region. A number without a matching name skips the sign before names is indexed.
    if (get_block(buf, rx, rz, s.x, s.y, s.z) == 255 || s.number >= names.size()) continue;
    // The gate's lintel is right behind the sign, so it hangs facing 2.
    place_sign(buf, rx, rz, s.x, 13, s.z, 0, "Welcome to", "", names[s.number], "", false);
  }
}

// Each run reads: level relative to y, block id, data, first and last x offset, first and last z
// offset. {0, kSandstone, 0, 4, 6, -5, -5} thus paves x + 4 to x + 6 at z - 5 on the anchor level.
// No cell appears twice in the table, so the order of the runs does not matter; keep it that way
// when adding one. The shaft is the single column x - 1, z - 2, with a cobweb at y - 1. Sand at
// level 2 rests on wall blocks at level 1, so the two must be moved together.
void build_village_a(RegionBuffer& buf, int rx, int rz, int x, int y, int z) {
  // Streets along z - 5, z + 1 and x - 1, a yard with broken walls and
  // drifted sand, a shaft from the yard down to a cave with a little water,
  // and a gate at z - 10 with two torches on its outer side.
  write_runs(buf, rx, rz, x, y, z,
             {
                 {-7, kWater, 0, -1, -1, -2, -1},      {-7, kWater, 0, 0, 0, -3, -2},
                 {-7, kAir, 0, 1, 1, -1, -1},          {-6, kAir, 0, -4, -4, -3, -3},
                 {-6, kAir, 0, -3, -3, -4, -1},        {-6, kAir, 0, -2, -1, -4, 0},
                 {-6, kAir, 0, 0, 0, -4, -1},          {-6, kAir, 0, 1, 1, -3, -1},
                 {-6, kAir, 0, 2, 2, -3, -3},          {-5, kAir, 0, -2, -2, -3, -1},
                 {-5, kAir, 0, -1, -1, -3, 0},         {-5, kAir, 0, 0, 0, -3, -1},
                 {-4, kAir, 0, -1, -1, -2, -2},        {-3, kAir, 0, -1, -1, -2, -2},
                 {-2, kAir, 0, -1, -1, -2, -2},        {-1, kCobweb, 0, -1, -1, -2, -2},
                 {0, kAir, 0, -1, -1, -2, -2},         {0, kSandstone, 0, -6, -5, -5, -5},
                 {0, kSandstone, 0, -5, -5, 1, 1},     {0, kSandstone, 0, -4, -4, -5, -5},
                 {0, kSandstone, 0, -4, -4, 1, 1},     {0, kSandstone, 0, -3, -3, -5, 1},
                 {0, kSandstone, 0, -2, -2, -10, -10}, {0, kSandstone, 0, -2, -2, -4, -3},
                 {0, kSandstone, 0, -2, -2, -1, 1},    {0, kSandstone, 0, -1, -1, -10, -7},
                 {0, kSandstone, 0, -1, -1, -4, -3},   {0, kSandstone, 0, -1, -1, -1, 3},
                 {0, kSandstone, 0, 0, 0, -10, -10},   {0, kSandstone, 0, 0, 1, -4, 1},
                 {0, kSandstone, 0, 2, 3, 1, 1},       {0, kSandstone, 0, 4, 6, -5, -5},
                 {0, kSandstone, 0, 4, 6, 1, 1},       {0, kTorch, 1, -2, -2, -2, -2},
                 {1, kSand, 0, -1, -1, -5, -4},        {1, kSand, 0, 0, 0, -5, -5},
                 {1, kSand, 0, 0, 0, -3, -3},          {1, kSand, 0, 1, 1, -5, -5},
                 {1, kSand, 0, 2, 2, -5, -2},          {1, kSandstone, 0, -3, -3, -10, -10},
                 {1, kSandstone, 0, -3, -3, -4, -3},   {1, kSandstone, 0, -3, -3, 0, 0},
                 {1, kSandstone, 0, -2, -2, -11, -9},  {1, kSandstone, 0, -2, -2, -4, -4},
                 {1, kSandstone, 0, 0, 0, -11, -9},    {1, kSandstone, 0, 0, 0, -4, -4},
                 {1, kSandstone, 0, 0, 0, 0, 0},       {1, kSandstone, 0, 1, 1, -10, -10},
                 {1, kSandstone, 0, 1, 1, -4, 0},      {1, kCobweb, 0, -3, -3, -1, -1},
                 {1, kCobweb, 0, -2, -2, 0, 0},        {2, kSand, 0, 0, 0, -4, -4},
                 {2, kSand, 0, 1, 1, -4, -3},          {2, kSandstone, 0, -2, -2, -10, -10},
                 {2, kSandstone, 0, 0, 0, -10, -10},   {2, kTorch, 4, -2, -2, -11, -11},
                 {2, kTorch, 4, 0, 0, -11, -11},       {3, kSandstone, 0, -2, 0, -10, -10},
             });
  // The four houses at x + 9 and x - 9 lie in line with the streets at z - 5 and z + 1. The fifth
  // is beyond the end of the x - 1 street, which stops at z + 3.
  build_house_a(buf, rx, rz, x + 9, y, z - 5);
  build_house_b(buf, rx, rz, x + 9, y, z + 1);
  build_house_c(buf, rx, rz, x + 1, y, z + 7);
  build_house_d(buf, rx, rz, x - 9, y, z + 1);
  build_house_e(buf, rx, rz, x - 9, y, z - 5);
  // y - 8 is one level below the deepest run, and the table leaves the block above it alone, so
  // the spawner is buried under the cave.
  place_mob_spawner(buf, rx, rz, x - 1, y - 8, z - 3, "Zombie");
}

// The fields run as in build_village_a. Slab cells are left out of the sandstone runs, so breaking
// a paving stone takes two edits: x - 4 at z - 4 can be a slab because the sandstone run at x - 4
// covers z - 5 only. The rim is a 4 x 4 ring one level above the street, with a torch on each
// corner. At street level three of the four shaft cells hold cobwebs and the fourth is air.
void build_village_b(RegionBuffer& buf, int rx, int rz, int x, int y, int z) {
  // Two-block streets broken into slabs here and there, a well rim around a
  // 2 x 2 shaft choked with cobwebs that leads down to a cave, and a gate at
  // z - 11 with two torches on its outer side.
  write_runs(buf, rx, rz, x, y, z,
             {
                 {-7, kWater, 0, 0, 0, -5, -5},
                 {-6, kAir, 0, -3, -3, -4, -4},
                 {-6, kAir, 0, -2, -2, -5, -4},
                 {-6, kAir, 0, -1, -1, -5, -3},
                 {-6, kAir, 0, 0, 0, -7, -3},
                 {-6, kAir, 0, 1, 1, -5, -4},
                 {-5, kAir, 0, -3, -3, -4, -4},
                 {-5, kAir, 0, -2, -2, -5, -4},
                 {-5, kAir, 0, -1, -1, -6, -4},
                 {-5, kAir, 0, 0, 0, -7, -3},
                 {-5, kAir, 0, 1, 1, -5, -4},
                 {-4, kAir, 0, -1, 0, -5, -4},
                 {-3, kAir, 0, -1, 0, -5, -4},
                 {-2, kAir, 0, -1, 0, -5, -4},
                 {-1, kAir, 0, -1, 0, -5, -4},
                 {-1, kSandstone, 0, -2, 1, -11, -11},
                 {0, kAir, 0, 0, 0, -4, -4},
                 {0, kCobweb, 0, -1, -1, -5, -4},
                 {0, kCobweb, 0, 0, 0, -5, -5},
                 {0, kSandstone, 0, -8, -5, -5, -4},
                 {0, kSandstone, 0, -4, -4, -5, -5},
                 {0, kSandstone, 0, -3, -3, -5, -4},
                 {0, kSandstone, 0, -2, -2, -11, -11},
                 {0, kSandstone, 0, -2, -2, -5, -4},
                 {0, kSandstone, 0, -1, -1, -10, -6},
                 {0, kSandstone, 0, -1, -1, -3, 0},
                 {0, kSandstone, 0, -1, -1, 2, 3},
                 {0, kSandstone, 0, 0, 0, -11, -6},
                 {0, kSandstone, 0, 0, 0, -3, -1},
                 {0, kSandstone, 0, 0, 0, 1, 2},
                 {0, kSandstone, 0, 1, 1, -11, -11},
                 {0, kSandstone, 0, 1, 1, -5, -4},
                 {0, kSandstone, 0, 2, 2, -4, -4},
                 {0, kSandstone, 0, 3, 3, -5, -5},
                 {0, kSandstone, 0, 4, 5, -5, -4},
                 {0, kSandstone, 0, 6, 6, -5, -5},
                 {0, kSandstone, 0, 7, 7, -4, -4},
                 {0, kSlab, 1, -4, -4, -4, -4},
                 {0, kSlab, 1, -1, -1, -11, -11},
                 {0, kSlab, 1, -1, -1, 1, 1},
                 {0, kSlab, 1, 0, 0, 0, 0},
                 {0, kSlab, 1, 0, 0, 3, 3},
                 {0, kSlab, 1, 2, 2, -5, -5},
                 {0, kSlab, 1, 3, 3, -4, -4},
                 {0, kSlab, 1, 6, 6, -4, -4},
                 {0, kSlab, 1, 7, 7, -5, -5},
                 {1, kSandstone, 0, -3, -3, -11, -11},
                 {1, kSandstone, 0, -2, -2, -12, -10},
                 {1, kSandstone, 0, -2, -2, -6, -3},
                 {1, kSandstone, 0, -1, -1, -6, -6},
                 {1, kSandstone, 0, -1, -1, -3, -3},
                 {1, kSandstone, 0, 0, 0, -6, -6},
                 {1, kSandstone, 0, 0, 0, -3, -3},
                 {1, kSandstone, 0, 1, 1, -12, -10},
                 {1, kSandstone, 0, 1, 1, -6, -3},
                 {1, kSandstone, 0, 2, 2, -11, -11},
                 {1, kCobweb, 0, -1, -1, -5, -5},
                 {2, kSandstone, 0, -2, -2, -11, -11},
                 {2, kSandstone, 0, 1, 1, -11, -11},
                 {2, kTorch, 4, -2, -2, -12, -12},
                 {2, kTorch, 4, 1, 1, -12, -12},
                 {2, kTorch, 5, -2, -2, -6, -6},
                 {2, kTorch, 5, -2, -2, -3, -3},
                 {2, kTorch, 5, 1, 1, -6, -6},
                 {2, kTorch, 5, 1, 1, -3, -3},
                 {3, kSandstone, 0, -2, 1, -11, -11},
             });
  // The side houses are 10 blocks out instead of 9: these streets reach x - 8 and x + 7, against x
  // - 6 and x + 6 in the other layout.
  build_house_f(buf, rx, rz, x + 10, y, z - 5);
  build_house_g(buf, rx, rz, x + 10, y, z + 2);
  build_house_h(buf, rx, rz, x, y, z + 7);
  build_house_i(buf, rx, rz, x - 10, y, z + 1);
  build_house_j(buf, rx, rz, x - 10, y, z - 4);
  // The untouched block at y - 7 separates the spawner from the cave air at y - 6.
  place_mob_spawner(buf, rx, rz, x - 1, y - 8, z - 4, "CaveSpider");
}

}  // namespace ardoven

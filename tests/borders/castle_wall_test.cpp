// The castle wall: segments, corners, intermediate towers, and whole-map
// properties (rails forming closed loops, blocks that stay where they hang,
// stations whose powered rails a button or redstone torch powers).
#include "borders/castle_wall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "borders/border.h"
#include "borders/border_world.h"
#include "borders/castle_canvas.h"

namespace ardoven {
namespace {

using test::castle;
using test::EdgeMap;
using test::fill_terrain;

std::unique_ptr<OwnedChunk> build(int cx, int cz, int width, int length, const BorderSettings& b) {
  auto owned = std::make_unique<OwnedChunk>();
  fill_terrain(owned->chunk(), cx, cz);
  apply_border(cx, cz, width + 2 * b.widening(), length + 2 * b.widening(), owned->chunk(), b);
  return owned;
}

std::uint8_t id_at(const Chunk& c, int x, int y, int z) { return c.blocks[block_index(x, y, z)]; }
std::uint8_t data_at(const Chunk& c, int x, int y, int z) { return c.data_at(block_index(x, y, z)); }

// ---------------------------------------------------------------------------
// Wall segment

TEST(CastleSegment, BattlementsOfChunk3Minus10) {
  // z-side chunk of a 20 x 20 map; the torches come from a java.util.Random
  // seeded with 3 * 2331 - 10 * 1649 = -9497 (values taken from Java itself).
  auto owned = build(3, -10, 20, 20, castle());
  const Chunk& c = owned->chunk();
  const std::set<std::pair<int, int>> torches = {{0, 2}, {0, 13}, {2, 2}, {4, 13}, {6, 2}, {12, 13}, {14, 13}};
  for (int x = 0; x < 16; ++x) {
    for (int z : {2, 13}) {
      if (x % 2 == 1) {
        EXPECT_EQ(id_at(c, x, 101, z), 44) << x << "," << z;
        EXPECT_EQ(data_at(c, x, 101, z), 3);
        EXPECT_EQ(id_at(c, x, 102, z), 0);
      } else {
        EXPECT_EQ(id_at(c, x, 101, z), 4);
        const bool torch = torches.count({x, z}) != 0;
        EXPECT_EQ(id_at(c, x, 102, z), torch ? 50 : 0) << x << "," << z;
        if (torch) {
          EXPECT_EQ(data_at(c, x, 102, z), 5);
        }
      }
    }
  }
}

TEST(CastleSegment, CrossSectionOfZSideAndXSide) {
  // (4, -10) runs along x, (-10, 4) along z: the same wall with the axes
  // exchanged. Terrain outside the wall's band stays.
  auto zside = build(4, -10, 20, 20, castle());
  auto xside = build(-10, 4, 20, 20, castle());
  for (int a = 0; a < 16; ++a) {
    for (int b = 0; b < 16; ++b) {
      for (int y = 0; y <= 101; ++y) {
        std::uint8_t expected = 0;
        if (y == 0) {
          expected = 7;
        } else if (b >= 3 && b <= 12 && y <= 100) {
          expected = 4;
        } else if ((b == 2 || b == 13) && y >= 99 && y <= 100) {
          expected = 4;
        } else if ((b == 2 || b == 13) && y == 101) {
          expected = a % 2 == 1 ? 44 : 4;
        } else {
          expected = y < 64 ? test::kTerrainBlock : 0;
        }
        ASSERT_EQ(id_at(zside->chunk(), a, y, b), expected) << a << " " << y << " " << b;
        ASSERT_EQ(id_at(xside->chunk(), b, y, a), expected) << a << " " << y << " " << b;
      }
    }
  }
}

TEST(CastleSegment, WithoutInteriorTheCorridorLevelIsSolidAndHasNoLoopholes) {
  for (int type : {0, 1, 2}) {
    EdgeMap map(20, 20, castle(1, 0, 1, 1, static_cast<std::uint8_t>(type)));
    for (const auto& [pos, owned] : map.chunks()) {
      const Chunk& c = owned->chunk();
      for (int i = 0; i < kChunkBlocks; ++i) ASSERT_NE(c.blocks[i], 43) << "no loophole lining anywhere";
    }
    auto seg = build(2, 9, 20, 20, castle(1, 0, 1, 1, static_cast<std::uint8_t>(type)));
    for (int x = 0; x < 16; ++x)
      for (int z = 3; z <= 12; ++z)
        for (int y = 91; y <= 99; ++y) ASSERT_EQ(id_at(seg->chunk(), x, y, z), 4);
  }
}

struct Shape {
  std::vector<std::pair<int, int>> air, slab, dbl;  // (x, y) in the face
};

Shape shape_of(int type) {
  switch (type) {
    case 0:
      return {{{7, 93}, {7, 94}, {7, 95}},
              {{7, 92}},
              {{7, 91}, {7, 96}, {6, 92}, {6, 93}, {6, 94}, {6, 95}, {8, 92}, {8, 93}, {8, 94}, {8, 95}}};
    case 1:
      return {{{7, 93}, {7, 94}, {7, 95}},
              {{7, 92}, {6, 94}, {8, 94}},
              {{7, 91}, {6, 92}, {8, 92}, {6, 93}, {8, 93}, {5, 94}, {9, 94}, {6, 95}, {8, 95}, {7, 96}}};
    default:
      return {{{7, 94}, {8, 94}},
              {{7, 93}, {8, 93}},
              {{7, 92}, {8, 92}, {6, 93}, {6, 94}, {9, 93}, {9, 94}, {7, 95}, {8, 95}}};
  }
}

TEST(CastleSegment, LoopholesOfEachShapeWithTheirTorches) {
  for (int type : {0, 1, 2}) {
    const Shape s = shape_of(type);
    auto zside = build(4, 9, 20, 20, castle(1, 1, 0, 1, static_cast<std::uint8_t>(type)));
    auto xside = build(9, 4, 20, 20, castle(1, 1, 0, 1, static_cast<std::uint8_t>(type)));
    // (face, corridor cell, torch data on z sides, on x sides)
    for (auto [face, room, zdata, xdata] : {std::tuple{3, 4, 3, 1}, {12, 11, 4, 2}}) {
      for (int x = 0; x < 16; ++x) {
        for (int y = 90; y <= 100; ++y) {
          const std::pair<int, int> p{x, y};
          std::uint8_t expected = 4;
          if (std::count(s.air.begin(), s.air.end(), p)) expected = 0;
          if (std::count(s.slab.begin(), s.slab.end(), p)) expected = 44;
          if (std::count(s.dbl.begin(), s.dbl.end(), p)) expected = 43;
          ASSERT_EQ(id_at(zside->chunk(), x, y, face), expected) << type << ": " << x << "," << y;
          ASSERT_EQ(id_at(xside->chunk(), face, y, x), expected) << type << ": " << x << "," << y;
          const bool torch = expected == 43;
          if (y >= 91 && y <= 99) {
            ASSERT_EQ(id_at(zside->chunk(), x, y, room), torch ? 50 : 0);
            ASSERT_EQ(id_at(xside->chunk(), room, y, x), torch ? 50 : 0);
          }
          if (torch) {
            EXPECT_EQ(data_at(zside->chunk(), x, y, room), zdata);
            EXPECT_EQ(data_at(xside->chunk(), room, y, x), xdata);
          }
        }
      }
      // The corridor is open along the whole chunk.
      EXPECT_EQ(id_at(zside->chunk(), 0, 95, 8), 0);
    }
  }
}

// ---------------------------------------------------------------------------
// Whole-map checks

struct Cell {
  int x, y, z;
  auto operator<=>(const Cell&) const = default;
};

// The two neighbours a rail connects (flat shapes only).
std::array<std::pair<int, int>, 2> rail_links(std::uint8_t id, std::uint8_t data) {
  const int shape = id == 27 ? (data & 7) : data;
  switch (shape) {
    case 0:
      return {{{0, -1}, {0, 1}}};
    case 1:
      return {{{-1, 0}, {1, 0}}};
    case 6:
      return {{{0, 1}, {1, 0}}};
    case 7:
      return {{{0, 1}, {-1, 0}}};
    case 8:
      return {{{0, -1}, {-1, 0}}};
    case 9:
      return {{{0, -1}, {1, 0}}};
    default:
      return {{{99, 99}, {99, 99}}};
  }
}

bool is_rail(std::uint8_t id) { return id == 66 || id == 27; }
bool is_normal_cube(std::uint8_t id) { return id == 1 || id == 4 || id == 7 || id == 43; }

// Calls f(x, y, z, id, data) for every block of the map's chunks.
template <class F>
void for_each_block(const EdgeMap& map, F f) {
  for (const auto& [pos, owned] : map.chunks()) {
    const Chunk& c = owned->chunk();
    for (int x = 0; x < 16; ++x)
      for (int z = 0; z < 16; ++z)
        for (int y = 0; y < 128; ++y) {
          const int i = block_index(x, y, z);
          f(pos.first * 16 + x, y, pos.second * 16 + z, c.blocks[i], c.data_at(i));
        }
  }
}

// Number of separate rail loops; fails when a rail leads nowhere.
int rail_loops(const EdgeMap& map) {
  std::set<Cell> rails;
  for_each_block(map, [&](int x, int y, int z, std::uint8_t id, std::uint8_t) {
    if (is_rail(id)) rails.insert({x, y, z});
  });
  for (const Cell& c : rails) {
    EXPECT_EQ(c.y, 101);
    for (auto [dx, dz] : rail_links(map.block(c.x, c.y, c.z), map.data(c.x, c.y, c.z))) {
      const Cell n{c.x + dx, c.y, c.z + dz};
      EXPECT_TRUE(rails.count(n)) << "rail at " << c.x << "," << c.z << " leads off the track";
      if (!rails.count(n)) return -1;
      const auto back = rail_links(map.block(n.x, n.y, n.z), map.data(n.x, n.y, n.z));
      const bool linked = std::count(back.begin(), back.end(), std::pair{-dx, -dz}) == 1;
      EXPECT_TRUE(linked) << "rail at " << n.x << "," << n.z << " does not link back to " << c.x << "," << c.z;
      if (!linked) return -1;
    }
  }
  int loops = 0;
  std::set<Cell> seen;
  for (const Cell& start : rails) {
    if (seen.count(start)) continue;
    ++loops;
    std::vector<Cell> todo = {start};
    while (!todo.empty()) {
      Cell c = todo.back();
      todo.pop_back();
      if (!seen.insert(c).second) continue;
      for (auto [dx, dz] : rail_links(map.block(c.x, c.y, c.z), map.data(c.x, c.y, c.z)))
        todo.push_back({c.x + dx, c.y, c.z + dz});
    }
  }
  return loops;
}

// Torches, redstone torches, buttons and ladders hang on (or stand on) a full
// block, and rails lie on one; otherwise the game drops them.
void expect_everything_supported(const EdgeMap& map) {
  int checked = 0;
  for_each_block(map, [&](int x, int y, int z, std::uint8_t id, std::uint8_t d) {
    int sx = x, sy = y, sz = z;
    switch (id) {
      case 50:
      case 76:
      case 77: {
        const int side = d & 7;
        if (side == 5 && id != 77) {
          sy = y - 1;
        } else {
          ASSERT_TRUE(side >= 1 && side <= 4) << int(id) << " data " << int(d);
          sx += side == 1 ? -1 : side == 2 ? 1 : 0;
          sz += side == 3 ? -1 : side == 4 ? 1 : 0;
        }
        break;
      }
      case 65:
        ASSERT_TRUE(d >= 2 && d <= 5);
        sz += d == 2 ? 1 : d == 3 ? -1 : 0;
        sx += d == 4 ? 1 : d == 5 ? -1 : 0;
        break;
      case 66:
      case 27:
        sy = y - 1;
        break;
      default:
        return;
    }
    ++checked;
    EXPECT_TRUE(is_normal_cube(map.block(sx, sy, sz))) << "block " << int(id) << ":" << int(d) << " at " << x << ","
                                                       << y << "," << z << " hangs on " << int(map.block(sx, sy, sz));
  });
  EXPECT_GT(checked, 0);
}

// Powered rails: the ones kept powered (data bit 8) touch a redstone torch
// somewhere along their straight run; the others are reached by a button
// through the block the button is fixed to.
void expect_stations_powered(const EdgeMap& map) {
  std::set<Cell> powered_by_torch;
  std::set<Cell> powered_by_button;
  auto run_of = [&](Cell c) {
    std::vector<Cell> run;
    const auto links = rail_links(27, map.data(c.x, c.y, c.z));
    run.push_back(c);
    for (auto [dx, dz] : links) {
      for (Cell n{c.x + dx, c.y, c.z + dz}; map.block(n.x, n.y, n.z) == 27; n = {n.x + dx, n.y, n.z + dz})
        run.push_back(n);
    }
    return run;
  };
  const int around[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}};
  for_each_block(map, [&](int x, int y, int z, std::uint8_t id, std::uint8_t d) {
    if (id == 76) {
      for (auto& o : around)
        if (map.block(x + o[0], y + o[1], z + o[2]) == 27)
          for (Cell r : run_of({x + o[0], y + o[1], z + o[2]})) powered_by_torch.insert(r);
    }
    if (id == 77) {
      const int side = d & 7;
      const Cell a{x + (side == 1 ? -1 : side == 2 ? 1 : 0), y, z + (side == 3 ? -1 : side == 4 ? 1 : 0)};
      for (auto& o : around)
        if (map.block(a.x + o[0], a.y + o[1], a.z + o[2]) == 27)
          for (Cell r : run_of({a.x + o[0], a.y + o[1], a.z + o[2]})) powered_by_button.insert(r);
    }
  });
  int powered_rails = 0;
  for_each_block(map, [&](int x, int y, int z, std::uint8_t id, std::uint8_t d) {
    if (id != 27) return;
    ++powered_rails;
    const bool on = (d & 8) != 0;
    EXPECT_EQ(powered_by_torch.count({x, y, z}) == 1, on) << x << "," << y << "," << z;
    EXPECT_EQ(powered_by_button.count({x, y, z}) == 1, !on) << x << "," << y << "," << z;
  });
  EXPECT_GT(powered_rails, 0);
}

struct ChestCount {
  int chests = 0;
  std::set<std::pair<int, int>> chunks;
};

ChestCount check_chests(const EdgeMap& map) {
  ChestCount count;
  for (const auto& [pos, owned] : map.chunks()) {
    for (const TileEntity& t : owned->chunk().tile_entities) {
      if (t.id != "Chest") continue;
      ++count.chests;
      count.chunks.insert(pos);
      EXPECT_EQ(map.block(t.x, t.y, t.z), 54);
      EXPECT_EQ(floor_div(t.x, 16), pos.first);
      EXPECT_EQ(floor_div(t.z, 16), pos.second);
      const auto* chest = std::get_if<ChestTileEntityData>(&t.kind_data);
      EXPECT_NE(chest, nullptr);
      if (chest == nullptr) continue;
      EXPECT_EQ(chest->items.size(), 5u);
      if (chest->items.size() != 5u) continue;
      for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(chest->items[i].item_id, 328);
        EXPECT_EQ(chest->items[i].damage, 0);
        EXPECT_EQ(chest->items[i].count, 1);
        EXPECT_EQ(chest->items[i].slot, i);
      }
    }
  }
  return count;
}

TEST(CastleMap, RailsFormTwoClosedLoopsWithWorkingStations) {
  struct Case {
    int w, l;
    BorderSettings b;
    int towers_per_x_side, towers_per_z_side;
  };
  BorderSettings with_void = castle(1, 1, 1, 1, 2);
  with_void.castle_void = 1;
  with_void.castle_void_width = 3;
  const Case cases[] = {
      {20, 20, castle(1, 0, 1), 1, 1}, {30, 20, castle(1, 1, 1, 1, 0), 1, 2}, {8, 8, castle(1, 0, 1), 0, 0},
      {20, 20, with_void, 1, 1},       {44, 36, castle(1, 1, 1, 1, 1), 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.l << " void " << int(c.b.castle_void));
    EdgeMap map(c.w, c.l, c.b);
    EXPECT_EQ(rail_loops(map), 2);
    expect_everything_supported(map);
    expect_stations_powered(map);
    // Every side chunk carries both lanes at 7..8 across the wall.
    for (const auto& [pos, owned] : map.chunks()) {
      const auto [cx, cz] = pos;
      const bool xs = cx == map.x_lo() || cx == map.x_hi();
      const bool zs = cz == map.z_lo() || cz == map.z_hi();
      if (xs == zs) continue;
      for (int a = 0; a < 16; ++a)
        for (int lane : {7, 8}) {
          const int x = xs ? lane : a;
          const int z = xs ? a : lane;
          ASSERT_TRUE(is_rail(id_at(owned->chunk(), x, 101, z))) << cx << "," << cz << " " << x << "," << z;
        }
    }
    // A chest in every corner tower and two in every intermediate tower.
    const ChestCount chests = check_chests(map);
    EXPECT_EQ(chests.chests, 4 + 4 * c.towers_per_x_side + 4 * c.towers_per_z_side);
    for (auto [cx, cz] : {std::pair{map.x_lo(), map.z_lo()},
                          {map.x_hi(), map.z_lo()},
                          {map.x_lo(), map.z_hi()},
                          {map.x_hi(), map.z_hi()}})
      EXPECT_EQ(chests.chunks.count({cx, cz}), 1u);
  }
}

TEST(CastleMap, PlainCornersStillCloseTheRailLoops) {
  // "Rails around the map" without towers cannot be chosen in the dialog, but
  // a settings file may hold it: the lanes then turn on the plain corners.
  EdgeMap map(20, 20, castle(0, 1, 1));
  EXPECT_EQ(rail_loops(map), 2);
  expect_everything_supported(map);
  EXPECT_EQ(check_chests(map).chests, 0);
}

TEST(CastleMap, EverythingHangsOnABlockWithEveryOption) {
  for (int towers : {0, 1})
    for (int interior : {0, 1})
      for (int type : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "towers " << int(towers) << " interior " << int(interior) << " type "
                                        << int(type));
        expect_everything_supported(
            EdgeMap(30, 24,
                    castle(static_cast<std::uint8_t>(towers), static_cast<std::uint8_t>(interior), 0, 1,
                           static_cast<std::uint8_t>(type))));
      }
}

// ---------------------------------------------------------------------------
// Corners

TEST(CastleCorner, TheFourCornersAreMirrorImages) {
  for (int towers : {0, 1}) {
    const BorderSettings b = castle(static_cast<std::uint8_t>(towers), 1, 1, 1, 1);
    auto c1 = build(-10, -10, 20, 20, b);
    auto c2 = build(9, -10, 20, 20, b);
    auto c3 = build(-10, 9, 20, 20, b);
    auto c4 = build(9, 9, 20, 20, b);
    for (int x = 0; x < 16; ++x)
      for (int z = 0; z < 16; ++z)
        for (int y = 0; y < 128; ++y) {
          const std::uint8_t id = id_at(c1->chunk(), x, y, z);
          if (towers == 0 && y == 101 && (id == 44 || id == 4) && (x == 2 || z == 2 || x == 13 || z == 13)) {
            continue;  // plain corners keep the merlons in step with their neighbours instead
          }
          if (towers == 0 && y == 102) continue;
          ASSERT_EQ(id_at(c2->chunk(), 15 - x, y, z), id) << x << " " << y << " " << z;
          ASSERT_EQ(id_at(c3->chunk(), x, y, 15 - z), id) << x << " " << y << " " << z;
          ASSERT_EQ(id_at(c4->chunk(), 15 - x, y, 15 - z), id) << x << " " << y << " " << z;
        }
  }
  // Directional blocks turn with the mirror: the ladder at (13, 13) hangs on
  // z 14 in corner 1, on the mirrored wall elsewhere.
  const BorderSettings b = castle(1, 0, 1);
  EXPECT_EQ(data_at(build(-10, -10, 20, 20, b)->chunk(), 13, 110, 13), 2);
  EXPECT_EQ(data_at(build(9, -10, 20, 20, b)->chunk(), 2, 110, 13), 2);
  EXPECT_EQ(data_at(build(-10, 9, 20, 20, b)->chunk(), 13, 110, 2), 3);
  EXPECT_EQ(id_at(build(9, 9, 20, 20, b)->chunk(), 2, 110, 2), 65);
  // The outer lane's curve at (7, 7) of corner 1 joins +x and +z.
  EXPECT_EQ(data_at(build(-10, -10, 20, 20, b)->chunk(), 7, 101, 7), 6);
  EXPECT_EQ(data_at(build(9, 9, 20, 20, b)->chunk(), 8, 101, 8), 8);
}

TEST(CastleCorner, TowerLayout) {
  auto owned = build(-10, -10, 20, 20, castle(1, 0, 0));
  const Chunk& c = owned->chunk();
  EXPECT_EQ(id_at(c, 1, 120, 1), 4);   // body up to 120
  EXPECT_EQ(id_at(c, 5, 105, 5), 0);   // room
  EXPECT_EQ(id_at(c, 5, 110, 5), 4);   // floor between the rooms
  EXPECT_EQ(id_at(c, 5, 115, 5), 0);   // upper room
  EXPECT_EQ(id_at(c, 5, 95, 5), 4);    // no lower room without interior
  EXPECT_EQ(id_at(c, 7, 101, 14), 0);  // doorway from the x-side's walk
  EXPECT_EQ(id_at(c, 14, 104, 8), 0);  // doorway from the z-side's walk
  EXPECT_EQ(id_at(c, 14, 105, 8), 4);
  EXPECT_EQ(id_at(c, 7, 100, 15), 4);  // arm
  EXPECT_EQ(id_at(c, 15, 101, 2), 4);  // end of the neighbour's overhang row
  EXPECT_EQ(id_at(c, 0, 120, 7), 4);   // overhanging ring
  EXPECT_EQ(id_at(c, 0, 118, 7), 0);
  EXPECT_EQ(id_at(c, 0, 121, 0), 4);  // corner merlon
  EXPECT_EQ(id_at(c, 0, 122, 0), 50);
  EXPECT_EQ(id_at(c, 3, 121, 0), 4);   // odd position
  EXPECT_EQ(id_at(c, 4, 121, 0), 44);  // even position
  for (int y = 101; y <= 120; ++y) ASSERT_EQ(id_at(c, 13, y, 13), 65) << y;
  EXPECT_EQ(id_at(c, 13, 100, 13), 4);
  EXPECT_EQ(id_at(c, 5, 102, 13), 50);
  EXPECT_EQ(data_at(c, 5, 102, 13), 4);
  EXPECT_EQ(data_at(c, 13, 102, 10), 2);
  EXPECT_EQ(id_at(c, 2, 101, 2), 0);  // the chest only comes with the rails
}

TEST(CastleCorner, LowerLoopholesOnlyLookOutOfTheMap) {
  auto owned = build(-10, -10, 20, 20, castle(1, 1, 0, 1, 1));
  const Chunk& c = owned->chunk();
  auto count = [&](int plane, bool along_x, int y0, int y1, std::uint8_t id) {
    int n = 0;
    for (int a = 2; a <= 13; ++a)
      for (int y = y0; y <= y1; ++y) n += id_at(c, along_x ? a : plane, y, along_x ? plane : a) == id;
    return n;
  };
  for (auto [plane, along_x] : {std::pair{1, true}, {1, false}}) {
    EXPECT_EQ(count(plane, along_x, 100, 108, 43), 10);  // outward faces: both levels
    EXPECT_EQ(count(plane, along_x, 110, 118, 43), 10);
  }
  for (auto [plane, along_x] : {std::pair{14, true}, {14, false}}) {
    EXPECT_EQ(count(plane, along_x, 100, 108, 43), 0);
    EXPECT_EQ(count(plane, along_x, 110, 118, 43), 10);
  }
  // A torch inside against every lining block, e.g. the cross's foot at (7, 101, 1).
  EXPECT_EQ(id_at(c, 7, 101, 2), 50);
  EXPECT_EQ(data_at(c, 7, 101, 2), 3);
  EXPECT_EQ(id_at(c, 13, 111, 7), 50);
  EXPECT_EQ(data_at(c, 13, 111, 7), 2);
}

TEST(CastleCorner, PlainCornersWithoutTowers) {
  const BorderSettings b = castle(0, 0, 0);
  for (auto [cx, cz] : {std::pair{-10, -10}, {9, -10}, {-10, 9}, {9, 9}}) {
    auto owned = build(cx, cz, 20, 20, b);
    const Chunk& c = owned->chunk();
    int merlons = 0;
    for (int x = 0; x < 16; ++x)
      for (int z = 0; z < 16; ++z) {
        for (int y = 103; y < 128; ++y) ASSERT_EQ(id_at(c, x, y, z), 0);
        if (id_at(c, x, 101, z) == 4) {
          ++merlons;
          EXPECT_EQ(id_at(c, x, 102, z), 50) << "every merlon carries a torch";
          EXPECT_EQ(data_at(c, x, 102, z), 5);
        }
      }
    EXPECT_GT(merlons, 8);
    EXPECT_EQ(id_at(c, 7, 50, 7), 4);
    EXPECT_TRUE(c.tile_entities.size() == 1 && c.tile_entities[0].id == "Sign");
  }
  // And no intermediate towers: the tower's place on a 20 x 20 map is plain wall.
  auto side = build(0, -10, 20, 20, b);
  for (int x = 0; x < 16; ++x)
    for (int z = 0; z < 16; ++z)
      for (int y = 103; y < 128; ++y) ASSERT_EQ(id_at(side->chunk(), x, y, z), 0);
}

// ---------------------------------------------------------------------------
// Intermediate towers

TEST(WallTowers, CentresAndCounts) {
  struct Case {
    int lo, hi;
    std::vector<int> centres;
  };
  const Case cases[] = {
      {-4, 3, {}},           // 8 chunks: 8 div 10 = 0
      {-5, 4, {}},           // 10 chunks: n = 1, n - 1 = 0 towers
      {-10, 9, {0}},         // 20 chunks: s = 144, the next centre 144 is not below 128
      {-15, 14, {-75, 75}},  // s = 149.33..: -74.67 and 74.67 rounded
      {-20, 19, {-152, 0, 152}},
  };
  for (const Case& c : cases) EXPECT_EQ(wall_tower_centres(c.lo, c.hi), c.centres) << c.lo << ".." << c.hi;
  // 640 chunks: s = 159.5, so every other centre is an exact half, rounded to even.
  const std::vector<int> big = wall_tower_centres(-320, 319);
  ASSERT_EQ(big.size(), 63u);
  EXPECT_EQ(big[0], -4944);  // -4944.5
  EXPECT_EQ(big[1], -4785);
  EXPECT_EQ(big[2], -4626);  // -4625.5
}

TEST(WallTowers, NoneWhenEitherSideIsShorterThanTenChunks) {
  // 8 x 8 has no towers; so has 8 x 40, even along its long sides.
  for (auto [w, l] : {std::pair{8, 8}, {8, 40}}) {
    EdgeMap with(w, l, castle(1));
    for (const auto& [pos, owned] : with.chunks()) {
      const Chunk& c = owned->chunk();
      for (int x = 0; x < 16; ++x)
        for (int z = 0; z < 16; ++z)
          for (int y = 103; y < 128; ++y) {
            const bool corner =
                castle_corner_number(pos.first, pos.second, {with.x_lo(), with.x_hi(), with.z_lo(), with.z_hi()}) != 0;
            if (!corner) {
              ASSERT_EQ(id_at(c, x, y, z), 0) << pos.first << "," << pos.second;
            }
          }
    }
  }
}

TEST(WallTowers, OnePerSideCentredOnBlockZeroOfTwentyByTwenty) {
  EdgeMap map(20, 20, castle(1, 1, 1));
  // The tower on the z_lo side (wall along x, chunk z -10) spans x -8..7:
  // chunks -1 and 0.
  const int z0 = -160;
  auto at = [&](int along, int y, int across, bool z_side, int side_origin) {
    return z_side ? map.block(along, y, side_origin + across) : map.block(side_origin + across, y, along);
  };
  for (auto [z_side, origin] : {std::pair{true, z0}, {true, 144}, {false, -160}, {false, 144}}) {
    SCOPED_TRACE(testing::Message() << (z_side ? "z side " : "x side ") << origin);
    for (int a = -7; a <= 6; ++a) {
      EXPECT_EQ(at(a, 110, 1, z_side, origin), 4);  // roof, both chunks
      EXPECT_EQ(at(a, 110, 14, z_side, origin), 4);
    }
    EXPECT_EQ(at(-8, 110, 7, z_side, origin), 4);  // ring
    EXPECT_EQ(at(7, 109, 7, z_side, origin), 4);
    EXPECT_EQ(at(-9, 109, 7, z_side, origin), 0);
    EXPECT_EQ(at(8, 105, 7, z_side, origin), 0);
    EXPECT_EQ(at(0, 105, 7, z_side, origin), 0);   // room
    EXPECT_EQ(at(0, 95, 7, z_side, origin), 0);    // lower room (interior)
    EXPECT_EQ(at(-7, 103, 7, z_side, origin), 0);  // doorways
    EXPECT_EQ(at(6, 93, 8, z_side, origin), 0);
    EXPECT_EQ(at(-7, 96, 8, z_side, origin), 4);
    for (int y = 91; y <= 110; ++y) {
      EXPECT_EQ(at(-6, y, 13, z_side, origin), 65);
      EXPECT_EQ(at(5, y, 2, z_side, origin), 65);
    }
    EXPECT_EQ(at(-6, 101, 2, z_side, origin), 54);
    EXPECT_EQ(at(5, 101, 13, z_side, origin), 54);
  }
  // Ladder data: 5 and 4 on z sides, 3 and 2 on x sides.
  EXPECT_EQ(map.data(-6, 105, z0 + 13), 5);
  EXPECT_EQ(map.data(5, 105, z0 + 2), 4);
  EXPECT_EQ(map.data(-160 + 13, 105, -6), 3);
  EXPECT_EQ(map.data(-160 + 2, 105, 5), 2);
  // Battlements: merlons at odd positions and on the corners of the ring.
  EXPECT_EQ(map.block(-8, 111, z0 + 0), 4);
  EXPECT_EQ(map.block(-8, 112, z0 + 0), 50);
  EXPECT_EQ(map.block(-8, 111, z0 + 2), 44);
  EXPECT_EQ(map.block(-8, 111, z0 + 3), 4);
  EXPECT_EQ(map.block(-3, 111, z0 + 0), 4);
  EXPECT_EQ(map.block(-2, 111, z0 + 0), 44);
}

TEST(WallTowers, ATowerSpanningTwoChunksIsWholeFromEitherPart) {
  // 30 x 30: the first tower of the z_lo side is centred on x -75 and spans
  // -83..-68, over chunks -6 and -5. Built from the two chunks separately it
  // must match the same tower drawn centred in one chunk (the 20 x 20 one,
  // centre 0) shifted by -75, block for block, but for the patterns that
  // follow the wall's own chunk (its battlements and loopholes beside the
  // tower) and the merlons along the tower's sides, which go by the parity
  // of the chunk-local position.
  EdgeMap a(30, 30, castle(1, 1, 1, 1, 2));
  EdgeMap b(20, 20, castle(1, 1, 1, 1, 2));
  const int za = -15 * 16;
  const int zb = -10 * 16;
  for (int d = -8; d <= 7; ++d)
    for (int across = 0; across < 16; ++across)
      for (int y = 90; y < 128; ++y) {
        const bool ring_side = d == -8 || d == 7;
        if ((y == 101 || y == 102) && (across == 2 || across == 13) && ring_side) continue;
        if ((y == 111 || y == 112) && (across == 0 || across == 15) && !ring_side) continue;
        const bool wall_loophole = across == 3 || across == 4 || across == 11 || across == 12;
        if (ring_side && wall_loophole && y >= 91 && y <= 96) continue;  // the wall's own loopholes beside it
        ASSERT_EQ(a.block(-75 + d, y, za + across), b.block(d, y, zb + across)) << d << " " << y << " " << across;
        ASSERT_EQ(a.data(-75 + d, y, za + across), b.data(d, y, zb + across)) << d << " " << y << " " << across;
      }
}

// ---------------------------------------------------------------------------
// Settings that change nothing, and details

TEST(CastleSettings, GatesGateTypeAndTowerTypeChangeNothing) {
  const BorderSettings base = castle(1, 1, 1, 1, 1);
  BorderSettings other = base;
  other.gates = 1;
  other.gate_type = 2;
  other.tower_type = 0;
  for (auto [cx, cz] : {std::pair{-10, -10}, {0, -10}, {-10, 3}, {9, 9}}) {
    auto x = build(cx, cz, 20, 20, base);
    auto y = build(cx, cz, 20, 20, other);
    EXPECT_TRUE(std::equal(x->chunk().blocks, x->chunk().blocks + 2 * kChunkBlocks, y->chunk().blocks));
    EXPECT_EQ(x->chunk().tile_entities.size(), y->chunk().tile_entities.size());
  }
}

TEST(CastleDetails, DirectionalBlocksGetTheirDataWhateverTheTerrainHeld) {
  // The terrain's data (5 everywhere) must not turn an x-side rail (data 0)
  // into an ascending one.
  auto xside = build(-10, 2, 20, 20, castle(1, 0, 1));
  for (int z = 0; z < 16; ++z) {
    EXPECT_EQ(id_at(xside->chunk(), 7, 101, z), 66);
    EXPECT_EQ(data_at(xside->chunk(), 7, 101, z), 0);
  }
}

TEST(CastleDetails, ChestReplacesATileEntityAlreadyAtItsBlock) {
  OwnedChunk owned;
  Chunk& c = owned.chunk();
  fill_terrain(c, -10, -10);
  c.tile_entities.push_back(TileEntity{"Sign", -160 + 2, 101, -160 + 2, SignTileEntityData{}});
  apply_border(-10, -10, 20, 20, c, castle(1, 0, 1));
  int at_chest = 0;
  for (const TileEntity& t : c.tile_entities) at_chest += t.x == -158 && t.y == 101 && t.z == -158;
  EXPECT_EQ(at_chest, 1);
  EXPECT_EQ(c.tile_entities.back().id, "Chest");
}

TEST(CastleCanvas, DataTurnsWithTheFrame) {
  struct Case {
    Frame f;
    std::uint8_t id, data, expected;
  };
  Frame swap;
  swap.swap = true;
  Frame fu;
  fu.flip_u = true;
  Frame fv;
  fv.flip_v = true;
  const Case cases[] = {
      {swap, 66, 1, 0}, {swap, 66, 7, 9}, {swap, 66, 6, 6}, {fu, 66, 6, 7}, {fv, 66, 6, 9}, {fu, 66, 1, 1},
      {swap, 27, 9, 8}, {fu, 27, 9, 9},   {swap, 50, 3, 1}, {fu, 50, 1, 2}, {fv, 50, 5, 5}, {fv, 77, 3, 4},
      {swap, 76, 4, 2}, {swap, 65, 5, 3}, {swap, 65, 2, 4}, {fu, 65, 4, 5}, {fv, 65, 2, 3}, {swap, 44, 3, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(orient_data(c.f, c.id, c.data), c.expected) << int(c.id) << ":" << int(c.data);
}

}  // namespace
}  // namespace ardoven

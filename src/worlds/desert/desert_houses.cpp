/*
 * Builds ten small sandstone ruins into a region buffer, each around an origin that the caller
 * gives. House A is a fixed table of block runs, while houses B to J each hand a HousePlan to
 * build_house, which lays the floor, walls, drifted sand, cobwebs and fittings in that order.
 * Later steps overwrite earlier ones, so the order matters: doors fill the gaps that the wall step
 * opened, and a torch may replace drifted sand. The gaps in the walls come from counting cells and
 * not from random draws, so a plan breaks in the same places wherever it is built.
 */
#include "worlds/desert/desert_houses.h"

#include <vector>

namespace ardoven {

namespace {

constexpr std::uint8_t kAir = 0;
constexpr std::uint8_t kPlanks = 5;
constexpr std::uint8_t kSand = 12;
constexpr std::uint8_t kSandstone = 24;
constexpr std::uint8_t kBed = 26;
constexpr std::uint8_t kCobweb = 30;
constexpr std::uint8_t kSlab = 44;
constexpr std::uint8_t kTorch = 50;
constexpr std::uint8_t kDoor = 64;

// None leaves layer 0 as the ground has it. The other kinds overwrite layer 0 under the walls as
// well as inside them.
enum class Floor { None, Planks, PlanksWithSand, SandstoneWithHoles };

// A fitting: one block with its data value, relative to the house origin.
struct Fitting {
  int dx, dy, dz;
  std::uint8_t id;
  int data;
};

// The parts of a house that its table fixes; the walls, drifts and cobwebs
// are laid out from them in the manner of house A.
struct HousePlan {
  int x0, x1, z0, z1;  // footprint
  int top;             // highest layer above y
  Floor floor;
  int floor_x1;                               // the floor ends at this x (planks only)
  std::vector<std::pair<int, int>> openings;  // doorways through the wall, two blocks high
  std::vector<Fitting> fittings;
  bool slab_roof = false;  // a ring of slabs on the top layer, with three gaps
};

// Ties one house to its buffer and origin, so the plans can speak in offsets; dy 0 is the floor
// layer and the walls begin at dy 1.
struct Writer {
  RegionBuffer& buf;
  int rx, rz, hx, y, hz;
  void put(int dx, int dy, int dz, std::uint8_t id, int data = 0) const {
    if (data == 0)
      set_block(buf, rx, rz, hx + dx, y + dy, hz + dz, id);
    else
      set_block_data(buf, rx, rz, hx + dx, y + dy, hz + dz, id, data);
  }
  std::uint8_t get(int dx, int dy, int dz) const { return get_block(buf, rx, rz, hx + dx, y + dy, hz + dz); }
};

// Compares the footprint cell alone; the caller limits the doorway to layers 1 and 2.
bool is_opening(const HousePlan& p, int dx, int dz) {
  for (const auto& [ox, oz] : p.openings)
    if (ox == dx && oz == dz) return true;
  return false;
}

// Looks at the four straight neighbours, not the diagonals or the opening itself: for an opening
// at (2, 0) the cell (1, 0) counts and (1, 1) does not.
bool next_to_opening(const HousePlan& p, int dx, int dz) {
  for (const auto& [ox, oz] : p.openings)
    if ((ox == dx && (oz - dz == 1 || dz - oz == 1)) || (oz == dz && (ox - dx == 1 || dx - ox == 1))) return true;
  return false;
}

// The block a torch of this data value hangs on (data 5 stands on the block
// below).
void torch_support(int data, int& dx, int& dy, int& dz) {
  dx = 0;
  dy = 0;
  dz = 0;
  switch (data) {
    case 1:
      dx = -1;
      break;
    case 2:
      dx = 1;
      break;
    case 3:
      dz = -1;
      break;
    case 4:
      dz = 1;
      break;
    default:
      // Values outside 1 to 4 all count as standing, not just 5.
      dy = -1;
      break;
  }
}

void build_house(const Writer& w, const HousePlan& p) {
  // Floor.
  for (int dx = p.x0; dx <= p.x1; ++dx) {
    for (int dz = p.z0; dz <= p.z1; ++dz) {
      const bool inner = dx > p.x0 && dx < p.x1 && dz > p.z0 && dz < p.z1;
      switch (p.floor) {
        case Floor::None:
          break;
        case Floor::Planks:
          if (dx <= p.floor_x1) w.put(dx, 0, dz, kPlanks);
          break;
        case Floor::PlanksWithSand:
          // The sand takes the inner cells near the low x, high z corner. In house F (x0 = -2, z1
          // = 2) these are dx -1..0 and dz 0..1, four cells.
          w.put(dx, 0, dz, inner && dx <= p.x0 + 2 && dz >= p.z1 - 2 ? kSand : kPlanks);
          break;
        case Floor::SandstoneWithHoles:
          // Adding 30, a multiple of 3, does not shift the pattern. In house H the inner sums dx +
          // dz run from -4 to 2, so the holes lie where the sum is -3 or 0.
          w.put(dx, 0, dz, inner && (dx + dz + 30) % 3 == 0 ? kAir : kSandstone);
          break;
      }
    }
  }
  // Walls on the outline, partly broken near the top; the inside is cleared
  // so the ruin can be walked into.
  const int wall_top = p.slab_roof ? p.top - 1 : p.top;
  // Numbers the outline cells from 1 in scan order, column by column along z, not in a walk around
  // the house. The gaps in walls and roof depend on this number, so changing the loop order moves
  // them.
  int along = 0;
  for (int dx = p.x0; dx <= p.x1; ++dx) {
    for (int dz = p.z0; dz <= p.z1; ++dz) {
      const bool outline = dx == p.x0 || dx == p.x1 || dz == p.z0 || dz == p.z1;
      if (outline) ++along;
      for (int dy = 1; dy <= wall_top; ++dy) {
        std::uint8_t id = kAir;
        if (outline) {
          // Every third outline cell loses its top block, and every seventh the one beneath, but
          // layer 1 stays whole. With wall_top 3, cell 4 meets both rules and keeps just layer 1;
          // with wall_top 2, as in house C, the second rule never applies.
          const bool broken = (dy == wall_top && along % 3 == 1) || (dy == wall_top - 1 && dy > 1 && along % 7 == 4);
          const bool doorway = dy <= 2 && is_opening(p, dx, dz);
          id = broken || doorway ? kAir : kSandstone;
        }
        w.put(dx, dy, dz, id);
      }
      // House F has 16 outline cells, so cells 2, 7 and 12 stay without a slab. The inside of this
      // layer is not cleared, since the loop above ends at wall_top.
      if (p.slab_roof && outline && along % 5 != 2) w.put(dx, p.top, dz, kSlab, 1);
    }
  }
  // Sand drifted into the corner away from the door, and cobwebs under the
  // broken top.
  const int inner_cells = (p.x1 - p.x0 - 1) * (p.z1 - p.z0 - 1);
  // Smaller rooms get no drift, as it would fill them: house J has 1 x 2 inner cells and is left
  // clear.
  if (inner_cells >= 4) {
    for (int dx = p.x0 + 1; dx < p.x1; ++dx) {
      for (int dz = p.z0 + 1; dz < p.z1; ++dz) {
        // Keeps the cell behind the door free, even where the drift would reach it.
        if (next_to_opening(p, dx, dz)) continue;
        // Steps from the inner corner at high x and high z: two layers of sand in the corner, one
        // layer a step away. In house E that is (1, 1) and (0, 1); (1, 0) is skipped because it
        // touches the opening (2, 0).
        const int d = (p.x1 - 1 - dx) + (p.z1 - 1 - dz);
        if (d <= 1) w.put(dx, 1, dz, kSand);
        if (d == 0 && wall_top >= 2) w.put(dx, 2, dz, kSand);
      }
    }
  }
  if (wall_top >= 2) w.put(p.x0 + 1, wall_top, p.z0 + 1, kCobweb);
  // Needs three layers because with wall_top 2 this cell is the one that holds the upper drift
  // sand.
  if (wall_top >= 3) w.put(p.x1 - 1, wall_top, p.z1 - 1, kCobweb);
  // Fittings last, each torch with a block to hang on.
  for (const Fitting& f : p.fittings) {
    if (f.id == kTorch) {
      int sx, sy, sz;
      torch_support(f.data, sx, sy, sz);
      // The check reads the buffer after the walls are broken, so a lost support is put back.
      // House E's torch at (-1, 2, 1) has data 1 and hangs on (-2, 2, 1), which is outline cell 4
      // and was left open one layer below the top; it becomes sandstone again.
      if (w.get(f.dx + sx, f.dy + sy, f.dz + sz) == kAir) w.put(f.dx + sx, f.dy + sy, f.dz + sz, kSandstone);
    }
    w.put(f.dx, f.dy, f.dz, f.id, f.data);
  }
}

}  // namespace

// Both ends of each range are included, and a later run replaces an earlier one where they
// overlap.
void write_runs(RegionBuffer& buf, int rx, int rz, int x, int y, int z, std::initializer_list<BlockRun> runs) {
  for (const BlockRun& r : runs) {
    for (int dx = r.dx0; dx <= r.dx1; ++dx) {
      for (int dz = r.dz0; dz <= r.dz1; ++dz) {
        if (r.data == 0)
          set_block(buf, rx, rz, x + dx, y + r.dy, z + dz, r.id);
        else
          set_block_data(buf, rx, rz, x + dx, y + r.dy, z + dz, r.id, r.data);
      }
    }
  }
}

// Each run reads layer, block, data, x range, z range; the first lays a 5 x 5 plank floor. The
// table holds no air, so cells it does not name keep what the ground had there. The upper half of
// a door carries the data of the lower half plus 8 (7 and 15), as in the other houses.
void build_house_a(RegionBuffer& buf, int rx, int rz, int hx, int y, int hz) {
  write_runs(
      buf, rx, rz, hx, y, hz,
      {
          {0, kPlanks, 0, -2, 2, -2, 2},    {1, kSand, 0, -1, -1, 1, 1},        {1, kSand, 0, 0, 0, 0, 1},
          {1, kSand, 0, 1, 1, -1, 1},       {1, kSand, 0, 2, 2, -1, -1},        {1, kSandstone, 0, -2, -2, -2, -2},
          {1, kSandstone, 0, -2, -2, 1, 2}, {1, kSandstone, 0, -1, -1, -2, -2}, {1, kSandstone, 0, -1, 0, 2, 2},
          {1, kSandstone, 0, 1, 1, -2, -2}, {1, kSandstone, 0, 1, 1, 2, 2},     {1, kSandstone, 0, 2, 2, -2, -2},
          {1, kSandstone, 0, 2, 2, 0, 2},   {1, kCobweb, 0, 0, 0, -2, -2},      {1, kDoor, 7, -2, -2, 0, 0},
          {2, kSand, 0, 0, 0, 1, 1},        {2, kSand, 0, 1, 1, 0, 1},          {2, kSandstone, 0, -2, -2, -2, -2},
          {2, kSandstone, 0, -2, -2, 1, 1}, {2, kSandstone, 0, -1, 0, 2, 2},    {2, kSandstone, 0, 1, 1, -2, -2},
          {2, kSandstone, 0, 1, 1, 2, 2},   {2, kSandstone, 0, 2, 2, -2, -2},   {2, kSandstone, 0, 2, 2, 0, 2},
          {2, kCobweb, 0, -1, -1, -2, -2},  {2, kTorch, 5, 2, 2, -1, -1},       {2, kDoor, 15, -2, -2, 0, 0},
          {3, kSand, 0, 1, 1, 1, 1},        {3, kSandstone, 0, -2, -2, -2, -1}, {3, kSandstone, 0, -1, -1, -2, -2},
          {3, kSandstone, 0, -1, -1, 1, 1}, {3, kSandstone, 0, 0, 0, -2, -1},   {3, kSandstone, 0, 0, 0, 2, 2},
          {3, kSandstone, 0, 1, 1, -2, -1}, {3, kSandstone, 0, 1, 1, 2, 2},     {3, kSandstone, 0, 2, 2, -2, 0},
          {3, kSandstone, 0, 2, 2, 2, 2},   {3, kCobweb, 0, -1, -1, -1, -1},    {3, kCobweb, 0, 2, 2, 1, 1},
      });
}

// The floor ends at x 2, so the wall column at x 3 stands on the ground as it was.
void build_house_b(RegionBuffer& buf, int rx, int rz, int hx, int y, int hz) {
  build_house({buf, rx, rz, hx, y, hz}, {-2, 3, -2, 2, 3, Floor::Planks, 2, {{-2, 0}}, {{1, 3, 1, kTorch, 2}}});
}

void build_house_c(RegionBuffer& buf, int rx, int rz, int hx, int y, int hz) {
  build_house({buf, rx, rz, hx, y, hz}, {-4,
                                         4,
                                         -3,
                                         3,
                                         2,
                                         Floor::Planks,
                                         4,
                                         {{-2, -3}},
                                         {{-2, 1, -3, kDoor, 1}, {-2, 2, -3, kDoor, 9}, {-2, 1, 1, kTorch, 5}}});
}

// The torch takes the place of a wall block on layer 2 and stands on layer 1, which the wall rules
// never break away from the doorway.
void build_house_d(RegionBuffer& buf, int rx, int rz, int hx, int y, int hz) {
  build_house({buf, rx, rz, hx, y, hz}, {-2, 2, -2, 3, 3, Floor::None, 0, {{2, 0}}, {{1, 2, -2, kTorch, 5}}});
}

void build_house_e(RegionBuffer& buf, int rx, int rz, int hx, int y, int hz) {
  build_house(
      {buf, rx, rz, hx, y, hz},
      {-2, 2, -2, 2, 3, Floor::None, 0, {{2, 0}}, {{2, 1, 0, kDoor, 5}, {2, 2, 0, kDoor, 13}, {-1, 2, 1, kTorch, 1}}});
}

// With the slab roof the walls reach layer 3 and the slabs lie on layer 4. The torch at (1, 1, 0)
// replaces a block of drifted sand.
void build_house_f(RegionBuffer& buf, int rx, int rz, int hx, int y, int hz) {
  HousePlan p{-2, 2, -2, 2, 4, Floor::PlanksWithSand, 2, {{-2, 0}}, {{1, 1, 0, kTorch, 2}}};
  p.slab_roof = true;
  build_house({buf, rx, rz, hx, y, hz}, p);
}

// Floor::None never touches layer 0, so the two open cells in the ground are written here, one of
// them under the wall at x 2.
void build_house_g(RegionBuffer& buf, int rx, int rz, int hx, int y, int hz) {
  const Writer w{buf, rx, rz, hx, y, hz};
  build_house(w, {-2, 2, -3, 2, 3, Floor::None, 0, {{-2, -2}}, {{-2, 1, -2, kDoor, 0}, {-2, 2, -2, kDoor, 8}}});
  w.put(1, 0, 0, kAir);
  w.put(2, 0, 0, kAir);
}

void build_house_h(RegionBuffer& buf, int rx, int rz, int hx, int y, int hz) {
  build_house({buf, rx, rz, hx, y, hz}, {-3, 2, -3, 2, 3, Floor::SandstoneWithHoles, 2, {{-1, -3}}, {}});
}

// The two bed halves differ by 8 in their data. The half at (-1, 1, 1) replaces drifted sand,
// which works because fittings come last.
void build_house_i(RegionBuffer& buf, int rx, int rz, int hx, int y, int hz) {
  build_house({buf, rx, rz, hx, y, hz}, {-2,
                                         1,
                                         -2,
                                         2,
                                         3,
                                         Floor::Planks,
                                         1,
                                         {{1, -1}},
                                         {{-1, 1, 0, kBed, 0}, {-1, 1, 1, kBed, 8}, {-2, 2, 1, kTorch, 5}}});
}

// Two openings side by side hold a double door, so each half pair has its own lower data, 5 and 6.
void build_house_j(RegionBuffer& buf, int rx, int rz, int hx, int y, int hz) {
  build_house({buf, rx, rz, hx, y, hz},
              {-1,
               1,
               -2,
               1,
               3,
               Floor::None,
               0,
               {{1, -1}, {1, 0}},
               {{1, 1, -1, kDoor, 5}, {1, 2, -1, kDoor, 13}, {1, 1, 0, kDoor, 6}, {1, 2, 0, kDoor, 14}}});
}

}  // namespace ardoven

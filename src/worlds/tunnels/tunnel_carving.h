#pragma once
// Carving of the planned network into chunks of solid stone: the elliptical
// tunnels with their thin shell, the joint spheres, and on the way the
// candidate places for lights, skyholes, floor patches and ore seeds.
//
// Cell tests are exact: a segment's offsets along its axis and across it are
// compared through integer numerators, so a cell on the start plane, on the
// tunnel surface or on a shell bound falls the same way on every machine.
#include <cstdint>
#include <span>
#include <unordered_set>
#include <vector>

#include "random/system_random.h"
#include "worlds/tunnels/tunnel_shapes.h"
#include "worlds/tunnels/wide_int.h"

namespace ardoven {

// The job's light entries, and the "already listed" test of wall points.
//
// A chunk's lights all come from its first generation, one chunk after the
// other, so a point can only match an entry of the chunk whose lights were
// added last: only their positions are held for the test (a set of every
// light of a large map would cost far more than the entries themselves).
class LightList {
 public:
  void add(int x, int y, int z, std::uint8_t block);
  bool contains(int x, int y, int z) const;
  const std::vector<BlockSpot>& entries() const { return entries_; }
  // Forgets the entries (the job keeps them elsewhere), not the positions
  // of the latest chunk's lights.
  void clear_entries() { entries_.clear(); }

 private:
  static std::uint64_t key(int x, int y, int z);
  static std::uint64_t chunk_of(int x, int z);
  std::vector<BlockSpot> entries_;
  std::uint64_t latest_chunk_ = ~std::uint64_t{0};
  std::unordered_set<std::uint64_t> latest_positions_;  // of the latest chunk's lights
};

struct CarveOptions {
  int skyhole_density = 50;
  int light_density = 50;
  bool skyholes = false;
  bool lights = false;
  bool repeated = false;
};

// Where carving puts what it proposes. Any pointer may be null for trial
// carvings (nothing is kept, the draws are made all the same).
struct CarveLists {
  std::vector<ResourceSeed>* resource_seeds = nullptr;
  std::vector<Ellipsoid>* patches = nullptr;
  std::vector<SkyholeSpot>* region_skyholes = nullptr;
  LightList* lights = nullptr;
};

// The integer form of a segment's cell tests.
struct SegmentCells {
  explicit SegmentCells(const TunnelSegment& s);

  enum class Zone { Outside, Inside, Shell };
  struct Cell {
    Zone zone = Zone::Outside;
    bool light_band = false;      // 0.8 <= q < 1
    bool shell_band = false;      // 1 <= q <= limit
    bool skyhole_band = false;    // 0.3 <= q <= 0.4
    bool floor_side = false;      // v > 0
    bool away_from_ends = false;  // 10 < t < L - 10
  };
  // The cell at offset (ox, oy, oz) from the start point.
  Cell classify(std::int64_t ox, std::int64_t oy, std::int64_t oz) const;

  // The cells of a row along z that are not Outside: those at (ox, oy,
  // oz_first + k) for k in first .. last (first > last when there are none),
  // within 0 .. count - 1. They are always one run, since the slab
  // 0 <= t < L and the shell q <= limit are both convex; carving asks only
  // the cells of the run, so that the many rows that miss the tunnel cost
  // one test each. Decided exactly, as classify decides each cell.
  struct Run {
    int first = 0, last = -1;
  };
  Run row_run(std::int64_t ox, std::int64_t oy, std::int64_t oz_first, int count) const;

  std::int64_t dx, dy, dz, h2, l2;
  std::int64_t rh2, rv2;
  std::int64_t l2_rv2;     // l2 * rv2: q * m = a^2 l2 rv2 + v^2 rh2
  std::int64_t limit_num;  // limit = limit_num / 10000
  WideInt m;               // the common denominator of q: h^2 L^2 rh^2 rv^2
  double q_scale;          // 1 / m, for the quick rejection of far cells
  double limit;

 private:
  // q * m, and whether it lies within the shell limit.
  WideInt q_times_m(std::int64_t a, std::int64_t v) const { return WideInt{a} * a * l2_rv2 + WideInt{v} * v * rh2; }
  bool within_limit(const WideInt& qm) const { return qm * 10000 <= m * limit_num; }
};

// Whether any cell of chunk (cx, cz) can lie in the segment's tunnel or
// shell (a conservative test on x and z only).
bool segment_may_touch_chunk(const TunnelSegment& s, int cx, int cz);

// Carves the segments `ids` of `segments` (in that order; each must hold the
// chunk in its box) into the chunk's blocks.
void carve_segments(int cx, int cz, std::uint8_t* blocks, const std::vector<TunnelSegment>& segments,
                    std::span<const int> ids, const CarveOptions& o, CarveLists& lists, SystemRandom& rng);

// The three-pass walk of an ellipsoid over one chunk: rows along x, rows
// along z, then columns. `row_cell(pass, x, y, z)` for every cell of a pass
// 1 or 2 row, `column_cell(x, y, z)` for every cell of a column bottom to
// top, `end(x, y, z)` for every row or column end inside the chunk, in walk
// order (local coordinates).
template <typename RowCell, typename ColumnCell, typename End>
void walk_ellipsoid(int cx, int cz, const Ellipsoid& e, RowCell&& row_cell, ColumnCell&& column_cell, End&& end);

// Carves the ellipsoids `ids` (joints) into the chunk and, when lights are on
// and the chunk is new, draws lights on their walls.
void carve_ellipsoids(int cx, int cz, std::uint8_t* blocks, const std::vector<Ellipsoid>& ellipsoids,
                      std::span<const int> ids, const CarveOptions& o, LightList* lights, SystemRandom& rng);

// nearest(sqrt(num / den)), halves to even, decided on integers; num >= 0.
std::int64_t nearest_sqrt(std::int64_t num, std::int64_t den);

// ---- implementation of the walk ----

template <typename RowCell, typename ColumnCell, typename End>
void walk_ellipsoid(int cx, int cz, const Ellipsoid& e, RowCell&& row_cell, ColumnCell&& column_cell, End&& end) {
  const std::int64_t a = e.radius_x, c = e.radius_z, b = e.radius_y;
  if (a <= 0 || b <= 0 || c <= 0) return;  // no cell: nothing divides by 0
  const int lx = e.x - 16 * cx;
  const int lz = e.z - 16 * cz;
  const int big_y = e.y;
  const int band = static_cast<int>((2 * b + 1) / 3);  // nearest(2b/3); never a half
  auto in16 = [](std::int64_t v) { return v >= 0 && v < 16; };
  auto in_y = [](std::int64_t v) { return v >= 0 && v < 128; };
  // Pass 1: rows along x.
  for (int z = 0; z < 16; ++z) {
    for (int y = big_y - band; y <= big_y + band; ++y) {
      if (!in_y(y)) continue;
      const std::int64_t fy = y - big_y, fz = z - lz;
      const std::int64_t num = a * a * (b * b * c * c - fy * fy * c * c - fz * fz * b * b);
      if (num < 0) continue;
      const std::int64_t r = nearest_sqrt(num, b * b * c * c);
      for (std::int64_t x = std::max<std::int64_t>(lx - r, 0); x <= std::min<std::int64_t>(lx + r, 15); ++x) {
        row_cell(1, static_cast<int>(x), y, z);
      }
      if (in16(lx - r)) end(static_cast<int>(lx - r), y, z);
      if (in16(lx + r)) end(static_cast<int>(lx + r), y, z);
    }
  }
  // Pass 2: rows along z.
  for (int x = 0; x < 16; ++x) {
    for (int y = big_y - band; y <= big_y + band; ++y) {
      if (!in_y(y)) continue;
      const std::int64_t fx = x - lx, fy = y - big_y;
      const std::int64_t num = c * c * (a * a * b * b - fx * fx * b * b - fy * fy * a * a);
      if (num < 0) continue;
      const std::int64_t r = nearest_sqrt(num, a * a * b * b);
      for (std::int64_t z = std::max<std::int64_t>(lz - r, 0); z <= std::min<std::int64_t>(lz + r, 15); ++z) {
        row_cell(2, x, y, static_cast<int>(z));
      }
      if (in16(lz - r)) end(x, y, static_cast<int>(lz - r));
      if (in16(lz + r)) end(x, y, static_cast<int>(lz + r));
    }
  }
  // Pass 3: columns.
  for (int x = 0; x < 16; ++x) {
    for (int z = 0; z < 16; ++z) {
      const std::int64_t fx = x - lx, fz = z - lz;
      const std::int64_t num = b * b * (a * a * c * c - fx * fx * c * c - fz * fz * a * a);
      if (num < 0) continue;
      const std::int64_t r = nearest_sqrt(num, a * a * c * c);
      for (std::int64_t y = std::max<std::int64_t>(big_y - r, 0); y <= std::min<std::int64_t>(big_y + r, 127); ++y) {
        column_cell(x, static_cast<int>(y), z);
      }
      if (in_y(big_y - r)) end(x, static_cast<int>(big_y - r), z);
      if (in_y(big_y + r)) end(x, static_cast<int>(big_y + r), z);
    }
  }
}

}  // namespace ardoven

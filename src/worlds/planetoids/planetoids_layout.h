#pragma once
// Planet placement for Planetoids maps: the whole-map pre-pass that draws the
// planets region by region, removes those that leave the map or come too
// close to another, then gives every survivor its materials, and the spawn
// planet.
//
// Every draw comes from the job's system random generator in a fixed order,
// so the same seed and settings give the same planets. The collision tests
// visit conflicting pairs through a spatial grid, but in exactly the order of
// a plain "j outer, k inner" walk over the list, so the draws they make (cube
// collisions) and the planets they remove are those of that walk.
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "job/job_context.h"
#include "job/region_pipeline.h"
#include "random/system_random.h"
#include "settings/records.h"

namespace ardoven {

// The planet counts and the cube margin are computed on the 80-bit extended
// format; halves that occur there decide the rounding.
static_assert(std::numeric_limits<long double>::digits == 64, "planet counts need the 64-bit-mantissa long double");

inline constexpr std::uint8_t kPlanetSphere = 0;
inline constexpr std::uint8_t kPlanetCube = 1;
inline constexpr std::uint8_t kOpenSky = 0;
inline constexpr std::uint8_t kWaterBelow = 1;
inline constexpr std::uint8_t kLavaBelow = 2;

// Diagnostic codes (1328) of the planet pre-pass.
inline constexpr std::int32_t kDiagPlanetsAsked = 200;     // l: planets drawn for a region
inline constexpr std::int32_t kDiagPlanetsInRegion = 300;  // l: survivors of the region's own tests
inline constexpr std::int32_t kDiagPlanetsOnMap = 400;     // l: planets on the map so far

struct Planet {
  std::int32_t x = 0, y = 0, z = 0;  // centre, world blocks (region-local while a region is drawn)
  std::uint8_t radius = 0;
  std::uint8_t shell_block = 0;
  std::uint8_t fill_block = 0;
  std::uint8_t shell_thickness = 0;
  std::uint8_t fill_height = 0;  // the inside is filled up to y - radius + fill_height
  std::uint8_t clay_bottom = 0;  // sand planets: lowest block of each column is clay

  bool operator==(const Planet&) const = default;
};

// Rounds to the nearest integer, halves to even.
long double nearest(long double v);

// Planets asked for a region whose in-map window has `window_chunks` chunks.
// May be zero or negative (spheres at low density on large windows).
std::int64_t planet_count(std::int64_t window_chunks, int density, std::uint8_t planet_type);

// The distance that cubes must keep in the whole-map test.
std::int32_t cube_margin(int min_distance, int density);

// The chunks that a planet's bounding square touches, inclusive.
struct ChunkSquare {
  int x_min, z_min, x_max, z_max;
  bool overlaps(const ChunkSquare& o) const {
    return x_min <= o.x_max && o.x_min <= x_max && z_min <= o.z_max && o.z_min <= z_max;
  }
};
ChunkSquare chunk_square(const Planet& p);

// Spheres conflict when their chunk squares share a chunk and their surfaces
// are closer than `min_distance`; spheres in disjoint squares never do.
bool spheres_conflict(const Planet& a, const Planet& b, int min_distance);
// Cubes conflict when they come closer than `margin` on all three axes.
bool cubes_conflict(const Planet& a, const Planet& b, int margin);

// Draws `count` planets for a region's in-map window (region-local blocks):
// x, y, z, radius per planet, in that order.
void draw_region_planets(SystemRandom& rnd, const InMapWindow& w, const PlanetoidsSettings& s, std::int64_t count,
                         std::vector<Planet>& out);

// Where a region lies on the map.
struct RegionEdges {
  bool first_x = false, last_x = false, first_z = false, last_z = false;
  bool any() const { return first_x || last_x || first_z || last_z; }
};

// Marks (sets to 1) the planets that reach too close to the floor, the top
// of the world or the map's edge. A Wall or Castle Wall border shrinks the
// window of an edge region by one chunk on every side for this test.
void mark_out_of_bounds(std::span<const Planet> planets, std::vector<std::uint8_t>& marks, InMapWindow w,
                        const RegionEdges& edges, const PlanetoidsSettings& s, const BorderSettings& border);

// The collision test over a list where only the entries from `first_new` on
// are new: pairs of two older entries are known not to conflict. Runs the
// pairs (j < k, k >= first_new) in the order of a j-outer, k-inner walk and
// calls `act` for every conflicting pair when it comes up and neither entry
// is marked. `reach` bounds |dx| and |dz| of any conflicting pair.
// `older_near` lists (ascending) the older entries that may conflict with a
// new one; other older entries are not visited.
class PairWalk {
 public:
  enum class Shape { Sphere, Cube };
  PairWalk(Shape shape, int distance, int reach) : shape_(shape), distance_(distance), reach_(reach) {}

  bool conflict(const Planet& a, const Planet& b) const {
    return shape_ == Shape::Sphere ? spheres_conflict(a, b, distance_) : cubes_conflict(a, b, distance_);
  }
  // act(j, k) marks j or k (and may draw); it is called with both unmarked.
  template <class Act>
  void run(std::span<const Planet> list, std::vector<std::uint8_t>& marks, std::size_t first_new,
           std::span<const std::uint32_t> older_near, Act&& act, const JobContext* ctx = nullptr);

 private:
  void build_grid(std::span<const Planet> list, std::size_t first_new);
  // New entries k > j, unmarked and in conflict with j, ascending.
  void conflicts_of(std::span<const Planet> list, const std::vector<std::uint8_t>& marks, std::size_t j,
                    std::size_t first_new, std::vector<std::uint32_t>& out);

  Shape shape_;
  int distance_;
  int reach_;
  int cell_x0_ = 0, cell_z0_ = 0, cells_x_ = 0, cells_z_ = 0;
  std::vector<std::vector<std::uint32_t>> cells_;
};

// The whole-map pre-pass: every region of `map_rect` (the rectangle before
// any widening), x outer, z inner. Posts 1328 (200/300/400) and 1341 per
// region as it goes; calls ctx.check_stop(). Returns the map's planets in
// placement order, world coordinates, without materials.
std::vector<Planet> place_planets(JobContext& ctx, const PlanetoidsSettings& s, const BorderSettings& border,
                                  const ChunkRect& map_rect);

// Draws the kind of every planet (and its core, clay bottom or water level).
void assign_materials(SystemRandom& rnd, std::vector<Planet>& planets);

// The spawn point as posted with 1332: x, the message's y (one above the
// standing block) and z.
struct SpawnPoint {
  std::int32_t x = 0, y = 0, z = 0;
};
// Planet 0, or a later tree or dirt planet strictly nearer to the map's
// centre. Without planets: above the sea floor at the centre.
SpawnPoint choose_spawn(std::span<const Planet> planets, const PlanetoidsSettings& s);

// For every chunk, the planets whose chunk square holds it, in list order.
class PlanetChunkIndex {
 public:
  PlanetChunkIndex() = default;
  explicit PlanetChunkIndex(std::span<const Planet> planets);
  std::span<const std::uint32_t> at(int cx, int cz) const;

 private:
  int x0_ = 0, z0_ = 0, nx_ = 0, nz_ = 0;
  std::vector<std::uint32_t> offsets_;  // nx * nz + 1 entries into ids_
  std::vector<std::uint32_t> ids_;
};

// ---- implementation of the template ----------------------------------------

template <class Act>
void PairWalk::run(std::span<const Planet> list, std::vector<std::uint8_t>& marks, std::size_t first_new,
                   std::span<const std::uint32_t> older_near, Act&& act, const JobContext* ctx) {
  if (first_new >= list.size()) return;
  build_grid(list, first_new);
  std::vector<std::uint32_t> ks;
  auto visit = [&](std::size_t j) {
    if (ctx != nullptr && (j & 255) == 0) ctx->check_stop();
    if (marks[j]) return;
    conflicts_of(list, marks, j, first_new, ks);
    for (std::uint32_t k : ks) {
      if (marks[j]) break;
      if (marks[k]) continue;
      act(j, static_cast<std::size_t>(k));
    }
  };
  for (std::uint32_t j : older_near) visit(j);
  for (std::size_t j = first_new; j < list.size(); ++j) visit(j);
}

}  // namespace ardoven

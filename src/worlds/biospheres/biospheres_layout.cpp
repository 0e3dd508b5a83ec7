/*
 * Plans a map's shapes: where the spheres stand, which of them bridges join, where ore spheres and
 * lakes go, and which biome each sphere gets. plan_biospheres runs the stages in a fixed order,
 * since several draw from the job's one random generator and later stages read what earlier ones
 * settled. Rejected shapes are first marked by a special y value, so list positions stay valid,
 * and are dropped by compact afterwards. PointGrid narrows pair tests and neighbour searches to
 * nearby points without changing their result.
 */
#include "worlds/biospheres/biospheres_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>
#include <unordered_map>

#include "job/region_buffer.h"

namespace ardoven {

namespace {

constexpr std::int32_t kBridgeY = 64;
constexpr long double kMaxBridgeLength = 5000;
// The largest radius the radius rule gives.
constexpr int kMaxSphereRadius = 48;
constexpr int kOreRadius = 5;
constexpr std::int64_t kOreToSphere2 = 76 * 76;  // distance below 76
constexpr std::int64_t kOreToOre2 = 100 * 100;   // distance below 100

std::int64_t sq(std::int64_t v) { return v * v; }

// Points bucketed by square cells of their x and z, for the pair tests and
// neighbour searches.
class PointGrid {
 public:
  // Stores list positions, not shapes, so the list must keep its order and its x and z while the
  // grid is in use; marking an entry deleted through y is fine. floor_div keeps cells the same
  // size on both sides of zero. An empty list leaves nx_ and nz_ at 0, and lookups then yield
  // nothing.
  PointGrid(std::span<const SphereShape> shapes, int cell) : cell_(cell) {
    if (shapes.empty()) return;
    int x_lo = shapes[0].x, x_hi = x_lo, z_lo = shapes[0].z, z_hi = z_lo;
    for (const SphereShape& e : shapes) {
      x_lo = std::min(x_lo, e.x);
      x_hi = std::max(x_hi, e.x);
      z_lo = std::min(z_lo, e.z);
      z_hi = std::max(z_hi, e.z);
    }
    cx0_ = floor_div(x_lo, cell_);
    cz0_ = floor_div(z_lo, cell_);
    nx_ = floor_div(x_hi, cell_) - cx0_ + 1;
    nz_ = floor_div(z_hi, cell_) - cz0_ + 1;
    cells_.resize(static_cast<std::size_t>(nx_) * static_cast<std::size_t>(nz_));
    for (std::size_t n = 0; n < shapes.size(); ++n) {
      cells_[index(floor_div(shapes[n].x, cell_) - cx0_, floor_div(shapes[n].z, cell_) - cz0_)].push_back(
          static_cast<std::uint32_t>(n));
    }
  }
  int cell_of_x(int x) const { return floor_div(x, cell_) - cx0_; }
  int cell_of_z(int z) const { return floor_div(z, cell_) - cz0_; }
  int nx() const { return nx_; }
  int nz() const { return nz_; }
  int cell_size() const { return cell_; }
  // Entries of grid cell (i, k); empty outside the grid.
  std::span<const std::uint32_t> at(int i, int k) const {
    if (i < 0 || k < 0 || i >= nx_ || k >= nz_) return {};
    return cells_[index(i, k)];
  }
  // Entries of the cells that overlap the block box, unordered.
  template <class F>
  void for_box(int x_lo, int x_hi, int z_lo, int z_hi, F&& f) const {
    // Visits whole cells, so entries outside the box come too and the caller has to test the
    // distance itself.
    const int i0 = std::max(0, cell_of_x(x_lo)), i1 = std::min(nx_ - 1, cell_of_x(x_hi));
    const int k0 = std::max(0, cell_of_z(z_lo)), k1 = std::min(nz_ - 1, cell_of_z(z_hi));
    for (int i = i0; i <= i1; ++i) {
      for (int k = k0; k <= k1; ++k) {
        for (std::uint32_t n : cells_[index(i, k)]) f(n);
      }
    }
  }

 private:
  std::size_t index(int i, int k) const {
    return static_cast<std::size_t>(i) * static_cast<std::size_t>(nz_) + static_cast<std::size_t>(k);
  }
  int cell_;
  int cx0_ = 0, cz0_ = 0, nx_ = 0, nz_ = 0;
  std::vector<std::vector<std::uint32_t>> cells_;
};

// The pair walk "for j < k, neither deleted, in conflict: act(j, k)" over
// the entries that `grid` can bring within `reach` of each other.
template <class Conflict, class Act>
void walk_pairs(std::vector<SphereShape>& list, int reach, Conflict&& conflict, Act&& act, const JobContext* ctx) {
  // The reach must be no less than the x or z distance at which conflict can be true, or pairs are
  // missed. The minimum of 1 avoids a cell size of 0, which would divide by zero.
  const PointGrid grid(list, std::max(reach, 1));
  std::vector<std::uint32_t> ks;
  for (std::size_t j = 0; j < list.size(); ++j) {
    if (ctx != nullptr && (j & 1023) == 0) ctx->check_stop();
    if (list[j].deleted()) continue;
    ks.clear();
    grid.for_box(list[j].x - reach, list[j].x + reach, list[j].z - reach, list[j].z + reach, [&](std::uint32_t k) {
      if (k > j && !list[k].deleted() && conflict(list[j], list[k])) ks.push_back(k);
    });
    // The grid yields entries cell by cell. Sorting restores list order, on which the outcome
    // depends because act deletes entries and may draw random numbers.
    std::sort(ks.begin(), ks.end());
    for (std::uint32_t k : ks) {
      if (list[j].deleted()) break;
      if (list[k].deleted()) continue;
      act(j, static_cast<std::size_t>(k));
    }
  }
}

void set_radius(SphereShape& e, std::int32_t r) { e.radius_x = e.radius_z = e.radius_y = r; }

}  // namespace

PlacementRect placement_rect(const ChunkRect& map, const BorderSettings& border) {
  PlacementRect p{map.x_min, map.z_min, map.x_max, map.z_max};
  const auto kind = static_cast<BorderKind>(border.border_kind);
  if (kind == BorderKind::Wall || kind == BorderKind::CastleWall) {
    ++p.x0;
    ++p.z0;
    --p.x1;
    --p.z1;
  }
  return p;
}

void apply_radius_rule(SystemRandom& rnd, SphereShape& e) {
  const std::int32_t y = e.y;
  // High spheres get a smaller range so that they fit under the top: at y = 78 the radius is 15 to
  // 46 and at y = 104 it is 15 to 20, so y + radius is at most 124 in both cases. From 13 to 77 it
  // is 16 to 48. Heights outside 13 to 104 draw no number and are marked deleted.
  if (y > 77 && y < 105) {
    set_radius(e, rnd.random(110 - y) + 15);
  } else if (y >= 105) {
    set_radius(e, 16);
    e.y = kDeletedEllipsoid;
  } else if (y > 12) {
    set_radius(e, rnd.random(33) + 16);
  } else {
    set_radius(e, 16);
    e.y = kDeletedEllipsoid;
  }
}

void sphere_pair_test(std::vector<SphereShape>& spheres, int min_distance, const JobContext* ctx) {
  const int reach = 2 * kMaxSphereRadius + min_distance;
  walk_pairs(
      spheres, reach,
      [&](const SphereShape& a, const SphereShape& b) {
        // Compares square footprints and ignores y. Radii 20 and 30 with min_distance 10 give a
        // limit of 60, so offsets of 50 in x and 59 in z conflict. The smaller sphere goes; of
        // equal ones, the later.
        const std::int64_t limit = static_cast<std::int64_t>(a.radius_x) + b.radius_x + min_distance;
        return std::llabs(static_cast<std::int64_t>(b.x) - a.x) < limit &&
               std::llabs(static_cast<std::int64_t>(b.z) - a.z) < limit;
      },
      [&](std::size_t j, std::size_t k) {
        if (spheres[j].radius_x < spheres[k].radius_x) {
          spheres[j].y = kDeletedEllipsoid;
        } else {
          spheres[k].y = kDeletedEllipsoid;
        }
      },
      ctx);
}

std::vector<SphereShape> place_big_spheres(JobContext& ctx, const BiospheresSettings& s, const PlacementRect& p,
                                           const TerrainNoise& terrain) {
  std::vector<SphereShape> spheres;
  auto add = [&](int x, int z) {
    SphereShape e;
    e.x = x;
    e.z = z;
    e.y = terrain.terrain_height(x, z);
    apply_radius_rule(ctx.sysrand, e);
    spheres.push_back(std::move(e));
  };
  if (s.grid_spheres != 0) {
    // Block positions whose |x| and |z| are multiples of the spacing, the
    // last chunk's first block included.
    const int step = s.min_distance + 44;
    // Rounding down can land before the area, so one step is added: lo = -160 with step 60 gives
    // -180, then -120.
    auto first_multiple = [step](int lo) {
      int v = floor_div(lo, step) * step;
      return v < lo ? v + step : v;
    };
    for (int x = first_multiple(p.x0 * 16); x <= p.x1 * 16; x += step) {
      for (int z = first_multiple(p.z0 * 16); z <= p.z1 * 16; z += step) add(x, z);
    }
    return spheres;
  }
  // One candidate per chunk of the area; the pair test then thins them. For each, x, z and the
  // radius are drawn in that order, in separate statements, since the order of two draws among a
  // call's arguments would be unspecified.
  const std::int64_t count = p.chunks();
  spheres.reserve(static_cast<std::size_t>(std::max<std::int64_t>(count, 0)));
  for (std::int64_t n = 0; n < count; ++n) {
    if ((n & 4095) == 0) ctx.check_stop();
    const int x = ctx.sysrand.random((p.x1 - p.x0 + 1) * 16) + p.x0 * 16;
    const int z = ctx.sysrand.random((p.z1 - p.z0 + 1) * 16) + p.z0 * 16;
    add(x, z);
  }
  sphere_pair_test(spheres, s.min_distance, &ctx);
  return spheres;
}

void edge_test(std::vector<SphereShape>& spheres, const PlacementRect& p, int margin) {
  for (SphereShape& e : spheres) {
    // Marks a shape whose extent plus margin leaves the area. With x0 = -10, radius 20 and margin
    // 10, x must be at least -160 + 30 = -130.
    if (e.x - e.radius_x - margin < p.x0 * 16 || e.x + e.radius_x + margin > p.x1 * 16 + 15 ||
        e.z - e.radius_z - margin < p.z0 * 16 || e.z + e.radius_x + margin > p.z1 * 16 + 15) {
      e.y = kDeletedEllipsoid;
    }
  }
}

void flatten_ellipsoids(SystemRandom& rnd, std::vector<SphereShape>& spheres) {
  for (SphereShape& e : spheres) {
    // A number is drawn for each sphere, flattened or not. A radius of 40 with f = 0.25 becomes
    // 30; f has to be below 0.45, so more than half the height is kept. The horizontal radii stay
    // as the spacing and edge tests saw them.
    const long double f = rnd.random();
    if (f < 0.45L) e.radius_y = static_cast<std::int32_t>(nearest_int((1 - f) * e.radius_y));
  }
}

namespace {

// The four neighbour searches of a sphere. A candidate is better when its
// rounded horizontal distance is strictly smaller; among equals the lowest
// index wins, as in a walk over the list in order.
enum class Heading { East, West, South, North };

// The comparisons use signed differences. A sphere 10 blocks east and 300 north passes for East
// (10 >= -300) and for North (300 >= -10), so two headings can choose the same neighbour;
// plan_bridges later drops the double.
bool lies_towards(Heading h, const SphereShape& j, const SphereShape& k) {
  const std::int64_t dx = static_cast<std::int64_t>(k.x) - j.x;
  const std::int64_t dz = static_cast<std::int64_t>(k.z) - j.z;
  switch (h) {
    case Heading::East:
      return j.x < k.x && dx >= dz;
    case Heading::West:
      return k.x < j.x && -dx >= -dz;
    case Heading::South:
      return j.z < k.z && dz >= dx;
    case Heading::North:
      return k.z < j.z && -dz >= -dx;
  }
  return false;
}

struct Neighbour {
  std::int64_t distance = 0;
  std::uint32_t index = 0;
  bool found = false;
};

Neighbour nearest_towards(const PointGrid& grid, std::span<const SphereShape> spheres, std::size_t j, Heading h) {
  const SphereShape& s = spheres[j];
  const int ci = grid.cell_of_x(s.x), ck = grid.cell_of_z(s.z);
  const int rings = std::max({ci, ck, grid.nx() - 1 - ci, grid.nz() - 1 - ck});
  Neighbour best;
  auto consider = [&](std::uint32_t k) {
    if (k == j || !lies_towards(h, s, spheres[k])) return;
    const std::int64_t q =
        sq(static_cast<std::int64_t>(spheres[k].x) - s.x) + sq(static_cast<std::int64_t>(spheres[k].z) - s.z);
    // Distances are horizontal and rounded, so near-equal ones can tie. The index then decides,
    // because cells aren't visited in list order.
    const std::int64_t d = nearest_int(std::sqrt(static_cast<long double>(q)));
    if (d >= kMaxBridgeLength) return;
    if (!best.found || d < best.distance || (d == best.distance && k < best.index)) best = {d, k, true};
  };
  for (int r = 0; r <= rings; ++r) {
    // Everything in ring r and beyond lies more than r - 1 cells away, so it
    // rounds to at least best + 1 (or past the length limit) once that is
    // best + 1 blocks.
    const long double nearer_than = static_cast<long double>(r - 1) * grid.cell_size();
    if (r > 0 && best.found && nearer_than >= static_cast<long double>(best.distance) + 1) break;
    if (r > 0 && nearer_than >= kMaxBridgeLength + 1) break;
    for (int i = ci - r; i <= ci + r; ++i) {
      const bool edge_column = i == ci - r || i == ci + r;
      // Visits just the border of the square: the outer columns in full, the others at their two
      // ends. For r = 2 that is 5 + 5 + 3 * 2 = 16 cells.
      for (int k = ck - r; k <= ck + r; k += edge_column ? 1 : 2 * r) {
        for (std::uint32_t n : grid.at(i, k)) consider(n);
        if (r == 0) break;
      }
    }
  }
  return best;
}

Bridge make_bridge(const SphereShape& from, const SphereShape& to, int width) {
  Bridge b;
  b.start_x = from.x;
  b.start_z = from.z;
  b.start_y = kBridgeY;
  b.end_x = to.x;
  b.end_z = to.z;
  b.end_y = kBridgeY;
  b.radius_h = b.radius_v = width;
  return b;
}

}  // namespace

bool bridge_hits_sphere(const Bridge& b, std::size_t first, std::size_t second, std::span<const SphereShape> spheres) {
  const long double sx = b.start_x, sy = b.start_y, sz = b.start_z;
  const long double ex = b.end_x, ey = b.end_y, ez = b.end_z;
  // The test steps along the longer horizontal axis, one block at a time. That axis has a non-zero
  // length as long as the ends differ in x or z, which lies_towards ensures; equal ends would
  // divide by zero.
  const bool along_z = std::llabs(static_cast<std::int64_t>(b.start_x) - b.end_x) <
                       std::llabs(static_cast<std::int64_t>(b.start_z) - b.end_z);
  const int g0 = along_z ? std::min(b.start_z, b.end_z) : std::min(b.start_x, b.end_x);
  const int g1 = along_z ? std::max(b.start_z, b.end_z) : std::max(b.start_x, b.end_x);
  for (std::size_t n = 0; n < spheres.size(); ++n) {
    if (n == first || n == second) continue;
    const SphereShape& e = spheres[n];
    // A bridge with radius_h 3 must stay 43 blocks from the centre of a sphere of radius 30. The
    // distance includes y, so a sphere's height above or below the bridge counts towards it.
    const long double reach = std::max(e.radius_x, e.radius_z) + b.radius_h + 10;
    for (int g = g0; g <= g1; ++g) {
      long double px, py, pz;
      if (along_z) {
        const long double f = (g - sz) / (ez - sz);
        px = sx + f * (ex - sx);
        py = sy + f * (ey - sy);
        pz = g;
      } else {
        const long double f = (g - sx) / (ex - sx);
        px = g;
        py = sy + f * (ey - sy);
        pz = sz + f * (ez - sz);
      }
      const long double dx = px - e.x, dy = py - e.y, dz = pz - e.z;
      if (std::sqrt(dx * dx + dy * dy + dz * dz) < reach) return true;
    }
  }
  return false;
}

std::vector<Bridge> plan_bridges(JobContext& ctx, const std::vector<SphereShape>& spheres, int bridge_width) {
  std::vector<Bridge> bridges;
  if (spheres.empty()) return bridges;
  const PointGrid grid(spheres, 128);
  for (std::size_t j = 0; j < spheres.size(); ++j) {
    ctx.check_stop();
    for (Heading h : {Heading::East, Heading::West, Heading::South, Heading::North}) {
      const Neighbour n = nearest_towards(grid, spheres, j, h);
      if (!n.found) continue;
      // Whichever sphere searched, the bridge starts at the end with the smaller x (East, West) or
      // the smaller z (South, North).
      const bool outward = h == Heading::East || h == Heading::South;
      const SphereShape& k = spheres[n.index];
      bridges.push_back(outward ? make_bridge(spheres[j], k, bridge_width) : make_bridge(k, spheres[j], bridge_width));
    }
  }
  // Of bridges joining the same two points, either way round, only the last
  // stays (each later one deletes the earlier).
  using Join = std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t>;
  std::map<Join, std::size_t> last;
  for (std::size_t n = 0; n < bridges.size(); ++n) {
    const Bridge& b = bridges[n];
    Join key{b.start_x, b.start_z, b.end_x, b.end_z};
    // Puts the smaller end first so that both directions share one key; the bridge itself keeps
    // its own direction.
    if (std::tie(b.end_x, b.end_z) < std::tie(b.start_x, b.start_z)) key = {b.end_x, b.end_z, b.start_x, b.start_z};
    auto [it, fresh] = last.try_emplace(key, n);
    if (!fresh) {
      bridges[it->second].start_y = kDeletedBridge;
      it->second = n;
    }
  }
  // The first sphere at each end.
  std::map<std::pair<std::int32_t, std::int32_t>, std::size_t> at;
  for (std::size_t n = 0; n < spheres.size(); ++n) at.try_emplace({spheres[n].x, spheres[n].z}, n);
  std::vector<SphereShape> near;
  std::vector<std::uint32_t> ids;
  for (Bridge& b : bridges) {
    ctx.check_stop();
    if (b.deleted()) continue;
    const std::size_t none = spheres.size();
    const auto s_it = at.find({b.start_x, b.start_z});
    const auto e_it = at.find({b.end_x, b.end_z});
    const std::size_t first = s_it == at.end() ? none : s_it->second;
    const std::size_t second = e_it == at.end() ? none : e_it->second;
    // Only spheres whose centre lies within reach of the bridge's box can
    // come close enough; the others are left out of the test.
    const int reach = kMaxSphereRadius + b.radius_h + 10;
    ids.clear();
    grid.for_box(std::min(b.start_x, b.end_x) - reach, std::max(b.start_x, b.end_x) + reach,
                 std::min(b.start_z, b.end_z) - reach, std::max(b.start_z, b.end_z) + reach,
                 [&](std::uint32_t n) { ids.push_back(n); });
    std::sort(ids.begin(), ids.end());
    near.clear();
    // The copies in near have their own numbering, so the two end spheres are located again. The
    // starting value lies past its last index and matches nothing, in case an end isn't found.
    std::size_t near_first = ids.size() + 1, near_second = ids.size() + 1;
    for (std::uint32_t n : ids) {
      if (n == first) near_first = near.size();
      if (n == second) near_second = near.size();
      near.push_back(spheres[n]);
    }
    if (bridge_hits_sphere(b, near_first, near_second, near)) b.start_y = kDeletedBridge;
  }
  compact(bridges);
  return bridges;
}

void nudge_bridge_ends(std::vector<Bridge>& bridges) {
  // Leaves no axis with zero extent. Planned bridges have both ends at one height, so start_y
  // grows by one for each of them. plan_bridges has to be finished by then, since it looks the end
  // spheres up by exact x and z.
  for (Bridge& b : bridges) {
    if (b.start_x == b.end_x) ++b.start_x;
    if (b.start_y == b.end_y) ++b.start_y;
    if (b.start_z == b.end_z) ++b.start_z;
  }
}

std::vector<SphereShape> place_ore_spheres(JobContext& ctx, const std::vector<SphereShape>& big,
                                           const PlacementRect& p) {
  std::vector<SphereShape> ores;
  const std::int64_t count = p.chunks();
  ores.reserve(static_cast<std::size_t>(std::max<std::int64_t>(count, 0)));
  for (std::int64_t n = 0; n < count; ++n) {
    SphereShape e;
    // Draw order is x, z, y, and the centre height ends up from 10 to 109. The radius set here is
    // provisional and rolled further down.
    e.x = ctx.sysrand.random((p.x1 - p.x0 + 1) * 16) + p.x0 * 16;
    e.z = ctx.sysrand.random((p.z1 - p.z0 + 1) * 16) + p.z0 * 16;
    e.y = ctx.sysrand.random(100) + 10;
    set_radius(e, kOreRadius);
    ores.push_back(std::move(e));
  }
  // Too close to a big sphere's centre.
  const PointGrid big_grid(big, 128);
  for (std::size_t n = 0; n < ores.size(); ++n) {
    if ((n & 1023) == 0) ctx.check_stop();
    SphereShape& o = ores[n];
    bool close = false;
    big_grid.for_box(o.x - 76, o.x + 76, o.z - 76, o.z + 76, [&](std::uint32_t k) {
      const SphereShape& b = big[k];
      const std::int64_t q = sq(static_cast<std::int64_t>(b.x) - o.x) + sq(static_cast<std::int64_t>(b.y) - o.y) +
                             sq(static_cast<std::int64_t>(b.z) - o.z);
      if (q < kOreToSphere2) close = true;
    });
    if (close) o.y = kDeletedEllipsoid;
  }
  // Too close to each other: a coin decides which one goes.
  walk_pairs(
      ores, 100,
      [](const SphereShape& a, const SphereShape& b) {
        return sq(static_cast<std::int64_t>(b.x) - a.x) + sq(static_cast<std::int64_t>(b.y) - a.y) +
                   sq(static_cast<std::int64_t>(b.z) - a.z) <
               kOreToOre2;
      },
      [&](std::size_t j, std::size_t k) {
        // One draw for each conflicting pair with both members still present, so the list order
        // kept by walk_pairs decides which pair gets which number.
        if (ctx.sysrand.random() < 0.5) {
          ores[j].y = kDeletedEllipsoid;
        } else {
          ores[k].y = kDeletedEllipsoid;
        }
      },
      &ctx);
  for (SphereShape& o : ores) {
    // Rolled for deleted entries too, so there is one roll per candidate. Of 100 values, 53 give
    // radius 5, and 25, 12, 6, 3 and 1 give radii 6 to 10. The edge test comes after, as it needs
    // the final radius.
    const int roll = ctx.sysrand.random(100);
    set_radius(o, roll <= 52 ? 5 : roll <= 77 ? 6 : roll <= 89 ? 7 : roll <= 95 ? 8 : roll <= 98 ? 9 : 10);
  }
  edge_test(ores, p, 5);
  compact(ores);
  ctx.check_stop();
  return ores;
}

bool any_biome_allowed(const BiospheresSettings& s) {
  return s.forest || s.rainforest || s.desert || s.plains || s.taiga || s.ice_desert || s.tundra || s.nether;
}

void assign_biomes(std::vector<SphereShape>& spheres, const BiospheresSettings& s) {
  // The position in this array is the biome number stored in fill_block, so its order must match
  // the biome constants.
  const bool allowed[8] = {s.forest != 0, s.rainforest != 0, s.desert != 0, s.plains != 0,
                           s.taiga != 0,  s.ice_desert != 0, s.tundra != 0, s.nether != 0};
  // Must come before the loop, whose redraw would never end with no biome allowed.
  if (!any_biome_allowed(s)) throw JobFailed(kNoBiomeMessage);
  Rnd rnd(0);
  for (std::size_t n = 0; n < spheres.size(); ++n) {
    SphereShape& e = spheres[n];
    const std::uint32_t mix = static_cast<std::uint32_t>(e.x) * 1468u + static_cast<std::uint32_t>(e.y) * 2471u +
                              static_cast<std::uint32_t>(e.z) * 4687u;
    // Seeding from the centre gives a sphere at a given position the same biome whatever was drawn
    // for other spheres.
    rnd.SetSeed(static_cast<std::int32_t>(mix));
    std::int64_t b = 0;
    do {
      // Rounding a value between 0 and 7 gives the first and last biome half the share of the
      // others, 1/14 against 1/7, before forbidden ones are redrawn.
      b = nearest_int(static_cast<long double>(rnd.NextDouble()) * 7);
    } while (!allowed[b]);
    // The first sphere is a forest even when forests are switched off.
    e.fill_block = n == 0 ? std::uint8_t{kForest} : static_cast<std::uint8_t>(b);
  }
}

std::vector<SphereShape> plan_lakes(SystemRandom& rnd, const std::vector<SphereShape>& spheres) {
  std::vector<SphereShape> lakes;
  for (const SphereShape& s : spheres) {
    if (s.radius_x < 20) continue;
    SphereShape lake;
    lake.x = s.x;
    lake.y = s.y;
    lake.z = s.z;
    // A quarter of the sphere's radius plus 2; lower_lakes takes the 2 off once the chunks are
    // listed. A radius of 40 gives 12 here and 10 in the end.
    lake.radius_x = static_cast<std::int32_t>(nearest_int(static_cast<long double>(s.radius_x) / 4) + 2);
    lake.radius_z = static_cast<std::int32_t>(nearest_int(static_cast<long double>(s.radius_z) / 4) + 2);
    lake.radius_y = static_cast<std::int32_t>(nearest_int(static_cast<long double>(s.radius_y) / 4) + 2);
    switch (s.fill_block) {
      case kForest:
      case kRainforest:
      case kPlains:
      case kTaiga:
      case kTundra: {
        // This continue skips to the next sphere, so half of these spheres get a lake. A tenth of
        // the lakes are lava, and ice needs both water and a cold biome. Nether lakes use no draw.
        if (rnd.random() >= 0.5) continue;
        const bool cold = s.fill_block == kTaiga || s.fill_block == kTundra;
        lake.fill_block = rnd.random() < 0.1 ? 1 : 0;
        lake.water_filled = lake.fill_block == 0 && cold ? 1 : 0;
        break;
      }
      case kNether:
        lake.fill_block = 1;
        break;
      default:
        continue;
    }
    lakes.push_back(std::move(lake));
  }
  return lakes;
}

void lower_lakes(std::vector<SphereShape>& lakes, const TerrainNoise& terrain) {
  HeightField field;
  for (SphereShape& lake : lakes) {
    // The lowest ground over all the listed chunks, not just under the lake, becomes the surface
    // layer, so the liquid doesn't stand above the ground beside it. A lake without chunks would
    // end at 128, above the top layer.
    std::int64_t lowest = 128;
    for (const ChunkPos& c : lake.chunks) {
      terrain.chunk_height_field(c.x, c.z, field);
      for (long double v : field) lowest = std::min(lowest, nearest_int(v));
    }
    lake.y = static_cast<std::int32_t>(lowest);
    lake.radius_x -= 2;
    lake.radius_z -= 2;
    lake.radius_y -= 2;
  }
}

BioSpawnPoint choose_spawn(std::span<const SphereShape> spheres, std::span<const SphereShape> ore_spheres) {
  auto nearest_of = [](std::span<const SphereShape> list) {
    std::int64_t best = 1000000;
    const SphereShape* chosen = nullptr;
    for (const SphereShape& e : list) {
      // The distance from the origin includes y, and the strict comparison below keeps the first
      // of equally near spheres.
      const long double q = static_cast<long double>(sq(e.x) + sq(e.y) + sq(e.z));
      const std::int64_t d = nearest_int(std::sqrt(q));
      if (d < best) {
        best = d;
        chosen = &e;
      }
    }
    return chosen;
  };
  if (const SphereShape* s = nearest_of(spheres)) return {s->x, s->y + 1, s->z};
  // No sphere survived: stand on top of the nearest ore sphere, or above the
  // bridge level at the origin when there is none either.
  if (const SphereShape* o = nearest_of(ore_spheres)) return {o->x, o->y + o->radius_y + 1, o->z};
  return {0, kBridgeY + 1, 0};
}

BiospheresPlan plan_biospheres(JobContext& ctx, const BiospheresSettings& s, const BorderSettings& border,
                               const ChunkRect& map, const TerrainNoise& terrain) {
  BiospheresPlan plan;
  const PlacementRect p = placement_rect(map, border);
  plan.spheres = place_big_spheres(ctx, s, p, terrain);
  ctx.check_stop();
  edge_test(plan.spheres, p, 10);
  // Needed before the bridges, whose neighbour search doesn't skip deleted spheres. It also
  // settles which sphere comes first and so becomes the forest.
  compact(plan.spheres);
  ctx.check_stop();
  if (s.ellipsoids != 0) flatten_ellipsoids(ctx.sysrand, plan.spheres);
  if (s.make_bridges != 0) plan.bridges = plan_bridges(ctx, plan.spheres, s.bridge_width);
  plan.ore_spheres = place_ore_spheres(ctx, plan.spheres, p);
  nudge_bridge_ends(plan.bridges);
  assign_biomes(plan.spheres, s);
  plan.lakes = plan_lakes(ctx.sysrand, plan.spheres);
  ctx.check_stop();
  prepare_bridges(plan.bridges);
  list_bridge_chunks(plan.bridges);
  ctx.check_stop();
  list_ellipsoid_chunks(plan.spheres);
  list_ellipsoid_chunks(plan.lakes);
  list_ellipsoid_chunks(plan.ore_spheres);
  // Reads the chunk lists made just above and shrinks the lakes' radii on each call, so it must
  // run after them and just once.
  lower_lakes(plan.lakes, terrain);
  ctx.check_stop();
  return plan;
}

}  // namespace ardoven

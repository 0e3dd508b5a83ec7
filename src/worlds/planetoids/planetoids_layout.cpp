/*
 * Decides where planets go, what they are made of and which chunks they touch. place_planets draws
 * candidates region by region, marks those out of bounds, settles collisions within the region
 * with one PairWalk, then merges the survivors and settles them against older planets found
 * through MapGrid with a second one. Removed planets are only flagged, so indexes hold until the
 * final list is compacted. choose_spawn reads shell blocks and so needs assign_materials to have
 * run. All draws share one generator, so changing the order of loops or calls changes the map.
 */
#include "worlds/planetoids/planetoids_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ardoven {

long double nearest(long double v) {
  // The default floating-point environment rounds to nearest, ties to even.
  return std::nearbyint(v);
}

std::int64_t planet_count(std::int64_t window_chunks, int density, std::uint8_t planet_type) {
  const long double n = static_cast<long double>(window_chunks);
  const long double d = static_cast<long double>(density);
  long double v = 0;
  if (planet_type == kPlanetCube) {
    // For 1024 chunks at density 10 this gives 1536 cubes.
    v = n * 15;
    v = v / 100;
    v = v * d;
  } else {
    // Left to right, every step rounded to extended precision.
    long double f = d * 14.2L;
    f = f - 142;
    f = f / 80;
    f = f + 0.8L;
    // For 1024 chunks at density 10, f is 0.8 and the result 32.768, so 33 spheres. At density 5,
    // f is -0.0875 and the result rounds to -2, which callers must expect.
    v = n * f;
    v = v / 100;
    v = v * (d / 2.5L);
  }
  return static_cast<std::int64_t>(nearest(v));
}

std::int32_t cube_margin(int min_distance, int density) {
  long double v = static_cast<long double>(min_distance) / 100;
  // The margin grows as density falls: a minimum distance of 4 gives 2 at density 90 and 18 at
  // density 10.
  v = v * static_cast<long double>((100 - density) * 5);
  return static_cast<std::int32_t>(nearest(v));
}

ChunkSquare chunk_square(const Planet& p) {
  // Rounding down matters left of zero: x 5 with radius 10 starts at block -5, which belongs to
  // chunk -1, not 0.
  return {floor_div(p.x - p.radius, 16), floor_div(p.z - p.radius, 16), floor_div(p.x + p.radius, 16),
          floor_div(p.z + p.radius, 16)};
}

bool spheres_conflict(const Planet& a, const Planet& b, int min_distance) {
  // This can let close spheres pass: radius 7 at x 8 and x 24 leaves a gap of 2, yet they fill
  // chunks 0 and 1 separately and do not conflict, whatever the minimum distance.
  if (!chunk_square(a).overlaps(chunk_square(b))) return false;
  const double dx = a.x - b.x;
  const double dy = a.y - b.y;
  const double dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz) - a.radius - b.radius < min_distance;
}

bool cubes_conflict(const Planet& a, const Planet& b, int margin) {
  // Radii 5 and 6 with a margin of 4 give 15; centres 15 apart on a single axis are already far
  // enough.
  const int reach = a.radius + b.radius + margin;
  return std::abs(b.x - a.x) < reach && std::abs(b.z - a.z) < reach && std::abs(b.y - a.y) < reach;
}

void draw_region_planets(SystemRandom& rnd, const InMapWindow& w, const PlanetoidsSettings& s, std::int64_t count,
                         std::vector<Planet>& out) {
  const int md = s.min_distance;
  // A negative count would turn into a huge size in the cast, hence the clamp.
  out.reserve(out.size() + static_cast<std::size_t>(std::max<std::int64_t>(count, 0)));
  for (std::int64_t n = 0; n < count; ++n) {
    Planet p;
    // The last in-map chunk column never holds a centre: the width is
    // (last - first) * 16.
    p.x = rnd.random((w.x_last - w.x_first) * 16) + w.x_first * 16;
    // With a minimum distance of 4 the centre falls between 4 and 123. The radius is not known
    // yet; mark_out_of_bounds later removes planets that reach too far.
    p.y = rnd.random(128 - 2 * md) + md;
    p.z = rnd.random((w.z_last - w.z_first) * 16) + w.z_first * 16;
    // A maximum not above the minimum gives every planet the minimum.
    p.radius = static_cast<std::uint8_t>(rnd.random(s.max_radius - s.min_radius) + s.min_radius);
    out.push_back(p);
  }
}

void mark_out_of_bounds(std::span<const Planet> planets, std::vector<std::uint8_t>& marks, InMapWindow w,
                        const RegionEdges& edges, const PlanetoidsSettings& s, const BorderSettings& border) {
  const bool walled = border.border_kind == static_cast<std::uint8_t>(BorderKind::Wall) ||
                      border.border_kind == static_cast<std::uint8_t>(BorderKind::CastleWall);
  // The window is a copy, so shrinking it does not affect the caller.
  if (edges.any() && walled) {
    // Keep the planets off the wall chunks.
    ++w.x_first;
    ++w.z_first;
    --w.x_last;
    --w.z_last;
  }
  const int md = s.min_distance;
  for (std::size_t i = 0; i < planets.size(); ++i) {
    const Planet& p = planets[i];
    const int r = p.radius;
    // With ground level 10 and a minimum distance of 4, the planet must stay within y 17 to 123.
    bool out = p.y - r < s.ground_level + 3 + md || p.y + r > 127 - md;
    // Only sides on the map's edge are tested; across the others a planet may reach into the next
    // region. Planets and window are both in region-local blocks here.
    if (edges.first_z && p.z - r < w.z_first * 16 + md) out = true;
    if (edges.first_x && p.x - r < w.x_first * 16 + md) out = true;
    if (edges.last_x && p.x + r > (w.x_last + 1) * 16 - md) out = true;
    if (edges.last_z && p.z + r > (w.z_last + 1) * 16 - md) out = true;
    if (out) marks[i] = 1;
  }
}

// ---- PairWalk ----------------------------------------------------------------

void PairWalk::build_grid(std::span<const Planet> list, std::size_t first_new) {
  // Needs at least one new entry, or the bounds below stay at their extremes; run returns early in
  // that case. The grid covers just the new entries' bounding box, with cells reach_ wide, so
  // conflicting planets lie in the same or in neighbouring cells.
  int x0 = std::numeric_limits<int>::max(), z0 = x0, x1 = std::numeric_limits<int>::min(), z1 = x1;
  for (std::size_t k = first_new; k < list.size(); ++k) {
    const int cx = floor_div(list[k].x, reach_);
    const int cz = floor_div(list[k].z, reach_);
    x0 = std::min(x0, cx);
    z0 = std::min(z0, cz);
    x1 = std::max(x1, cx);
    z1 = std::max(z1, cz);
  }
  cell_x0_ = x0;
  cell_z0_ = z0;
  cells_x_ = x1 - x0 + 1;
  cells_z_ = z1 - z0 + 1;
  cells_.assign(static_cast<std::size_t>(cells_x_) * static_cast<std::size_t>(cells_z_), {});
  for (std::size_t k = first_new; k < list.size(); ++k) {
    const int cx = floor_div(list[k].x, reach_) - cell_x0_;
    const int cz = floor_div(list[k].z, reach_) - cell_z0_;
    cells_[static_cast<std::size_t>(cx * cells_z_ + cz)].push_back(static_cast<std::uint32_t>(k));
  }
}

void PairWalk::conflicts_of(std::span<const Planet> list, const std::vector<std::uint8_t>& marks, std::size_t j,
                            std::size_t first_new, std::vector<std::uint32_t>& out) {
  out.clear();
  const Planet& pj = list[j];
  // An older planet may lie outside the grid, which gives an index below 0 or past the end. The
  // clamped loops then visit the edge cells next to it, or nothing.
  const int cx = floor_div(pj.x, reach_) - cell_x0_;
  const int cz = floor_div(pj.z, reach_) - cell_z0_;
  // Makes each pair come up once, from its lower index: with first_new 10, planet 3 looks from 10
  // on and planet 12 from 13 on.
  const std::size_t lowest = std::max(j + 1, first_new);
  for (int gx = std::max(cx - 1, 0); gx <= std::min(cx + 1, cells_x_ - 1); ++gx) {
    for (int gz = std::max(cz - 1, 0); gz <= std::min(cz + 1, cells_z_ - 1); ++gz) {
      std::vector<std::uint32_t>& cell = cells_[static_cast<std::size_t>(gx * cells_z_ + gz)];
      for (std::size_t n = 0; n < cell.size();) {
        const std::uint32_t k = cell[n];
        if (marks[k]) {
          // Marks are permanent: drop the entry (order is restored by sorting).
          cell[n] = cell.back();
          cell.pop_back();
          // n stays put, because the entry moved in from the back has not been looked at.
          continue;
        }
        if (k >= lowest && conflict(pj, list[k])) out.push_back(k);
        ++n;
      }
    }
  }
  // Cells do not hold list order, and the order of conflicts decides which planets go and which
  // draws are made.
  std::sort(out.begin(), out.end());
}

// ---- Whole-map pre-pass ------------------------------------------------------

namespace {

// Grid over the planets already on the map, for finding those near a new
// region's planets. Removed planets are dropped lazily.
class MapGrid {
 public:
  MapGrid(const ChunkRect& map_rect, int cell) : cell_(cell) {
    // One spare cell on each side: chunks -10 to 9 with cells of 40 blocks give cells -5 to 5,
    // where the map itself starts in cell -4.
    x0_ = floor_div(map_rect.x_min * 16, cell) - 1;
    z0_ = floor_div(map_rect.z_min * 16, cell) - 1;
    nx_ = floor_div((map_rect.x_max + 1) * 16, cell) - x0_ + 2;
    nz_ = floor_div((map_rect.z_max + 1) * 16, cell) - z0_ + 2;
    cells_.resize(static_cast<std::size_t>(nx_) * static_cast<std::size_t>(nz_));
  }

  void add(const Planet& p, std::uint32_t id) { cells_[cell_of(p.x, p.z)].push_back(id); }

  // Older live planets that conflict with any live planet from first_new on.
  void near(const std::vector<Planet>& all, const std::vector<std::uint8_t>& dead, std::size_t first_new,
            const PairWalk& walk, std::vector<std::uint32_t>& out) {
    // Must run before the new planets are added to the grid, or they would be found as their own
    // older neighbours.
    out.clear();
    for (std::size_t k = first_new; k < all.size(); ++k) {
      if (dead[k]) continue;
      const int cx = clamp_x(floor_div(all[k].x, cell_) - x0_);
      const int cz = clamp_z(floor_div(all[k].z, cell_) - z0_);
      for (int gx = std::max(cx - 1, 0); gx <= std::min(cx + 1, nx_ - 1); ++gx) {
        for (int gz = std::max(cz - 1, 0); gz <= std::min(cz + 1, nz_ - 1); ++gz) {
          std::vector<std::uint32_t>& cell = cells_[static_cast<std::size_t>(gx * nz_ + gz)];
          for (std::size_t n = 0; n < cell.size();) {
            const std::uint32_t j = cell[n];
            if (dead[j]) {
              cell[n] = cell.back();
              cell.pop_back();
              continue;
            }
            if (walk.conflict(all[j], all[k])) out.push_back(j);
            ++n;
          }
        }
      }
    }
    std::sort(out.begin(), out.end());
    // An older planet may conflict with several new ones, but the walk must visit it once, in
    // ascending order.
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }

 private:
  // Planets beyond the grid go into its edge cells. Clamping never moves two cells further apart,
  // so neighbours remain neighbours.
  int clamp_x(int v) const { return std::clamp(v, 0, nx_ - 1); }
  int clamp_z(int v) const { return std::clamp(v, 0, nz_ - 1); }
  std::size_t cell_of(int x, int z) const {
    return static_cast<std::size_t>(clamp_x(floor_div(x, cell_) - x0_) * nz_ + clamp_z(floor_div(z, cell_) - z0_));
  }

  int cell_;
  int x0_ = 0, z0_ = 0, nx_ = 0, nz_ = 0;
  std::vector<std::vector<std::uint32_t>> cells_;
};

}  // namespace

std::vector<Planet> place_planets(JobContext& ctx, const PlanetoidsSettings& s, const BorderSettings& border,
                                  const ChunkRect& map_rect) {
  const RegionRange xr = region_range(map_rect.x_min, map_rect.x_max);
  const RegionRange zr = region_range(map_rect.z_min, map_rect.z_max);
  const bool cubes = s.planet_type == kPlanetCube;
  const PairWalk::Shape shape = cubes ? PairWalk::Shape::Cube : PairWalk::Shape::Sphere;
  const int md = s.min_distance;
  // The cube margin applies between regions only; within a region, cubes keep the plain minimum
  // distance.
  const int map_distance = cubes ? cube_margin(md, s.density) : md;
  // The radius draw excludes the maximum: 5 to 20 gives at most 19.
  const int largest_radius = std::max<int>(s.min_radius, s.max_radius - 1);
  // The grid cells must be at least as wide as any conflicting pair is apart
  // (centres closer than both radii plus the distance on each axis).
  PairWalk region_walk(shape, md, std::max(1, 2 * largest_radius + md));
  PairWalk map_walk(shape, map_distance, std::max(1, 2 * largest_radius + map_distance));
  MapGrid grid(map_rect, std::max(1, 2 * largest_radius + map_distance));

  std::vector<Planet> all;         // every planet ever merged, in placement order
  std::vector<std::uint8_t> dead;  // removed from the map list
  std::vector<Planet> region;
  std::vector<std::uint8_t> marks;
  std::vector<std::uint32_t> older_near;
  std::int64_t on_map = 0;
  std::int32_t merged = 0;

  // Builds the action for one flag list, held by reference. Of two spheres the later one goes
  // without a draw; for cubes one draw per conflict decides, so skipping or repeating a conflict
  // would shift all later draws.
  auto resolve = [&](std::vector<std::uint8_t>& m) {
    return [&ctx, &m, cubes](std::size_t j, std::size_t k) {
      if (!cubes) {
        m[k] = 1;
      } else if (ctx.sysrand.random() >= 0.5) {
        m[j] = 1;
      } else {
        m[k] = 1;
      }
    };
  };

  for (int rx = xr.first; rx <= xr.last(); ++rx) {
    for (int rz = zr.first; rz <= zr.last(); ++rz) {
      ctx.check_stop();
      const InMapWindow w = in_map_window(rx, rz, xr, zr, map_rect);
      // The window's bounds are inclusive, so a full region of 32 by 32 chunks counts 1024.
      const std::int64_t n = static_cast<std::int64_t>(w.x_last - w.x_first + 1) * (w.z_last - w.z_first + 1);
      const std::int64_t count = planet_count(n, s.density, s.planet_type);
      if (count <= 0) continue;
      ctx.post(kMsgDiagnostic, kDiagPlanetsAsked, static_cast<std::int32_t>(count));
      ctx.check_stop();

      region.clear();
      draw_region_planets(ctx.sysrand, w, s, count, region);
      marks.assign(region.size(), 0);
      const RegionEdges edges{rx == xr.first, rx == xr.last(), rz == zr.first, rz == zr.last()};
      mark_out_of_bounds(region, marks, w, edges, s, border);
      // Region-local coordinates are enough here: moving to world coordinates shifts planets by
      // whole chunks and changes neither distances nor shared chunks.
      region_walk.run(region, marks, 0, {}, resolve(marks), &ctx);

      const std::size_t first_new = all.size();
      for (std::size_t i = 0; i < region.size(); ++i) {
        if (marks[i]) continue;
        Planet p = region[i];
        // A region is 512 blocks wide, so local x 20 in region -1 becomes -492.
        p.x += rx * 512;
        p.z += rz * 512;
        all.push_back(p);
        dead.push_back(0);
      }
      const std::int64_t survivors = static_cast<std::int64_t>(all.size() - first_new);
      if (survivors == 0) continue;
      ctx.post(kMsgDiagnostic, kDiagPlanetsInRegion, static_cast<std::int32_t>(survivors));

      grid.near(all, dead, first_new, map_walk, older_near);
      map_walk.run(all, dead, first_new, older_near, resolve(dead), &ctx);
      // The near list held live planets only, so a flag set now means the planet was removed by
      // this walk and is subtracted just once.
      for (std::uint32_t j : older_near) on_map -= dead[j];
      // New planets enter the grid only after the walk, so those it removed are never added.
      for (std::size_t k = first_new; k < all.size(); ++k) {
        if (dead[k]) continue;
        grid.add(all[k], static_cast<std::uint32_t>(k));
        ++on_map;
      }
      ctx.post(kMsgDiagnostic, kDiagPlanetsOnMap, static_cast<std::int32_t>(on_map));
      ctx.check_stop();
      // Counts only regions that still had planets after their own tests; the others leave the
      // loop earlier.
      ctx.post(kMsgProgressPos, ++merged, 0);
    }
  }

  std::vector<Planet> result;
  result.reserve(static_cast<std::size_t>(on_map));
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (!dead[i]) result.push_back(all[i]);
  }
  return result;
}

void assign_materials(SystemRandom& rnd, std::vector<Planet>& planets) {
  // Each pair is an exclusive upper bound and a core block. A draw of 20 passes 5, 10 and 17 and
  // stops at 25, giving block 14. The last bound of 100 catches whatever remains.
  static constexpr std::uint8_t kCores[10][2] = {{5, 56},  {10, 21}, {17, 48}, {25, 14}, {34, 13},
                                                 {43, 73}, {53, 9},  {65, 11}, {79, 15}, {100, 16}};
  for (Planet& p : planets) {
    const int r = p.radius;
    // The bounds below are cumulative, giving shares of 14, 29, 12, 11, 12 and 22 in a hundred.
    const int kind = rnd.random(100);
    // A fill height of 2 * r minus the thickness reaches just under the upper shell: y 60, r 10
    // and thickness 1 give 19, which is y 69 below the shell block at 70.
    auto set = [&p](int shell, int fill, int thickness, int fill_height) {
      p.shell_block = static_cast<std::uint8_t>(shell);
      p.fill_block = static_cast<std::uint8_t>(fill);
      p.shell_thickness = static_cast<std::uint8_t>(thickness);
      p.fill_height = static_cast<std::uint8_t>(fill_height);
    };
    p.clay_bottom = 0;
    if (kind < 14) {  // sand
      set(12, 12, 1, 2 * r - 1);
      // Sand, stone and glass take a second draw and the other kinds do not, so changing one
      // planet's kind can shift the draws of all later ones.
      p.clay_bottom = rnd.random() <= 0.9 ? 1 : 0;
    } else if (kind < 43) {  // stone with an ore core
      const int c = rnd.random(100);
      int core = 16;
      for (const auto& entry : kCores) {
        if (c < entry[0]) {
          core = entry[1];
          break;
        }
      }
      set(1, core, 2, 2 * r - 2);
    } else if (kind < 55) {  // leaves around logs
      set(18, 17, 2, 2 * r - 2);
    } else if (kind < 66) {  // glass holding water
      set(20, 9, 3, 0);
      // Ranges from 0 to 2 * r - 1. Values below 3 stay within the lower shell and leave the
      // planet dry.
      p.fill_height = static_cast<std::uint8_t>(rnd.random(2 * r));
    } else if (kind < 78) {  // glowstone
      set(89, 89, 1, 2 * r - 1);
    } else {  // dirt with a grass top
      set(3, 3, 1, 2 * r - 1);
    }
  }
}

SpawnPoint choose_spawn(std::span<const Planet> planets, const PlanetoidsSettings& s) {
  if (planets.empty()) {
    // Nothing to stand on: the map's centre, one above the top layer of the
    // sea floor (or of where it would be under open sky).
    return {0, s.ground_level + 4, 0};
  }
  auto centre_distance = [](const Planet& p) {
    const long double sq = static_cast<long double>(p.x) * p.x + static_cast<long double>(p.z) * p.z;
    // Distances are compared rounded, so 10.2 and 10.4 tie at 10 and the planet listed earlier is
    // kept.
    return nearest(std::sqrt(sq));
  };
  std::size_t best = 0;
  // Planet 0 is the starting choice whatever its material; only later ones must have a leaf or
  // dirt shell.
  long double best_distance = centre_distance(planets[0]);
  for (std::size_t i = 1; i < planets.size(); ++i) {
    const Planet& p = planets[i];
    if (p.shell_block != 18 && p.shell_block != 3) continue;
    const long double d = centre_distance(p);
    if (d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  const Planet& p = planets[best];
  return {p.x, p.y + p.radius + 1, p.z};
}

// ---- PlanetChunkIndex --------------------------------------------------------

PlanetChunkIndex::PlanetChunkIndex(std::span<const Planet> planets) {
  // The grid size stays 0, so at() answers with an empty span for every chunk.
  if (planets.empty()) return;
  int x0 = std::numeric_limits<int>::max(), z0 = x0, x1 = std::numeric_limits<int>::min(), z1 = x1;
  for (const Planet& p : planets) {
    const ChunkSquare q = chunk_square(p);
    x0 = std::min(x0, q.x_min);
    z0 = std::min(z0, q.z_min);
    x1 = std::max(x1, q.x_max);
    z1 = std::max(z1, q.z_max);
  }
  x0_ = x0;
  z0_ = z0;
  nx_ = x1 - x0 + 1;
  nz_ = z1 - z0 + 1;
  const std::size_t cells = static_cast<std::size_t>(nx_) * static_cast<std::size_t>(nz_);
  // One flat array serves all chunks: counts go one slot to the right, then running sums turn them
  // into start positions. Counts of 2, 0 and 1 become 0, 2, 2, 3, so chunk c owns the ids from
  // offsets_[c] up to offsets_[c + 1].
  offsets_.assign(cells + 1, 0);
  auto for_each_chunk = [&](auto&& f) {
    for (std::size_t id = 0; id < planets.size(); ++id) {
      const ChunkSquare q = chunk_square(planets[id]);
      for (int cx = q.x_min; cx <= q.x_max; ++cx) {
        for (int cz = q.z_min; cz <= q.z_max; ++cz) {
          f(static_cast<std::size_t>((cx - x0_) * nz_ + (cz - z0_)), static_cast<std::uint32_t>(id));
        }
      }
    }
  };
  for_each_chunk([&](std::size_t cell, std::uint32_t) { ++offsets_[cell + 1]; });
  for (std::size_t c = 0; c < cells; ++c) offsets_[c + 1] += offsets_[c];
  ids_.resize(offsets_[cells]);
  // A copy serves as write positions, since the starts themselves are still needed by at().
  std::vector<std::uint32_t> fill(offsets_.begin(), offsets_.end() - 1);
  // Planets are visited in list order, so every chunk's ids come out ascending.
  for_each_chunk([&](std::size_t cell, std::uint32_t id) { ids_[fill[cell]++] = id; });
}

std::span<const std::uint32_t> PlanetChunkIndex::at(int cx, int cz) const {
  if (cx < x0_ || cz < z0_ || cx >= x0_ + nx_ || cz >= z0_ + nz_) return {};
  // Must match the cell formula used while building. The span returned points into ids_, so it is
  // valid only as long as the index keeps that array.
  const std::size_t cell = static_cast<std::size_t>((cx - x0_) * nz_ + (cz - z0_));
  return {ids_.data() + offsets_[cell], ids_.data() + offsets_[cell + 1]};
}

}  // namespace ardoven

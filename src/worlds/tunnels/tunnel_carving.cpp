#include "worlds/tunnels/tunnel_carving.h"

#include <algorithm>
#include <cmath>

#include "job/region_buffer.h"

namespace ardoven {

using Wide = WideInt;

std::uint64_t LightList::key(int x, int y, int z) {
  // Exact for |x|, |z| < 2^27, far beyond any map.
  return (static_cast<std::uint64_t>(static_cast<std::int64_t>(x) + (1 << 27)) << 36) |
         (static_cast<std::uint64_t>(static_cast<std::int64_t>(z) + (1 << 27)) << 8) |
         static_cast<std::uint64_t>(y & 255);
}

std::uint64_t LightList::chunk_of(int x, int z) { return key(floor_div(x, 16), 0, floor_div(z, 16)); }

void LightList::add(int x, int y, int z, std::uint8_t block) {
  entries_.push_back({x, y, z, block});
  const std::uint64_t chunk = chunk_of(x, z);
  if (chunk != latest_chunk_) {
    latest_chunk_ = chunk;
    latest_positions_.clear();
  }
  latest_positions_.insert(key(x, y, z));
}

bool LightList::contains(int x, int y, int z) const {
  return chunk_of(x, z) == latest_chunk_ && latest_positions_.contains(key(x, y, z));
}

std::int64_t nearest_sqrt(std::int64_t num, std::int64_t den) {
  std::int64_t k = std::llround(std::sqrt(static_cast<double>(num) / static_cast<double>(den)));
  // (2k - 1)^2 den <= 4 num < (2k + 1)^2 den, that is k - 1/2 <= sqrt < k + 1/2.
  auto below = [&](std::int64_t j) { return Wide{2 * j - 1} * (2 * j - 1) * den <= Wide{4} * num; };
  while (k > 0 && !below(k)) --k;
  while (below(k + 1)) ++k;
  if (k > 0 && Wide{2 * k - 1} * (2 * k - 1) * den == Wide{4} * num && k % 2 == 1) --k;  // a half: to even
  return k;
}

SegmentCells::SegmentCells(const TunnelSegment& s)
    : dx(s.dx()), dy(s.dy()), dz(s.dz()), h2(s.horizontal_squared()), l2(s.length_squared()) {
  rh2 = std::int64_t{s.radius_h} * s.radius_h;
  rv2 = std::int64_t{s.radius_v} * s.radius_v;
  l2_rv2 = l2 * rv2;
  limit_num = 14250 - 138 * (std::min(s.radius_h, s.radius_v) - 5);
  m = Wide{h2} * l2 * rh2 * rv2;
  q_scale = 1.0 / static_cast<double>(m);
  limit = static_cast<double>(limit_num) / 10000.0;
}

SegmentCells::Cell SegmentCells::classify(std::int64_t ox, std::int64_t oy, std::int64_t oz) const {
  Cell c;
  const std::int64_t p = ox * dx + oy * dy + oz * dz;  // t * L
  if (p < 0 || p >= l2) return c;
  const std::int64_t a = oz * dx - ox * dz;                   // a * h
  const std::int64_t v = dy * (ox * dx + oz * dz) - oy * h2;  // v * h * L
  // Far cells are rejected on doubles with a wide margin; every cell that
  // could be inside the shell is decided exactly.
  const double qa =
      (static_cast<double>(a) * static_cast<double>(a) * static_cast<double>(l2) * static_cast<double>(rv2) +
       static_cast<double>(v) * static_cast<double>(v) * static_cast<double>(rh2)) *
      q_scale;
  if (qa > limit + 1e-6) return c;
  const Wide q = Wide{a} * a * l2 * rv2 + Wide{v} * v * rh2;  // q * m
  if (q * 10000 > m * limit_num) return c;
  c.zone = q <= m ? Zone::Inside : Zone::Shell;
  c.light_band = q * 5 >= m * 4 && q < m;
  c.shell_band = q >= m;
  c.skyhole_band = q * 10 >= m * 3 && q * 10 <= m * 4;
  c.floor_side = v > 0;
  if (c.skyhole_band) {
    const Wide rest = Wide{l2} - p;
    c.away_from_ends = p > 0 && Wide{p} * p > Wide{100} * l2 && rest * rest > Wide{100} * l2;
  }
  return c;
}

namespace {

// Quotients rounded down and up, for either sign of the divisor.
std::int64_t floor_quotient(std::int64_t n, std::int64_t d) {
  const std::int64_t q = n / d;
  return (n % d != 0 && ((n < 0) != (d < 0))) ? q - 1 : q;
}
std::int64_t ceil_quotient(std::int64_t n, std::int64_t d) {
  const std::int64_t q = n / d;
  return (n % d != 0 && ((n < 0) == (d < 0))) ? q + 1 : q;
}

}  // namespace

SegmentCells::Run SegmentCells::row_run(std::int64_t ox, std::int64_t oy, std::int64_t oz_first, int count) const {
  Run none;
  // Along the row, with k the cell's number: t * L = p0 + k dz,
  // a * h = a0 + k dx, v * h * L = v0 + k e.
  const std::int64_t p0 = ox * dx + oy * dy + oz_first * dz;
  const std::int64_t a0 = oz_first * dx - ox * dz;
  const std::int64_t v0 = dy * (ox * dx + oz_first * dz) - oy * h2;
  const std::int64_t e = dy * dz;
  // The slab 0 <= p0 + k dz <= l2 - 1 (dz is never 0).
  std::int64_t lo = 0, hi = count - 1;
  if (dz > 0) {
    lo = std::max(lo, ceil_quotient(-p0, dz));
    hi = std::min(hi, floor_quotient(l2 - 1 - p0, dz));
  } else {
    lo = std::max(lo, ceil_quotient(l2 - 1 - p0, dz));
    hi = std::min(hi, floor_quotient(-p0, dz));
  }
  if (lo > hi) return none;
  if (m == 0) return {static_cast<int>(lo), static_cast<int>(hi)};  // no radius: every cell decides itself
  // q * m = alpha (a0 + k dx)^2 + beta (v0 + k e)^2 over real k is smallest
  // at k* and there worth alpha beta (a0 e - v0 dx)^2 / curve. Rows whose
  // smallest value lies clearly beyond the limit are done with on doubles
  // (the margin is far above their rounding).
  const double alpha = static_cast<double>(l2_rv2);
  const double beta = static_cast<double>(rh2);
  const double fdx = static_cast<double>(dx), fe = static_cast<double>(e);
  const double curve = alpha * fdx * fdx + beta * fe * fe;
  const double cross = static_cast<double>(WideInt{a0} * e - WideInt{v0} * dx);
  const double least = alpha * beta * cross / curve * cross;
  const double bound = static_cast<double>(m) * static_cast<double>(limit_num) / 10000.0;
  if (least > bound * (1 + 1e-9)) return none;
  auto qm_at = [&](std::int64_t k) { return q_times_m(a0 + k * dx, v0 + k * e); };
  auto inside = [&](std::int64_t k) { return within_limit(qm_at(k)); };
  // The cell of the run where q is smallest: near k*, then downhill on
  // exact values (q is convex along the row).
  const double k_star = -(alpha * static_cast<double>(a0) * fdx + beta * static_cast<double>(v0) * fe) / curve;
  std::int64_t c = lo;
  if (std::isfinite(k_star))
    c = std::clamp(static_cast<std::int64_t>(std::llround(std::clamp(k_star, -1e6, 1e6))), lo, hi);
  WideInt qc = qm_at(c);
  for (;;) {
    if (c > lo) {
      const WideInt left = qm_at(c - 1);
      if (left < qc) {
        --c, qc = left;
        continue;
      }
    }
    if (c < hi) {
      const WideInt right = qm_at(c + 1);
      if (right < qc) {
        ++c, qc = right;
        continue;
      }
    }
    break;
  }
  if (!within_limit(qc)) return none;
  // The run's ends, from estimates of the roots corrected on exact values.
  const double half = std::sqrt(std::max(0.0, (bound - least) / curve));
  auto estimate = [&](double k, std::int64_t from, std::int64_t to) {
    if (!std::isfinite(k)) return from;
    return std::clamp(static_cast<std::int64_t>(std::llround(std::clamp(k, -1e6, 1e6))), from, to);
  };
  std::int64_t first = estimate(k_star - half, lo, c);
  if (inside(first)) {
    while (first > lo && inside(first - 1)) --first;
  } else {
    while (!inside(first)) ++first;  // stops at c at the latest
  }
  std::int64_t last = estimate(k_star + half, c, hi);
  if (inside(last)) {
    while (last < hi && inside(last + 1)) ++last;
  } else {
    while (!inside(last)) --last;  // stops at c at the latest
  }
  return {static_cast<int>(first), static_cast<int>(last)};
}

bool segment_may_touch_chunk(const TunnelSegment& s, int cx, int cz) {
  // Distance on x and z from the chunk's square to the segment's shadow;
  // every tunnel or shell cell lies within 1.2 times the larger radius of
  // the axis (sqrt(1.425) < 1.2).
  const double reach = 1.2 * s.max_radius() + 2.0;
  const double x0 = 16.0 * cx, x1 = x0 + 15.0, z0 = 16.0 * cz, z1 = z0 + 15.0;
  const double ax = s.start_x, az = s.start_z, bx = s.end_x, bz = s.end_z;
  const double ux = bx - ax, uz = bz - az;
  const double len2 = ux * ux + uz * uz;
  // Closest point of the shadow segment to the square's centre, then the
  // square's half-diagonal as slack.
  const double mx = (x0 + x1) / 2, mz = (z0 + z1) / 2;
  double t = len2 > 0 ? ((mx - ax) * ux + (mz - az) * uz) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double px = ax + t * ux - mx, pz = az + t * uz - mz;
  return std::sqrt(px * px + pz * pz) <= reach + 11.0;
}

void carve_segments(int cx, int cz, std::uint8_t* blocks, const std::vector<TunnelSegment>& segments,
                    std::span<const int> ids, const CarveOptions& o, CarveLists& lists, SystemRandom& rng) {
  struct Local {
    int x, y, z;
  };
  std::vector<Local> light_candidates;
  std::vector<Local> skyhole_candidates;
  const double light_threshold = static_cast<double>(o.light_density) / 5000.0;
  const double skyhole_threshold = static_cast<double>(o.skyhole_density) / 10000.0;
  const bool patch_chunk = [&] {
    const int rx = std::abs(cx % 32), rz = std::abs(cz % 32);
    return rx >= 3 && rx <= 29 && rz >= 3 && rz <= 29;
  }();
  for (int id : ids) {
    const TunnelSegment& s = segments[static_cast<std::size_t>(id)];
    const SegmentCells cells(s);
    const std::int64_t ox0 = std::int64_t{16} * cx - s.start_x;
    const std::int64_t oz0 = std::int64_t{16} * cz - s.start_z;
    const bool wet = s.wet();
    const int water_level = s.water_level();
    light_candidates.clear();
    skyhole_candidates.clear();
    for (int y = 1; y <= 127; ++y) {
      const std::int64_t oy = std::int64_t{y} - s.start_y;
      for (int x = 0; x < 16; ++x) {
        const SegmentCells::Run run = cells.row_run(ox0 + x, oy, oz0, 16);
        for (int z = run.first; z <= run.last; ++z) {
          const SegmentCells::Cell c = cells.classify(ox0 + x, oy, oz0 + z);
          if (c.zone == SegmentCells::Zone::Outside) continue;
          if (o.lights && c.light_band) {
            if (rng.random() < light_threshold) light_candidates.push_back({x, y, z});
          }
          if (c.shell_band) {
            const double r = rng.random();
            if (r < 0.00034 && c.floor_side && patch_chunk) {
              const int k = rng.random(100);
              Ellipsoid patch;
              patch.x = 16 * cx + x;
              patch.y = y;
              patch.z = 16 * cz + z;
              patch.fill_block = k <= 7 ? kPatchSand : k <= 20 ? kPatchSnow : k <= 30 ? kPatchGravel : kPatchGrass;
              if (lists.patches) lists.patches->push_back(patch);
            }
          }
          if (c.shell_band) {
            const double r = rng.random();
            if (r < 0.00011) {
              const int k = rng.random(106);
              std::uint8_t block;
              if (k <= 7) {
                block = 14;
              } else if (k <= 37) {
                block = 15;
              } else if (k <= 75) {
                block = 16;
              } else if (k <= 79) {
                block = 21;
              } else if (k <= 95) {
                block = rng.random() <= 0.1 ? 74 : 73;
              } else if (k <= 99) {
                block = 56;
              } else {
                block = 86;
              }
              if (lists.resource_seeds) {
                lists.resource_seeds->push_back({16 * cx + x, y, 16 * cz + z, block, o.repeated});
              }
            }
          }
          if (c.skyhole_band) {
            const double r = rng.random();
            if (r < skyhole_threshold && !o.repeated && o.skyholes && c.away_from_ends) {
              skyhole_candidates.push_back({x, y, z});
            }
          }
          std::uint8_t& b = blocks[block_index(x, y, z)];
          if (c.zone == SegmentCells::Zone::Inside) {
            b = wet && water_level >= y ? 9 : s.fill_block;
          } else if (s.low_water == 1 && y <= s.low_level + 2 && b == 1) {
            b = 12;
          }
        }
      }
    }
    if (!o.repeated) {
      if (lists.region_skyholes) {
        for (const Local& l : skyhole_candidates) lists.region_skyholes->push_back({16 * cx + l.x, 16 * cz + l.z, 0});
      }
      if (lists.lights) {
        for (const Local& l : light_candidates) lists.lights->add(16 * cx + l.x, l.y, 16 * cz + l.z, 89);
      }
    }
  }
}

void carve_ellipsoids(int cx, int cz, std::uint8_t* blocks, const std::vector<Ellipsoid>& ellipsoids,
                      std::span<const int> ids, const CarveOptions& o, LightList* lights, SystemRandom& rng) {
  struct Point {
    int x, y, z;
    bool operator==(const Point&) const = default;
  };
  std::vector<Point> wall;
  for (int id : ids) {
    const Ellipsoid& e = ellipsoids[static_cast<std::size_t>(id)];
    auto write = [&](int x, int y, int z) {
      blocks[block_index(x, y, z)] = e.water_filled == 1 && y <= e.water_level ? 9 : e.fill_block;
    };
    walk_ellipsoid(
        cx, cz, e, [&](int, int x, int y, int z) { write(x, y, z); }, write,
        [&](int x, int y, int z) {
          if (o.lights) wall.push_back({x, y, z});
        });
  }
  // Most chunks hold no joint: nothing to draw lights for.
  if (!o.lights || o.repeated || wall.empty()) return;
  // Repeated wall points count once (the first), and points already listed
  // as lights are not drawn for again.
  std::vector<Point> unique;
  unique.reserve(wall.size());
  std::vector<std::uint8_t> seen(16 * 16 * 128, 0);
  for (const Point& p : wall) {
    std::uint8_t& s = seen[static_cast<std::size_t>(block_index(p.x, p.y, p.z))];
    if (s) continue;
    s = 1;
    unique.push_back(p);
  }
  const double threshold = static_cast<double>(o.light_density) / 5000.0;
  std::vector<Point> fresh;
  for (const Point& p : unique) {
    const int x = 16 * cx + p.x, z = 16 * cz + p.z;
    if (lights != nullptr && lights->contains(x, p.y, z)) continue;
    fresh.push_back({x, p.y, z});
  }
  for (const Point& p : fresh) {
    if (rng.random() < threshold && lights != nullptr) lights->add(p.x, p.y, p.z, 89);
  }
}

}  // namespace ardoven

#include "worlds/tunnels/tunnel_clearance.h"

#include <algorithm>
#include <cmath>

#include "job/region_buffer.h"
#include "worlds/tunnels/wide_int.h"

namespace ardoven {

namespace {

using Wide = WideInt;

// A segment seen as samples along one axis: the sample at integer w has the
// coordinates num[k] / den (den = the segment's extent along the axis).
struct Sampled {
  std::int64_t start[3];
  std::int64_t delta[3];
  int axis;  // 0 x, 2 z
  std::int64_t w_min, w_max;

  Sampled(const TunnelSegment& s, SampleAxis a)
      : start{s.start_x, s.start_y, s.start_z}, delta{s.dx(), s.dy(), s.dz()}, axis(a == SampleAxis::X ? 0 : 2) {
    w_min = std::min(start[axis], start[axis] + delta[axis]);
    w_max = std::max(start[axis], start[axis] + delta[axis]);
  }
  std::int64_t den() const { return delta[axis]; }
  std::int64_t num(int k, std::int64_t w) const { return start[k] * delta[axis] + (w - start[axis]) * delta[k]; }
  long double coord(int k, std::int64_t w) const {
    return static_cast<long double>(start[k]) +
           static_cast<long double>(w - start[axis]) * delta[k] / static_cast<long double>(delta[axis]);
  }
  // Integer part (floor) of coordinate k at sample w.
  std::int64_t floor_coord(int k, std::int64_t w) const {
    const std::int64_t n = num(k, w);
    const std::int64_t d = den();
    const std::int64_t q = n / d;
    return (n % d != 0 && ((n < 0) != (d < 0))) ? q - 1 : q;
  }
};

// Squared distance of sample w of t and sample u of s below threshold^2,
// decided on integers.
bool close(const Sampled& t, std::int64_t w, const Sampled& s, std::int64_t u, int threshold) {
  const Wide dt = t.den();
  const Wide ds = s.den();
  Wide sum = 0;
  for (int k = 0; k < 3; ++k) {
    const Wide diff = Wide{t.num(k, w)} * ds - Wide{s.num(k, u)} * dt;
    sum += diff * diff;
  }
  const Wide scale = dt * ds;
  return sum < Wide{threshold} * threshold * scale * scale;
}

SampleAxis axis_of(const TunnelSegment& s) { return main_axis(s); }

// What the distance of the two whole segments (as lines between their end
// points) tells about their samples: every sample lies on its segment, so
// segments at least `threshold` apart have no close samples; every point of
// a segment lies within half a sample step of a sample, so segments closer
// than `threshold` less both half steps have close samples.
enum class Verdict { Far, Close, Unsure };

// The dot products of the closest-point solution, exact in `Int`.
template <typename Int>
struct ClosestTerms {
  Int a = 0, b = 0, c = 0, e = 0, f = 0;
  ClosestTerms(const Sampled& t, const Sampled& s) {
    for (int k = 0; k < 3; ++k) {
      const Int r = t.start[k] - s.start[k];
      a += Int{t.delta[k]} * t.delta[k];
      b += Int{t.delta[k]} * s.delta[k];
      c += Int{t.delta[k]} * r;
      e += Int{s.delta[k]} * s.delta[k];
      f += Int{s.delta[k]} * r;
    }
  }
  // The parameter u of the unclamped solution (0 for parallel segments).
  double u() const {
    const Int denom = a * e - b * b;
    if (denom == 0) return 0.0;
    return static_cast<double>(b * f - c * e) / static_cast<double>(denom);
  }
};

// Whether every difference of coordinates stays below 2^14, so that the
// closest-point products fit 64 bits (on every map; 128 bits otherwise).
bool small_coordinates(const Sampled& t, const Sampled& s) {
  constexpr std::int64_t kLimit = std::int64_t{1} << 14;
  for (int k = 0; k < 3; ++k) {
    if (std::llabs(t.delta[k]) >= kLimit || std::llabs(s.delta[k]) >= kLimit ||
        std::llabs(t.start[k] - s.start[k]) >= kLimit) {
      return false;
    }
  }
  return true;
}

Verdict segment_distance_verdict(const Sampled& t, const Sampled& s, int threshold) {
  // Closest points of the segments p(u) = P + u d1 and q(v) = Q + v d2
  // (u, v in 0..1). The products are exact, and so is the numerator and
  // denominator of u; only the parameters are rounded, to doubles, and near
  // the minimum the squared distance barely changes with them. On any map
  // the coordinates stay below 2^15, so the distance found is off by far
  // less than the margin below.
  double la, lb, lc, le, lf, unclamped;
  if (small_coordinates(t, s)) {
    const ClosestTerms<std::int64_t> k(t, s);
    la = static_cast<double>(k.a), lb = static_cast<double>(k.b), lc = static_cast<double>(k.c);
    le = static_cast<double>(k.e), lf = static_cast<double>(k.f), unclamped = k.u();
  } else {
    const ClosestTerms<Wide> k(t, s);
    la = static_cast<double>(k.a), lb = static_cast<double>(k.b), lc = static_cast<double>(k.c);
    le = static_cast<double>(k.e), lf = static_cast<double>(k.f), unclamped = k.u();
  }
  double u = std::clamp(unclamped, 0.0, 1.0);
  double v = (lb * u + lf) / le;
  if (v < 0) {
    v = 0;
    u = std::clamp(-lc / la, 0.0, 1.0);
  } else if (v > 1) {
    v = 1;
    u = std::clamp((lb - lc) / la, 0.0, 1.0);
  }
  double d2 = 0;
  for (int k = 0; k < 3; ++k) {
    const double d = static_cast<double>(t.start[k] - s.start[k]) + u * static_cast<double>(t.delta[k]) -
                     v * static_cast<double>(s.delta[k]);
    d2 += d * d;
  }
  const double d = std::sqrt(d2);
  constexpr double kMargin = 0.05;  // far above the rounding of the above
  if (d >= threshold + kMargin) return Verdict::Far;
  auto half_step = [](const Sampled& x) {
    const double len2 =
        static_cast<double>(x.delta[0] * x.delta[0] + x.delta[1] * x.delta[1] + x.delta[2] * x.delta[2]);
    return std::sqrt(len2) / std::fabs(static_cast<double>(x.den())) / 2;
  };
  if (d + half_step(t) + half_step(s) < threshold - kMargin) return Verdict::Close;
  return Verdict::Unsure;
}

// Whether the boxes of the two segments, widened by `threshold`, meet.
bool boxes_meet(const Sampled& t, const Sampled& s, int threshold) {
  for (int k = 0; k < 3; ++k) {
    const std::int64_t t_lo = std::min(t.start[k], t.start[k] + t.delta[k]);
    const std::int64_t t_hi = std::max(t.start[k], t.start[k] + t.delta[k]);
    const std::int64_t s_lo = std::min(s.start[k], s.start[k] + s.delta[k]);
    const std::int64_t s_hi = std::max(s.start[k], s.start[k] + s.delta[k]);
    if (t_lo >= s_hi + threshold || s_lo >= t_hi + threshold) return false;
  }
  return true;
}

}  // namespace

SampleAxis main_axis(const TunnelSegment& s) {
  return std::llabs(s.dx()) < std::llabs(s.dz()) ? SampleAxis::Z : SampleAxis::X;
}

bool samples_closer_than_all_pairs(const TunnelSegment& t, SampleAxis t_axis, const TunnelSegment& s, int threshold) {
  const Sampled a(t, t_axis);
  const Sampled b(s, axis_of(s));
  for (std::int64_t w = a.w_min; w <= a.w_max; ++w) {
    for (std::int64_t u = b.w_min; u <= b.w_max; ++u) {
      if (close(a, w, b, u, threshold)) return true;
    }
  }
  return false;
}

bool samples_closer_than(const TunnelSegment& t, SampleAxis t_axis, const TunnelSegment& s, int threshold) {
  const Sampled a(t, t_axis);
  const Sampled b(s, axis_of(s));
  if (!boxes_meet(a, b, threshold)) return false;
  switch (segment_distance_verdict(a, b, threshold)) {
    case Verdict::Far:
      return false;
    case Verdict::Close:
      return true;
    case Verdict::Unsure:
      break;
  }
  // Only samples of t inside s's box widened by the threshold (and a block
  // for rounding) can be close: narrow t's sample range axis by axis.
  long double lo = static_cast<long double>(a.w_min);
  long double hi = static_cast<long double>(a.w_max);
  for (int k = 0; k < 3; ++k) {
    const long double s_lo = static_cast<long double>(std::min(b.start[k], b.start[k] + b.delta[k])) - threshold - 1;
    const long double s_hi = static_cast<long double>(std::max(b.start[k], b.start[k] + b.delta[k])) + threshold + 1;
    if (a.delta[k] == 0) {
      if (a.start[k] < s_lo || a.start[k] > s_hi) return false;
      continue;
    }
    // coordinate k at w: start[k] + (w - start[axis]) * r
    const long double r = static_cast<long double>(a.delta[k]) / static_cast<long double>(a.delta[a.axis]);
    long double w1 = (s_lo - a.start[k]) / r + a.start[a.axis];
    long double w2 = (s_hi - a.start[k]) / r + a.start[a.axis];
    if (w1 > w2) std::swap(w1, w2);
    lo = std::max(lo, w1 - 1);
    hi = std::min(hi, w2 + 1);
    if (lo > hi) return false;
  }
  // Only samples of t within threshold + 1 of s's whole line can be close:
  // the squared distance to that line is a convex quadratic along t, below
  // the bound on one interval.
  {
    std::int64_t cross[3];  // delta(t) x delta(s), exact
    cross[0] = a.delta[1] * b.delta[2] - a.delta[2] * b.delta[1];
    cross[1] = a.delta[2] * b.delta[0] - a.delta[0] * b.delta[2];
    cross[2] = a.delta[0] * b.delta[1] - a.delta[1] * b.delta[0];
    long double c0[3], cc[3], dd[3];
    for (int k = 0; k < 3; ++k) c0[k] = static_cast<long double>(a.start[k] - b.start[k]);
    const long double u[3] = {static_cast<long double>(b.delta[0]), static_cast<long double>(b.delta[1]),
                              static_cast<long double>(b.delta[2])};
    cc[0] = c0[1] * u[2] - c0[2] * u[1];
    cc[1] = c0[2] * u[0] - c0[0] * u[2];
    cc[2] = c0[0] * u[1] - c0[1] * u[0];
    const long double per_step = static_cast<long double>(a.delta[a.axis]);
    for (int k = 0; k < 3; ++k) dd[k] = static_cast<long double>(cross[k]) / per_step;
    const long double uu = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
    const long double bound = static_cast<long double>(threshold) + 1;
    const long double qa = dd[0] * dd[0] + dd[1] * dd[1] + dd[2] * dd[2];
    const long double qb = cc[0] * dd[0] + cc[1] * dd[1] + cc[2] * dd[2];
    const long double qc = cc[0] * cc[0] + cc[1] * cc[1] + cc[2] * cc[2] - bound * bound * uu;
    if (cross[0] == 0 && cross[1] == 0 && cross[2] == 0) {
      if (qc >= 0) return false;  // parallel, and farther than the bound
    } else {
      const long double disc = qb * qb - qa * qc;
      if (disc < 0) return false;
      const long double root = std::sqrt(disc);
      const long double origin = static_cast<long double>(a.start[a.axis]);
      lo = std::max(lo, origin + (-qb - root) / qa - 1);
      hi = std::min(hi, origin + (-qb + root) / qa + 1);
      if (lo > hi) return false;
    }
  }
  const std::int64_t w_first = static_cast<std::int64_t>(std::floor(lo));
  const std::int64_t w_last = static_cast<std::int64_t>(std::ceil(hi));

  // Along s the squared distance to a fixed point is a convex quadratic in
  // u, so its smallest value over the integer samples is at one of the two
  // integers around the real minimum (clamped to the samples); a margin of
  // one on each side covers the rounding of that minimum. Distances far from
  // the threshold are decided in extended precision, the others exactly.
  long double vv = 0;
  for (int k = 0; k < 3; ++k) vv += static_cast<long double>(b.delta[k]) * b.delta[k];
  const long double dm = static_cast<long double>(b.delta[b.axis]);
  const long double thr2 = static_cast<long double>(threshold) * threshold;
  for (std::int64_t w = std::max(w_first, a.w_min); w <= std::min(w_last, a.w_max); ++w) {
    long double p[3];
    long double proj = 0;
    for (int k = 0; k < 3; ++k) {
      p[k] = a.coord(k, w);
      proj += (p[k] - static_cast<long double>(b.start[k])) * b.delta[k];
    }
    const long double u_star = static_cast<long double>(b.start[b.axis]) + proj / vv * dm;
    const std::int64_t base = static_cast<std::int64_t>(
        std::floor(std::clamp(u_star, static_cast<long double>(b.w_min) - 2, static_cast<long double>(b.w_max) + 2)));
    std::int64_t last = b.w_min - 1;
    for (std::int64_t u = base - 1; u <= base + 2; ++u) {
      const std::int64_t c = std::clamp(u, b.w_min, b.w_max);
      if (c == last) continue;
      last = c;
      long double d2 = 0;
      for (int k = 0; k < 3; ++k) {
        const long double d = p[k] - b.coord(k, c);
        d2 += d * d;
      }
      if (d2 > thr2 + 1e-3L) continue;
      if (d2 < thr2 - 1e-3L) return true;
      if (close(a, w, b, c, threshold)) return true;
    }
  }
  return false;
}

SegmentGrid::SegmentGrid(int half_x, int half_z) {
  cells_x_ = 2 * (half_x / kCell + 2);
  cells_z_ = 2 * (half_z / kCell + 2);
  origin_x_ = (cells_x_ / 2) * kCell;
  origin_z_ = (cells_z_ / 2) * kCell;
  cells_.resize(static_cast<std::size_t>(cells_x_) * static_cast<std::size_t>(cells_z_));
}

int SegmentGrid::cell_x(std::int64_t x) const {
  return static_cast<int>(std::clamp<std::int64_t>(
      floor_div(static_cast<int>(std::clamp<std::int64_t>(x + origin_x_, -(1 << 30), 1 << 30)), kCell), 0,
      cells_x_ - 1));
}
int SegmentGrid::cell_z(std::int64_t z) const {
  return static_cast<int>(std::clamp<std::int64_t>(
      floor_div(static_cast<int>(std::clamp<std::int64_t>(z + origin_z_, -(1 << 30), 1 << 30)), kCell), 0,
      cells_z_ - 1));
}

void SegmentGrid::note_witness(int id) {
  auto it = std::find(recent_.begin(), recent_.end(), id);
  if (it != recent_.end()) recent_.erase(it);
  recent_.insert(recent_.begin(), id);
  if (recent_.size() > kRecent) recent_.pop_back();
}

void SegmentGrid::add(const std::vector<TunnelSegment>& list, int id) {
  const TunnelSegment& s = list[static_cast<std::size_t>(id)];
  largest_h_ = std::max(largest_h_, s.radius_h);
  largest_max_ = std::max(largest_max_, s.max_radius());
  const Sampled a(s, axis_of(s));
  for (std::int64_t w = a.w_min; w <= a.w_max; ++w) {
    std::vector<int>& c = cell(cell_x(a.floor_coord(0, w)), cell_z(a.floor_coord(2, w)));
    if (c.empty() || c.back() != id) c.push_back(id);
  }
}

bool SegmentGrid::visit_near(const TunnelSegment& t, SampleAxis t_axis, int reach, std::size_t list_size,
                             const std::function<bool(int)>& visit) {
  if (stamp_.size() < list_size) stamp_.resize(list_size, 0);
  if (++generation_ == 0) {
    std::fill(stamp_.begin(), stamp_.end(), 0);
    generation_ = 1;
  }
  // A sample within `reach` of a point lies at most this many cells away
  // (cells are clamped the same way on both sides, which never widens a gap).
  const int span = (reach + kCell - 1) / kCell;
  const Sampled a(t, t_axis);
  const bool along_x = a.axis == 0;
  const int other = 2 - a.axis;
  const int origin = along_x ? origin_x_ : origin_z_;
  const int cells = along_x ? cells_x_ : cells_z_;
  // The cells holding the samples from w0 to the last one in w0's cell along
  // the sample axis (w1). The other coordinate is monotone in w, so the
  // cells between those of the two end samples hold them all (and, for a
  // segment steeper than a cell per sample, a few cells more, which only
  // costs tests).
  auto run_from = [&](std::int64_t w0, std::int64_t& w1) {
    const int c = along_x ? cell_x(w0) : cell_z(w0);
    // The outermost cells hold everything beyond the grid.
    w1 = c == cells - 1 ? a.w_max : std::min(a.w_max, std::int64_t{c + 1} * kCell - origin - 1);
    const std::int64_t f0 = a.floor_coord(other, w0), f1 = a.floor_coord(other, w1);
    const int o0 = along_x ? cell_z(f0) : cell_x(f0);
    const int o1 = along_x ? cell_z(f1) : cell_x(f1);
    return along_x ? CellRun{c, c, std::min(o0, o1), std::max(o0, o1)}
                   : CellRun{std::min(o0, o1), std::max(o0, o1), c, c};
  };
  auto visit_cells = [&](const CellRun& r, int s) {
    for (int i = std::max(0, r.i_lo - s); i <= std::min(cells_x_ - 1, r.i_hi + s); ++i) {
      for (int j = std::max(0, r.j_lo - s); j <= std::min(cells_z_ - 1, r.j_hi + s); ++j) {
        for (int id : cell(i, j)) {
          if (stamp_[static_cast<std::size_t>(id)] == generation_) continue;
          stamp_[static_cast<std::size_t>(id)] = generation_;
          if (visit(id)) return true;
        }
      }
    }
    return false;
  };
  // The segments in the cells of t's own samples first (where a collision
  // is likeliest; the runs are made as they are reached, since most tests
  // end in the first few), then those of the cells around them.
  runs_.clear();
  for (std::int64_t w = a.w_min; w <= a.w_max;) {
    std::int64_t w1 = w;
    runs_.push_back(run_from(w, w1));
    if (visit_cells(runs_.back(), 0)) return true;
    w = w1 + 1;
  }
  if (span == 0) return false;
  for (const CellRun& r : runs_) {
    if (visit_cells(r, span)) return true;
  }
  return false;
}

namespace {

struct SegmentBox {
  std::int32_t lo[3], hi[3];
  explicit SegmentBox(const TunnelSegment& s)
      : lo{std::min(s.start_x, s.end_x), std::min(s.start_y, s.end_y), std::min(s.start_z, s.end_z)},
        hi{std::max(s.start_x, s.end_x), std::max(s.start_y, s.end_y), std::max(s.start_z, s.end_z)} {}
  bool near(const SegmentBox& o, int threshold) const {
    for (int k = 0; k < 3; ++k) {
      if (std::int64_t{lo[k]} >= std::int64_t{o.hi[k]} + threshold ||
          std::int64_t{o.lo[k]} >= std::int64_t{hi[k]} + threshold) {
        return false;
      }
    }
    return true;
  }
};

bool is_excluded(std::span<const int> excluded, int id) {
  return std::find(excluded.begin(), excluded.end(), id) != excluded.end();
}

template <typename Threshold>
bool collides(const std::vector<TunnelSegment>& list, int index, std::span<const int> excluded, SegmentGrid* grid,
              SampleAxis t_axis, int reach_extra, Threshold threshold, ClearanceHints* hints, bool recent) {
  if (list.size() <= 2) return false;
  const TunnelSegment& t = list[static_cast<std::size_t>(index)];
  const SegmentBox t_box(t);
  auto test = [&](int id) {
    if (id == index || is_excluded(excluded, id)) return false;
    const TunnelSegment& s = list[static_cast<std::size_t>(id)];
    const int limit = threshold(s);
    // Samples lie in their segment's box: boxes that far apart on an axis
    // hold no close pair (the same test as inside, without its set-up).
    if (!t_box.near(SegmentBox(s), limit)) return false;
    return samples_closer_than(t, t_axis, s, limit);
  };
  if (grid == nullptr) {
    for (int id = 0; id < static_cast<int>(list.size()); ++id) {
      if (test(id)) return true;
    }
    return false;
  }
  // Segments likely to block are asked first (those that blocked tries from
  // the same end points, then the latest ones): in a full map the same few
  // segments block most tries, and any blocking segment gives the same
  // answer.
  if (hints != nullptr) {
    for (int id : hints->ask_first) {
      if (id >= 0 && id < static_cast<int>(list.size()) && test(id)) {
        hints->witness = id;
        grid->note_witness(id);
        return true;
      }
    }
  }
  // A chain's first segment lies anywhere on the map: the segments that
  // blocked the latest tries from one end point tell nothing about it.
  if (recent) {
    for (int id : grid->recent_witnesses()) {
      if (test(id)) {
        grid->note_witness(id);
        if (hints != nullptr) hints->witness = id;
        return true;
      }
    }
  }
  int witness = -1;
  const bool hit = grid->visit_near(t, t_axis, reach_extra, list.size(), [&](int id) {
    if (!test(id)) return false;
    witness = id;
    return true;
  });
  if (hit && recent) grid->note_witness(witness);
  if (hit && hints != nullptr) hints->witness = witness;
  return hit;
}

}  // namespace

bool first_segment_collides(const std::vector<TunnelSegment>& list, int index, std::span<const int> excluded,
                            SegmentGrid* grid) {
  const TunnelSegment& t = list[static_cast<std::size_t>(index)];
  const int reach = grid ? t.radius_h + grid->largest_radius_h() + 5 : 0;
  return collides(
      list, index, excluded, grid, SampleAxis::X, reach,
      [&](const TunnelSegment& s) { return t.radius_h + s.radius_h + 5; }, nullptr, false);
}

bool segment_collides(const std::vector<TunnelSegment>& list, int index, std::span<const int> excluded,
                      SegmentGrid* grid, ClearanceHints* hints) {
  const TunnelSegment& t = list[static_cast<std::size_t>(index)];
  const int reach = grid ? t.max_radius() + grid->largest_max_radius() + 15 : 0;
  return collides(
      list, index, excluded, grid, main_axis(t), reach,
      [&](const TunnelSegment& s) { return t.max_radius() + s.max_radius() + 15; }, hints, true);
}

namespace {

// Every other segment, every pair of sample points: the reference the fast
// tests are checked against.
template <class Threshold>
bool collides_plain(const std::vector<TunnelSegment>& list, int index, std::span<const int> excluded, SampleAxis axis,
                    Threshold threshold) {
  if (list.size() <= 2) return false;
  const TunnelSegment& t = list[static_cast<std::size_t>(index)];
  for (int id = 0; id < static_cast<int>(list.size()); ++id) {
    if (id == index || is_excluded(excluded, id)) continue;
    const TunnelSegment& s = list[static_cast<std::size_t>(id)];
    if (samples_closer_than_all_pairs(t, axis, s, threshold(t, s))) return true;
  }
  return false;
}

}  // namespace

bool first_segment_collides_plain(const std::vector<TunnelSegment>& list, int index, std::span<const int> excluded) {
  return collides_plain(list, index, excluded, SampleAxis::X,
                        [](const TunnelSegment& t, const TunnelSegment& s) { return t.radius_h + s.radius_h + 5; });
}

bool segment_collides_plain(const std::vector<TunnelSegment>& list, int index, std::span<const int> excluded) {
  const TunnelSegment& t = list[static_cast<std::size_t>(index)];
  return collides_plain(list, index, excluded, main_axis(t), [](const TunnelSegment& a, const TunnelSegment& s) {
    return a.max_radius() + s.max_radius() + 15;
  });
}

}  // namespace ardoven

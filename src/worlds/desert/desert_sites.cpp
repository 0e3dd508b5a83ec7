#include "worlds/desert/desert_sites.h"

#include <algorithm>
#include <cmath>

#include "job/job_context.h"
#include "job/thread_pool.h"
#include "random/rnd.h"

namespace ardoven {

namespace {

// Runs fn(k) for k = 0..n-1, on the pool when there is one.
void for_each_index(ThreadPool* pool, std::size_t n, const std::function<void(std::size_t)>& fn) {
  if (pool != nullptr && pool->size() > 1) {
    pool->parallel_for(n, fn);
  } else {
    for (std::size_t k = 0; k < n; ++k) fn(k);
  }
}

Colour site_colour(std::uint8_t kind) { return kind == kOasisSite ? kHigh : kLow; }

bool square_inside_map(const SiteArea& s, int width, int length) {
  const int r = s.half_x;
  return s.x - r >= 0 && s.x + r <= width - 1 && s.z - r >= 0 && s.z + r <= length - 1;
}

int cells_of_colour(const SiteArea& s, const ColourMap& coarse) {
  const Colour c = site_colour(s.kind);
  const int r = s.half_x;
  int n = 0;
  for (int i = s.x - r; i <= s.x + r; ++i)
    for (int j = s.z - r; j <= s.z + r; ++j) n += coarse.at(i, j) == c ? 1 : 0;
  return n;
}

bool centre_strictly_inside(const SiteArea& c, const SiteArea& sq) {
  return sq.x - sq.half_x < c.x && c.x < sq.x + sq.half_x && sq.z - sq.half_x < c.z && c.z < sq.z + sq.half_x;
}

// Marks the strict inside of a grown site's square, so that later cells of
// its colour there start no site of their own.
void mark_covered(std::vector<std::uint8_t>& covered, const SiteArea& s, int width, int length) {
  const int r = s.half_x;
  for (int i = std::max(0, s.x - r + 1); i <= std::min(width - 1, s.x + r - 1); ++i)
    for (int j = std::max(0, s.z - r + 1); j <= std::min(length - 1, s.z + r - 1); ++j)
      covered[static_cast<std::size_t>(i) * static_cast<std::size_t>(length) + static_cast<std::size_t>(j)] = 1;
}

}  // namespace

std::vector<int> pick_spread_sites(const std::vector<SiteArea>& sites, std::uint8_t kind, int count, Rnd& r) {
  std::vector<int> picked;
  const int n = static_cast<int>(sites.size());
  const bool any = std::any_of(sites.begin(), sites.end(), [kind](const SiteArea& s) { return s.kind == kind; });
  if (count <= 0 || !any) return picked;
  int first;
  do {
    first = r.NextInt(n);
  } while (sites[static_cast<std::size_t>(first)].kind != kind);
  picked.push_back(first);
  for (int l = 1; l < count; ++l) {
    int best = -1;
    long double best_mean = 0;
    for (int g = 0; g < n; ++g) {
      const SiteArea& site = sites[static_cast<std::size_t>(g)];
      if (site.kind != kind) continue;
      long double sum = 0;
      bool same_cell = false;
      for (int m : picked) {
        const SiteArea& p = sites[static_cast<std::size_t>(m)];
        const std::int64_t dx = p.x - site.x;
        const std::int64_t dz = p.z - site.z;
        if (dx == 0 && dz == 0) same_cell = true;
        sum += std::sqrt(static_cast<long double>(dx * dx + dz * dz));
      }
      const long double mean = same_cell ? 0 : sum / l;
      if (mean != 0 && mean > best_mean) {
        best_mean = mean;
        best = g;
        if (mean > 200) break;  // far enough: taken without looking further
      }
    }
    if (best < 0) break;
    picked.push_back(best);
  }
  return picked;
}

namespace {

void draw_outline(ColourMap& coarse, const SiteArea& s, Colour c) {
  const int r = s.half_x;
  for (int i = s.x - r; i <= s.x + r; ++i) {
    if (i == s.x - r || i == s.x + r) {
      for (int j = s.z - r; j <= s.z + r; ++j) coarse.at(i, j) = c;
    } else {
      coarse.at(i, s.z - r) = c;
      coarse.at(i, s.z + r) = c;
    }
  }
}

// Runs of the target colour along rows and columns of one site's part of a
// strip, so that a straight line of entries is tested in one step.
class TargetRuns {
 public:
  TargetRuns(const ColourMap& strip, int first, int side, Colour target)
      : side_(side), rows_(square()), cols_(square()), is_(static_cast<std::size_t>(side) * side) {
    for (int n = 0; n < side; ++n)
      for (int m = 0; m < side; ++m) is_[idx(n, m)] = strip.at(first + n, m) == target ? 1 : 0;
    for (int n = 0; n < side; ++n)
      for (int m = 0; m < side; ++m) rows_[pre(n, m + 1)] = rows_[pre(n, m)] + is_[idx(n, m)];
    for (int m = 0; m < side; ++m)
      for (int n = 0; n < side; ++n) cols_[pre(m, n + 1)] = cols_[pre(m, n)] + is_[idx(n, m)];
  }
  bool at(int n, int m) const { return is_[idx(n, m)] != 0; }
  // Entries m0..m1 of row n.
  bool row(int n, int m0, int m1) const { return rows_[pre(n, m1 + 1)] - rows_[pre(n, m0)] == m1 - m0 + 1; }
  // Rows n0..n1 at entry m.
  bool column(int m, int n0, int n1) const { return cols_[pre(m, n1 + 1)] - cols_[pre(m, n0)] == n1 - n0 + 1; }

 private:
  std::size_t square() const { return static_cast<std::size_t>(side_) * static_cast<std::size_t>(side_ + 1); }
  std::size_t idx(int n, int m) const { return static_cast<std::size_t>(n) * side_ + m; }
  std::size_t pre(int line, int k) const { return static_cast<std::size_t>(line) * (side_ + 1) + k; }
  int side_;
  std::vector<int> rows_;
  std::vector<int> cols_;
  std::vector<std::uint8_t> is_;
};

int diagonal_entry(int m, int b, int i, int a, int sign) {
  const double step = static_cast<double>(i) * b / a;
  return static_cast<int>(std::nearbyint(sign > 0 ? (m - b) + step : (m + b) - step));
}

bool rectangle_passes(const TargetRuns& t, int n, int m, int a, int b) {
  if (!t.column(m, n - a, n + a) || !t.row(n, m - b, m + b)) return false;
  if (!t.column(m - b, n - a, n + a) || !t.column(m + b, n - a, n + a)) return false;
  if (!t.row(n - a, m - b, m + b) || !t.row(n + a, m - b, m + b)) return false;
  for (int i = 0; i <= 2 * a; ++i) {
    if (!t.at(n - a + i, diagonal_entry(m, b, i, a, 1))) return false;
    if (!t.at(n - a + i, diagonal_entry(m, b, i, a, -1))) return false;
  }
  return true;
}

}  // namespace

Colour coarse_colour(long double mean) {
  if (mean > 115) return kHigh;
  if (mean < 12) return kLow;
  return grey(static_cast<int>(desert_nearest(mean)));
}

Colour strip_colour(int height) {
  if (height == kDesertPlateau) return kHigh;
  if (height == kDesertFloor) return kLow;
  return grey(height);
}

ColourMap desert_coarse_map(JobContext& ctx, const DesertNoise& noise, int width, int length) {
  ctx.post(kMsgProgressMax, width * length, 0);
  ctx.post(kMsgBusy, 1, 0);
  ctx.post(kMsgGeneratingHeightmap, 0, 0);
  ColourMap coarse(width, length);
  constexpr int kRowsPerBatch = 16;
  int done = 0;
  for (int first = 0; first < width; first += kRowsPerBatch) {
    ctx.check_stop();
    const int rows = std::min(kRowsPerBatch, width - first);
    for_each_index(ctx.pool, static_cast<std::size_t>(rows) * static_cast<std::size_t>(length), [&](std::size_t k) {
      const int i = first + static_cast<int>(k / static_cast<std::size_t>(length));
      const int j = static_cast<int>(k % static_cast<std::size_t>(length));
      long double h[256];
      noise.chunk_heights(i - width / 2, j - length / 2, h);
      long double sum = 0;
      for (long double v : h) sum += v;
      coarse.at(i, j) = coarse_colour(sum / 256);
    });
    for (int k = 0; k < rows * length; ++k) {
      ++done;
      if (done % 20 == 0) ctx.post(kMsgChunksDone, JobContext::kThreadNumber, done);
    }
  }
  return coarse;
}

bool grow_site_area(SiteArea& site, const ColourMap& coarse) {
  const Colour c = site_colour(site.kind);
  const int r = site.half_x;
  int x0 = site.x, x1 = site.x, z0 = site.z, z1 = site.z;
  for (int i = std::max(0, site.x - r); i <= std::min(coarse.rows() - 1, site.x + r); ++i) {
    for (int j = std::max(0, site.z - r); j <= std::min(coarse.entries() - 1, site.z + r); ++j) {
      if (coarse.at(i, j) != c) continue;
      x0 = std::min(x0, i);
      x1 = std::max(x1, i);
      z0 = std::min(z0, j);
      z1 = std::max(z1, j);
    }
  }
  const int x = x0 + (x1 - x0) / 2;
  const int z = z0 + (z1 - z0) / 2;
  const int nr = std::max((x1 - x0) / 2, (z1 - z0) / 2) + 3;
  if (x == site.x && z == site.z && nr == site.half_x) return false;
  site.x = x;
  site.z = z;
  site.half_x = nr;
  site.half_z = 0;
  return true;
}

DesertSites select_desert_sites(ColourMap& coarse, int oasis_count, int village_count, std::int64_t s) {
  const int width = coarse.rows();
  const int length = coarse.entries();
  std::vector<SiteArea> grown;
  std::vector<std::uint8_t> covered[2];
  covered[0].assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(length), 0);
  covered[1] = covered[0];
  for (int i = 0; i < width; ++i) {
    for (int j = 0; j < length; ++j) {
      const std::size_t cell = static_cast<std::size_t>(i) * static_cast<std::size_t>(length) + j;
      for (std::uint8_t kind : {kOasisSite, kVillageSite}) {
        if (coarse.at(i, j) != site_colour(kind) || covered[kind][cell] != 0) continue;
        SiteArea site{i, j, 3, 0, kind};
        while (grow_site_area(site, coarse)) {
        }
        mark_covered(covered[kind], site, width, length);
        grown.push_back(site);
      }
    }
  }

  std::vector<bool> dropped(grown.size(), false);
  for (std::size_t k = 0; k < grown.size(); ++k) {
    const SiteArea& g = grown[k];
    if (!square_inside_map(g, width, length) || g.half_x <= 4 || cells_of_colour(g, coarse) <= 14) dropped[k] = true;
  }
  for (std::size_t i = 0; i + 1 < grown.size(); ++i) {
    if (dropped[i]) continue;
    for (std::size_t j = i + 1; j < grown.size() && !dropped[i]; ++j) {
      if (dropped[j]) continue;
      if (centre_strictly_inside(grown[i], grown[j]) || centre_strictly_inside(grown[j], grown[i])) {
        if (grown[j].half_x < grown[i].half_x)
          dropped[j] = true;
        else
          dropped[i] = true;
      }
    }
  }
  DesertSites out;
  for (std::size_t k = 0; k < grown.size(); ++k)
    if (!dropped[k]) out.sites.push_back(grown[k]);

  Rnd r(s);
  const int n = static_cast<int>(out.sites.size());
  if (n > 0) {
    for (int k = 0; k < 5 * n + 1; ++k) {
      const int a = r.NextInt(n);
      const int b = r.NextInt(n);
      std::swap(out.sites[static_cast<std::size_t>(a)], out.sites[static_cast<std::size_t>(b)]);
    }
  }
  out.oases = pick_spread_sites(out.sites, kOasisSite, oasis_count, r);
  out.villages = pick_spread_sites(out.sites, kVillageSite, village_count, r);

  std::vector<bool> chosen(out.sites.size(), false);
  for (int k : out.oases) chosen[static_cast<std::size_t>(k)] = true;
  for (int k : out.villages) chosen[static_cast<std::size_t>(k)] = true;
  for (std::size_t k = 0; k < out.sites.size(); ++k) {
    const SiteArea& site = out.sites[k];
    const Colour c = site.kind == kOasisSite ? (chosen[k] ? kOasisChosen : kOasisOther)
                                             : (chosen[k] ? kVillageChosen : kVillageOther);
    draw_outline(coarse, site, c);
  }
  return out;
}

FlatRectangle find_flat_rectangle(const ColourMap& strip, int first, int side, Colour target, int least) {
  const TargetRuns t(strip, first, side, target);
  FlatRectangle best;
  int best_area = 0;
  const int half = side / 2;
  for (int n = 10; n <= side - 11; ++n) {
    const int dn = n < half ? n : side - n;
    for (int m = 10; m <= side - 11; ++m) {
      if (!t.at(n, m)) continue;
      const int dm = m < half ? m : side - m;
      const int top = std::min(dn, dm) - 5;
      for (int a = least; a <= top; ++a) {
        // For one a the largest passing b wins (ties keep the earlier
        // rectangle), so b is tried from the top down.
        for (int b = top; b >= least && a * b > best_area; --b) {
          if (!rectangle_passes(t, n, m, a, b)) continue;
          best_area = a * b;
          best = {a, b, n, m};
          break;
        }
      }
    }
  }
  return best;
}

void refine_desert_sites(JobContext& ctx, const DesertNoise& noise, ColourMap& strip, std::vector<SiteArea>& sites,
                         std::vector<int>& chosen, bool village, int width, int length) {
  ctx.post(village ? kMsgHeightmapVillages : kMsgHeightmapOases, 0, 0);
  const Colour target = village ? kLow : kHigh;
  const int least = village ? 16 : 10;
  const Colour mark = village ? kVillageMark : kOasisMark;
  int rows = 0;
  int entries = 0;
  for (int k : chosen) {
    SiteArea& s = sites[static_cast<std::size_t>(k)];
    s.x -= width / 2;
    s.z -= length / 2;
    rows += 32 * s.half_x;
    entries = std::max(entries, 32 * s.half_x);
  }
  strip.resize(rows, entries);
  std::vector<int> kept;
  int first = 0;
  for (std::size_t k = 0; k < chosen.size(); ++k) {
    ctx.check_stop();
    ctx.post(kMsgChunkLog, static_cast<std::int32_t>(k), static_cast<std::int32_t>(chosen.size()) - 1);
    SiteArea& s = sites[static_cast<std::size_t>(chosen[k])];
    const int r = s.half_x;
    const int side = 32 * r;
    const std::size_t chunks = static_cast<std::size_t>(2 * r) * static_cast<std::size_t>(2 * r);
    for_each_index(ctx.pool, chunks, [&](std::size_t c) {
      const int a = static_cast<int>(c / static_cast<std::size_t>(2 * r));
      const int b = static_cast<int>(c % static_cast<std::size_t>(2 * r));
      std::uint8_t h[256];
      noise.chunk_surface(s.x - r + a, s.z - r + b, h);
      for (int px = 0; px < 16; ++px)
        for (int pz = 0; pz < 16; ++pz) strip.at(first + 16 * a + px, 16 * b + pz) = strip_colour(h[px * 16 + pz]);
    });
    const FlatRectangle best = find_flat_rectangle(strip, first, side, target, least);
    if (best.found()) {
      for (int n = best.n - best.a; n <= best.n + best.a; ++n) {
        strip.at(first + n, best.m - best.b) = mark;
        strip.at(first + n, best.m + best.b) = mark;
      }
      for (int m = best.m - best.b; m <= best.m + best.b; ++m) {
        strip.at(first + best.n - best.a, m) = mark;
        strip.at(first + best.n + best.a, m) = mark;
      }
      s.x = (s.x - r) * 16 + best.n;
      s.z = (s.z - r) * 16 + best.m;
      s.half_x = best.a;
      s.half_z = best.b;
      kept.push_back(chosen[k]);
    } else {
      for (int i = 0; i < side; ++i) {
        strip.at(first + i, i) = mark;
        strip.at(first + i, side - 1 - i) = mark;
      }
    }
    first += side;
  }
  chosen = std::move(kept);
}

namespace {

// Why a site can be missing, from the selection's own limits: more than 14
// chunks at the height limit in a square of more than 4 chunks around the
// site, and a flat rectangle of the least half-size in the per-block strip.
constexpr const char* kOasisNeeds =
    "oases need a plateau at the highest dune height, more than 14 chunks of it close together, with a flat "
    "stretch of at least 21 x 21 blocks";
constexpr const char* kVillageNeeds =
    "villages need a valley floor at the lowest dune height, more than 14 chunks of it close together, with a "
    "flat stretch of at least 33 x 33 blocks";
constexpr const char* kTryOther = "try a larger map or another SID";

std::string site_notice(int asked, int placed, const char* one, const char* many, const char* needs) {
  if (placed >= asked) return {};
  if (placed == 0) return std::string("No place for ") + one + " was found on this map: " + needs + "; " + kTryOther;
  return "Places for only " + std::to_string(placed) + " of " + std::to_string(asked) + " " + many +
         " were found on this map: " + needs + "; " + kTryOther;
}

}  // namespace

std::vector<std::string> desert_site_notices(int oases_asked, int oases_placed, int villages_asked,
                                             int villages_placed) {
  std::vector<std::string> notices;
  for (std::string text : {site_notice(oases_asked, oases_placed, "an oasis", "oases", kOasisNeeds),
                           site_notice(villages_asked, villages_placed, "a village", "villages", kVillageNeeds)}) {
    if (!text.empty()) notices.push_back(std::move(text));
  }
  return notices;
}

}  // namespace ardoven

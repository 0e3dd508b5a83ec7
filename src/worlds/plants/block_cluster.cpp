#include "worlds/plants/block_cluster.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ardoven {

namespace {

constexpr std::array<int, 7> kDx = {0, 0, 0, -1, 1, 0, 0};
constexpr std::array<int, 7> kDy = {0, 1, -1, 0, 0, 0, 0};
constexpr std::array<int, 7> kDz = {0, 0, 0, 0, 0, 1, -1};

constexpr double kWeightScale = 4294967296.0;  // a weight is a state / 2^32

constexpr int opposite(int d) { return d % 2 == 1 ? d + 1 : d - 1; }

// Whether direction k may be taken from height y by a growth started in d.
bool may_enter(int k, int d, int y) {
  if (k == opposite(d)) return false;
  if (k == kGrowUp && y >= kWorldHeight - 1) return false;
  if (k == kGrowDown && y <= 0) return false;
  return true;
}

double sum_of(const std::array<double, 7>& c) {
  double s = 0;
  for (int k = 1; k <= 6; ++k) s += c[k];
  return s;
}

// Splits `left` blocks among the candidates in proportion to their weights;
// at least one weight is not 0.
void share_out(SystemRandom& rng, int d, int left, int candidates, const std::array<double, 7>& w,
               std::array<double, 7>& c) {
  c.fill(0);
  if (candidates >= left) {
    while (sum_of(c) != left) {
      const int k = rng.random(6) + 1;
      if (w[k] != 0) c[k] += 1;
    }
    return;
  }
  // c = w, then w is added to every c until the sum reaches `left`. Weights
  // are multiples of 2^-32 below 1 and the sums stay below 2^7, so every such
  // addition is exact: c ends as n * w with the smallest n >= 1 for which
  // n * (sum of w) >= left. Computed directly, since a weight of 2^-32 (the
  // draw after a state of 0) would take 10^11 additions.
  std::uint64_t weight_sum = 0;  // in units of 2^-32
  for (int k = 1; k <= 6; ++k) weight_sum += static_cast<std::uint64_t>(w[k] * kWeightScale);
  const std::uint64_t target = static_cast<std::uint64_t>(left) << 32;
  const std::uint64_t n = std::max<std::uint64_t>(1, (target + weight_sum - 1) / weight_sum);
  for (int k = 1; k <= 6; ++k) {
    c[k] = static_cast<double>(n * static_cast<std::uint64_t>(w[k] * kWeightScale)) / kWeightScale;
  }
  for (int k = 1; k <= 6; ++k) c[k] = std::trunc(c[k]);
  double total = sum_of(c);
  if (total == 0) {
    if (w[d] != 0) {
      c[d] = 1;
    } else {
      int k;
      do {
        k = rng.random(6) + 1;
      } while (w[k] == 0);
      c[k] = 1;
    }
    total = 1;
  }
  long m = std::labs(std::lround(total - left));
  const int step = total > left ? -1 : 1;
  while (m > 0) {
    for (int k = 1; k <= 6 && m > 0; ++k) {
      if (c[k] != 0) {
        c[k] += step;
        --m;
      }
    }
  }
}

struct Growth {
  PlantSite site;
  SystemRandom& rng;
  int d;
  std::uint8_t host;
  std::uint8_t block;
  ClusterLog* log;

  void grow(int n, int x, int y, int z) {
    if (n <= 0) return;
    if (log != nullptr) {
      const std::uint8_t before = get_block(site.buffer, site.rx, site.rz, x, y, z);
      if (before != 255) log->push_back({x, y, z, before});
    }
    set_block(site.buffer, site.rx, site.rz, x, y, z, block);
    const int left = n - 1;
    if (left == 0) return;

    std::array<bool, 7> candidate{};
    int candidates = 0;
    int only = 0;
    for (int k = 1; k <= 6; ++k) {
      if (!may_enter(k, d, y)) continue;
      const std::uint8_t b = get_block(site.buffer, site.rx, site.rz, x + kDx[k], y + kDy[k], z + kDz[k]);
      if (b == host || b == block) {
        candidate[k] = true;
        ++candidates;
        only = k;
      }
    }
    if (candidates == 0) return;

    std::array<double, 7> w{};
    for (int k = 1; k <= 6; ++k) {
      if (candidate[k]) w[k] = rng.random();
    }
    std::array<double, 7> c{};
    if (candidates == 1 && w[only] == 0) {
      // A weight is exactly 0 only when the generator's state came out 0, and
      // the next draw never does, so all weights are 0 only for a lone
      // candidate. Both sharing rules would then loop for ever; it gets all
      // that is left, as a positive weight would.
      c[only] = left;
    } else {
      share_out(rng, d, left, candidates, w, c);
    }
    for (int k = 1; k <= 6; ++k) {
      if (!may_enter(k, d, y)) continue;
      grow(static_cast<int>(std::trunc(c[k])), x + kDx[k], y + kDy[k], z + kDz[k]);
    }
  }
};

}  // namespace

void grow_block_cluster(PlantSite site, SystemRandom& rng, int direction, std::uint8_t host, std::uint8_t block,
                        int count, int x, int y, int z, ClusterLog* log) {
  Growth{site, rng, direction, host, block, log}.grow(count, x, y, z);
}

void undo_cluster_writes(PlantSite site, const ClusterLog& log) {
  for (auto it = log.rbegin(); it != log.rend(); ++it) {
    set_block(site.buffer, site.rx, site.rz, it->x, it->y, it->z, it->before);
  }
}

}  // namespace ardoven

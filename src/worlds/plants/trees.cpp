/*
 * Grows cacti, oaks, birches, conifers and large branching oaks block by block in a region buffer.
 * Each plant function draws its measures from its own Rnd and finishes the tests that can refuse
 * the plant before its first write, so a false answer leaves the buffer unchanged. The order of
 * draws decides the shape: adding, dropping or moving one changes what a seed grows. Writes go
 * through set, which spares kept_block. The large oak first collects a list of leaf nodes, then
 * lays leaves, trunk and branches from it.
 */
#include "worlds/plants/trees.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "random/rnd.h"

namespace ardoven {

namespace {

constexpr std::uint8_t kAir = 0;
constexpr std::uint8_t kGrass = 2;
constexpr std::uint8_t kDirt = 3;
constexpr std::uint8_t kSand = 12;
constexpr std::uint8_t kLog = 17;
constexpr std::uint8_t kLeaves = 18;
constexpr std::uint8_t kSnow = 78;
constexpr std::uint8_t kCactus = 81;
constexpr int kConiferData = 1;
constexpr int kBirchData = 2;

std::uint8_t get(PlantSite s, int x, int y, int z) { return get_block(s.buffer, s.rx, s.rz, x, y, z); }
bool kept(PlantSite s, int x, int y, int z) {
  return s.kept_block >= 0 && get_block(s.buffer, s.rx, s.rz, x, y, z) == s.kept_block;
}
// A write refused because of kept_block is silent: the plant goes on growing around that block and
// still answers true.
void set(PlantSite s, int x, int y, int z, std::uint8_t id) {
  if (!kept(s, x, y, z)) set_block(s.buffer, s.rx, s.rz, x, y, z, id);
}
void set(PlantSite s, int x, int y, int z, std::uint8_t id, int data) {
  if (!kept(s, x, y, z)) set_block_data(s.buffer, s.rx, s.rz, x, y, z, id, data);
}

// Leaves and air make room for a tree; a position outside the buffer (255)
// never does.
bool is_free(std::uint8_t id) { return id == kAir || id == kLeaves; }
bool is_free_or_snow(std::uint8_t id) { return is_free(id) || id == kSnow; }
bool is_soil(std::uint8_t id) { return id == kGrass || id == kDirt; }

// Tries x + 1, x - 1, z + 1, z - 1 in that order and takes the first column with two air blocks
// over a block that is not air. A column outside the buffer reads 255 and fails the air tests.
// spawn_set is set even without a sink, so later trees sharing this SpawnSearch skip the search.
void spawn_search(PlantSite s, int x, int y, int z, SpawnSearch* spawn) {
  if (spawn == nullptr || spawn->spawn_set || y < spawn->min_spawn_y) return;
  const std::array<std::array<int, 2>, 4> candidates{{{x + 1, z}, {x - 1, z}, {x, z + 1}, {x, z - 1}}};
  for (const auto& c : candidates) {
    if (get(s, c[0], y - 1, c[1]) != kAir && get(s, c[0], y, c[1]) == kAir && get(s, c[0], y + 1, c[1]) == kAir) {
      if (spawn->sink != nullptr) {
        spawn->sink->post(kMsgSpawn, 1, c[0]);
        spawn->sink->post(kMsgSpawn, 2, y);
        spawn->sink->post(kMsgSpawn, 3, c[1]);
      }
      spawn->spawn_set = true;
      return;
    }
  }
}

// Room check of the conifers: every level from y to y + height + 1, of
// half-width 0 below the crown and `radius` from the crown up, must be free
// or snow and strictly between y 1 and 127.
bool conifer_room(PlantSite s, int x, int y, int z, int height, int bare, int radius) {
  for (int yy = y; yy <= y + height + 1; ++yy) {
    const int w = yy - y < bare ? 0 : radius;
    for (int dx = -w; dx <= w; ++dx) {
      for (int dz = -w; dz <= w; ++dz) {
        // These height limits are tighter than the callers' early range tests: a base at y 1 or a
        // top level at 127 passes there and is refused here.
        if (yy <= 1 || yy >= 127 || !is_free_or_snow(get(s, x + dx, yy, z + dz))) return false;
      }
    }
  }
  return true;
}

// One ring of conifer leaves, corners left out when w > 0.
void conifer_ring(PlantSite s, int x, int yy, int z, int w) {
  for (int dx = -w; dx <= w; ++dx) {
    for (int dz = -w; dz <= w; ++dz) {
      // At w = 0 the single position counts as its own corner, so without the w > 0 test the tip
      // would get no leaf. At w = 1 five of the nine positions remain.
      if (std::abs(dx) == w && std::abs(dz) == w && w > 0) continue;
      set(s, x + dx, yy, z + dz, kLeaves, kConiferData);
    }
  }
}

void conifer_trunk(PlantSite s, int x, int y, int z, int length) {
  for (int k = 0; k < length; ++k) {
    // Runs after the rings: leaves count as free, so the logs replace the ring centres. In the
    // reverse order the rings would overwrite the trunk.
    if (is_free_or_snow(get(s, x, y + k, z))) set(s, x, y + k, z, kLog, kConiferData);
  }
}

// ---- Big tree -------------------------------------------------------------

using Vec3 = std::array<int, 3>;

constexpr double kHeightAttenuation = 0.618;
constexpr double kBranchSlope = 0.381;
constexpr double kWidthScale = 1.0;
constexpr double kLeafDensity = 1.0;
// Number of leaf layers on a node, and also how far the topmost node lies below the height limit.
constexpr int kLeafDistanceLimit = 4;

// The axis with the largest absolute difference; ties keep the earlier axis.
int major_axis(const Vec3& diff) {
  int m = 0;
  for (int a = 1; a < 3; ++a) {
    if (std::abs(diff[a]) > std::abs(diff[m])) m = a;
  }
  return m;
}

// Walks from a to b along the major axis; -1 when every position holds air or
// leaves, else the distance walked to the first obstacle. The minor axes are
// truncated toward zero.
int line_check(PlantSite s, const Vec3& a, const Vec3& b) {
  const Vec3 diff{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const int m = major_axis(diff);
  if (diff[m] == 0) return -1;
  const int step = diff[m] > 0 ? 1 : -1;
  std::array<double, 3> ratio{};
  for (int axis = 0; axis < 3; ++axis) ratio[axis] = static_cast<double>(diff[axis]) / diff[m];
  for (int i = 0;; i += step) {
    Vec3 p{};
    for (int axis = 0; axis < 3; ++axis) {
      p[axis] = axis == m ? a[m] + i : static_cast<int>(std::trunc(a[axis] + i * ratio[axis]));
    }
    // The distance equals the number of free blocks before the obstacle, 0 when the start itself
    // is blocked. plant_big_tree uses it directly as a new height limit.
    if (!is_free(get(s, p[0], p[1], p[2]))) return std::abs(i);
    if (i == diff[m]) return -1;
  }
}

// Logs from a to b, the positions rounded to the nearest block.
void log_line(PlantSite s, const Vec3& a, const Vec3& b) {
  const Vec3 diff{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const int m = major_axis(diff);
  // A line whose ends coincide writes no log at all, not even one.
  if (diff[m] == 0) return;
  const int step = diff[m] > 0 ? 1 : -1;
  std::array<double, 3> ratio{};
  for (int axis = 0; axis < 3; ++axis) ratio[axis] = static_cast<double>(diff[axis]) / diff[m];
  for (int i = 0; i != diff[m] + step; i += step) {
    Vec3 p{};
    for (int axis = 0; axis < 3; ++axis) {
      // Halves go up: 9.5 becomes 10, where line_check truncates it to 9. The two walks can
      // therefore differ by one block on the minor axes.
      p[axis] = static_cast<int>(std::floor(a[axis] + i * ratio[axis] + 0.5));
    }
    set(s, p[0], p[1], p[2], kLog);
  }
}

// Crown radius of the layer at offset k above the base; negative below the
// crown.
double layer_size(int k, int height_limit) {
  if (k < height_limit * 0.3) return -1.618;
  // The crown is half as wide as a circle whose diameter is the height limit. For a limit of 10, k
  // = 5 gives 5 * 0.5 = 2.5, and k = 3 gives sqrt(25 - 4) * 0.5, about 2.29.
  const double half = height_limit / 2.0;
  const double a = half - k;
  double size = 0;
  if (a == 0) {
    size = half;
  } else if (std::abs(a) >= half) {
    size = 0;
  } else {
    size = std::sqrt(half * half - a * a);
  }
  return size * 0.5;
}

// A cluster of leaves on the large oak; pos is its lowest layer and the point where its branch
// ends.
struct LeafNode {
  Vec3 pos;
  int base;  // height on the trunk where the node's branch starts
};

std::vector<LeafNode> big_tree_nodes(PlantSite s, Rnd& rnd, int x, int y, int z, int height_limit, int height) {
  // Gives one attempt per layer up to a limit of 10 and two from 11 to 16: for 11, 1.382 + 0.716
  // is 2.098, cut to 2.
  int per_layer = static_cast<int>(1.382 + std::pow(kLeafDensity * height_limit / 13.0, 2.0));
  if (per_layer < 1) per_layer = 1;
  std::vector<LeafNode> nodes;
  // The top node sits on the trunk axis and needs no check, because plant_big_tree has already
  // found that column free.
  nodes.push_back({{x, y + height_limit - kLeafDistanceLimit, z}, y + height});
  for (int k = height_limit - kLeafDistanceLimit; k >= 0; --k) {
    const int ly = y + k - 1;
    const double size = layer_size(k, height_limit);
    if (size < 0) continue;
    for (int n = 0; n < per_layer; ++n) {
      // Both draws come before the checks, so a refused node still uses up two numbers, while a
      // layer below the crown uses none.
      const double dist = kWidthScale * size * (static_cast<double>(rnd.NextFloat()) + 0.328);
      const double angle = static_cast<double>(rnd.NextFloat()) * 2.0 * 3.14159;
      const int nx = static_cast<int>(std::trunc(dist * std::sin(angle) + x + 0.5));
      const int nz = static_cast<int>(std::trunc(dist * std::cos(angle) + z + 0.5));
      const Vec3 node{nx, ly, nz};
      if (line_check(s, node, {nx, ly + kLeafDistanceLimit, nz}) != -1) continue;
      const double reach = std::sqrt(std::pow(std::abs(x - nx), 2.0) + std::pow(std::abs(z - nz), 2.0)) * kBranchSlope;
      // A branch starts lower on the trunk the farther out its node is, but never above the trunk
      // top. A node at ly 75, 3 and 4 blocks away, has reach 5 * 0.381 = 1.905 and base 73.
      const int base = ly - reach > y + height ? y + height : static_cast<int>(std::trunc(ly - reach));
      if (line_check(s, {x, base, z}, node) == -1) nodes.push_back({node, base});
    }
  }
  return nodes;
}

void big_tree_leaves(PlantSite s, const LeafNode& node) {
  static constexpr std::array<double, kLeafDistanceLimit> kLeafSize{2, 3, 3, 2};
  for (int layer = 0; layer < kLeafDistanceLimit; ++layer) {
    const int ly = node.pos[1] + layer;
    const double size = kLeafSize[static_cast<std::size_t>(layer)];
    const int e = static_cast<int>(size + 0.618);
    for (int i = -e; i <= e; ++i) {
      for (int j = -e; j <= e; ++j) {
        // The half-block offset measures to the outer part of a block. Size 2 keeps a plus of 5
        // leaves, as (1, 1) gives 2.12; size 3 keeps a 5 by 5 square without its corners, as (2,
        // 1) gives 2.92 and (2, 2) gives 3.54.
        if (std::sqrt(std::pow(std::abs(i) + 0.5, 2.0) + std::pow(std::abs(j) + 0.5, 2.0)) > size) continue;
        const int bx = node.pos[0] + i;
        const int bz = node.pos[2] + j;
        if (is_free(get(s, bx, ly, bz))) set(s, bx, ly, bz, kLeaves);
      }
    }
  }
}

}  // namespace

bool plant_cactus(PlantSite s, int x, int y, int z, std::int64_t seed) {
  Rnd rnd(seed);
  const int inner = rnd.NextInt(3) + 1;
  // The nested draw favours short cacti: with even draws, heights 1, 2 and 3 come up in 11, 5 and
  // 2 of 18 cases.
  const int h = rnd.NextInt(inner) + 1;
  if (get(s, x, y - 1, z) != kSand) return false;
  for (int yy = y; yy < y + h; ++yy) {
    // A side outside the buffer reads 255 rather than air, so it refuses the cactus too.
    if (get(s, x, yy, z) != kAir || get(s, x + 1, yy, z) != kAir || get(s, x - 1, yy, z) != kAir ||
        get(s, x, yy, z + 1) != kAir || get(s, x, yy, z - 1) != kAir) {
      return false;
    }
  }
  for (int yy = y; yy < y + h; ++yy) set(s, x, yy, z, kCactus);
  return true;
}

bool plant_tree(PlantSite s, int x, int y, int z, std::int64_t seed, SpawnSearch* spawn, bool birch) {
  Rnd rnd(seed);
  const int h = rnd.NextInt(3) + 5;
  if (y < 0 || y + h + 1 > 127) return false;

  bool room = true;
  for (int yy = y; yy <= y + h + 1; ++yy) {
    const int w = yy == y ? 0 : (yy >= y + h - 1 ? 2 : 1);
    for (int dx = -w; dx <= w; ++dx) {
      for (int dz = -w; dz <= w; ++dz) {
        if (!is_free(get(s, x + dx, yy, z + dz))) room = false;
      }
    }
  }
  if (!room) return false;
  // This limit is one tighter than the early test: with h = 5, a base at y 121 passes that one and
  // is refused here, leaving 120 as the highest.
  if (!is_soil(get(s, x, y - 1, z)) || y >= 126 - h) return false;
  set(s, x, y - 1, z, kDirt);

  const int data = birch ? kBirchData : 0;
  for (int yy = y + h - 3; yy <= y + h; ++yy) {
    const int d = yy - (y + h);
    // From the bottom up d is -3, -2, -1, 0 and w is 2, 2, 1, 1: two wide layers under two narrow
    // ones. Rounding down instead would widen d = -3 and d = -1.
    const int w = 1 - d / 2;  // C++ division truncates toward zero
    for (int dx = -w; dx <= w; ++dx) {
      for (int dz = -w; dz <= w; ++dz) {
        // One draw per position, corner or not: the count per tree is fixed.
        const int t = rnd.NextInt(2);
        if (std::abs(dx) == w && std::abs(dz) == w && (t == 0 || d == 0)) continue;
        set(s, x + dx, yy, z + dz, kLeaves, data);
      }
    }
  }
  // The crown is written without looking at what is there, so the trunk has to follow it. The logs
  // end at y + h - 1, under the top leaf layer.
  for (int k = 0; k < h; ++k) {
    if (is_free(get(s, x, y + k, z))) set(s, x, y + k, z, kLog, data);
  }
  spawn_search(s, x, y, z, spawn);
  return true;
}

bool plant_pine(PlantSite s, int x, int y, int z, std::int64_t seed) {
  Rnd rnd(seed);
  const int height = rnd.NextInt(5) + 7;
  const int b = rnd.NextInt(2);
  const int bare = height - b - 3;
  const int radius = rnd.NextInt(b + 4) + 1;
  if (y < 1 || y + height + 1 > 127) return false;
  if (!conifer_room(s, x, y, z, height, bare, radius)) return false;
  if (!is_soil(get(s, x, y - 1, z))) return false;
  set(s, x, y - 1, z, kDirt);

  // Rings widen from the tip down to radius, then the lowest one shrinks by one. With height 8, b
  // 1 and radius 3 the widths are 0, 1, 2, 3, 2.
  int w = 0;
  for (int yy = y + height; yy >= y + bare; --yy) {
    conifer_ring(s, x, yy, z, w);
    if (w >= 1 && yy == y + bare + 1) {
      --w;
    } else if (w < radius) {
      ++w;
    }
  }
  conifer_trunk(s, x, y, z, height - 1);
  return true;
}

bool plant_spruce(PlantSite s, int x, int y, int z, std::int64_t seed) {
  Rnd rnd(seed);
  const int height = rnd.NextInt(4) + 6;
  const int bare = rnd.NextInt(2) + 1;
  const int crown = height - bare;
  const int radius = rnd.NextInt(2) + 2;
  if (y < 1 || y + height + 1 > 127) return false;
  if (!conifer_room(s, x, y, z, height, bare, radius)) return false;
  if (!is_soil(get(s, x, y - 1, z))) return false;
  set(s, x, y - 1, z, kDirt);

  // Widths grow to j, then fall back, to 0 the first time and to 1 afterwards, while j rises up to
  // radius. Starting at 0 with radius 2 they run 0, 1, 0, 1, 2, 1, 2.
  int w = rnd.NextInt(2);
  int j = 1;
  bool started = false;
  for (int k = 0; k <= crown; ++k) {
    conifer_ring(s, x, y + height - k, z, w);
    if (w >= j) {
      w = started ? 1 : 0;
      started = true;
      j = j + 1 > radius ? radius : j + 1;
    } else {
      ++w;
    }
  }
  const int cut = rnd.NextInt(3);
  conifer_trunk(s, x, y, z, height - cut);
  return true;
}

bool plant_big_tree(PlantSite s, int x, int y, int z, std::int64_t seed, SpawnSearch* spawn) {
  Rnd rnd(seed);
  int height_limit = rnd.NextInt(12) + 5;
  if (!is_soil(get(s, x, y - 1, z))) return false;
  // An obstacle at least 6 blocks up shortens the tree instead of refusing it: a limit of 14
  // blocked at y + 9 becomes 9, with a trunk height of 5.
  const int obstacle = line_check(s, {x, y, z}, {x, y + height_limit - 1, z});
  if (obstacle != -1) {
    if (obstacle < 6) return false;
    height_limit = obstacle;
  }
  const int height = static_cast<int>(height_limit * kHeightAttenuation);

  // Nodes are collected before anything is written, because the branch checks start in the trunk
  // column and its logs would not count as free.
  const std::vector<LeafNode> nodes = big_tree_nodes(s, rnd, x, y, z, height_limit, height);
  for (const LeafNode& node : nodes) big_tree_leaves(s, node);
  log_line(s, {x, y, z}, {x, y + height, z});
  for (const LeafNode& node : nodes) {
    // Branches starting in the lowest fifth get no logs, though their leaves stay: with a limit of
    // 10, base must be at least y + 2. The top node's line carries the trunk on into the crown,
    // from y + 9 to y + 12 at a limit of 16.
    if (node.base - y >= height_limit * 0.2) log_line(s, {x, node.base, z}, node.pos);
  }
  spawn_search(s, x, y, z, spawn);
  return true;
}

}  // namespace ardoven

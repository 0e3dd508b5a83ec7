/*
 * Cuts cave tunnels, rooms and ravines out of a chunk's block array. Generate visits the origin
 * chunks around the target, origin_paths supplies each one's recorded walks, and replay applies
 * them through carve_step. A walk is looked up in the carver's own slots, then in the shared
 * OriginWalks store, and is drawn by RecordOrigin and RecordTunnel when both miss. Recording takes
 * its random draws in a fixed sequence, so adding, dropping or reordering one changes the terrain
 * that follows from a seed.
 */
#include "terrain/map_gen_caves.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "terrain/world_chunk_manager.h"

namespace ardoven {

namespace {

struct SineTable {
  std::array<long double, 65536> values;
  SineTable() {
    for (int i = 0; i < 65536; ++i) {
      values[static_cast<std::size_t>(i)] =
          std::sin(static_cast<long double>(i) * 2 * std::numbers::pi_v<long double> / 65536);
    }
  }
};

// Filled when caves are first carved, not at program start: 65536 extended
// sines cost every command of the program some 20 ms of start-up otherwise,
// also those that never carve a cave.
const SineTable& sine_table() {
  // A function-local static is initialised once even when several threads arrive together; later
  // calls only read it.
  static const SineTable table;
  return table;
}

// Truncation of an extended value toward zero. The plain conversion makes
// the x87 switch its rounding mode twice per call; fisttp truncates directly.
#if defined(__x86_64__) && defined(__GNUC__)
inline std::int64_t trunc_to_int64(long double v) {
  std::int64_t r;
  // The instruction pops the x87 stack, which the st clobber tells the compiler; without it the
  // register stack would get out of step.
  asm("fisttpll %0" : "=m"(r) : "t"(v) : "st");
  return r;
}
#else
inline std::int64_t trunc_to_int64(long double v) { return static_cast<std::int64_t>(v); }
#endif

// Looks up the entry for an angle already scaled to table steps. Truncation is toward zero, so
// -1.5 becomes -1 and the mask turns that into entry 65535.
inline long double table_at(long double scaled) {
  // The mask also maps negative values into the table.
  return sine_table().values[static_cast<std::size_t>(trunc_to_int64(scaled) & 0xFFFF)];
}

constexpr std::uint8_t kAir = 0;
constexpr std::uint8_t kStone = 1;
constexpr std::uint8_t kGrass = 2;
constexpr std::uint8_t kDirt = 3;
constexpr std::uint8_t kFlowingWater = 8;
constexpr std::uint8_t kStillWater = 9;
constexpr std::uint8_t kFlowingLava = 10;

// These short decimals feed the yaw and the radius curve, so more exact values could shift a walk
// to other table entries.
constexpr long double kPi = 3.141593L;
constexpr long double kHalfPi = 1.570796L;

// The walker state that both carvers share.
struct Walker {
  long double x, y, z;
  // Angles in radians. The two changes carry over from step to step, which makes a tunnel bend
  // gradually.
  long double yaw, pitch;
  long double yaw_change = 0, pitch_change = 0;
};

// pv + (a - b) * c * factor with the three draws in this order.
inline long double wobble(Rnd& r, long double factor) {
  // Separate statements fix the draw order; inside one expression C++ leaves the order of the
  // operands open, and swapping a and b would flip the sign.
  const long double a = r.NextFloat();
  const long double b = r.NextFloat();
  const long double c = r.NextFloat();
  return (a - b) * c * factor;
}

// Advances about one block along the current direction: the cosine of the pitch shortens the
// horizontal part as the tunnel gets steeper.
inline void move(Walker& w) {
  const long double cos_pitch = TableCos(w.pitch);
  w.x += TableCos(w.yaw) * cos_pitch;
  w.y += TableSin(w.pitch);
  w.z += TableSin(w.yaw) * cos_pitch;
}

// Carves one step's ellipsoid into the chunk. Returns false when water on
// the box's shell (or in its top and bottom layers) made the step carve
// nothing. `inside(dx, dy, dz, ly)` decides each block.
template <class Inside>
bool carve_step(std::uint8_t* blocks, int cx, int cz, const TunnelPath::Step& w, WorldChunkManager* manager,
                std::uint8_t fixed_top_block, Inside inside) {
  const long double hr = w.hr;
  const long double vr = w.vr;
  // Floored, as the game does: at negative coordinates truncation would move
  // the box a block toward zero, and its water test would then look at other
  // blocks than the game's and carve or skip other steps.
  const auto floor_int = [](long double v) { return static_cast<int>(std::floor(v)); };
  // Bounds are local to the chunk, with the upper ones exclusive. For cx = 1, w.x = 20.5 and hr =
  // 3, x0 is 17 - 16 - 1 = 0 and x1 is 23 - 16 + 1 = 8, so columns 0 to 7 are visited.
  int x0 = floor_int(w.x - hr) - cx * 16 - 1;
  int x1 = floor_int(w.x + hr) - cx * 16 + 1;
  int y0 = floor_int(w.y - vr) - 1;
  int y1 = floor_int(w.y + vr) + 1;
  int z0 = floor_int(w.z - hr) - cz * 16 - 1;
  int z1 = floor_int(w.z + hr) - cz * 16 + 1;
  if (x0 < 0) x0 = 0;
  if (x1 > 16) x1 = 16;
  // Carving touches ly + 1 and may replace the block at ly, so the limits 1 and 120 confine writes
  // to heights 1 to 120 and leave layer 0 alone.
  if (y0 < 1) y0 = 1;
  if (y1 > 120) y1 = 120;
  if (z0 < 0) z0 = 0;
  if (z1 > 16) z1 = 16;

  // Water test: the box's side columns top to bottom, the inner columns only
  // in the layers just above and below the box.
  for (int lx = x0; lx < x1; ++lx) {
    for (int lz = z0; lz < z1; ++lz) {
      // The shell is that of the clamped box, so a box cut off at the chunk border has its side
      // there and water in the neighbour chunk is not seen.
      const bool inner = lx != x0 && lx != x1 - 1 && lz != z0 && lz != z1 - 1;
      for (int ly = y1 + 1; ly >= y0 - 1; --ly) {
        if (ly < 0 || ly >= 128) continue;
        const std::uint8_t b = blocks[lx * 2048 + lz * 128 + ly];
        if (b == kFlowingWater || b == kStillWater) return false;
        // Jumps over the middle of an inner column. With y0 = 10 and y1 = 20 it tests 21, sets ly
        // to 10, and the loop's decrement leads to 9 as the last test.
        if (inner && ly != y0 - 1) ly = y0;
      }
    }
  }

  for (int lx = x0; lx < x1; ++lx) {
    // Distance from the block's centre to the walker in units of the radius, so the inside tests
    // can compare against a unit sphere.
    const long double dx = (static_cast<long double>(cx * 16 + lx) + 0.5L - w.x) / hr;
    for (int lz = z0; lz < z1; ++lz) {
      const long double dz = (static_cast<long double>(cz * 16 + lz) + 0.5L - w.z) / hr;
      if (dx * dx + dz * dz >= 1.0L) continue;
      // Remembers grass met on the way down this column, so the scan has to run from top to
      // bottom.
      bool grass = false;
      // The block examined for ly is the one at ly + 1.
      std::uint8_t* column = blocks + lx * 2048 + lz * 128;
      for (int ly = y1 - 1; ly >= y0; --ly) {
        const long double dy = (static_cast<long double>(ly) + 0.5L - w.y) / vr;
        if (!inside(dx, dy, dz, ly)) continue;
        std::uint8_t& b = column[ly + 1];
        if (b == kGrass) grass = true;
        if (b == kStone || b == kGrass || b == kDirt) {
          // The block changed is at ly + 1, so carved blocks up to height 10 become lava and those
          // from 11 upward become air.
          b = ly < 10 ? kFlowingLava : kAir;
          // Gives the newly exposed dirt a surface. With grass at 64 and dirt at 63, the pass for
          // ly = 63 clears 64 and replaces 63. The next pass tests that replacement, and carves it
          // only if it is stone, grass or dirt.
          if (grass && column[ly] == kDirt) {
            column[ly] = manager ? manager->GetBiomeAt(cx * 16 + lx, cz * 16 + lz).top_block : fixed_top_block;
          }
        }
      }
    }
  }
  // True means that no water was met, even if the box was empty or no block changed; a room ends
  // on it either way.
  return true;
}

inline bool out_of_reach(const TunnelPath::Step& w, long double centre_x, long double centre_z, int step, int length,
                         long double width) {
  // Compares squares: with width 2 the reach is 20, and with 30 steps left the walk is given up
  // once the squared distance exceeds 400 + 900 = 1300, about 36 blocks. That is less than 20 +
  // 30, so this test helps decide what gets carved and is not a mere shortcut.
  const long double dx = w.x - centre_x;
  const long double dz = w.z - centre_z;
  const long double remaining = static_cast<long double>(length - step);
  const long double reach = width + 2 + 16;
  return dx * dx + dz * dz - remaining * remaining > reach * reach;
}

inline bool box_misses_chunk(const TunnelPath::Step& w, long double centre_x, long double centre_z) {
  const long double hr = w.hr;
  return w.x < centre_x - 16 - hr * 2 || w.z < centre_z - 16 - hr * 2 || w.x > centre_x + 16 + hr * 2 ||
         w.z > centre_z + 16 + hr * 2;
}

// Length of a tunnel started with length <= 0, and the start step of a
// single room (start -1).
inline void fix_length(Rnd& r, TunnelStart& t, bool& single) {
  // m is 8 * 16 - 16 = 112, and a draw below 28 is taken off it. A given length consumes no draw,
  // which keeps the stream of a branch different from that of a fresh tunnel.
  if (t.length <= 0) {
    const int m = MapGenBase::kRange * 16 - 16;
    t.length = m - r.NextInt(m / 4);
  }
  single = false;
  // A room begins halfway, where the sine in the radius formula peaks, so its radius is about 1.5
  // plus the width.
  if (t.start == -1) {
    t.start = t.length / 2;
    single = true;
  }
}

// Expects fix_length to have run, since it copies the final start and length. The reserve is
// clamped because a negative difference would turn into a huge size.
inline TunnelPath begin_path(const TunnelStart& t, bool single) {
  TunnelPath path;
  path.start = t.start;
  path.length = t.length;
  path.width = t.width;
  path.single = single;
  path.steps.reserve(static_cast<std::size_t>(std::max(t.length - t.start, 0)));
  return path;
}

// Sets the reach bounds of a finished path: a step can carve only for
// chunk centres within 16 + 2 * hr of it (see box_misses_chunk).
void set_reach(TunnelPath& path) {
  // Starting from inverted infinite bounds, a path without steps keeps an empty range and replay
  // rejects it for every chunk.
  long double x0 = std::numeric_limits<long double>::infinity();
  long double x1 = -x0, z0 = x0, z1 = -x0;
  for (const TunnelPath::Step& w : path.steps) {
    const long double margin = 16 + w.hr * 2 + 1;
    x0 = std::min(x0, w.x - margin);
    x1 = std::max(x1, w.x + margin);
    z0 = std::min(z0, w.z - margin);
    z1 = std::max(z1, w.z + margin);
  }
  // The children's bounds are already final, because the RecordTunnel call that made each child
  // set them before returning.
  for (const TunnelPath& child : path.children) {
    x0 = std::min(x0, child.reach_x0);
    x1 = std::max(x1, child.reach_x1);
    z0 = std::min(z0, child.reach_z0);
    z1 = std::max(z1, child.reach_z1);
  }
  path.reach_x0 = x0;
  path.reach_x1 = x1;
  path.reach_z0 = z0;
  path.reach_z1 = z1;
}

// Packs oz into the high half and ox into the low half. Going through 32-bit unsigned stops a
// negative ox from spilling its sign into oz: (-1, 2) gives 0x00000002FFFFFFFF.
inline std::int64_t origin_key(int ox, int oz) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(oz)) << 32) |
                                   static_cast<std::uint32_t>(ox));
}

}  // namespace

long double TableSin(long double a) { return table_at(a * 10430.38L); }
// A quarter turn is 16384 entries, so the cosine reads the sine table that far ahead.
long double TableCos(long double a) { return table_at(a * 10430.38L + 16384); }

// The caller must hold mutex_. Keys do not contain the seed, so both generations are dropped when
// it changes; walks still held by a carver live on through their pointers.
void OriginWalks::use_seed(std::int64_t map_seed) {
  if (seed_known_ && seed_ == map_seed) return;
  recent_.clear();
  older_.clear();
  seed_ = map_seed;
  seed_known_ = true;
}

// A hit in the older generation is moved to the recent one, so origins in steady use survive the
// next turnover.
OriginWalks::Walks OriginWalks::find(std::int64_t map_seed, std::int64_t key) {
  std::lock_guard lock(mutex_);
  use_seed(map_seed);
  if (auto it = recent_.find(key); it != recent_.end()) return it->second;
  auto it = older_.find(key);
  if (it == older_.end()) return nullptr;
  // The pointer is taken out before the exchange below, which may discard the whole older
  // generation.
  Walks w = std::move(it->second);
  older_.erase(it);
  if (recent_.size() >= generation_size_) older_ = std::exchange(recent_, {});
  recent_[key] = w;
  return w;
}

// The shared object is built before locking to keep the critical section short. Both maps are then
// checked again, since another thread may have stored the key after this caller's find missed.
OriginWalks::Walks OriginWalks::keep(std::int64_t map_seed, std::int64_t key, std::vector<TunnelPath> walks) {
  auto made = std::make_shared<const std::vector<TunnelPath>>(std::move(walks));
  std::lock_guard lock(mutex_);
  use_seed(map_seed);
  if (auto it = recent_.find(key); it != recent_.end()) return it->second;
  if (auto it = older_.find(key); it != older_.end()) return it->second;
  if (recent_.size() >= generation_size_) older_ = std::exchange(recent_, {});
  recent_[key] = made;
  return made;
}

// Returns a reference into the walks held by the near slot, so the next call that refills the slot
// may end its life.
const std::vector<TunnelPath>& MapGenBase::origin_paths(int ox, int oz, std::int64_t map_seed) {
  if (!seed_known_ || cached_seed_ != map_seed) {
    rnd_.SetSeed(map_seed);
    seed_a_ = static_cast<std::uint64_t>(rnd_.NextLong());
    seed_b_ = static_cast<std::uint64_t>(rnd_.NextLong());
    cached_seed_ = map_seed;
    seed_known_ = true;
    // Slots are keyed by position alone, so a new seed has to empty them. This also allocates them
    // on first use.
    near_.assign(static_cast<std::size_t>(kNearSide) * kNearSide, NearOrigin{});
  }
  const std::int64_t key = origin_key(ox, oz);
  // The mask works for negative positions too: -1 goes to 31. The 17 neighbouring origins per axis
  // get distinct slots, while origins 32 apart share one, hence the key comparison.
  NearOrigin& near = near_[static_cast<std::size_t>((ox & (kNearSide - 1)) * kNearSide + (oz & (kNearSide - 1)))];
  if (near.walks && near.key == key) return *near.walks;
  OriginWalks::Walks walks = walks_->find(map_seed, key);
  if (!walks) {
    // Sign extension followed by unsigned arithmetic lets the products wrap with defined results.
    const std::uint64_t s = (static_cast<std::uint64_t>(static_cast<std::int64_t>(ox)) * seed_a_) ^
                            (static_cast<std::uint64_t>(static_cast<std::int64_t>(oz)) * seed_b_) ^
                            static_cast<std::uint64_t>(map_seed);
    // RecordOrigin continues from this state, so nothing may draw from rnd_ in between.
    rnd_.SetSeed(static_cast<std::int64_t>(s));
    std::vector<TunnelPath> paths;
    RecordOrigin(ox, oz, paths);
    walks = walks_->keep(map_seed, key, std::move(paths));
  }
  near.key = key;
  near.walks = std::move(walks);
  return *near.walks;
}

void MapGenBase::Generate(int cx, int cz, std::uint8_t* blocks, std::int64_t map_seed) {
  // Visits 17 x 17 = 289 origins. A later tunnel works on the blocks an earlier one left, so the
  // loop order is part of the result.
  for (int ox = cx - kRange; ox <= cx + kRange; ++ox) {
    for (int oz = cz - kRange; oz <= cz + kRange; ++oz) {
      for (const TunnelPath& path : origin_paths(ox, oz, map_seed)) replay(path, cx, cz, blocks);
    }
  }
}

// Records the walk afresh and bypasses both caches.
void MapGenBase::CarveTunnel(std::int64_t seed, int cx, int cz, std::uint8_t* blocks, const TunnelStart& t) {
  replay(RecordTunnel(seed, t), cx, cz, blocks);
}

// The chunk-dependent part of a walk: where the tunnel stops for this chunk
// and what it carves in it.
void MapGenBase::replay(const TunnelPath& path, int cx, int cz, std::uint8_t* blocks) {
  const long double centre_x = cx * 16 + 8;
  const long double centre_z = cz * 16 + 8;
  if (centre_x < path.reach_x0 || centre_x > path.reach_x1 || centre_z < path.reach_z0 || centre_z > path.reach_z1) {
    return;
  }
  const std::size_t n = path.steps.size();
  for (std::size_t k = 0; k < n; ++k) {
    const TunnelPath::Step& w = path.steps[k];
    // The splitting step carves nothing itself; the branches take over from it. They are reached
    // only if no earlier step ended the walk as out of reach.
    if (path.branches && k + 1 == n) {
      for (const TunnelPath& child : path.children) replay(child, cx, cz, blocks);
      return;
    }
    // Comes before the reach test, so a skipped step cannot end the walk.
    if (w.skipped) continue;
    const int step = path.start + static_cast<int>(k);
    if (out_of_reach(w, centre_x, centre_z, step, path.length, path.width)) return;
    if (box_misses_chunk(w, centre_x, centre_z)) continue;
    bool carved;
    // A larger width factor narrows the cut at that height: a factor of 4 halves the radius.
    // Dividing by 6 weakens the vertical term, so the walls stay steep and the box largely sets
    // floor and ceiling.
    if (path.ravine) {
      const long double* widths = path.widths.data();
      carved = carve_step(blocks, cx, cz, w, manager_, fixed_top_block_,
                          [widths](long double dx, long double dy, long double dz, int ly) {
                            return (dx * dx + dz * dz) * widths[ly] + dy * dy / 6 < 1.0L;
                          });
    } else {
      carved = carve_step(blocks, cx, cz, w, manager_, fixed_top_block_,
                          [](long double dx, long double dy, long double dz, int) {
                            // Leaving out the part below -0.7 gives tunnels a flat floor.
                            return dy > -0.7L && dx * dx + dy * dy + dz * dz < 1.0L;
                          });
    }
    // A room ends after the one step that reached the carving.
    if (carved && path.single) break;
  }
}

void MapGenCaves::RecordOrigin(int ox, int oz, std::vector<TunnelPath>& out) {
  Rnd& r = rnd_;
  // Three nested draws, innermost first, favour small counts.
  int n = r.NextInt(r.NextInt(r.NextInt(40) + 1) + 1);
  // Drawn after the count, which is then discarded for about 14 of 15 origins.
  if (r.NextInt(15) != 0) n = 0;
  for (int i = 0; i < n; ++i) {
    const long double x = ox * 16 + r.NextInt(16);
    // The upper limit is itself drawn, which makes low starts more frequent.
    const long double y = r.NextInt(r.NextInt(120) + 8);
    const long double z = oz * 16 + r.NextInt(16);
    int tunnels = 1;
    if (r.NextInt(4) == 0) {
      const std::int64_t seed = r.NextLong();
      const long double width = 1 + static_cast<long double>(r.NextFloat()) * 6;
      // One start in four gets a room. Start and length of -1 make fix_length choose the length
      // and the halfway start, and the scale of 0.5 makes the room half as high as it is wide.
      out.push_back(RecordTunnel(seed, {x, y, z, width, 0, 0, -1, -1, 0.5L}));
      tunnels = 1 + r.NextInt(4);
    }
    for (int t = 0; t < tunnels; ++t) {
      const long double yaw = static_cast<long double>(r.NextFloat()) * kPi * 2;
      // The pitch lies within 0.125 either way, so tunnels start out nearly level.
      const long double pitch = (static_cast<long double>(r.NextFloat()) - 0.5L) * 2 / 8;
      const long double doubled = static_cast<long double>(r.NextFloat()) * 2;
      long double width = doubled + static_cast<long double>(r.NextFloat());
      // One tunnel in ten is widened, by a factor between 1 and 4.
      if (r.NextInt(10) == 0) {
        const long double f1 = r.NextFloat();
        const long double f2 = r.NextFloat();
        width = width * (f1 * f2 * 3 + 1);
      }
      const std::int64_t seed = r.NextLong();
      out.push_back(RecordTunnel(seed, {x, y, z, width, yaw, pitch, 0, 0, 1.0L}));
    }
  }
}

// Draws from a generator of its own, so the number of steps walked here does not disturb the
// origin's stream.
TunnelPath MapGenCaves::RecordTunnel(std::int64_t seed, TunnelStart t) {
  Rnd r(seed);
  bool single = false;
  fix_length(r, t, single);
  // For a length of 100 the split falls between steps 25 and 74. Rooms consume this draw and the
  // next as well.
  const int branch_at = r.NextInt(t.length / 2) + t.length / 4;
  const bool steep = r.NextInt(6) == 0;
  TunnelPath path = begin_path(t, single);
  Walker w{t.x, t.y, t.z, t.yaw, t.pitch};

  for (int step = t.start; step < t.length; ++step) {
    // The radius is about 1.5 at both ends and 1.5 plus the width in the middle.
    const long double hr = 1.5L + TableSin(step * kPi / t.length) * t.width * 1;
    const long double vr = hr * t.vertical_scale;
    // Moves with the old angles; the changes below take effect from the next step.
    move(w);
    w.pitch = w.pitch * (steep ? 0.92L : 0.7L);
    w.pitch = w.pitch + w.pitch_change * 0.1L;
    w.yaw = w.yaw + w.yaw_change * 0.1L;
    w.pitch_change = w.pitch_change * 0.9L;
    w.yaw_change = w.yaw_change * 0.75L;
    w.pitch_change = w.pitch_change + wobble(r, 2);
    w.yaw_change = w.yaw_change + wobble(r, 4);
    path.steps.push_back({w.x, w.y, w.z, hr, vr, false});

    // Tested after the step is stored, because replay expects the split to be the last one.
    // Branches are at most 1 wide, so they do not split again.
    if (!single && step == branch_at && t.width > 1 && t.length > 0) {
      path.branches = true;
      for (const long double turn : {-kHalfPi, kHalfPi}) {
        const std::int64_t branch_seed = r.NextLong();
        const long double width = static_cast<long double>(r.NextFloat()) * 0.5L + 0.5L;
        // A branch keeps the parent's step number and length, so it continues the same taper and
        // ends where the parent would have.
        path.children.push_back(
            RecordTunnel(branch_seed, {w.x, w.y, w.z, width, w.yaw + turn, w.pitch / 3, step, t.length, 1.0L}));
      }
      break;
    }
    // The step stays in the list, so that its index plus the start still gives the step number.
    if (!single && r.NextInt(4) == 0) path.steps.back().skipped = true;
  }
  set_reach(path);
  return path;
}

// One origin in 50 starts a ravine, with a centre height from 20 to 66, twice a cave's usual
// width, and a vertical radius three times the horizontal one before jitter.
void MapGenRavine::RecordOrigin(int ox, int oz, std::vector<TunnelPath>& out) {
  Rnd& r = rnd_;
  if (r.NextInt(50) != 0) return;
  const long double x = ox * 16 + r.NextInt(16);
  const long double y = r.NextInt(r.NextInt(40) + 8) + 20;
  const long double z = oz * 16 + r.NextInt(16);
  const long double yaw = static_cast<long double>(r.NextFloat()) * kPi * 2;
  const long double pitch = (static_cast<long double>(r.NextFloat()) - 0.5L) * 2 / 8;
  const long double doubled = static_cast<long double>(r.NextFloat()) * 2;
  const long double width = (doubled + static_cast<long double>(r.NextFloat())) * 2;
  const std::int64_t seed = r.NextLong();
  out.push_back(RecordTunnel(seed, {x, y, z, width, yaw, pitch, 0, 0, 3.0L}));
}

TunnelPath MapGenRavine::RecordTunnel(std::int64_t seed, TunnelStart t) {
  Rnd r(seed);
  bool single = false;
  fix_length(r, t, single);
  TunnelPath path = begin_path(t, single);
  path.ravine = true;
  path.widths.resize(128);
  long double radius = 1;
  for (int i = 0; i < 128; ++i) {
    // The radius is kept until a one-in-three draw replaces it, so neighbouring layers often share
    // a width and form ledges. Layer 0 takes a radius without that draw.
    if (i == 0 || r.NextInt(3) == 0) {
      const long double f1 = r.NextFloat();
      const long double f2 = r.NextFloat();
      radius = 1 + f1 * f2 * 1;
    }
    // Stored squared because replay multiplies it with squared distances.
    path.widths[static_cast<std::size_t>(i)] = radius * radius;
  }
  Walker w{t.x, t.y, t.z, t.yaw, t.pitch};

  for (int step = t.start; step < t.length; ++step) {
    long double hr = 1.5L + TableSin(step * kPi / t.length) * t.width * 1;
    // The vertical radius is taken before the jitter; each gets its own draw.
    long double vr = hr * t.vertical_scale;
    // Each radius shrinks to between 75 and 100 percent, the horizontal one drawn first.
    hr = hr * (static_cast<long double>(r.NextFloat()) * 0.25L + 0.75L);
    vr = vr * (static_cast<long double>(r.NextFloat()) * 0.25L + 0.75L);
    move(w);
    w.pitch = w.pitch * 0.7L;
    // Smaller factors than in caves make a ravine run straighter.
    w.pitch = w.pitch + w.pitch_change * 0.05L;
    w.yaw = w.yaw + w.yaw_change * 0.05L;
    w.pitch_change = w.pitch_change * 0.8L;
    w.yaw_change = w.yaw_change * 0.5L;
    w.pitch_change = w.pitch_change + wobble(r, 2);
    w.yaw_change = w.yaw_change + wobble(r, 4);
    path.steps.push_back({w.x, w.y, w.z, hr, vr, false});
    if (!single && r.NextInt(4) == 0) path.steps.back().skipped = true;
  }
  set_reach(path);
  return path;
}

}  // namespace ardoven

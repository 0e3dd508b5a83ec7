#include "job/lighting.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "job/block_sets.h"

namespace ardoven {
namespace {

// Block classes, one table lookup per block.
enum : std::uint8_t {
  kTransparent = 1,  // light passes
  kDimming = 2,      // water and ice: transparent, but take light down by 3
  kHeight = 4,       // counts for the height map: opaque, dimming or leaves
};

constexpr std::array<std::uint8_t, 256> kClass = [] {
  std::array<std::uint8_t, 256> c{};
  for (int id = 0; id < 256; ++id) {
    const auto b = static_cast<std::uint8_t>(id);
    std::uint8_t k = 0;
    if (transparent_blocks.contains(b)) k |= kTransparent;
    if (light_dimming_blocks.contains(b)) k |= kDimming;
    if (!transparent_blocks.contains(b) || light_dimming_blocks.contains(b) || id == 18) k |= kHeight;
    c[static_cast<std::size_t>(id)] = k;
  }
  return c;
}();

inline bool transparent(std::uint8_t id) { return kClass[id] & kTransparent; }
inline bool dimming(std::uint8_t id) { return kClass[id] & kDimming; }

constexpr int kBufferBlocks = kBufferChunks * 16;  // buffer width in blocks (576)
constexpr int kChunkCount = kBufferChunks * kBufferChunks;
constexpr int kXStep = 2048;
constexpr int kZStep = 128;
constexpr int kNoLight = 128;  // "no lit block in this column"

// The chunks a lighting pass processes: the in-map window plus one margin
// chunk on every side. Kept within 1..34 so that every neighbour chunk of a
// processed chunk exists in the buffer.
struct Window {
  int i_first, i_last, j_first, j_last;

  Window(int x_first, int z_first, int z_last, int x_last)
      : i_first(std::max(x_first + 1, 1)),
        i_last(std::min(x_last + 3, kBufferChunks - 2)),
        j_first(std::max(z_first + 1, 1)),
        j_last(std::min(z_last + 3, kBufferChunks - 2)) {}
  bool empty() const { return i_first > i_last || j_first > j_last; }
  bool contains(int i, int j) const { return i >= i_first && i <= i_last && j >= j_first && j <= j_last; }
};

// Raw array pointers of every buffer chunk, so that neighbour lookups across
// chunk edges are one table read. Light values are packed two to a byte (see
// get_nibble).
struct ChunkTable {
  std::array<std::uint8_t*, kChunkCount> blocks;
  std::array<std::uint8_t*, kChunkCount> light;

  ChunkTable(RegionBuffer& buf, bool sky) {
    for (int i = 0; i < kBufferChunks; ++i) {
      for (int j = 0; j < kBufferChunks; ++j) {
        Chunk& ch = buf.at(i, j);
        blocks[static_cast<std::size_t>(i * kBufferChunks + j)] = ch.blocks;
        light[static_cast<std::size_t>(i * kBufferChunks + j)] = sky ? ch.sky_light_nibbles : ch.block_light_nibbles;
      }
    }
  }

  int light_at(int c, int li) const { return get_nibble(light[static_cast<std::size_t>(c)], li); }
  void set_light(int c, int li, int v) const { set_nibble(light[static_cast<std::size_t>(c)], li, v); }
  std::uint8_t block_at(int c, int li) const { return blocks[static_cast<std::size_t>(c)][li]; }
};

// A block of the buffer: chunk number c = i * 36 + j and index in the chunk.
struct Pos {
  int c;
  int li;
};

// The neighbour in direction d (0 y+1, 1 y-1, 2 x-1, 3 x+1, 4 z+1, 5 z-1),
// the order in which the block-light flood visits them. Returns false when
// there is none (above y 127 or below y 0). Chunk edges step into the
// adjacent buffer chunk.
inline bool neighbour(Pos p, int d, Pos& n) {
  const int y = p.li & 127;
  switch (d) {
    case 0:
      if (y == 127) return false;
      n = {p.c, p.li + 1};
      return true;
    case 1:
      if (y == 0) return false;
      n = {p.c, p.li - 1};
      return true;
    case 2:
      n = (p.li >> 11) == 0 ? Pos{p.c - kBufferChunks, p.li + 15 * kXStep} : Pos{p.c, p.li - kXStep};
      return true;
    case 3:
      n = (p.li >> 11) == 15 ? Pos{p.c + kBufferChunks, p.li - 15 * kXStep} : Pos{p.c, p.li + kXStep};
      return true;
    case 4:
      n = ((p.li >> 7) & 15) == 15 ? Pos{p.c + 1, p.li - 15 * kZStep} : Pos{p.c, p.li + kZStep};
      return true;
    default:
      n = ((p.li >> 7) & 15) == 0 ? Pos{p.c - 1, p.li + 15 * kZStep} : Pos{p.c, p.li - kZStep};
      return true;
  }
}

inline std::uint32_t pack(Pos p) { return static_cast<std::uint32_t>(p.c) << 15 | static_cast<std::uint32_t>(p.li); }
inline Pos unpack(std::uint32_t v) { return {static_cast<int>(v >> 15), static_cast<int>(v & 32767)}; }

inline std::size_t column_slot(int gx, int gz) { return static_cast<std::size_t>(gx * kBufferBlocks + gz); }

inline std::uint64_t load64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Top layer and downward pass of one column: writes all 128 sky-light values
// (the column's 64 bytes at s, value y at nibble y), returns the height and
// the two column marks.
inline int light_column(const std::uint8_t* b, std::uint8_t* s, std::uint8_t& top15, std::uint8_t& litlo) {
  if (!transparent(b[127])) {
    // Nothing below an opaque top block sees the sky directly.
    std::memset(s, 0, 64);
    top15 = kNoLight;
    litlo = kNoLight;
    return 127;
  }
  // Skip the air above the ground eight blocks at a time.
  int y = 126;
  while (y >= 7 && load64(b + y - 7) == 0) y -= 8;
  while (y >= 0 && b[y] == 0) --y;

  int h = y;
  while (h >= 0 && !(kClass[b[h]] & kHeight)) --h;

  // Full light passes straight down through plain transparent blocks
  // (leaves included).
  int r = y;
  while (r >= 0 && (kClass[b[r]] & (kTransparent | kDimming)) == kTransparent) --r;
  fill_nibbles(s, r + 1, 127 - r, 15);
  top15 = static_cast<std::uint8_t>(r + 1);
  litlo = top15;

  // Water and ice under the run take 3 per block; whatever follows them
  // gets nothing from above.
  int level = 15;
  while (r >= 0 && dimming(b[r])) {
    level = level > 3 ? level - 3 : 0;
    set_nibble(s, r, level);
    if (level > 0) litlo = static_cast<std::uint8_t>(r);
    --r;
  }
  if (r >= 0) fill_nibbles(s, 0, r + 1, 0);
  return h + 1;
}

// Highest neighbour sky light of block p minus one (the below-world neighbour
// counts as 0).
inline int best_neighbour(const ChunkTable& t, Pos p) {
  const std::uint8_t* s = t.light[static_cast<std::size_t>(p.c)];
  const int y = p.li & 127;
  int m = get_nibble(s, p.li + 1);
  if (y > 0) m = std::max<int>(m, get_nibble(s, p.li - 1));
  for (int d = 2; d < 6; ++d) {
    Pos n;
    neighbour(p, d, n);
    m = std::max(m, t.light_at(n.c, n.li));
  }
  return m - 1;
}

}  // namespace

// Sky light is defined by repeated forward and backward sweeps that raise
// each transparent block to the best of its neighbours minus one (minus
// three into water and ice) until nothing changes. Raising only ever
// increases values and each raise depends monotonically on the neighbours,
// so the sweeps end at the least such fixed point above the downward pass,
// whatever the visiting order. That fixed point is computed here directly:
// only blocks next to lit blocks are examined, then raised blocks are
// propagated from the highest level down (a bucket queue), so each block is
// settled once instead of once per sweep.
//
// A raise that finds its level's queue full only marks the block's column;
// when its level comes, every block of a marked column that holds that level
// spreads. Spreading from any block at its current value is one of the
// sweeps' raises, so it never passes the fixed point, and every raised block
// still spreads at its final level: the result is the same.
SkyScratch::SkyScratch(std::size_t limit)
    : top15(static_cast<std::size_t>(kBufferBlocks * kBufferBlocks)),
      litlo(static_cast<std::size_t>(kBufferBlocks * kBufferBlocks)),
      queue_limit(limit),
      overflow(static_cast<std::size_t>(kBufferBlocks * kBufferBlocks)) {}

SkyLightPass::SkyLightPass(RegionBuffer& buf, int x_first, int z_first, int z_last, int x_last, SkyScratch& scratch)
    : buf_(buf), x_first_(x_first), z_first_(z_first), z_last_(z_last), x_last_(x_last), scratch_(scratch) {
  std::fill(scratch.top15.begin(), scratch.top15.end(), kNoLight);
  std::fill(scratch.litlo.begin(), scratch.litlo.end(), kNoLight);
}

void SkyLightPass::columns(int line_first, int line_last) {
  const Window w(x_first_, z_first_, z_last_, x_last_);
  RegionBuffer& buf = buf_;
  SkyScratch& scratch = scratch_;
  for (int i = line_first; i <= line_last; ++i) {
    for (int j = 0; j < kBufferChunks; ++j) {
      Chunk& ch = buf.at(i, j);
      std::memset(ch.height_map, 0, kHeightMapSize);
      if (!w.contains(i, j)) std::memset(ch.sky_light_nibbles, 0, kChunkNibbleBytes);
    }
  }
  if (w.empty()) return;

  // Top layer and downward pass.
  for (int i = std::max(w.i_first, line_first); i <= std::min(w.i_last, line_last); ++i) {
    for (int j = w.j_first; j <= w.j_last; ++j) {
      Chunk& ch = buf.at(i, j);
      // x outer, z inner: columns in memory order.
      for (int x = 0; x < 16; ++x) {
        for (int z = 0; z < 16; ++z) {
          const int base = x * kXStep + z * kZStep;
          const std::size_t slot = column_slot(i * 16 + x, j * 16 + z);
          const int h =
              light_column(ch.blocks + base, ch.sky_light_nibbles + base / 2, scratch.top15[slot], scratch.litlo[slot]);
          ch.height_map[z * 16 + x] = static_cast<std::uint8_t>(h);
        }
      }
    }
  }
}

void SkyLightPass::spread() {
  const Window w(x_first_, z_first_, z_last_, x_last_);
  if (w.empty()) return;
  SkyScratch& scratch = scratch_;
  const ChunkTable t(buf_, true);

  auto& buckets = scratch.buckets;
  for (auto& b : buckets) b.clear();
  for (auto& m : scratch.overflow_chunks) m.reset();
  // Queues a block just raised to `level`, or marks its column.
  auto queue = [&](Pos p, int level) {
    if (level < 2) return;
    auto& bucket = buckets[static_cast<std::size_t>(level)];
    if (bucket.size() < scratch.queue_limit) {
      bucket.push_back(pack(p));
      return;
    }
    const int i = p.c / kBufferChunks, j = p.c % kBufferChunks;
    scratch.overflow[column_slot(i * 16 + (p.li >> 11), j * 16 + ((p.li >> 7) & 15))] |=
        static_cast<std::uint16_t>(1u << level);
    scratch.overflow_chunks[static_cast<std::size_t>(level)].set(static_cast<std::size_t>(p.c));
  };
  // Raises the neighbours of a block at `level`.
  auto spread_from = [&](Pos p, int level) {
    for (int d = 0; d < 6; ++d) {
      Pos n;
      if (!neighbour(p, d, n)) continue;
      if ((n.li & 127) == 127) continue;  // the top layer is never changed
      if (n.c != p.c && !w.contains(n.c / kBufferChunks, n.c % kBufferChunks)) continue;
      const std::uint8_t k2 = kClass[t.block_at(n.c, n.li)];
      if (!(k2 & kTransparent)) continue;
      const int cand = level - ((k2 & kDimming) ? 3 : 1);
      if (cand > t.light_at(n.c, n.li)) {
        t.set_light(n.c, n.li, cand);
        queue(n, cand);
      }
    }
  };

  // Seeds: a transparent block below its column's full-light run can only
  // gain from a lit neighbour, so it lies at or above the lowest lit block
  // of a side neighbour column, or just under its own lit part.
  for (int i = w.i_first; i <= w.i_last; ++i) {
    for (int j = w.j_first; j <= w.j_last; ++j) {
      const int c = i * kBufferChunks + j;
      const std::uint8_t* blocks = t.blocks[static_cast<std::size_t>(c)];
      std::uint8_t* sky = t.light[static_cast<std::size_t>(c)];
      for (int x = 0; x < 16; ++x) {
        for (int z = 0; z < 16; ++z) {
          const int gx = i * 16 + x;
          const int gz = j * 16 + z;
          const std::size_t slot = column_slot(gx, gz);
          int ylo = scratch.litlo[slot] - 1;
          ylo = std::min<int>(ylo, scratch.litlo[column_slot(gx - 1, gz)]);
          ylo = std::min<int>(ylo, scratch.litlo[column_slot(gx + 1, gz)]);
          ylo = std::min<int>(ylo, scratch.litlo[column_slot(gx, gz - 1)]);
          ylo = std::min<int>(ylo, scratch.litlo[column_slot(gx, gz + 1)]);
          ylo = std::max(ylo, 0);
          const int yhi = std::min<int>(scratch.top15[slot], 127) - 1;
          const int base = x * kXStep + z * kZStep;
          for (int y = ylo; y <= yhi; ++y) {
            const std::uint8_t k = kClass[blocks[base + y]];
            if (!(k & kTransparent)) continue;
            const Pos p{c, base + y};
            const int cand = best_neighbour(t, p) - ((k & kDimming) ? 2 : 0);
            if (cand > get_nibble(sky, p.li)) {
              set_nibble(sky, p.li, cand);
              queue(p, cand);
            }
          }
        }
      }
    }
  }

  // Propagation, highest level first; a raise always lands in a lower bucket.
  for (int level = 14; level >= 2; --level) {
    auto& bucket = buckets[static_cast<std::size_t>(level)];
    for (std::size_t k = 0; k < bucket.size(); ++k) {
      const Pos p = unpack(bucket[k]);
      if (t.light_at(p.c, p.li) != level) continue;  // raised again since
      spread_from(p, level);
    }
    bucket.clear();
    // Then the raises the queue could not take. Spreading raises only lower
    // levels, so no column is marked with this level again meanwhile.
    ChunkMask& marked = scratch.overflow_chunks[static_cast<std::size_t>(level)];
    if (marked.none()) continue;
    const auto bit = static_cast<std::uint16_t>(1u << level);
    for (int c = 0; c < kChunkCount; ++c) {
      if (!marked.test(static_cast<std::size_t>(c))) continue;
      const int i = c / kBufferChunks, j = c % kBufferChunks;
      for (int x = 0; x < 16; ++x) {
        for (int z = 0; z < 16; ++z) {
          std::uint16_t& m = scratch.overflow[column_slot(i * 16 + x, j * 16 + z)];
          if (!(m & bit)) continue;
          m = static_cast<std::uint16_t>(m & ~bit);
          const int base = x * kXStep + z * kZStep;
          for (int y = 0; y < 128; ++y) {
            if (t.light_at(c, base + y) == level) spread_from(Pos{c, base + y}, level);
          }
        }
      }
    }
    marked.reset();
  }
}

void calc_sky_light(RegionBuffer& buf, int x_first, int z_first, int z_last, int x_last) {
  thread_local SkyScratch scratch;
  SkyLightPass pass(buf, x_first, z_first, z_last, x_last, scratch);
  pass.columns(0, kBufferChunks - 1);
  pass.spread();
}

namespace {

// Light from one source, flooded as the rules define it: depth first, with
// neighbours in the order y+1, y-1, x-1, x+1, z+1, z-1, entering a
// transparent neighbour when its light is below level - 1.
//
// The order matters only through water and ice: entering one stores
// level - 3 although the entry test compared against level - 1, so a later,
// weaker visit can lower a value by one. As long as a flood enters no water
// or ice, every store raises a value, and the flood ends with each block at
// the best of its old value and (emission - length) over the paths the
// flood may take, whatever the order. A breadth-first flood finds the same
// values entering every block once, and it enters water or ice exactly when
// the depth-first one would (before either has stored anything there, both
// test a block against the same old value with levels no higher than the
// breadth-first best). So a flood runs breadth first, is undone when it is
// about to enter water or ice, and then follows the depth-first order
// exactly, with an explicit stack in place of recursion.
//
// Without water or ice in reach, a flood only raises values to the best of
// the old value and (emission - length), so consecutive such floods give the
// same values in any order, and even all at once: they are gathered and
// flooded together, from the highest level down, each block settled once
// rather than once per source (a lava lake has thousands of sources whose
// floods overlap almost wholly). The gathered floods run before any flood
// that may enter water or ice, so that one sees the values the sources
// before it left.
class Flood {
 public:
  explicit Flood(const ChunkTable& t) : t_(t) { dim_known_.fill(false); }

  // The source at `source` with emission `level`, in the flooding order.
  void source(Pos source, int level) {
    if (t_.light_at(source.c, source.li) >= level) return;
    if (!reach_has_dimming(source, level)) {
      gather(source, level);
      return;
    }
    flood_gathered();
    if (t_.light_at(source.c, source.li) >= level) return;
    if (!breadth_first(source, level)) depth_first(source, level);
  }

  // Floods the gathered sources; call after the last source, or at any point
  // to bound the memory the gathered floods take.
  void flood_gathered() {
    for (int level = 15; level > 1; --level) {
      auto& bucket = gathered_[static_cast<std::size_t>(level)];
      const int next = level - 1;
      // Buckets are taken from the highest level down, and a flood only
      // stores `next` into the next bucket, so this bucket is complete.
      for (std::size_t k = 0; k < bucket.size(); ++k) {
        const Pos p = unpack(bucket[k]);
        // A block raised again since it was queued spreads from its higher
        // level, already done.
        if (t_.light_at(p.c, p.li) != level) continue;
        for (int d = 0; d < 6; ++d) {
          Pos n;
          if (!neighbour(p, d, n)) continue;
          if (t_.light_at(n.c, n.li) >= next || !transparent(t_.block_at(n.c, n.li))) continue;
          t_.set_light(n.c, n.li, next);
          if (next > 1) gathered_[static_cast<std::size_t>(next)].push_back(pack(n));
        }
      }
      bucket.clear();
    }
  }

 private:
  struct Frame {
    Pos pos;
    int level;
    int next;
  };
  struct Entry {
    Pos pos;
    int level;
  };
  struct Undo {
    Pos pos;
    std::uint8_t old;  // the light value before the store
  };

  void gather(Pos source, int level) {
    t_.set_light(source.c, source.li, level);
    if (level > 1) gathered_[static_cast<std::size_t>(level)].push_back(pack(source));
  }

  void depth_first(Pos source, int level) {
    int depth = 0;
    enter(source, level, depth);
    while (depth > 0) {
      Frame& f = stack_[static_cast<std::size_t>(depth - 1)];
      if (f.next == 6) {
        --depth;
        continue;
      }
      Pos n;
      if (!neighbour(f.pos, f.next++, n)) continue;
      if (transparent(t_.block_at(n.c, n.li)) && t_.light_at(n.c, n.li) < f.level - 1) enter(n, f.level - 1, depth);
    }
  }

  void enter(Pos p, int level, int& depth) {
    assert(p.c >= 0 && p.c < kChunkCount);
    if (dimming(t_.block_at(p.c, p.li))) level = std::max(level - 2, 0);
    t_.set_light(p.c, p.li, level);
    if (level <= 1) return;
    stack_[static_cast<std::size_t>(depth++)] = Frame{p, level, 0};
  }

  // A flood with water or ice in reach, breadth first. Returns false, with
  // every store undone, when it would enter water or ice.
  bool breadth_first(Pos source, int level) {
    std::size_t undo = 0;
    auto store = [&](Pos p, int v) {
      undo_[undo++] = Undo{p, static_cast<std::uint8_t>(t_.light_at(p.c, p.li))};
      t_.set_light(p.c, p.li, v);
    };
    store(source, level);
    if (level <= 1) return true;
    std::size_t head = 0, tail = 0;
    queue_[tail++] = Entry{source, level};
    while (head < tail) {
      const Entry e = queue_[head++];
      const int next = e.level - 1;
      for (int d = 0; d < 6; ++d) {
        Pos n;
        if (!neighbour(e.pos, d, n)) continue;
        if (t_.light_at(n.c, n.li) >= next) continue;  // mostly blocks this flood has lit already
        const std::uint8_t k = kClass[t_.block_at(n.c, n.li)];
        if (!(k & kTransparent)) continue;
        if (k & kDimming) {
          while (undo > 0) {
            --undo;
            t_.set_light(undo_[undo].pos.c, undo_[undo].pos.li, undo_[undo].old);
          }
          return false;
        }
        store(n, next);
        if (next > 1) {
          assert(tail < queue_.size());
          queue_[tail++] = Entry{n, next};
        }
      }
    }
    return true;
  }

  // Whether a block within `level - 1` steps of the source, the farthest a
  // flood can enter, may be water or ice: tested per chunk against the y
  // range of the chunk's water and ice.
  bool reach_has_dimming(Pos source, int level) {
    const int r = level - 1;
    const int i = source.c / kBufferChunks, j = source.c % kBufferChunks;
    const int gx = i * 16 + (source.li >> 11), gz = j * 16 + ((source.li >> 7) & 15), y = source.li & 127;
    for (int ci = std::max((gx - r) >> 4, 0); ci <= std::min((gx + r) >> 4, kBufferChunks - 1); ++ci) {
      for (int cj = std::max((gz - r) >> 4, 0); cj <= std::min((gz + r) >> 4, kBufferChunks - 1); ++cj) {
        const int c = ci * kBufferChunks + cj;
        const auto [lo, hi] = dimming_range(c);
        if (lo <= y + r && hi >= y - r) return true;
      }
    }
    return false;
  }

  // Lowest and highest y of a water or ice block in chunk c (lo > hi when
  // there is none); worked out on first use.
  std::pair<int, int> dimming_range(int c) {
    const std::size_t k = static_cast<std::size_t>(c);
    if (!dim_known_[k]) {
      find_dimming_range(t_.blocks[k], dim_lo_[k], dim_hi_[k]);
      dim_known_[k] = true;
    }
    return {dim_lo_[k], dim_hi_[k]};
  }

  static void find_dimming_range(const std::uint8_t* blocks, std::uint8_t& lo, std::uint8_t& hi);

  const ChunkTable& t_;
  // Levels drop by at least one per frame and frames at level 1 or less do
  // not spread, so a source of at most 15 needs at most 14 frames.
  std::array<Frame, 16> stack_{};
  // Blocks queued spread on, so they lie within 13 steps of the source:
  // at most 3303 of them.
  std::array<Entry, 3328> queue_{};
  // Every block a flood can enter lies within 14 steps: at most 4089.
  std::array<Undo, 4096> undo_{};
  // Gathered floods: blocks to spread from, by their level (2..15).
  std::array<std::vector<std::uint32_t>, 16> gathered_;
  std::array<bool, kChunkCount> dim_known_;
  std::array<std::uint8_t, kChunkCount> dim_lo_{};
  std::array<std::uint8_t, kChunkCount> dim_hi_{};
};

// 1 for a luminous block id, by comparisons only, so that the compiler can
// test many blocks per instruction.
constexpr std::uint8_t luminous_bit(std::uint8_t v) {
  return static_cast<std::uint8_t>(static_cast<std::uint8_t>(v - 10) < 2) |
         static_cast<std::uint8_t>(static_cast<std::uint8_t>(v - 50) < 2) |
         static_cast<std::uint8_t>(static_cast<std::uint8_t>(v - 89) < 3) |
         static_cast<std::uint8_t>(static_cast<std::uint8_t>(v - 94) < 2) | static_cast<std::uint8_t>(v == 39) |
         static_cast<std::uint8_t>(v == 62) | static_cast<std::uint8_t>(v == 74) | static_cast<std::uint8_t>(v == 76);
}

constexpr bool luminous_bit_matches_emission_table() {
  for (int id = 0; id < 256; ++id)
    if ((luminous_bit(static_cast<std::uint8_t>(id)) != 0) != is_luminous(static_cast<std::uint8_t>(id))) return false;
  return true;
}
static_assert(luminous_bit_matches_emission_table());

// Whether n blocks (a multiple of 16) hold any luminous block, 16 at a time.
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
using Mask16 = std::int8_t __attribute__((vector_size(16)));

// All ones in the lanes of the 16 blocks at b that are luminous.
inline Mask16 light_source_lanes(const std::uint8_t* b) {
  Bytes16 v;
  std::memcpy(&v, b, sizeof v);
  return static_cast<Mask16>(static_cast<Bytes16>(v - 10) < 2) | static_cast<Mask16>(static_cast<Bytes16>(v - 50) < 2) |
         static_cast<Mask16>(static_cast<Bytes16>(v - 89) < 3) | static_cast<Mask16>(static_cast<Bytes16>(v - 94) < 2) |
         static_cast<Mask16>(v == 39) | static_cast<Mask16>(v == 62) | static_cast<Mask16>(v == 74) |
         static_cast<Mask16>(v == 76);
}

inline bool any_lane(Mask16 m) {
  std::uint64_t half[2];
  std::memcpy(half, &m, sizeof half);
  return (half[0] | half[1]) != 0;
}

inline bool has_light_source(const std::uint8_t* b, int n) {
  Mask16 any{};
  for (int k = 0; k < n; k += 16) any |= light_source_lanes(b + k);
  return any_lane(any);
}

constexpr bool dimming_compare_matches_set() {
  for (int id = 0; id < 256; ++id) {
    const auto v = static_cast<std::uint8_t>(id);
    if ((static_cast<std::uint8_t>(v - 8) < 2 || v == 79) != light_dimming_blocks.contains(v)) return false;
  }
  return true;
}
static_assert(dimming_compare_matches_set(), "find_dimming_range tests water and ice by comparison");

void Flood::find_dimming_range(const std::uint8_t* blocks, std::uint8_t& lo, std::uint8_t& hi) {
  // For each height, whether any column holds water or ice there.
  Mask16 at[8]{};
  for (int col = 0; col < 256; ++col) {
    for (int g = 0; g < 8; ++g) {
      Bytes16 v;
      std::memcpy(&v, blocks + col * 128 + g * 16, sizeof v);
      at[g] |= static_cast<Mask16>(static_cast<Bytes16>(v - 8) < 2) | static_cast<Mask16>(v == 79);
    }
  }
  std::int8_t levels[128];
  std::memcpy(levels, at, sizeof levels);
  int y_lo = 0, y_hi = 127;
  while (y_lo < 128 && levels[y_lo] == 0) ++y_lo;
  while (y_hi >= 0 && levels[y_hi] == 0) --y_hi;
  if (y_lo > y_hi) y_lo = 255, y_hi = 0;  // none: an empty range
  lo = static_cast<std::uint8_t>(y_lo);
  hi = static_cast<std::uint8_t>(y_hi);
}

}  // namespace

void calc_block_light(RegionBuffer& buf, int x_first, int z_first, int z_last, int x_last, ChunkMask* reached) {
  const Window w(x_first, z_first, z_last, x_last);
  if (w.empty()) return;
  const ChunkTable t(buf, false);
  // The flood's queues are too large for a worker's stack.
  const auto flood = std::make_unique<Flood>(t);
  for (int i = w.i_first; i <= w.i_last; ++i) {
    for (int j = w.j_first; j <= w.j_last; ++j) {
      const int c = i * kBufferChunks + j;
      const std::uint8_t* blocks = t.blocks[static_cast<std::size_t>(c)];
      const std::uint8_t* light = t.light[static_cast<std::size_t>(c)];
      if (!has_light_source(blocks, kChunkBlocks)) continue;
      if (reached != nullptr) {
        for (int di = -1; di <= 1; ++di)
          for (int dj = -1; dj <= 1; ++dj) reached->set(static_cast<std::size_t>((i + di) * kBufferChunks + j + dj));
      }
      for (int z = 0; z < 16; ++z) {
        for (int x = 0; x < 16; ++x) {
          const int base = x * kXStep + z * kZStep;
          // Bottom to top, sixteen blocks at a time: most columns hold one
          // source or a few (a lava floor), so most groups are skipped whole.
          for (int g = base; g < base + 128; g += 16) {
            if (!any_lane(light_source_lanes(blocks + g))) continue;
            for (int li = g; li < g + 16; ++li) {
              const std::uint8_t e = kLightEmission[blocks[li]];
              if (e != 0 && get_nibble(light, li) < e) flood->source(Pos{c, li}, e);
            }
          }
        }
      }
      // Per chunk, so that the gathered floods never hold more than one
      // chunk's reach.
      flood->flood_gathered();
    }
  }
}

}  // namespace ardoven

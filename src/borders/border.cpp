#include "borders/border.h"

#include <algorithm>
#include <cstring>

#include "borders/castle_wall.h"

namespace ardoven {

namespace {

struct Rect {
  int x_lo, x_hi, z_lo, z_hi;
  bool contains(int cx, int cz) const { return cx >= x_lo && cx <= x_hi && cz >= z_lo && cz <= z_hi; }
  Rect shrunk(int by) const { return {x_lo + by, x_hi - by, z_lo + by, z_hi - by}; }
};

void fill_columns(Chunk& chunk, int x0, int x1, int z0, int z1, std::uint8_t block) {
  for (int x = x0; x <= x1; ++x) {
    for (int z = z0; z <= z1; ++z) std::memset(chunk.blocks + block_index(x, 0, z), block, kWorldHeight);
  }
}

// A wall of `thickness` blocks on the chunk's sides that lie on the
// rectangle's edges; it replaces every block from y 0 to 127 and leaves the
// data values alone.
void build_plain_wall(int cx, int cz, const Rect& r, Chunk& chunk, std::uint8_t block, int thickness) {
  // Thicker than a chunk would write past the chunk's arrays.
  const int t = std::clamp(thickness, 0, 16);
  if (t == 0) return;
  if (cx == r.x_lo) fill_columns(chunk, 0, t - 1, 0, 15, block);
  if (cx == r.x_hi) fill_columns(chunk, 16 - t, 15, 0, 15, block);
  if (cz == r.z_lo) fill_columns(chunk, 0, 15, 0, t - 1, block);
  if (cz == r.z_hi) fill_columns(chunk, 0, 15, 16 - t, 15, block);
}

// Void strip of the Wall and Void kinds: air blocks; data, light, entities and
// tile entities stay.
void make_void(Chunk& chunk) { std::memset(chunk.blocks, 0, kChunkBlocks); }

}  // namespace

void apply_border(int cx, int cz, int width, int length, Chunk& chunk, const BorderSettings& border) {
  const Rect map{-(width / 2), width / 2 - 1, -(length / 2), length / 2 - 1};
  if (!map.contains(cx, cz)) return;  // buffer margin beyond the map

  switch (static_cast<BorderKind>(border.border_kind)) {
    case BorderKind::Wall: {
      if (border.wall_void != 1) {
        build_plain_wall(cx, cz, map, chunk, border.wall_block, border.wall_thickness);
        return;
      }
      const Rect inner = map.shrunk(border.wall_void_width);
      if (inner.contains(cx, cz)) {
        build_plain_wall(cx, cz, inner, chunk, border.wall_block, border.wall_thickness);
      } else {
        make_void(chunk);
      }
      return;
    }
    case BorderKind::Void:
      if (!map.shrunk(border.void_width).contains(cx, cz)) make_void(chunk);
      return;
    case BorderKind::CastleWall: {
      const int c = border.castle_void == 1 ? border.castle_void_width : 0;
      const Rect inner = map.shrunk(c);
      if (!inner.contains(cx, cz)) {
        // The castle's void strip is cleared completely, data included.
        std::memset(chunk.blocks, 0, kChunkBlocks);
        std::memset(chunk.data_nibbles, 0, kChunkNibbleBytes);
        return;
      }
      build_castle_chunk(cx, cz, CastleRect{inner.x_lo, inner.x_hi, inner.z_lo, inner.z_hi}, chunk, border);
      return;
    }
    case BorderKind::Normal:
    default:
      return;
  }
}

}  // namespace ardoven

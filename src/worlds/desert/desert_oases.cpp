/*
 * Turns oasis sites into pairs of ellipsoids and draws them into the blocks of one chunk at a
 * time. make_oasis_shapes rolls the sizes once; draw_oasis_shapes then goes through a list and
 * draws those shapes whose chunk range covers the chunk. Carving writes water or air, and banking
 * changes solid ground and calls for plants at the surface. The inner shapes have to be carved
 * before the banks are drawn, because sugar cane is called for where water already stands beside a
 * column.
 */
#include "worlds/desert/desert_oases.h"

#include <algorithm>
#include <cmath>

#include "job/region_buffer.h"

namespace ardoven {

// Has to run again whenever a radius changes. Rounding down matters left of zero: x = -5 with
// radius 10 spans -15..5 and so chunks -1..0.
void OasisShape::compute_chunks() {
  chunk_x_min = floor_div(x - radius_x, 16);
  chunk_x_max = floor_div(x + radius_x, 16);
  chunk_z_min = floor_div(z - radius_z, 16);
  chunk_z_max = floor_div(z + radius_z, 16);
}

// The order of the draws is part of the result, so moving one changes all later oases. The radii
// are capped by the site before the ring width j is taken off: a = 4 and j = 3 give an outer
// radius_x of 17 on a wide site and an inner one of 14.
void make_oasis_shapes(SystemRandom& rng, const std::vector<OasisSite>& sites, std::vector<OasisShape>& inner,
                       std::vector<OasisShape>& outer) {
  for (const OasisSite& site : sites) {
    const int a = rng.random(11);
    const int b = rng.random(11);
    const int f = rng.random(5) + 2;
    const int j = rng.random(4) + 3;
    const int rx = std::min(a + 10 + j, site.half_x);
    const int rz = std::min(b + 11 + j, site.half_z);
    const int v = rng.random(100);
    const std::uint8_t bank = v < 34 ? kBankGrass : v < 67 ? kBankSand : kBankDry;
    OasisShape o;
    o.x = site.x;
    o.y = kDesertPlateau;
    o.z = site.z;
    o.radius_x = rx;
    o.radius_z = rz;
    o.radius_y = f;
    o.fill_block = bank;
    o.compute_chunks();
    outer.push_back(o);
    OasisShape i = o;
    i.radius_x = rx - j;
    i.radius_z = rz - j;
    // When the third draw is 0 this becomes 0, which draw_shape handles as a pond one layer deep.
    i.radius_y = f - 2;
    i.fill_block = 0;
    // The sand bank with bare trees is a dry hollow.
    i.water_level = bank == kBankDry ? 0 : static_cast<std::uint8_t>(kDesertPlateau);
    i.water_filled = bank == kBankDry ? 0 : 1;
    // The copy still holds the wider range of the outer shape.
    i.compute_chunks();
    inner.push_back(i);
  }
}

namespace {

inline std::uint8_t& at(std::uint8_t* blocks, int x, int y, int z) { return blocks[block_index(x, y, z)]; }

// Callers sort out negative values first, since their root is not a number and could not be
// converted to int.
int round_root(long double v) { return static_cast<int>(desert_nearest(std::sqrt(v))); }

// Writes one block of a shape. `sweep3` selects the bank rule of the third
// sweep, which also keeps flowing water.
void write_block(std::uint8_t* blocks, const OasisShape& s, ShapeMode mode, bool sweep3, int x, int y, int z) {
  std::uint8_t& b = at(blocks, x, y, z);
  if (mode == ShapeMode::Carve) {
    b = (s.water_filled == 1 && y <= s.water_level) ? 9 : s.fill_block;
    return;
  }
  // Leaving air and water alone keeps a carved pond open when the bank around it is drawn.
  if (b == 0 || b == 9 || (sweep3 && b == 8)) return;
  if (s.fill_block != kBankGrass) {
    b = 12;
  } else {
    // Grass needs air above it or the top of the world; covered ground becomes dirt.
    b = (y + 1 < kWorldHeight && at(blocks, x, y + 1, z) != 0) ? 3 : 2;
  }
}

// The rolls of one bank column at the oasis surface.
void roll_surface(std::uint8_t* blocks, const OasisShape& s, bool repeated, SystemRandom& rng,
                  std::vector<DesertObject>& found, int x, int z, int wx, int wz) {
  // Rolled before the test for a repeated chunk, so this draw is used up either way.
  const int c = rng.random(100);
  if (repeated) return;
  const int y = kDesertPlateau + 1;
  double cane_chance = 0;
  switch (s.fill_block) {
    case kBankGrass:
      if (c < 5)
        found.push_back({wx, y, wz, kLeafyTree});
      else if (c < 7)
        found.push_back({wx, y, wz, kVineBush});
      else if (c < 19)
        found.push_back({wx, y, wz, kTallGrass});
      cane_chance = 0.35;
      break;
    case kBankSand:
      if (c < 9) found.push_back({wx, y, wz, kDeadShrub});
      cane_chance = 0.48;
      break;
    default:
      if (c < 4)
        found.push_back({wx, y, wz, kBareTree});
      else if (c < 11)
        found.push_back({wx, y, wz, kDeadBush});
      return;
  }
  // The neighbours are read from this chunk's blocks alone, so columns on its edge call for no
  // cane.
  if (x > 0 && x < 15 && z > 0 && z < 15) {
    const int w = kDesertPlateau;
    if (at(blocks, x, w, z - 1) == 9 || at(blocks, x, w, z + 1) == 9 || at(blocks, x - 1, w, z) == 9 ||
        at(blocks, x + 1, w, z) == 9) {
      if (rng.random() < cane_chance) found.push_back({wx, y, wz, kSugarCane});
    }
  }
}

void draw_shape(int cx, int cz, std::uint8_t* blocks, ShapeMode mode, bool repeated, SystemRandom& rng,
                std::vector<DesertObject>& found, const OasisShape& s) {
  const int y0 = s.y;
  const long double a = s.radius_x;
  const long double c = s.radius_z;
  const long double b = s.radius_y;
  // The centre in chunk coordinates may lie outside 0..15: x = 40 seen from chunk 1 gives 24, and
  // a half-width of 10 then covers columns 14 and 15.
  const int t = s.x - cx * 16;
  const int u = s.z - cz * 16;
  // Solves the ellipsoid along x, then along z, then along y, so that steep sides which one sweep
  // samples thinly are covered by another. A zero radius_y skips the first two sweeps, which
  // divide by it.
  if (s.radius_y != 0) {
    // These sweeps reach five sixths of the height: radius 6 gives 5 layers each way.
    const int e = static_cast<int>(desert_nearest(b / 3 * 2.5L));
    const int y_first = std::max(0, y0 - e);
    const int y_last = std::min(kWorldHeight - 1, y0 + e);
    for (int z = 0; z < 16; ++z) {
      for (int y = y_first; y <= y_last; ++y) {
        const long double fy = (y - y0) / b;
        const long double fz = (z - u) / c;
        // The squared half-width of this row. With a = 10, fy = 0 and fz = 0.6 it is 64, so r is
        // 8.
        const long double v = (1 - fy * fy - fz * fz) * (a * a);
        if (v < 0) continue;
        const int r = round_root(v);
        for (int x = std::max(0, t - r); x <= std::min(15, t + r); ++x) write_block(blocks, s, mode, false, x, y, z);
      }
    }
    for (int x = 0; x < 16; ++x) {
      for (int y = y_first; y <= y_last; ++y) {
        const long double fx = (x - t) / a;
        const long double fy = (y - y0) / b;
        const long double v = (1 - fx * fx - fy * fy) * (c * c);
        if (v < 0) continue;
        const int r = round_root(v);
        for (int z = std::max(0, u - r); z <= std::min(15, u + r); ++z) write_block(blocks, s, mode, false, x, y, z);
      }
    }
  }
  for (int x = 0; x < 16; ++x) {
    for (int z = 0; z < 16; ++z) {
      const long double fx = (x - t) / a;
      const long double fz = (z - u) / c;
      const long double bracket = 1 - fx * fx - fz * fz;
      int r = 0;
      if (s.radius_y != 0) {
        const long double v = bracket * (b * b);
        if (v < 0) continue;
        r = round_root(v);
      } else if (bracket < 0) {
        // A shape of no height is the single layer y0 inside its ellipse.
        continue;
      }
      for (int y = y0 - r; y <= y0 + r; ++y) {
        // Keeps the lowest and the highest layer of the world untouched.
        if (y <= 0 || y > kWorldHeight - 2) continue;
        write_block(blocks, s, mode, true, x, y, z);
        // This sweep passes the plateau layer at most once per column, so a column rolls once for
        // each shape. It rolls over water too; the placers test the ground later.
        if (mode == ShapeMode::Bank && y == kDesertPlateau)
          roll_surface(blocks, s, repeated, rng, found, x, z, cx * 16 + x, cz * 16 + z);
      }
    }
  }
}

}  // namespace

void draw_oasis_shapes(int cx, int cz, std::uint8_t* blocks, ShapeMode mode, bool repeated, SystemRandom& rng,
                       std::vector<DesertObject>& found, const std::vector<OasisShape>& shapes) {
  for (const OasisShape& s : shapes) {
    if (s.touches(cx, cz)) draw_shape(cx, cz, blocks, mode, repeated, rng, found, s);
  }
}

}  // namespace ardoven

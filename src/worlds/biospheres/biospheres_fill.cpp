/*
 * Turns the planned shapes that touch one chunk into blocks, and lists the spots where plants,
 * lamps and spawners go later. Terrain spheres, ore spheres and lakes share one scanner,
 * three_passes, and differ in the callbacks they hand it; bridges test each cell against the
 * bridge's own axes instead. The fills write into the same block array, so the order of the calls
 * decides which block stays. Sphere draws start from a seed made of shape and chunk, so a refill
 * gives the same blocks. finish_column stands apart and clears or floods each column from both
 * ends.
 */
#include "worlds/biospheres/biospheres_fill.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "job/block_sets.h"
#include "job/region_buffer.h"
#include "worlds/biospheres/biospheres_layout.h"

namespace ardoven {

namespace {

constexpr std::uint8_t kAir = 0;
constexpr std::uint8_t kStone = 1;
constexpr std::uint8_t kGrass = 2;
constexpr std::uint8_t kDirt = 3;
constexpr std::uint8_t kFlowingWater = 8;
constexpr std::uint8_t kWater = 9;
constexpr std::uint8_t kFlowingLava = 10;
constexpr std::uint8_t kSand = 12;
constexpr std::uint8_t kGoldOre = 14;
constexpr std::uint8_t kIronOre = 15;
constexpr std::uint8_t kLog = 17;
constexpr std::uint8_t kLeaves = 18;
constexpr std::uint8_t kGlass = 20;
constexpr std::uint8_t kLapisOre = 21;
constexpr std::uint8_t kDiamondOre = 56;
constexpr std::uint8_t kRedstoneOre = 73;
constexpr std::uint8_t kSnowLayer = 78;
constexpr std::uint8_t kIce = 79;
constexpr std::uint8_t kNetherrack = 87;
constexpr std::uint8_t kGlowstone = 89;

long double sq(long double v) { return v * v; }

// The rounded height of every column, index local x * 16 + local z.
std::array<int, 256> rounded(const HeightField& field) {
  std::array<int, 256> h{};
  for (std::size_t n = 0; n < 256; ++n) h[n] = static_cast<int>(nearest_int(field[n]));
  return h;
}

// The half-length R of a row or column whose squared extent is d (d >= 0).
int half_length(long double d) { return static_cast<int>(nearest_int(std::sqrt(d))); }

// A shape in chunk-local coordinates.
struct Local {
  int lx, lz, cy;
  long double rx, rz, ry;
  int band;
};

Local local_of(const SphereShape& e, int cx, int cz, long double band_factor) {
  Local l{e.x - cx * 16,
          e.z - cz * 16,
          e.y,
          static_cast<long double>(e.radius_x),
          static_cast<long double>(e.radius_z),
          static_cast<long double>(e.radius_y),
          0};
  // The row passes reach this far above and below the centre; the column pass alone closes the
  // caps beyond. With a vertical radius of 16 and a factor of 2.5 this is 13.33, so 13 layers each
  // way.
  l.band = static_cast<int>(nearest_int(l.ry / 3 * band_factor));
  return l;
}

void seed_shape(Rnd& rnd, const SphereShape& e, int cx, int cz) {
  // Unsigned arithmetic lets the products wrap, which is undefined for signed integers. With the
  // chunk in the mix, the draws for a sphere in this chunk don't depend on the order in which
  // chunks are filled.
  const std::uint32_t mix = static_cast<std::uint32_t>(e.x) * 3467u + static_cast<std::uint32_t>(e.y) * 7601u +
                            static_cast<std::uint32_t>(e.z) * 3971u + static_cast<std::uint32_t>(cx) * 1346u +
                            static_cast<std::uint32_t>(cz) * 4671u;
  rnd.SetSeed(static_cast<std::int32_t>(mix));
}

// The three passes over one ellipsoid: rows along x (z outer, y middle),
// rows along z (x outer, y middle) and columns (x outer, z inner). The
// callbacks get local coordinates and the row's two end positions.
template <class RowX, class RowZ, class Column>
void three_passes(const Local& l, RowX&& row_x, RowZ&& row_z, Column&& column) {
  const int y0 = std::max(0, l.cy - l.band), y1 = std::min(127, l.cy + l.band);
  for (int z = 0; z < 16; ++z) {
    for (int y = y0; y <= y1; ++y) {
      // Solves the ellipsoid equation for the half-length along x. With all radii 16, a row 8
      // above the centre and level with it in z gives (1 - 0.25) * 256 = 192, whose root 13.86
      // rounds to 14. A negative value means that the row misses the shape.
      const long double d = (1 - sq((y - l.cy) / l.ry) - sq((z - l.lz) / l.rz)) * l.rx * l.rx;
      if (d < 0) continue;
      const int r = half_length(d);
      row_x(z, y, l.lx - r, l.lx + r);
    }
  }
  for (int x = 0; x < 16; ++x) {
    for (int y = y0; y <= y1; ++y) {
      const long double d = (1 - sq((x - l.lx) / l.rx) - sq((y - l.cy) / l.ry)) * l.rz * l.rz;
      if (d < 0) continue;
      const int r = half_length(d);
      row_z(x, y, l.lz - r, l.lz + r);
    }
  }
  for (int x = 0; x < 16; ++x) {
    for (int z = 0; z < 16; ++z) {
      // Not limited to the band, and not clamped in y: the callbacks have to clamp the column's
      // ends.
      const long double d = (1 - sq((x - l.lx) / l.rx) - sq((z - l.lz) / l.rz)) * l.ry * l.ry;
      if (d < 0) continue;
      const int r = half_length(d);
      column(x, z, l.cy - r, l.cy + r);
    }
  }
}

bool snowy(std::uint8_t biome) { return biome == kTaiga || biome == kIceDesert || biome == kTundra; }

std::uint8_t ground_block(std::uint8_t biome, int y, int h) {
  // With h = 64, layers up to 61 are stone, 62 and 63 are dirt and 64 is grass; in the sand and
  // netherrack biomes these three upper layers are one block.
  if (y < h - 2) return kStone;
  switch (biome) {
    case kDesert:
    case kIceDesert:
      return kSand;
    case kNether:
      return kNetherrack;
    default:
      return y == h ? kGrass : kDirt;
  }
}

// The spots of a sphere's ground column at y = h: lamp and skyhole draws,
// then the biome's plants.
class SpotDrawer {
 public:
  SpotDrawer(const SphereFill& f, Rnd& rnd, std::uint8_t biome) : f_(f), rnd_(rnd), biome_(biome) {
    const std::uint8_t outer = f.settings.outer_block;
    lamps_ = f.settings.underwater != 0 || outer == kIce || !transparent_blocks.contains(outer);
  }

  // The draws follow one another in scan order, so adding or removing one shifts the later spots
  // of the shape in this chunk. On a repeated chunk some draws are skipped, which leaves the
  // blocks as they were, since terrain blocks use no draw.
  void at_ground(int wx, int y, int wz) {
    const bool fresh = !f_.repeated;
    if (lamps_ && fresh) {
      if (rnd_.NextDouble() < 0.02 && f_.settings.skyholes == 0) add(wx, y, wz, kLampSpot);
    }
    if (f_.settings.skyholes == 1 && fresh) {
      if (rnd_.NextDouble() < 0.01) add(wx, y, wz, kSkyholeSpot);
    }
    switch (biome_) {
      case kForest:
      case kRainforest:
      case kPlains: {
        if (rnd_.NextDouble() < 0.02 && biome_ != kPlains && fresh) {
          BioFeatureSpot& s = add(wx, y, wz, kOakSpot);
          // The kind given to add is provisional and settled here through the reference, before
          // another push_back could invalidate it. In a forest 20% become big trees, 7% of the
          // rest birches (5.6% of all) and the others oaks. A rainforest gets big trees alone,
          // though the draw is still made.
          if (rnd_.NextDouble() < 0.2 || biome_ == kRainforest) {
            s.kind = kBigTreeSpot;
          } else {
            s.kind = rnd_.NextDouble() < 0.07 ? kBirchSpot : kOakSpot;
          }
        } else if (rnd_.NextDouble() < 0.08 && fresh) {
          BioFeatureSpot& s = add(wx, y, wz, kGrassSpot);
          s.kind = rnd_.NextDouble() < 0.1 && biome_ != kRainforest ? kDeadShrubSpot : kGrassSpot;
        }
        break;
      }
      case kDesert:
        if (rnd_.NextDouble() < 0.008) {
          if (fresh) add(wx, y, wz, kCactusSpot);
        } else if (rnd_.NextDouble() < 0.002 && fresh) {
          add(wx, y, wz, kDeadBushSpot);
        }
        break;
      case kTaiga:
      case kTundra:
        // Tundra uses up both draws but can list nothing from them.
        if (rnd_.NextDouble() < 0.02 && biome_ == kTaiga && fresh) {
          BioFeatureSpot& s = add(wx, y, wz, kPineSpot);
          s.kind = rnd_.NextDouble() < 0.333333 ? kPineSpot : kSpruceSpot;
        } else if (rnd_.NextDouble() < 0.008 && biome_ == kTaiga && fresh) {
          add(wx, y, wz, kFernSpot);
        }
        break;
      case kNether: {
        if (rnd_.NextDouble() < 0.013 && fresh) {
          BioFeatureSpot& s = add(wx, y, wz, kPigZombieSpawnerSpot);
          s.kind = rnd_.NextDouble() < 0.3 ? kGhastSpawnerSpot : kPigZombieSpawnerSpot;
        }
        if (rnd_.NextDouble() < 0.01 && fresh) add(wx, y, wz, kFireSpot);
        break;
      }
      default:  // Ice Desert: no draws
        break;
    }
  }

 private:
  // Every ground spot stands on the first air above the ground.
  BioFeatureSpot& add(int wx, int y, int wz, std::uint8_t kind) {
    f_.spots->push_back({wx, y + 1, wz, kind});
    return f_.spots->back();
  }

  const SphereFill& f_;
  Rnd& rnd_;
  std::uint8_t biome_;
  bool lamps_ = false;
};

}  // namespace

void fill_terrain_spheres(int cx, int cz, std::uint8_t* blocks, const SphereFill& f, std::span<const SphereShape> list,
                          std::span<const std::uint32_t> ids, Rnd& rnd) {
  const std::array<int, 256> h = rounded(f.heights);
  const std::uint8_t outer = f.settings.outer_block;
  // Where two spheres overlap, the rows of the later one overwrite the earlier, while its columns
  // fill just what is still air.
  for (std::uint32_t id : ids) {
    const SphereShape& e = list[id];
    seed_shape(rnd, e, cx, cz);
    const Local l = local_of(e, cx, cz, 2.5L);
    const std::uint8_t biome = e.fill_block;
    SpotDrawer spots(f, rnd, biome);
    auto row_x = [&](int z, int y, int first, int last) {
      for (int x = std::max(0, first); x <= std::min(15, last); ++x) {
        const int hh = h[static_cast<std::size_t>(x * 16 + z)];
        std::uint8_t& b = blocks[block_index(x, y, z)];
        if (x == first || x == last) {
          b = y > hh ? outer : kStone;
        } else if (y > hh) {
          b = y == hh + 1 && snowy(biome) ? kSnowLayer : kAir;
        } else {
          if (y == hh) spots.at_ground(cx * 16 + x, y, cz * 16 + z);
          b = ground_block(biome, y, hh);
        }
      }
    };
    auto row_z = [&](int x, int y, int first, int last) {
      // Writes the two ends alone, as row_x has filled the inside. Each is tested by itself
      // because one may lie in this chunk and the other outside.
      for (int z : {first, last}) {
        if (z < 0 || z > 15) continue;
        blocks[block_index(x, y, z)] = y > h[static_cast<std::size_t>(x * 16 + z)] ? outer : kStone;
      }
    };
    auto column = [&](int x, int z, int first, int last) {
      const int hh = h[static_cast<std::size_t>(x * 16 + z)];
      for (int y = std::max(1, first); y <= std::min(127, last); ++y) {
        std::uint8_t& b = blocks[block_index(x, y, z)];
        // Keeps what the rows and earlier shapes have placed. Air above the ground inside the
        // sphere matches neither branch below and stays air.
        if (b != kAir) continue;
        if (y == first || y == last) {
          b = y > hh ? outer : kStone;
        } else if (y < hh) {
          b = kStone;
        }
      }
    };
    three_passes(l, row_x, row_z, column);
  }
}

void fill_ore_spheres(int cx, int cz, std::uint8_t* blocks, const SphereFill& /*f*/, std::span<const SphereShape> list,
                      std::span<const std::uint32_t> ids, Rnd& rnd) {
  for (std::uint32_t id : ids) {
    const SphereShape& e = list[id];
    seed_shape(rnd, e, cx, cz);
    const Local l = local_of(e, cx, cz, 2.5L);
    auto row_x = [&](int z, int y, int first, int last) {
      for (int x = std::max(0, first); x <= std::min(15, last); ++x) blocks[block_index(x, y, z)] = kStone;
    };
    auto row_z = [&](int x, int y, int first, int last) {
      for (int z = std::max(0, first); z <= std::min(15, last); ++z) blocks[block_index(x, y, z)] = kStone;
    };
    auto column = [&](int x, int z, int first, int last) {
      for (int y = std::max(1, first); y <= std::min(127, last); ++y) {
        // One draw per cell, stone included, replacing the plain stone the rows laid. Of the 1000
        // values 35 give redstone, 25 diamond, 23 lapis, 55 iron and 55 gold; the other 807 stay
        // stone.
        const int v = rnd.NextInt(1000);
        std::uint8_t id_at = kStone;
        if (v >= 965) {
          id_at = kRedstoneOre;
        } else if (v >= 940) {
          id_at = kDiamondOre;
        } else if (v >= 917) {
          id_at = kLapisOre;
        } else if (v >= 862) {
          id_at = kIronOre;
        } else if (v >= 807) {
          id_at = kGoldOre;
        }
        blocks[block_index(x, y, z)] = id_at;
      }
    };
    three_passes(l, row_x, row_z, column);
  }
}

void fill_bridges(int cx, int cz, std::uint8_t* blocks, const SphereFill& f, std::span<const Bridge> list,
                  std::span<const std::uint32_t> ids) {
  const std::array<int, 256> h = rounded(f.heights);
  const BiospheresSettings& s = f.settings;
  const int half = s.bridge_width / 2;
  const bool underwater = s.underwater != 0;
  for (std::uint32_t id : ids) {
    const Bridge& b = list[id];
    const long double sx = b.start_x - cx * 16, sy = b.start_y, sz = b.start_z - cz * 16;
    const long double ex = b.end_x - b.start_x, ey = b.end_y - b.start_y, ez = b.end_z - b.start_z;
    const long double length = std::sqrt(ex * ex + ey * ey + ez * ez);
    // These layers serve just to place a cell relative to the bridge's axes. The blocks go to the
    // column's terrain height hh, not to y, so the deck follows the ground.
    for (int y = 62; y <= 66; ++y) {
      for (int x = 0; x < 16; ++x) {
        for (int z = 0; z < 16; ++z) {
          const long double dx = x - sx, dy = y - sy, dz = z - sz;
          const long double a = dx * b.side.x + dy * b.side.y + dz * b.side.z;
          const long double t = dx * b.direction.x + dy * b.direction.y + dz * b.direction.z;
          const long double v = dx * b.down.x + dy * b.down.y + dz * b.down.z;
          // Here a is the offset across the bridge, t the distance along it from the start and v
          // the offset from its plane. With bridge_width 3, half is 1 and the deck reaches 2 to
          // each side.
          if (v < -0.5L || v > 0.5L || std::fabs(a) > half + 1 || t < 0 || t > length) continue;
          const int hh = h[static_cast<std::size_t>(x * 16 + z)];
          auto at = [&](int yy) -> std::uint8_t* {
            return yy >= 0 && yy <= 127 ? &blocks[block_index(x, yy, z)] : nullptr;
          };
          bool found = false;
          // Must run before the clearing below, which can remove the very shell blocks it looks
          // for.
          for (int yy = hh + 1; yy <= hh + 5; ++yy) {
            if (const std::uint8_t* p = at(yy); p && *p == s.outer_block) found = true;
          }
          for (int yy = hh + 1; yy <= hh + 4; ++yy) {
            if (std::uint8_t* p = at(yy); p && *p != kSnowLayer) *p = kAir;
          }
          std::uint8_t* deck = at(hh);
          if (deck == nullptr) continue;
          // Air and stone, such as the foot of a shell, take the deck. Other ground, like grass
          // inside a sphere, takes it just where shell was found within five blocks above. The
          // passage above the ground has been cut by now in either case.
          if (!((*deck == kAir || *deck == kStone || found) && *deck != s.bridge_block)) continue;
          *deck = s.bridge_block;
          auto put = [&](int yy, std::uint8_t bid) {
            if (std::uint8_t* p = at(yy)) *p = bid;
          };
          if (underwater) put(hh + 5, kGlass);
          const bool strip = (a > half && a <= half + 1) || (a >= -(half + 1) && a < -half);
          if (!strip) continue;
          put(hh + 1, s.rail_block);
          if (!underwater) continue;
          for (int yy = hh + 2; yy <= hh + 5; ++yy) put(yy, kGlass);
          // A rounded t of 0, 10, 20 and so on gets a light. The glowstone replaces the rail block
          // just put at hh + 1.
          if (nearest_int(t) % 10 == 0) {
            if (s.skyholes == 0) {
              put(hh + 1, kGlowstone);
            } else {
              // Listed at every fill, repeated chunk or not.
              f.spots->push_back({cx * 16 + x, hh + 1, cz * 16 + z, kSkyholeSpot});
            }
          }
        }
      }
    }
  }
}

void fill_lakes(int cx, int cz, std::uint8_t* blocks, std::span<const SphereShape> list,
                std::span<const std::uint32_t> ids) {
  for (std::uint32_t id : ids) {
    const SphereShape& e = list[id];
    const Local l = local_of(e, cx, cz, 2.0L);
    // Depends on y alone, so the three passes agree wherever they cross. The upper half becomes an
    // open cavity and the liquid starts at the centre layer. Lava is tested before ice, so a lava
    // lake gets no ice.
    auto cell = [&](int y) -> std::uint8_t {
      if (y > l.cy) return kAir;
      if (e.fill_block == 1) return kFlowingLava;
      return e.water_filled == 1 && y == l.cy ? kIce : kFlowingWater;
    };
    auto row_x = [&](int z, int y, int first, int last) {
      for (int x = std::max(0, first); x <= std::min(15, last); ++x) blocks[block_index(x, y, z)] = cell(y);
    };
    auto row_z = [&](int x, int y, int first, int last) {
      for (int z = std::max(0, first); z <= std::min(15, last); ++z) blocks[block_index(x, y, z)] = cell(y);
    };
    auto column = [&](int x, int z, int first, int last) {
      for (int y = std::max(1, first); y <= std::min(127, last); ++y) blocks[block_index(x, y, z)] = cell(y);
    };
    three_passes(l, row_x, row_z, column);
  }
  // Snow left floating over a cavity goes, from the bottom up.
  for (int x = 0; x < 16; ++x) {
    for (int z = 0; z < 16; ++z) {
      // Walking upward removes stacked snow in one pass: with air at 5 and snow at 6 and 7,
      // clearing 6 makes 7 qualify.
      std::uint8_t* col = blocks + block_index(x, 0, z);
      for (int y = 1; y <= 127; ++y) {
        if (col[y] == kSnowLayer && col[y - 1] == kAir) col[y] = kAir;
      }
    }
  }
}

namespace {

// Chunks that the border leaves out of the finish on each side.
int finish_excluded(const BorderSettings& border) {
  // With no void the wall alone takes one chunk; a void of width 4 excludes 5. A setting outside
  // the known kinds falls through to 0.
  switch (static_cast<BorderKind>(border.border_kind)) {
    case BorderKind::Normal:
      return 0;
    case BorderKind::Wall:
      return border.wall_void == 0 ? 1 : border.wall_void_width + 1;
    case BorderKind::CastleWall:
      return border.castle_void == 0 ? 1 : border.castle_void_width + 1;
    case BorderKind::Void:
      return border.void_width + 1;
  }
  return 0;
}

bool clears(std::uint8_t id) { return id == kAir || id == kLog || id == kLeaves; }

}  // namespace

void finish_column(int cx, int cz, int width, int length, const BorderSettings& border, const BiospheresSettings& s,
                   std::uint8_t* blocks) {
  const int e = finish_excluded(border);
  // Chunks run from -(width / 2) to width / 2 - 1. With width 20 and one excluded chunk, -9 to 8
  // are finished.
  if (cx < -(width / 2) + e || cx > width / 2 - 1 - e || cz < -(length / 2) + e || cz > length / 2 - 1 - e) return;
  const bool underwater = s.underwater != 0;
  for (int x = 0; x < 16; ++x) {
    for (int z = 0; z < 16; ++z) {
      std::uint8_t* col = blocks + block_index(x, 0, z);
      // Goes down to the first block that isn't air, log or leaves, such as a shell, so what lies
      // beneath is untouched. Stopping at 1 keeps the read of col[y - 1] inside the column.
      // Underwater, a cell over air becomes still water and one over another block flowing water.
      for (int y = 127; y >= 1 && clears(col[y]); --y) {
        // The block below is read before it is changed itself.
        col[y] = !underwater ? kAir : col[y - 1] != kAir ? kFlowingWater : kWater;
      }
      // Upward from the floor, never past the top of the world.
      for (int y = 0; y <= 127 && clears(col[y]); ++y) col[y] = underwater ? kWater : kAir;
    }
  }
}

}  // namespace ardoven

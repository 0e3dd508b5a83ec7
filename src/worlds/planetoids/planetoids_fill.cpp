/*
 * Builds the planet blocks of one chunk and lays the sea floor under them. Both public fill
 * functions go through fill_planets, which hands the listed planets one by one to sphere or cube;
 * these write through Blocks, so a planet spanning several chunks is cut at the chunk's edge. All
 * planets share one buffer, so later ones meet the blocks of earlier ones. Cactus and tree draws
 * come from the shared generator in loop order, which makes the order of planets and columns part
 * of the result. Snow is a separate pass over a chunk's finished blocks.
 */
#include "worlds/planetoids/planetoids_fill.h"

#include <algorithm>
#include <cmath>

#include "job/block_sets.h"

namespace ardoven {

namespace {

constexpr std::uint8_t kAir = 0;
constexpr std::uint8_t kGrass = 2;
constexpr std::uint8_t kDirt = 3;
constexpr std::uint8_t kBedrock = 7;
constexpr std::uint8_t kFlowingWater = 8;
constexpr std::uint8_t kWater = 9;
constexpr std::uint8_t kLava = 11;
constexpr std::uint8_t kSand = 12;
constexpr std::uint8_t kGlass = 20;
constexpr std::uint8_t kSnow = 78;
constexpr std::uint8_t kClay = 82;

constexpr double kSphereCactusChance = 0.017;
constexpr double kSphereTreeChance = 0.009;
constexpr double kCubeCactusChance = 0.007;
constexpr double kCubeTreeChance = 0.008;

// Chunk-local block access; writes outside the chunk (x, z beyond 0..15 or y
// beyond 0..127) are dropped, reads there answer 255.
struct Blocks {
  std::uint8_t* b;
  static bool inside(int x, int y, int z) { return x >= 0 && x < 16 && z >= 0 && z < 16 && y >= 0 && y < 128; }
  void put(int x, int y, int z, std::uint8_t id) const {
    if (inside(x, y, z)) b[block_index(x, y, z)] = id;
  }
  std::uint8_t at(int x, int y, int z) const { return inside(x, y, z) ? b[block_index(x, y, z)] : 255; }

  // Going down from `from`, the block just above the first air block becomes `id`.
  void above_first_air_down(int x, int from, int z, std::uint8_t id) const {
    // If `from` itself is air, the block at from + 1 changes. If no air turns up down to y 0,
    // nothing does.
    for (int y = std::min(from, 127); y >= 0; --y) {
      if (at(x, y, z) == kAir) {
        put(x, y + 1, z, id);
        return;
      }
    }
  }
  // Going up from `from`, the block just below the first air block becomes `id`.
  void below_first_air_up(int x, int from, int z, std::uint8_t id) const {
    for (int y = std::max(from, 0); y <= 127; ++y) {
      if (at(x, y, z) == kAir) {
        put(x, y - 1, z, id);
        return;
      }
    }
  }
};

// Callers drop negative d first, since its root would be NaN. For example 6 gives 2 and 7 gives 3.
int round_sqrt(int d) { return static_cast<int>(std::nearbyint(std::sqrt(static_cast<double>(d)))); }

void add_spot(const ChunkFill& f, int x, int y, int z, std::uint8_t kind) {
  if (!f.repeated && f.spots != nullptr) f.spots->push_back({x, y, z, kind});
}

void sphere(int cx, int cz, const Blocks& blk, const Planet& p, const ChunkFill& f) {
  // The centre in chunk-local coordinates, which may lie outside 0..15: x 40 seen from chunk 1 is
  // 24.
  const int lx = p.x - cx * 16;
  const int lz = p.z - cz * 16;
  const int cy = p.y;
  const int r = p.radius;
  const int t = p.shell_thickness;
  const std::uint8_t shell = p.shell_block;
  // Two thirds of the radius, rounded: a radius of 10 gives 7 rows above and below the centre.
  const int band = static_cast<int>(nearest(static_cast<long double>(r) / 3 * 2));

  // Shell faces looking along x, then along z: the sides that the caps of
  // the column pass below would leave open.
  for (int z = 0; z < 16; ++z) {
    for (int y = cy - band; y <= cy + band; ++y) {
      // What is left of r * r gives the half width of this row. With r 10, z at the centre and y 6
      // away, d is 64 and q is 8, so the faces start at lx + 8 and lx - 8 and thicken inwards.
      const int d = r * r - (z - lz) * (z - lz) - (y - cy) * (y - cy);
      if (d < 0) continue;
      const int q = round_sqrt(d);
      for (int s = 0; s < t; ++s) {
        blk.put(lx + q - s, y, z, shell);
        blk.put(lx - q + s, y, z, shell);
      }
    }
  }
  for (int x = 0; x < 16; ++x) {
    for (int y = cy - band; y <= cy + band; ++y) {
      const int d = r * r - (x - lx) * (x - lx) - (y - cy) * (y - cy);
      if (d < 0) continue;
      const int q = round_sqrt(d);
      for (int s = 0; s < t; ++s) {
        blk.put(x, y, lz + q - s, shell);
        blk.put(x, y, lz - q + s, shell);
      }
    }
  }

  for (int x = 0; x < 16; ++x) {
    for (int z = 0; z < 16; ++z) {
      // These two run for every column, also outside this planet's footprint.
      if (blk.at(x, cy, z) == kSand && p.clay_bottom == 1) blk.above_first_air_down(x, cy - 1, z, kClay);
      // With dirt at cy and the first air at cy + 5, the block at cy + 4 turns to grass.
      if (blk.at(x, cy, z) == kDirt) blk.below_first_air_up(x, cy + 1, z, kGrass);

      const int d = r * r - (x - lx) * (x - lx) - (z - lz) * (z - lz);
      if (d < 0) continue;
      const int big_r = round_sqrt(d);
      for (int s = 0; s < t; ++s) {
        blk.put(x, cy + big_r - s, z, shell);
        if (s == 0 && shell == kSand) {
          // One draw per footprint column of a sand shell, made at s == 0 only. The draw precedes
          // the check for repeated chunks in add_spot, so filling a chunk again uses up as many
          // draws as the first time.
          if (f.rnd->random() < kSphereCactusChance) add_spot(f, cx * 16 + x, cy + big_r + 1, cz * 16 + z, kCactusSpot);
        } else if (s == 0 && shell == kDirt) {
          if (f.rnd->random() < kSphereTreeChance) add_spot(f, cx * 16 + x, cy + big_r + 1, cz * 16 + z, kTreeSpot);
        }
        blk.put(x, cy - big_r + s, z, shell);
      }
      if (shell == kSand && p.clay_bottom == 1) blk.above_first_air_down(x, cy - big_r + t - 2, z, kClay);
      // The second bound is one level for the whole planet, which keeps a liquid's surface flat:
      // cy 60, r 10 and fill_height 8 give y 58 in every column whose upper shell lies above that.
      const int fill_top = std::min(cy + big_r - t, cy - r + p.fill_height);
      for (int y = cy - big_r + t; y <= fill_top; ++y) {
        // Only air is filled, so the side faces drawn above and the blocks of earlier planets
        // stay.
        if (blk.at(x, y, z) == kAir) blk.put(x, y, z, p.fill_block);
      }
      // Repeated after the fill, because the walk up must now pass through fill and upper cap to
      // reach the air above them.
      if (blk.at(x, cy, z) == kDirt) blk.below_first_air_up(x, cy - big_r + t, z, kGrass);
      if (x == lx && z == lz && shell == kGlass) {
        // A drain through the bottom: dry when there is hardly any water.
        const std::uint8_t drain = p.fill_height < 3 ? kAir : kFlowingWater;
        // With cy 60, r 10 and a thickness of 3 this covers y 49 to 52: the lower shell and one
        // block beneath it.
        for (int y = cy - r - 1; y <= cy - r + t - 1; ++y) blk.put(x, y, z, drain);
      }
    }
  }
}

void cube(int cx, int cz, const Blocks& blk, const Planet& p, const ChunkFill& f) {
  const int lx = p.x - cx * 16;
  const int lz = p.z - cz * 16;
  const int cy = p.y;
  const int r = p.radius;
  const int t = p.shell_thickness;
  const std::uint8_t shell = p.shell_block;

  // Clamping to the chunk also limits the draws below to columns that lie in it.
  for (int x = std::max(lx - r, 0); x <= std::min(lx + r, 15); ++x) {
    for (int z = std::max(lz - r, 0); z <= std::min(lz + r, 15); ++z) {
      const bool centre = x == lx && z == lz;
      for (int y = cy - r; y <= cy + r; ++y) {
        std::uint8_t id = shell;
        if (y == cy + r) {
          // Two draws for every top column, whatever the material.
          if (f.rnd->random() < kCubeCactusChance && shell == kSand)
            add_spot(f, cx * 16 + x, y + 1, cz * 16 + z, kCactusSpot);
          if (f.rnd->random() < kCubeTreeChance && shell == kDirt)
            add_spot(f, cx * 16 + x, y + 1, cz * 16 + z, kTreeSpot);
          if (shell == kDirt) id = kGrass;
        } else if (y < cy - r + 3) {
          // Three layers match the thickness of 3 that assign_materials gives glass, so the
          // opening reaches the inside.
          if (shell == kSand && p.clay_bottom == 1 && y == cy - r) {
            id = kClay;
          } else if (shell == kGlass && centre) {
            id = kAir;  // the drain
          }
        }
        blk.put(x, y, z, id);
      }
    }
  }

  // The loops above already wrote solid shell material, so a cube with the same fill is complete.
  // Glass goes on, as its inside must be hollowed out.
  if (p.fill_block == shell && shell != kGlass) return;
  const bool glass_water = shell == kGlass && p.fill_block == kWater;
  for (int x = std::max(lx - r + t, 0); x <= std::min(lx + r - t, 15); ++x) {
    for (int z = std::max(lz - r + t, 0); z <= std::min(lz + r - t, 15); ++z) {
      if (!glass_water) {
        for (int y = cy - r + t; y <= cy + r - t; ++y) blk.put(x, y, z, p.fill_block);
        continue;
      }
      // The inside still holds glass from the first pass and is emptied before the water goes in.
      for (int y = cy - r + t; y <= cy + r - t; ++y) blk.put(x, y, z, kAir);
      int water = 0;
      const int water_top = std::min(cy - r + p.fill_height, cy + r - t);
      for (int y = cy - r + t; y <= water_top; ++y, ++water) blk.put(x, y, z, kWater);
      // With cy 60, r 10 and t 3 the inside starts at y 53. A fill_height of 5 gives water from 53
      // to 55 and a flowing drain; a fill_height of 2 gives none, and the drain stays air.
      if (x == lx && z == lz && water > 0) {
        for (int y = cy - r - 1; y <= cy - r + t - 1; ++y) blk.put(x, y, z, kFlowingWater);
      }
    }
  }
}

template <class Draw>
void fill_planets(int cx, int cz, std::uint8_t* blocks, const ChunkFill& f, Draw draw) {
  const Blocks blk{blocks};
  for (std::uint32_t id : f.ids) draw(cx, cz, blk, f.planets[id], f);
  // Comes last, so the floor replaces planet blocks that reach into its layers.
  fill_sea_floor(blocks, f.ground_level, f.map_type);
}

}  // namespace

void fill_sphere_planets(int cx, int cz, std::uint8_t* blocks, const ChunkFill& fill) {
  fill_planets(cx, cz, blocks, fill, sphere);
}

void fill_cube_planets(int cx, int cz, std::uint8_t* blocks, const ChunkFill& fill) {
  fill_planets(cx, cz, blocks, fill, cube);
}

void fill_sea_floor(std::uint8_t* blocks, std::uint8_t ground_level, std::uint8_t map_type) {
  if (map_type != kWaterBelow && map_type != kLavaBelow) return;
  const std::uint8_t liquid = map_type == kWaterBelow ? kWater : kLava;
  // A ground level of 10 gives bedrock at 0 to 10 and liquid at 11 to 13.
  const int top = std::min(ground_level + 3, 127);
  for (int x = 0; x < 16; ++x) {
    for (int z = 0; z < 16; ++z) {
      std::uint8_t* col = blocks + block_index(x, 0, z);
      for (int y = 0; y <= top; ++y) col[y] = y <= ground_level ? kBedrock : liquid;
    }
  }
}

void add_snow_layer(int cx, int cz, int width, int length, Chunk& chunk, const BorderSettings& border) {
  // Chunks to leave free of snow along each side of the map.
  int a = 0;
  switch (border.border_kind) {
    case 1:
      a = border.wall_void == 1 ? border.wall_void_width + 1 : 1;
      break;
    case 2:
      a = border.void_width;
      break;
    case 3:
      a = border.castle_void == 1 ? border.castle_void_width + 1 : 1;
      break;
    default:
      a = 0;
  }
  // With a width of 20 and a of 2, cx from -8 to 7 gets snow.
  if (cx < -width / 2 + a || cx > width / 2 - 1 - a || cz < -length / 2 + a || cz > length / 2 - 1 - a) return;

  // Snow is in the set itself, so a second pass does not stack it.
  static constexpr BlockSet kNoSnowOn{8, 9, 10, 11, 31, 32, 37, 38, 39, 40, 50, 51, 55, 63, 81, 83, kSnow};
  for (int x = 0; x < 16; ++x) {
    for (int z = 0; z < 16; ++z) {
      std::uint8_t* col = chunk.blocks + block_index(x, 0, z);
      if (col[127] != kAir) continue;
      // Only the topmost block counts: the search ends there, even when that block takes no snow.
      for (int y = 126; y >= 95; --y) {
        if (col[y] == kAir) continue;
        if (!kNoSnowOn.contains(col[y])) col[y + 1] = kSnow;
        break;
      }
    }
  }
}

}  // namespace ardoven

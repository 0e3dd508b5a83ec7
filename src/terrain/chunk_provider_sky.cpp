/*
 * Builds a chunk of floating islands in a block array. Three noises are blended into a density
 * lattice whose ends are pulled towards empty, the lattice is interpolated to stone and air, and
 * each stone layer is then covered with grass and dirt. Caves are cut last, if they were asked
 * for. The surface pass uses rnd_, so seeding has to come before it, and it reads the stone that
 * the terrain pass wrote.
 */
#include "terrain/chunk_provider_sky.h"

#include "terrain/chunk_provider.h"

namespace ardoven {

namespace {

constexpr long double kVerticalScale = 684.412L;
// The islands are sampled at twice the overworld's horizontal scale.
constexpr long double kHorizontalScale = 2 * kVerticalScale;

constexpr std::uint8_t kAir = 0;
constexpr std::uint8_t kStone = 1;
constexpr std::uint8_t kGrass = 2;
constexpr std::uint8_t kDirt = 3;

// Both ends of every column slide to this density, so nothing reaches the
// bottom or the top of the world.
constexpr long double kSlideTarget = -30;

}  // namespace

// The noise generators draw from the one rnd_, so the order in which they are built decides the
// islands of a seed. Without caves the carver stays null and cave_walks is not used.
ChunkProviderSky::ChunkProviderSky(std::int64_t seed, int island_density, bool caves,
                                   std::shared_ptr<OriginWalks> cave_walks)
    : rnd_(seed),
      low_noise_(rnd_, 16),
      high_noise_(rnd_, 16),
      selector_noise_(rnd_, 8),
      sand_noise_(rnd_, 4),
      surface_noise_(rnd_, 4),
      caves_(caves ? std::make_unique<MapGenCaves>(kGrass, std::move(cave_walks)) : nullptr),
      map_seed_(seed),
      offset_(DensityOffset(island_density)) {}

// Uses the overworld's formula, which depends on the chunk position alone; the map seed acts
// through the noise and the caves.
void ChunkProviderSky::SeedChunk(int cx, int cz) { rnd_.SetSeed(ChunkProviderGenerate::ChunkSeed(cx, cz)); }

void ChunkProviderSky::ProvideChunk(std::uint8_t* blocks, int cx, int cz) {
  SeedChunk(cx, cz);
  GenerateTerrain(cx, cz, blocks);
  ReplaceSurface(cx, cz, blocks);
  Carve(cx, cz, blocks);
}

void ChunkProviderSky::Carve(int cx, int cz, std::uint8_t* blocks) {
  // A null carver means caves are off, and the chunk keeps its surface as it is.
  if (caves_) caves_->Generate(cx, cz, blocks, map_seed_);
}

// Coordinates are lattice points, 8 blocks apart horizontally and 4 vertically. No biomes enter
// here; the noise and the constant offset decide where rock forms.
void ChunkProviderSky::fill_density(int x, int z) {
  const std::size_t n = kLatticeXZ * kLatticeY * kLatticeXZ;
  if (density_.size() < n) density_.resize(n);
  selector_noise_.GenerateOctaves(selector_values_, x, 0, z, kLatticeXZ, kLatticeY, kLatticeXZ, kHorizontalScale / 80,
                                  kVerticalScale / 160, kHorizontalScale / 80);
  low_noise_.GenerateOctaves(low_values_, x, 0, z, kLatticeXZ, kLatticeY, kLatticeXZ, kHorizontalScale, kVerticalScale,
                             kHorizontalScale);
  high_noise_.GenerateOctaves(high_values_, x, 0, z, kLatticeXZ, kLatticeY, kLatticeXZ, kHorizontalScale,
                              kVerticalScale, kHorizontalScale);
  std::size_t p = 0;
  for (int px = 0; px < kLatticeXZ; ++px) {
    for (int pz = 0; pz < kLatticeXZ; ++pz) {
      for (int j = 0; j < kLatticeY; ++j, ++p) {
        long double d = blend_density(low_values_[p] / 512, high_values_[p] / 512, selector_values_[p]);
        // Taken off before the slides, so a larger offset leaves less rock without moving the
        // density the ends slide to.
        d = d - offset_;
        if (j > 1) {
          // Pulls the column towards -30 from j = 2, where the fraction is 1/31, up to j = 32,
          // where it is 1 and the noise no longer counts.
          const long double t = static_cast<long double>(j - 1) / 31;
          d = d * (1 - t) + kSlideTarget * t;
        }
        // At j = 0 the fraction is 8/7: the blend overshoots, as the game's.
        if (j < 8) {
          // The lower slide grows downwards, from 1/7 at j = 7 to 1 at j = 1. For j from 2 to 7 it
          // works on the result of the upper slide, so the order of the two matters.
          const long double t = static_cast<long double>(8 - j) / 7;
          d = d * (1 - t) + kSlideTarget * t;
        }
        density_[p] = d;
      }
    }
  }
}

void ChunkProviderSky::GenerateTerrain(int cx, int cz, std::uint8_t* blocks) {
  // Two cells of 8 blocks span a chunk, hence the factor 2. The last lattice plane has the
  // coordinates of the next chunk's first, so islands join across the border.
  fill_density(cx * 2, cz * 2);
  const auto D = [this](int i, int k, int j) {
    // Matches the order in which fill_density advances p: x, then z, then height. The parameters
    // come as x, z, height.
    return density_[static_cast<std::size_t>((i * kLatticeXZ + k) * kLatticeY + j)];
  };
  for (int ci = 0; ci < kLatticeXZ - 1; ++ci) {
    for (int ck = 0; ck < kLatticeXZ - 1; ++ck) {
      for (int cy = 0; cy < kLatticeY - 1; ++cy) {
        long double d00 = D(ci, ck, cy);
        long double d01 = D(ci, ck + 1, cy);
        long double d10 = D(ci + 1, ck, cy);
        long double d11 = D(ci + 1, ck + 1, cy);
        // A quarter of the difference per block, because cells are 4 blocks high; the horizontal
        // steps use an eighth for 8 blocks.
        const long double s00 = (D(ci, ck, cy + 1) - d00) * 0.25L;
        const long double s01 = (D(ci, ck + 1, cy + 1) - d01) * 0.25L;
        const long double s10 = (D(ci + 1, ck, cy + 1) - d10) * 0.25L;
        const long double s11 = (D(ci + 1, ck + 1, cy + 1) - d11) * 0.25L;
        for (int yy = 0; yy < 4; ++yy) {
          const int y = cy * 4 + yy;
          long double a = d00;
          long double b = d01;
          const long double xa = (d10 - d00) * 0.125L;
          const long double xb = (d11 - d01) * 0.125L;
          for (int xx = 0; xx < 8; ++xx) {
            // Unlike the overworld's, each block is tested before the step.
            long double v = a;
            const long double vz = (b - a) * 0.125L;
            std::uint8_t* column = blocks + (ci * 8 + xx) * 2048 + (ck * 8) * 128 + y;
            for (int zz = 0; zz < 8; ++zz) {
              // A density of exactly 0 is air. There is no sea level here, so open space holds no
              // water at any height.
              column[zz * 128] = v > 0 ? kStone : kAir;
              v = v + vz;
            }
            a = a + xa;
            b = b + xb;
          }
          // Raises the four edges by one block; xa and xb are worked out afresh from them in the
          // next layer.
          d00 = d00 + s00;
          d01 = d01 + s01;
          d10 = d10 + s10;
          d11 = d11 + s11;
        }
      }
    }
  }
}

void ChunkProviderSky::ReplaceSurface(int cx, int cz, std::uint8_t* blocks) {
  // The chunk's z runs along the noise's y axis; the noise's z is 0.
  surface_noise_.GenerateOctaves(surface_values_, cx * 16, cz * 16, 0, 16, 16, 1, 0.0625L, 0.0625L, 0.0625L);
  for (int k = 0; k < 16; ++k) {
    for (int l = 0; l < 16; ++l) {
      const long double noise = surface_values_[static_cast<std::size_t>(k + 16 * l)];
      // Noise 0 gives 3 blocks of dirt under the grass, and noise -9 gives 0. The single draw per
      // column, in z then x order, fixes which column gets which random value.
      const int depth = static_cast<int>(noise / 3 + 3 + static_cast<long double>(rnd_.NextDouble()) * 0.25L);
      int run = -1;
      std::uint8_t top = kGrass;
      std::uint8_t filler = kDirt;
      std::uint8_t* column = blocks + l * 2048 + k * 128;
      // Every stone layer of the column gets its own top and filler.
      for (int y = 127; y >= 0; --y) {
        const std::uint8_t block = column[y];
        if (block == kAir) {
          // Air ends a layer, so the next stone below is treated as the top of another island.
          run = -1;
        } else if (block == kStone) {
          if (run == -1) {
            if (depth <= 0) {
              // Where the depth is not positive, the layer's highest block is removed and bare
              // stone shows.
              top = kAir;
              filler = kStone;
            }
            // With depth 3 and the surface at y = 90, grass goes to 90 and dirt to 89, 88 and 87;
            // run is then 0 and the stone from 86 down stays until air resets it.
            run = depth;
            column[y] = top;
          } else if (run > 0) {
            --run;
            column[y] = filler;
          }
        }
      }
    }
  }
}

}  // namespace ardoven

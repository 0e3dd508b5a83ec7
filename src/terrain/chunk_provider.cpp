/*
 * Builds a chunk's blocks in passes over one array. Coarse biomes and octave noise give a density
 * lattice, which is interpolated into stone, water and air; a second pass lays surface blocks and
 * bedrock, and the carvers run last. The passes hand data on through the block array and through
 * members such as density_ and biomes_, which the next chunk overwrites. The surface pass draws
 * from rnd_, so the generator must be seeded for the chunk first.
 */
#include "terrain/chunk_provider.h"

#include <cmath>

namespace ardoven {

namespace {

// Open space below this height is filled with water, so the highest water block is at y = 62.
constexpr int kSeaLevel = 63;
constexpr long double kNoiseScale = 684.412L;

constexpr std::uint8_t kAir = 0;
constexpr std::uint8_t kStone = 1;
constexpr std::uint8_t kBedrock = 7;
constexpr std::uint8_t kStillWater = 9;
constexpr std::uint8_t kSand = 12;
constexpr std::uint8_t kSandstone = 24;
constexpr std::uint8_t kIce = 79;

// Density lattice: 5 x 17 x 5 points per chunk, cells of 4 x 8 x 4 blocks.
constexpr int kLatticeXZ = 5;
// 17 points bound 16 cells of 8 blocks, which gives the column's 128 blocks.
constexpr int kLatticeY = 17;

// Rnd::NextInt for a bound that is not a power of two, inlined: the surface
// step draws once for every block of the chunk. Same draws, same results.
inline int next_int_uneven(Rnd& rnd, std::int32_t bound) {
  std::int32_t bits, val;
  do {
    // Draws from the incomplete last group of values are rejected so that each result is equally
    // likely. For bound 5 these are 2147483645 to 2147483647, where the sum below passes the
    // 31-bit range and turns negative; unsigned arithmetic keeps that overflow defined.
    bits = rnd.Next(31);
    val = bits % bound;
  } while (static_cast<std::int32_t>(static_cast<std::uint32_t>(bits) - static_cast<std::uint32_t>(val) +
                                     static_cast<std::uint32_t>(bound - 1)) < 0);
  return val;
}

}  // namespace

// Members are initialised in the order the class declares them, and the noise generators share
// rnd_. Reordering those members, or dropping one, would change the terrain of every seed.
ChunkProviderGenerate::ChunkProviderGenerate(std::int64_t seed, int cache_capacity, const SharedWalks& walks)
    : rnd_(seed),
      low_noise_(rnd_, 16),
      high_noise_(rnd_, 16),
      selector_noise_(rnd_, 8),
      surface_noise_(rnd_, 4),
      scale_noise_(rnd_, 10),
      depth_noise_(rnd_, 16),
      manager_(seed, cache_capacity),
      caves_(manager_, walks.caves),
      ravines_(manager_, walks.ravines),
      map_seed_(seed) {
  for (int i = -2; i <= 2; ++i) {
    for (int j = -2; j <= 2; ++j) {
      // Weights fall with distance from the centre: 10 / sqrt(0.2) is about 22.4 there and 10 /
      // sqrt(8.2) about 3.5 at a corner. The 0.2 also keeps the centre from dividing by zero.
      weights_[(i + 2) + 5 * (j + 2)] = 10 / std::sqrt(static_cast<long double>(i * i + j * j) + 0.2L);
    }
  }
}

// The chunk seed leaves out the map seed, which enters through the noise tables, the biome manager
// and the carvers. Reseeding for each chunk makes the surface draws independent of the order in
// which chunks are made.
void ChunkProviderGenerate::SeedChunk(int cx, int cz) { rnd_.SetSeed(ChunkSeed(cx, cz)); }

const std::vector<const Biome*>& ChunkProviderGenerate::ProvideChunk(std::uint8_t* blocks, int cx, int cz) {
  SeedChunk(cx, cz);
  GenerateTerrain(cx, cz, blocks);
  ReplaceSurface(cx, cz, blocks);
  Carve(cx, cz, blocks);
  // ReplaceSurface filled this member; the reference shows other biomes once the next chunk is
  // made.
  return biomes_;
}

// The carvers get the map seed and the chunk position instead of rnd_, so the number of surface
// draws does not affect them.
void ChunkProviderGenerate::Carve(int cx, int cz, std::uint8_t* blocks) {
  caves_.Generate(cx, cz, blocks, map_seed_);
  ravines_.Generate(cx, cz, blocks, map_seed_);
}

// Coordinates are lattice points, not blocks. coarse_biomes_ must already hold the 10 x 10 cells
// that start two cells before x and z.
void ChunkProviderGenerate::fill_density(int x, int y, int z) {
  const std::size_t n = kLatticeXZ * kLatticeY * kLatticeXZ;
  // The array only grows, so later chunks reuse its storage.
  if (density_.size() < n) density_.resize(n);
  depth_noise_.GenerateOctaves2D(depth_values_, x, z, kLatticeXZ, kLatticeXZ, 200.0L, 200.0L);
  selector_noise_.GenerateOctaves(selector_values_, x, y, z, kLatticeXZ, kLatticeY, kLatticeXZ, kNoiseScale / 80,
                                  kNoiseScale / 160, kNoiseScale / 80);
  low_noise_.GenerateOctaves(low_values_, x, y, z, kLatticeXZ, kLatticeY, kLatticeXZ, kNoiseScale, kNoiseScale,
                             kNoiseScale);
  high_noise_.GenerateOctaves(high_values_, x, y, z, kLatticeXZ, kLatticeY, kLatticeXZ, kNoiseScale, kNoiseScale,
                              kNoiseScale);

  std::size_t column = 0;
  std::size_t point = 0;
  for (int px = 0; px < kLatticeXZ; ++px) {
    for (int pz = 0; pz < kLatticeXZ; ++pz) {
      // Blend the height ranges of the 5 x 5 coarse biomes around the point;
      // biomes higher than the centre count half.
      const Biome& centre = *coarse_biomes_[static_cast<std::size_t>((px + 2) + 10 * (pz + 2))];
      long double sum_max = 0;
      long double sum_min = 0;
      long double sum_w = 0;
      for (int i = -2; i <= 2; ++i) {
        for (int j = -2; j <= 2; ++j) {
          const Biome& b = *coarse_biomes_[static_cast<std::size_t>((px + i + 2) + 10 * (pz + j + 2))];
          // Dividing by min_height + 2 gives low biomes more say: Ocean at -1 divides by 1,
          // Extreme Hills at 0.2 by 2.2. The table's lowest value is -1, so the divisor stays
          // positive.
          long double w = weights_[(i + 2) + 5 * (j + 2)] / (b.min_height + 2);
          if (b.min_height > centre.min_height) w = w / 2;
          sum_max += b.max_height * w;
          sum_min += b.min_height * w;
          sum_w += w;
        }
      }
      // The added 0.1 keeps max_h above zero even among rivers, whose max_height is 0; it is a
      // divisor below. Plains alone give max_h 0.37 and min_h -0.075.
      const long double max_h = (sum_max / sum_w) * 0.9L + 0.1L;
      const long double min_h = ((sum_min / sum_w) * 4 - 1) / 8;

      // Turns the depth noise into a small height shift between about -0.357 and 0.125. A noise
      // value of 0 becomes -2, then -1, then -1 / 1.4 / 2, the lowest result; large positive noise
      // is capped at 1 and gives 1 / 8.
      long double r = depth_values_[column] / 8000;
      if (r < 0) r = -r * 0.3L;
      r = r * 3 - 2;
      if (r < 0) {
        r = r / 2;
        if (r < -1) r = -1;
        r = r / 1.4L / 2;
      } else {
        if (r > 1) r = 1;
        r = r / 8;
      }
      // The depth noise has one value for each x, z pair, so its index moves on once per column,
      // while point moves on once per height.
      ++column;

      for (int ly = 0; ly < kLatticeY; ++ly) {
        const long double m = (min_h + r * 0.2L) * kLatticeY / 16;
        // The lattice height around which the ground settles. Plains with r = 0 give m of about
        // -0.08 and a centre near 8.18, or block height 65.
        const long double centre_y = static_cast<long double>(kLatticeY) / 2 + m * 4;
        // f is positive above the centre and thins the terrain, negative below it and fills it. A
        // larger max_h weakens the pull and allows steeper relief; the factor 4 makes the ground
        // below turn solid faster.
        long double f = (ly - centre_y) * 12 * 128 / 128 / max_h;
        if (f < 0) f = f * 4;
        long double v = blend_density(low_values_[point] / 512, high_values_[point] / 512, selector_values_[point]);
        v = v - f;
        if (ly > 13) {
          // Fades the top into air: t is 1/3, 2/3 and 1 at points 14, 15 and 16, so the topmost
          // density is exactly -10.
          const long double t = static_cast<long double>(ly - 13) / 3;
          v = v * (1 - t) + (-10) * t;
        }
        density_[point] = v;
        ++point;
      }
    }
  }
}

void ChunkProviderGenerate::GenerateTerrain(int cx, int cz, std::uint8_t* blocks) {
  // Five points per side with two neighbours either way need nine cells, from two before the
  // chunk's first point; the tenth is not read by the blend.
  manager_.GetCoarseBiomes(coarse_biomes_, cx * 4 - 2, cz * 4 - 2, 10, 10);
  fill_density(cx * 4, 0, cz * 4);
  const auto D = [this](int x, int z, int y) {
    // The same order as fill_density writes: x outermost, then z, then height. Note that the
    // parameters are x, z, y.
    return density_[static_cast<std::size_t>((x * kLatticeXZ + z) * kLatticeY + y)];
  };
  for (int cell_x = 0; cell_x < 4; ++cell_x) {
    for (int cell_z = 0; cell_z < 4; ++cell_z) {
      for (int cell_y = 0; cell_y < 16; ++cell_y) {
        long double d00 = D(cell_x, cell_z, cell_y);
        long double d01 = D(cell_x, cell_z + 1, cell_y);
        long double d10 = D(cell_x + 1, cell_z, cell_y);
        long double d11 = D(cell_x + 1, cell_z + 1, cell_y);
        // Density change per block upwards, an eighth of the cell's height; the horizontal steps
        // below use a quarter, as cells are 4 blocks wide.
        const long double s00 = (D(cell_x, cell_z, cell_y + 1) - d00) * 0.125L;
        const long double s01 = (D(cell_x, cell_z + 1, cell_y + 1) - d01) * 0.125L;
        const long double s10 = (D(cell_x + 1, cell_z, cell_y + 1) - d10) * 0.125L;
        const long double s11 = (D(cell_x + 1, cell_z + 1, cell_y + 1) - d11) * 0.125L;
        for (int yy = 0; yy < 8; ++yy) {
          const int y = cell_y * 8 + yy;
          const long double xs0 = (d10 - d00) * 0.25L;
          const long double xs1 = (d11 - d01) * 0.25L;
          long double a = d00;
          long double b = d01;
          for (int xx = 0; xx < 4; ++xx) {
            const long double zs = (b - a) * 0.25L;
            // Starts one step early because the loop adds zs before it tests, so the first block
            // gets the density at a.
            long double v = a - zs;
            std::uint8_t* column = blocks + (cell_x * 4 + xx) * 2048 + (cell_z * 4) * 128 + y;
            for (int zz = 0; zz < 4; ++zz) {
              v = v + zs;
              std::uint8_t id;
              if (v > 0) {
                id = kStone;
              } else if (y < kSeaLevel) {
                id = kStillWater;
              } else {
                id = kAir;
              }
              // Neighbouring z columns lie 128 bytes apart in the x * 2048 + z * 128 + y layout.
              column[zz * 128] = id;
            }
            a = a + xs0;
            b = b + xs1;
          }
          // Moves the four cell edges up one block for the next layer.
          d00 = d00 + s00;
          d01 = d01 + s01;
          d10 = d10 + s10;
          d11 = d11 + s11;
        }
      }
    }
  }
}

void ChunkProviderGenerate::ReplaceSurface(int cx, int cz, std::uint8_t* blocks) {
  manager_.GetChunkBiomes(biomes_, cx * 16, cz * 16, 16, 16);
  // The chunk's z runs along the noise's y axis; the noise's z is 0. A 3-D
  // call (ysize 16), so the y-cell reuse of the 3-D case applies.
  surface_noise_.GenerateOctaves(surface_values_, cx * 16, cz * 16, 0, 16, 16, 1, 0.0625L, 0.0625L, 0.0625L);
  const NoiseArray& temps = manager_.GetTemperatures(cx * 16, cz * 16, 16, 16);
  // The z, x, y loop order is part of the result: each column takes a depth draw and then one
  // bedrock draw per block, all from the same sequence.
  for (int k = 0; k < 16; ++k) {
    for (int l = 0; l < 16; ++l) {
      const long double t = temps[static_cast<std::size_t>(l + 16 * k)];
      const Biome& biome = *biomes_[static_cast<std::size_t>(l + 16 * k)];
      // The noise array has x outermost, so its index is k + 16 * l, while biomes and temperatures
      // use l + 16 * k.
      const long double noise = surface_values_[static_cast<std::size_t>(k + 16 * l)];
      // Thickness of the filler under the top block: noise 0 gives 3, and noise -9 gives 0, which
      // leaves bare stone.
      const int depth = static_cast<int>(noise / 3 + 3 + static_cast<long double>(rnd_.NextDouble()) * 0.25L);
      int run = -1;
      std::uint8_t top = biome.top_block;
      std::uint8_t filler = biome.filler_block;
      std::uint8_t* column = blocks + l * 2048 + k * 128;
      for (int y = 127; y >= 0; --y) {
        // The draw is 0 to 4, so y = 0 is always bedrock, y = 4 is in one case of five, and
        // nothing from y = 5 up is. It is taken at every height, which keeps the sequence aligned.
        if (y <= next_int_uneven(rnd_, 5)) {
          column[y] = kBedrock;
          continue;
        }
        const std::uint8_t block = column[y];
        if (block == kAir) {
          // Marks that the next stone is a surface. Water changes nothing, so stone under a lake
          // still counts as the first below the air.
          run = -1;
        } else if (block == kStone) {
          if (run == -1) {
            // top and filler carry over from the column's previous stone
            // run unless reset here.
            if (depth <= 0) {
              top = kAir;
              filler = kStone;
            } else if (y >= kSeaLevel - 4 && y <= kSeaLevel + 1) {
              top = biome.top_block;
              filler = biome.filler_block;
            }
            // A bare column below sea level would otherwise leave an air hole under the water, so
            // it gets water, or ice where the temperature is under 0.15.
            if (y < kSeaLevel && top == kAir) top = t < 0.15L ? kIce : kStillWater;
            run = depth;
            // From y = 62 up the surface shows the top block; deeper ground, such as a sea bed,
            // starts with filler.
            column[y] = y >= kSeaLevel - 1 ? top : filler;
          } else if (run > 0) {
            --run;
            column[y] = filler;
            // Sand gets 0 to 3 blocks of sandstone beneath it. The filler is no longer sand
            // afterwards, so this extension happens once per run.
            if (run == 0 && filler == kSand) {
              run = rnd_.NextInt(4);
              filler = kSandstone;
            }
          }
        }
      }
    }
  }
}

}  // namespace ardoven

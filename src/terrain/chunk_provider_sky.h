#pragma once
// The game's sky-dimension terrain: grass-topped stone islands floating over
// a void, from the same kind of density field as the overworld but without
// biomes, sea or bedrock. A density lattice of 3 x 33 x 3 points per chunk
// (cells of 8 x 4 x 8 blocks) is interpolated to stone and air; each stone
// layer gets grass over a few blocks of dirt; caves may cut through it. The
// chunk depends only on the map seed, the islands density and its position.
//
// A provider is not thread-safe: it keeps its noise arrays between chunks.
// Use one provider per thread.
#include <cstdint>
#include <memory>

#include "random/noise.h"
#include "random/rnd.h"
#include "terrain/map_gen_caves.h"

namespace ardoven {

class ChunkProviderSky {
 public:
  // Lattice points per chunk: 3 in x and z, 33 in y.
  static constexpr int kLatticeXZ = 3;
  static constexpr int kLatticeY = 33;

  // `island_density` (5..95, the game's islands at 50) lowers the density
  // field's offset as it grows. With `caves` the chunks are carved by a
  // cave carver that may share its walks with other threads' providers.
  ChunkProviderSky(std::int64_t seed, int island_density, bool caves,
                   std::shared_ptr<OriginWalks> cave_walks = nullptr);
  ChunkProviderSky(const ChunkProviderSky&) = delete;
  ChunkProviderSky& operator=(const ChunkProviderSky&) = delete;

  // Fills the chunk's 32768-byte block array (index x * 2048 + z * 128 + y)
  // with air (0), stone (1), grass (2) and dirt (3).
  void ProvideChunk(std::uint8_t* blocks, int cx, int cz);
  // The steps of ProvideChunk, for tests: seeding the chunk's generator, the
  // shape, the surface, the caves.
  void SeedChunk(int cx, int cz);
  void GenerateTerrain(int cx, int cz, std::uint8_t* blocks);
  void ReplaceSurface(int cx, int cz, std::uint8_t* blocks);
  void Carve(int cx, int cz, std::uint8_t* blocks);

  // The density field's offset: 8 at density 50, half a unit less for each
  // percent more.
  static long double DensityOffset(int island_density) { return 8 + static_cast<long double>(50 - island_density) / 2; }

  // The last chunk's density lattice, point (i, k, j) at (i * 3 + k) * 33 + j,
  // and the noise it was made from.
  const NoiseArray& density() const { return density_; }
  const NoiseArray& low_values() const { return low_values_; }
  const NoiseArray& high_values() const { return high_values_; }
  const NoiseArray& selector_values() const { return selector_values_; }

 private:
  void fill_density(int x, int z);

  Rnd rnd_;
  NoiseGeneratorOctaves low_noise_;
  NoiseGeneratorOctaves high_noise_;
  NoiseGeneratorOctaves selector_noise_;
  NoiseGeneratorOctaves sand_noise_;  // never sampled; made for its draws
  NoiseGeneratorOctaves surface_noise_;
  std::unique_ptr<MapGenCaves> caves_;  // null: no caves
  std::int64_t map_seed_;
  long double offset_;

  NoiseArray density_;
  NoiseArray surface_values_;
  NoiseArray low_values_, high_values_, selector_values_;
};

}  // namespace ardoven

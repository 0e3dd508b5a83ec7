#pragma once
// The game's terrain for one chunk: a coarse density field from octave noise
// and the surrounding biomes' height ranges, interpolated to blocks (stone,
// still water below sea level, air above); the biomes' surface blocks with a
// bedrock floor; then caves and ravines. The chunk depends only on the map
// seed and its position.
//
// A provider is not thread-safe: it keeps its noise arrays and biome cache
// between chunks. Use one provider per thread.
#include <cstdint>
#include <memory>
#include <vector>

#include "random/noise.h"
#include "random/rnd.h"
#include "terrain/biome.h"
#include "terrain/map_gen_caves.h"
#include "terrain/world_chunk_manager.h"

namespace ardoven {

// The provider's seed for a map: the low 32 bits of the map seed as an
// unsigned number (the high half of the map seed is not used).
inline std::int64_t original_provider_seed(std::int32_t seed_low) {
  return static_cast<std::int64_t>(static_cast<std::uint32_t>(seed_low));
}

// A density sample from the low and high noises (already divided by 512),
// blended by the selector noise: low below 0, high above 1, between them in
// proportion. The sky and overworld terrains share it.
inline long double blend_density(long double low, long double high, long double selector_value) {
  const long double s = (selector_value / 10 + 1) / 2;
  if (s < 0) return low;
  if (s > 1) return high;
  return low + (high - low) * s;
}

// Cave and ravine walks that the providers of several threads share.
struct SharedWalks {
  std::shared_ptr<OriginWalks> caves = std::make_shared<OriginWalks>(MapGenBase::kCachedOrigins);
  std::shared_ptr<OriginWalks> ravines = std::make_shared<OriginWalks>(MapGenBase::kCachedOrigins);
};

class ChunkProviderGenerate {
 public:
  explicit ChunkProviderGenerate(std::int64_t seed, int cache_capacity = BiomeCache::kDefaultCapacity,
                                 const SharedWalks& walks = SharedWalks());
  ChunkProviderGenerate(const ChunkProviderGenerate&) = delete;
  ChunkProviderGenerate& operator=(const ChunkProviderGenerate&) = delete;

  // Fills the chunk's 32768-byte block array (index x * 2048 + z * 128 + y).
  // Returns the chunk's 256 column biomes (index x + 16 * z), valid until the
  // next call.
  const std::vector<const Biome*>& ProvideChunk(std::uint8_t* blocks, int cx, int cz);
  // The steps of ProvideChunk, for tests and benchmarks: seeding the chunk's
  // generator, the shape, the chunk's biomes and surface, the carvers.
  void SeedChunk(int cx, int cz);
  void GenerateTerrain(int cx, int cz, std::uint8_t* blocks);
  void ReplaceSurface(int cx, int cz, std::uint8_t* blocks);
  void Carve(int cx, int cz, std::uint8_t* blocks);

  // The seed of the chunk's generator: cx * 341873128712 + cz * 132897987541.
  static std::int64_t ChunkSeed(int cx, int cz) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(cx)) * 341873128712ULL +
                                     static_cast<std::uint64_t>(static_cast<std::int64_t>(cz)) * 132897987541ULL);
  }

  WorldChunkManager& manager() { return manager_; }
  const NoiseArray& density() const { return density_; }
  std::int64_t map_seed() const { return map_seed_; }

 private:
  void fill_density(int x, int y, int z);

  Rnd rnd_;
  NoiseGeneratorOctaves low_noise_;
  NoiseGeneratorOctaves high_noise_;
  NoiseGeneratorOctaves selector_noise_;
  NoiseGeneratorOctaves surface_noise_;
  NoiseGeneratorOctaves scale_noise_;  // never sampled; made for its draws
  NoiseGeneratorOctaves depth_noise_;
  WorldChunkManager manager_;
  MapGenCaves caves_;
  MapGenRavine ravines_;
  std::int64_t map_seed_;

  NoiseArray density_;
  NoiseArray surface_values_;
  NoiseArray low_values_, high_values_, selector_values_, depth_values_;
  std::vector<const Biome*> coarse_biomes_;
  std::vector<const Biome*> biomes_;
  long double weights_[25];
};

}  // namespace ardoven

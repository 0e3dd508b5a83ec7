#pragma once
// The biome source: answers biome and temperature queries of the terrain
// generator from the layer stack, and keeps each chunk's block-scale biomes
// in a cache.
#include <array>
#include <cstdint>
#include <vector>

#include "random/noise.h"
#include "terrain/biome.h"
#include "terrain/gen_layer.h"
#include "terrain/long_hash_map.h"

namespace ardoven {

class WorldChunkManager;

// The 256 column biomes of one chunk, element (x, z) at x + 16 * z.
struct BiomeCacheBlock {
  std::array<std::uint8_t, 256> ids{};
};

// Chunk biomes by chunk key. The cache is bounded: when it holds
// `capacity` blocks it starts afresh. Results never depend on it, because a
// block always holds what a fresh computation gives.
class BiomeCache {
 public:
  static constexpr int kDefaultCapacity = 4096;

  explicit BiomeCache(WorldChunkManager& manager, int capacity = kDefaultCapacity)
      : manager_(manager), capacity_(capacity) {}

  // cz in the high 32 bits, cx (as unsigned) in the low 32 bits.
  static std::int64_t Key(int cx, int cz) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(cz)) << 32) |
                                     static_cast<std::uint32_t>(cx));
  }

  // The block of the chunk holding block column (x, z), made on first use.
  const BiomeCacheBlock& GetBlock(int x, int z);
  const Biome& BiomeAt(int x, int z) { return biome_of(GetBlock(x, z).ids[(x & 15) + 16 * (z & 15)]); }

  std::int32_t size() const { return map_.count(); }

 private:
  WorldChunkManager& manager_;
  int capacity_;
  LongHashMap<std::int32_t> map_;  // key -> index into blocks_
  std::vector<BiomeCacheBlock> blocks_;
};

class WorldChunkManager {
 public:
  explicit WorldChunkManager(std::int64_t seed, int cache_capacity = BiomeCache::kDefaultCapacity);
  WorldChunkManager(const WorldChunkManager&) = delete;
  WorldChunkManager& operator=(const WorldChunkManager&) = delete;

  // Biomes of the 1:4 grid (coordinates in units of 4 blocks).
  void GetCoarseBiomes(std::vector<const Biome*>& out, int x, int z, int width, int depth);
  // Block-scale biomes. With use_cache, a 16 x 16 chunk-aligned request is
  // served from the cache.
  void GetBiomes(std::vector<const Biome*>& out, int x, int z, int width, int depth, bool use_cache);
  void GetChunkBiomes(std::vector<const Biome*>& out, int x, int z, int width, int depth) {
    GetBiomes(out, x, z, width, depth, true);
  }
  // Raw ids of the block-scale layer (the cache's source).
  void GetBlockBiomeIds(std::uint8_t* out, int x, int z, int width, int depth);
  // Block-scale temperatures: layer value / 65536, at most 1.
  NoiseArray& GetTemperatures(NoiseArray& out, int x, int z, int width, int depth);
  NoiseArray& GetTemperatures(int x, int z, int width, int depth) {
    return GetTemperatures(temperature_buffer_, x, z, width, depth);
  }
  const Biome& GetBiomeAt(int x, int z) { return cache_.BiomeAt(x, z); }

  LayerStack& layers() { return layers_; }
  BiomeCache& cache() { return cache_; }

 private:
  static void fit(std::vector<const Biome*>& out, int n) {
    if (static_cast<int>(out.size()) < n) out.resize(static_cast<std::size_t>(n));
  }

  LayerStack layers_;
  BiomeCache cache_;
  NoiseArray temperature_buffer_;
};

}  // namespace ardoven

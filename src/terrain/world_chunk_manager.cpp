/*
 * Answers biome and temperature queries for rectangles of the world by running the generator
 * layers and converting their integer results. Each query releases the pool's arrays first, so a
 * layer result must be copied out before the next query starts. Aligned 16 x 16 biome queries can
 * go through BiomeCache, which calls back into the manager on a miss.
 */
#include "terrain/world_chunk_manager.h"

namespace ardoven {

const BiomeCacheBlock& BiomeCache::GetBlock(int x, int z) {
  // The shift rounds down, so x = -1 belongs to chunk -1.
  const int cx = x >> 4;
  const int cz = z >> 4;
  const std::int64_t key = Key(cx, cz);
  if (const std::int32_t* index = map_.Lookup(key)) return blocks_[static_cast<std::size_t>(*index)];
  // A full cache is emptied as a whole; map and blocks go together because the map stores indexes
  // into the blocks.
  if (map_.count() >= capacity_) {
    map_.Clear();
    blocks_.clear();
  }
  blocks_.emplace_back();
  manager_.GetBlockBiomeIds(blocks_.back().ids.data(), cx * 16, cz * 16, 16, 16);
  map_.Add(key, static_cast<std::int32_t>(blocks_.size() - 1));
  return blocks_.back();
}

WorldChunkManager::WorldChunkManager(std::int64_t seed, int cache_capacity)
    : layers_(seed), cache_(*this, cache_capacity) {}

void WorldChunkManager::GetCoarseBiomes(std::vector<const Biome*>& out, int x, int z, int width, int depth) {
  layers_.pool().ReleaseIntArrays();
  const int n = width * depth;
  fit(out, n);
  const int* ids = layers_.biomes_1to4().GetArea(x, z, width, depth);
  for (int i = 0; i < n; ++i) out[static_cast<std::size_t>(i)] = &biome_of(ids[i]);
}

void WorldChunkManager::GetBlockBiomeIds(std::uint8_t* out, int x, int z, int width, int depth) {
  layers_.pool().ReleaseIntArrays();
  const int* ids = layers_.biomes_block().GetArea(x, z, width, depth);
  for (int i = 0; i < width * depth; ++i) out[i] = static_cast<std::uint8_t>(ids[i]);
}

void WorldChunkManager::GetBiomes(std::vector<const Biome*>& out, int x, int z, int width, int depth, bool use_cache) {
  layers_.pool().ReleaseIntArrays();
  const int n = width * depth;
  fit(out, n);
  // Other sizes or alignments do not match one cached block and are computed directly.
  if (use_cache && width == 16 && depth == 16 && (x & 15) == 0 && (z & 15) == 0) {
    const BiomeCacheBlock& block = cache_.GetBlock(x, z);
    for (int i = 0; i < 256; ++i) out[static_cast<std::size_t>(i)] = &biome_of(block.ids[static_cast<std::size_t>(i)]);
    return;
  }
  const int* ids = layers_.biomes_block().GetArea(x, z, width, depth);
  for (int i = 0; i < n; ++i) out[static_cast<std::size_t>(i)] = &biome_of(ids[i]);
}

NoiseArray& WorldChunkManager::GetTemperatures(NoiseArray& out, int x, int z, int width, int depth) {
  layers_.pool().ReleaseIntArrays();
  const int n = width * depth;
  // The array only grows, so entries beyond n may be left over from a larger query.
  if (static_cast<int>(out.size()) < n) out.resize(static_cast<std::size_t>(n));
  const int* values = layers_.temperature().GetArea(x, z, width, depth);
  for (int i = 0; i < n; ++i) {
    // Layer values are fixed point: 32768 gives 0.5, and anything above 65536 is capped at 1.
    long double t = static_cast<long double>(values[i]) / 65536;
    if (t > 1.0L) t = 1.0L;
    out[static_cast<std::size_t>(i)] = t;
  }
  return out;
}

}  // namespace ardoven

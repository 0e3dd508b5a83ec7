#pragma once
// Where the forest map's trees and plants go. Each chunk draws its spots
// from its own Rnd seeded with the game's populate seed of the chunk, and
// clearings come from one noise generator made from the map seed, so the
// spots of a chunk depend only on the map seed, the settings, the chunk's
// position and its blocks as generated.
#include <array>
#include <cstdint>
#include <optional>

#include "job/job_context.h"
#include "random/noise.h"
#include "settings/records.h"
#include "worlds/plants/chunk_decoration.h"
#include "worlds/plants/populate_seed.h"

namespace ardoven {

// Per chunk: the 256 column biome ids (index x + 16 z), then 256 cold flags
// (temperature below 0.15, same index).
using ColumnData = std::array<std::uint8_t, 512>;
inline std::uint8_t column_biome(const ColumnData& c, int x, int z) { return c[static_cast<std::size_t>(x + 16 * z)]; }
inline bool column_cold(const ColumnData& c, int x, int z) {
  return c[static_cast<std::size_t>(256 + x + 16 * z)] != 0;
}

class ChunkProviderGenerate;

// The game's terrain of chunk (cx, cz) into `blocks`, with its column data.
void make_forest_chunk(ChunkProviderGenerate& provider, int cx, int cz, std::uint8_t* blocks, ColumnData& columns);

// A clearing value above this makes a column a clearing; per setting
// (None, Few, Some, Many).
long double clearing_threshold(int clearings);

class ForestSpots {
 public:
  // `wall_inner`: with a Wall or Castle Wall border, the rectangle the walls
  // stand on the edges of; trees keep two chunks away from its edges.
  ForestSpots(const ForestSettings& settings, std::int64_t seed, std::optional<ChunkRect> wall_inner);

  const PopulateSeeds& seeds() const { return seeds_; }

  // The 256 clearing values of chunk (cx, cz), element x * 16 + z.
  void clearing_values(int cx, int cz, NoiseArray& out) const;

  // The spots of chunk (cx, cz) from its blocks as generated (before any
  // decoration) and its column data. `scratch` is reused between calls.
  void find(const std::uint8_t* blocks, const ColumnData& columns, int cx, int cz, ChunkSpots& out,
            NoiseArray& scratch) const;

 private:
  bool tree_allowed_in_chunk(int cx, int cz) const;

  const ForestSettings& s_;
  Rnd draws_;  // the map seed's generator, drawn from once at construction
  PopulateSeeds seeds_;
  NoiseGeneratorOctaves clearing_noise_;
  long double threshold_;
  std::optional<ChunkRect> wall_inner_;
};

// Snow layers and ice on the cold columns of one generated chunk.
void cover_cold_columns(std::uint8_t* blocks, const ColumnData& columns);

}  // namespace ardoven

#pragma once
// The game's biome table (release 1.0): sixteen biomes with their colours,
// surface blocks, height ranges and climate, indexed by biome id.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace ardoven {

enum BiomeId : int {
  kOcean = 0,
  kPlains = 1,
  kDesert = 2,
  kExtremeHills = 3,
  kForest = 4,
  kTaiga = 5,
  kSwampland = 6,
  kRiver = 7,
  kHell = 8,
  kSky = 9,
  kFrozenOcean = 10,
  kFrozenRiver = 11,
  kIcePlains = 12,
  kIceMountains = 13,
  kMushroomIsland = 14,
  kMushroomIslandShore = 15,
};

inline constexpr int kBiomeCount = 16;
inline constexpr int kBiomeListSize = 256;

struct Biome {
  std::string name;
  std::uint32_t color = 0;        // RGB
  std::uint8_t top_block = 2;     // grass
  std::uint8_t filler_block = 3;  // dirt
  long double min_height = 0.1L;
  long double max_height = 0.3L;
  long double temperature = 0.5L;
  long double rainfall = 0.5L;
  int biome_id = 0;

  // Sets temperature and rainfall. A temperature strictly between 0.1 and 0.2
  // is refused (std::invalid_argument): snow would fall inconsistently there.
  void set_climate(long double temperature_value, long double rainfall_value);

  // The climate as the layers see it: value x 65536, truncated.
  std::int32_t int_temperature() const { return static_cast<std::int32_t>(temperature * 65536); }
  std::int32_t int_rainfall() const { return static_cast<std::int32_t>(rainfall * 65536); }
};

// The biome of an id, or nullptr for ids without a biome (16..255 and
// anything outside 0..255).
const Biome* biome_list(int id);

// The biome of an id that the layer stack produced; ids without a biome map
// to Ocean so that a stray value never dereferences null.
const Biome& biome_of(int id);

}  // namespace ardoven

/*
 * Holds the biome definitions and looks them up by id. A constant row table is copied into Biome
 * objects on the first lookup, and a second array of 256 pointers, indexed by id, refers to them.
 * Both lookup functions read that array and differ in how they answer an id without a biome.
 */
#include "terrain/biome.h"

#include <array>
#include <memory>

namespace ardoven {

void Biome::set_climate(long double temperature_value, long double rainfall_value) {
  // Tested before either field is written, so a refused climate leaves the biome unchanged. The
  // limits themselves pass: Extreme Hills has exactly 0.2.
  if (temperature_value > 0.1L && temperature_value < 0.2L) {
    throw std::invalid_argument("Avoid temperatures in range 0.1 and 0.2 because of snow");
  }
  temperature = temperature_value;
  rainfall = rainfall_value;
}

namespace {

struct BiomeRow {
  int id;
  const char* name;
  std::uint32_t color;
  std::uint8_t top, filler;
  long double min_height, max_height, temperature, rainfall;
};

constexpr BiomeRow kRows[kBiomeCount] = {
    {0, "Ocean", 0x000070, 2, 3, -1.0L, 0.4L, 0.5L, 0.5L},
    {1, "Plains", 0x8DB360, 2, 3, 0.1L, 0.3L, 0.8L, 0.4L},
    {2, "Desert", 0xFA9418, 12, 12, 0.1L, 0.2L, 2.0L, 0.0L},
    {3, "Extreme Hills", 0x606060, 2, 3, 0.2L, 1.8L, 0.2L, 0.3L},
    {4, "Forest", 0x056621, 2, 3, 0.1L, 0.3L, 0.7L, 0.8L},
    {5, "Taiga", 0x0B6659, 2, 3, 0.1L, 0.4L, 0.3L, 0.8L},
    {6, "Swampland", 0x07F9B2, 2, 3, -0.2L, 0.1L, 0.8L, 0.9L},
    {7, "River", 0x0000FF, 2, 3, -0.5L, 0.0L, 0.5L, 0.5L},
    {8, "Hell", 0xFF0000, 2, 3, 0.1L, 0.3L, 2.0L, 0.0L},
    {9, "Sky", 0x8080FF, 3, 3, 0.1L, 0.3L, 0.5L, 0.5L},
    {10, "FrozenOcean", 0x9090A0, 2, 3, -1.0L, 0.5L, 0.0L, 0.5L},
    {11, "FrozenRiver", 0xA0A0FF, 2, 3, -0.5L, 0.0L, 0.0L, 0.5L},
    {12, "Ice Plains", 0xFFFFFF, 2, 3, 0.1L, 0.3L, 0.0L, 0.5L},
    {13, "Ice Mountains", 0xA0A0A0, 2, 3, 0.2L, 1.8L, 0.0L, 0.5L},
    {14, "MushroomIsland", 0xFF00FF, 110, 3, 0.2L, 1.0L, 0.9L, 1.0L},
    {15, "MushroomIslandShore", 0xA000FF, 110, 3, -1.0L, 0.1L, 0.9L, 1.0L},
};

// Built once, on first use (thread-safe static initialisation), and never
// changed afterwards.
struct BiomeTable {
  std::array<Biome, kBiomeCount> biomes;
  std::array<const Biome*, kBiomeListSize> list{};

  BiomeTable() {
    for (const BiomeRow& r : kRows) {
      // The row's id, not its position, picks the slot, so ids must be unique and lie in 0..15.
      Biome& b = biomes[static_cast<std::size_t>(r.id)];
      b.name = r.name;
      b.color = r.color;
      b.top_block = r.top;
      b.filler_block = r.filler;
      b.min_height = r.min_height;
      b.max_height = r.max_height;
      b.set_climate(r.temperature, r.rainfall);
      b.biome_id = r.id;
      // The pointer refers to this object's own biomes array; a copied table would still point
      // into the original. Slots without a row stay null from the list{} initialiser.
      list[static_cast<std::size_t>(r.id)] = &b;
    }
  }
};

const BiomeTable& table() {
  static const BiomeTable t;
  return t;
}

}  // namespace

const Biome* biome_list(int id) {
  if (id < 0 || id >= kBiomeListSize) return nullptr;
  return table().list[static_cast<std::size_t>(id)];
}

const Biome& biome_of(int id) {
  const Biome* b = biome_list(id);
  // Relies on the Ocean row being present, since its pointer is dereferenced without a test.
  return b != nullptr ? *b : *table().list[kOcean];
}

}  // namespace ardoven

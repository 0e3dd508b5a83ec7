#pragma once
// Desert dunes: two octave noises give every column a height between the
// valley floor 10 and the plateau top 117; a chunk is filled with sand over
// the chosen under-sand block, and every new column rolls for a shrub, a
// gravel patch and a cactus.
#include <cstdint>
#include <vector>

#include "random/noise.h"
#include "random/system_random.h"
#include "settings/records.h"

namespace ardoven {

inline constexpr int kDesertFloor = 10;     // valley floors: villages
inline constexpr int kDesertPlateau = 117;  // plateau tops: oases

// Object kinds of the desert object list.
enum DesertKind : std::uint8_t {
  kDeadBush = 0,
  kSugarCane = 1,
  kLeafyTree = 2,
  kTallGrass = 3,
  kVineBush = 4,
  kGravelPatch = 5,
  kBareTree = 6,
  kDeadShrub = 7,
  kVillageA = 8,
  kVillageB = 9,
  kCactus = 12,
};

// An entry of the object list (world block coordinates).
struct DesertObject {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t z = 0;
  std::uint8_t kind = 0;
  bool operator==(const DesertObject&) const = default;
};

// Rounds to the nearest integer, halves to even.
long double desert_nearest(long double v);

// The dune height of a column from its two noise values, clamped to 10..117.
long double desert_height(long double p, long double q);

// The two noise generators of a job, built once from the job's seed: the
// first from s (the low 32 bits of the seed, read unsigned), the second from
// the first NextLong of an Rnd seeded with s. Sampling is read-only, so one
// instance serves every thread.
class DesertNoise {
 public:
  explicit DesertNoise(std::int32_t seed_low);

  std::int64_t s() const { return s_; }
  std::int64_t s2() const { return s2_; }

  // The clamped heights of the chunk's 256 columns, index x * 16 + z.
  void chunk_heights(int cx, int cz, long double* out) const;
  // The rounded column heights (10..117) of a chunk, index x * 16 + z.
  void chunk_surface(int cx, int cz, std::uint8_t* out) const;
  // nearest(height) of one column.
  int surface_height(int x, int z) const;

 private:
  std::int64_t s_;
  std::int64_t s2_;
  NoiseGeneratorOctaves n1_;
  NoiseGeneratorOctaves n2_;
};

// Fills one chunk's blocks from its column heights (index x * 16 + z): sand
// on the top three blocks, the under-sand block down to y 1, bedrock at 0.
// A new chunk (not repeated) draws three floats per column, z outer and x
// inner, whatever the settings, and appends the shrubs, gravel patches and
// cacti they call for.
void desert_chunk_terrain(int cx, int cz, std::uint8_t* blocks, const std::uint8_t* heights,
                          const DesertSettings& settings, bool repeated, SystemRandom& rng,
                          std::vector<DesertObject>& found);

}  // namespace ardoven

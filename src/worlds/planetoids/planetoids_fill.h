#pragma once
// Filling one chunk of a Planetoids map from the planet list: spheres or
// cubes with their shells, caps, clay bottoms, grass tops and glass drains,
// the sea floor below them, and snow on the high tops.
#include <cstdint>
#include <span>
#include <vector>

#include "job/region_buffer.h"
#include "random/system_random.h"
#include "settings/records.h"
#include "worlds/planetoids/planetoids_layout.h"

namespace ardoven {

inline constexpr std::uint8_t kCactusSpot = 1;
inline constexpr std::uint8_t kTreeSpot = 2;

// A place found while filling where a cactus or a tree may grow: the first
// block above the planet's top, world coordinates.
struct FeatureSpot {
  std::int32_t x = 0, y = 0, z = 0;
  std::uint8_t kind = 0;  // kCactusSpot or kTreeSpot
  bool operator==(const FeatureSpot&) const = default;
};

// What filling a chunk needs besides the chunk itself.
struct ChunkFill {
  std::span<const Planet> planets;     // the map's planets, with materials
  std::span<const std::uint32_t> ids;  // the planets whose chunk square holds this chunk, ascending
  std::uint8_t ground_level = 0;
  std::uint8_t map_type = 0;
  SystemRandom* rnd = nullptr;                // cap draws (made in repeated chunks too)
  bool repeated = false;                      // the chunk was filled before: its spots are already listed
  std::vector<FeatureSpot>* spots = nullptr;  // where new spots are appended
};

// Draws the listed planets into chunk (cx, cz) in list order, then the sea floor.
void fill_sphere_planets(int cx, int cz, std::uint8_t* blocks, const ChunkFill& fill);
void fill_cube_planets(int cx, int cz, std::uint8_t* blocks, const ChunkFill& fill);

// Bedrock up to ground_level and three layers of water or lava above it in
// every column ("Water below", "Lava below"); nothing under open sky.
void fill_sea_floor(std::uint8_t* blocks, std::uint8_t ground_level, std::uint8_t map_type);

// Puts snow on tops between y 95 and 126 of chunk (cx, cz), unless the chunk
// lies in the border strip. width and length are the map's size in chunks
// after widening.
void add_snow_layer(int cx, int cz, int width, int length, Chunk& chunk, const BorderSettings& border);

}  // namespace ardoven

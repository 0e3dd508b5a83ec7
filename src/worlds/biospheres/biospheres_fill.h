#pragma once
// Filling one chunk of a BioSpheres map from the plan: the big spheres'
// shells, ground and cavities with the spots their plants and lights need,
// the bridges, the lakes, the ore spheres; and the column finish that clears
// (or floods) everything outside the spheres once the plants have grown.
//
// The same chunk position gives the same blocks in whichever region buffer
// it is filled; a repeated chunk (filled before) adds no spots, except the
// skyhole spots of underwater bridges, which are listed at every fill.
#include <cstdint>
#include <span>
#include <vector>

#include "random/rnd.h"
#include "settings/records.h"
#include "worlds/biospheres/biospheres_shapes.h"
#include "worlds/biospheres/biospheres_terrain.h"

namespace ardoven {

// Feature kinds asked for by the chunk filling.
enum FeatureKind : std::uint8_t {
  kOakSpot = 0,
  kBigTreeSpot = 1,
  kGrassSpot = 2,
  kDeadShrubSpot = 3,
  kFernSpot = 4,
  kCactusSpot = 5,
  kDeadBushSpot = 6,
  kBirchSpot = 7,
  kPineSpot = 8,
  kSpruceSpot = 9,
  kPigZombieSpawnerSpot = 10,
  kGhastSpawnerSpot = 11,
  kFireSpot = 12,
  kLampSpot = 13,
  kSkyholeSpot = 14,
};

// A feature spot: world coordinates, the first air block above the ground.
struct BioFeatureSpot {
  std::int32_t x = 0, y = 0, z = 0;
  std::uint8_t kind = 0;
  bool operator==(const BioFeatureSpot&) const = default;
};

// What every fill operation of one chunk shares.
struct SphereFill {
  const BiospheresSettings& settings;
  const HeightField& heights;  // the chunk's height field
  bool repeated = false;
  std::vector<BioFeatureSpot>* spots = nullptr;  // where new spots are appended
};

// The shapes of `list` named by `ids` (ascending), each drawn in that order.
void fill_terrain_spheres(int cx, int cz, std::uint8_t* blocks, const SphereFill& f, std::span<const SphereShape> list,
                          std::span<const std::uint32_t> ids, Rnd& rnd);
void fill_ore_spheres(int cx, int cz, std::uint8_t* blocks, const SphereFill& f, std::span<const SphereShape> list,
                      std::span<const std::uint32_t> ids, Rnd& rnd);
void fill_bridges(int cx, int cz, std::uint8_t* blocks, const SphereFill& f, std::span<const Bridge> list,
                  std::span<const std::uint32_t> ids);
// Lakes, then the snow clean-up (a snow layer over air goes) in every column.
void fill_lakes(int cx, int cz, std::uint8_t* blocks, std::span<const SphereShape> list,
                std::span<const std::uint32_t> ids);

// Clears the air, logs and leaves above the top and below the bottom of
// every column (to water on underwater maps), inside the map's inner
// rectangle only. width and length: the map's size after widening.
void finish_column(int cx, int cz, int width, int length, const BorderSettings& border, const BiospheresSettings& s,
                   std::uint8_t* blocks);

}  // namespace ardoven

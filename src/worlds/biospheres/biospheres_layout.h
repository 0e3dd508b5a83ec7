#pragma once
// The BioSpheres pre-pass: big spheres (on a grid or drawn at random), their
// pair and edge tests and ellipsoid flattening, bridges between neighbours,
// small ore spheres, biomes, lakes lowered to the ground, and the spawn.
//
// Every draw comes from the job's system random generator in a fixed order
// (biomes and terrain from Rnd), so the same seed and settings give the same
// plan. The pair tests visit only nearby pairs through a grid, but in the
// order of a plain "j outer, k inner" walk, so the entries they delete and
// the draws they make are those of that walk.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "job/job_context.h"
#include "random/system_random.h"
#include "settings/records.h"
#include "worlds/biospheres/biospheres_shapes.h"
#include "worlds/biospheres/biospheres_terrain.h"

namespace ardoven {

enum Biome : std::uint8_t {
  kForest = 0,
  kRainforest = 1,
  kDesert = 2,
  kPlains = 3,
  kTaiga = 4,
  kIceDesert = 5,
  kTundra = 6,
  kNether = 7,
};

inline constexpr const char* kNoBiomeMessage = "You must choose to generate at least one of the biomes";

// Placement area in chunks, inclusive (the map, one chunk in from a wall).
struct PlacementRect {
  int x0 = 0, z0 = 0, x1 = -1, z1 = -1;
  std::int64_t chunks() const { return static_cast<std::int64_t>(x1 - x0 + 1) * (z1 - z0 + 1); }
};
PlacementRect placement_rect(const ChunkRect& map, const BorderSettings& border);

// The radius rule on a centre height: r, and whether the sphere is deleted.
void apply_radius_rule(SystemRandom& rnd, SphereShape& e);

// Big spheres before the edge test: grid or random with its pair test.
std::vector<SphereShape> place_big_spheres(JobContext& ctx, const BiospheresSettings& s, const PlacementRect& p,
                                           const TerrainNoise& terrain);
// The random mode's pair test alone (marks deleted entries).
void sphere_pair_test(std::vector<SphereShape>& spheres, int min_distance, const JobContext* ctx = nullptr);
// Marks spheres that come closer than `margin` to the placement area's edge.
void edge_test(std::vector<SphereShape>& spheres, const PlacementRect& p, int margin);
void flatten_ellipsoids(SystemRandom& rnd, std::vector<SphereShape>& spheres);

// Bridges between neighbouring spheres, duplicates removed and those that
// run through a third sphere deleted; compacted, end points not yet nudged.
std::vector<Bridge> plan_bridges(JobContext& ctx, const std::vector<SphereShape>& spheres, int bridge_width);
bool bridge_hits_sphere(const Bridge& b, std::size_t first, std::size_t second, std::span<const SphereShape> spheres);
// Step 8: every bridge starts one above its end, and x, z never equal.
void nudge_bridge_ends(std::vector<Bridge>& bridges);

std::vector<SphereShape> place_ore_spheres(JobContext& ctx, const std::vector<SphereShape>& big,
                                           const PlacementRect& p);

// Whether at least one biome is allowed.
bool any_biome_allowed(const BiospheresSettings& s);
// Sets every big sphere's biome; sphere 0 is always Forest. Needs an
// allowed biome (see any_biome_allowed).
void assign_biomes(std::vector<SphereShape>& spheres, const BiospheresSettings& s);

std::vector<SphereShape> plan_lakes(SystemRandom& rnd, const std::vector<SphereShape>& spheres);
// Puts each lake at the lowest ground of its chunks and shrinks it by 2.
void lower_lakes(std::vector<SphereShape>& lakes, const TerrainNoise& terrain);

struct BioSpawnPoint {
  std::int32_t x = 0, y = 0, z = 0;  // y as posted: one above the standing block
};
// The big sphere nearest the origin (standing on its centre's ground). With
// no big sphere, the top of the small sphere nearest the origin, and with
// neither the origin above the bridge level.
BioSpawnPoint choose_spawn(std::span<const SphereShape> spheres, std::span<const SphereShape> ore_spheres);

struct BiospheresPlan {
  std::vector<SphereShape> spheres, ore_spheres, lakes;
  std::vector<Bridge> bridges;
};
// Steps 2 to 11 of the worker on the map rectangle before widening.
BiospheresPlan plan_biospheres(JobContext& ctx, const BiospheresSettings& s, const BorderSettings& border,
                               const ChunkRect& map, const TerrainNoise& terrain);

}  // namespace ardoven

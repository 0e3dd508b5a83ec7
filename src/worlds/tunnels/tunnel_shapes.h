#pragma once
// The shapes and spot lists of a Golden tunnels job: straight tunnel segments
// with an elliptical cross-section, the spheres (joints and floor patches)
// that round their bends and dress their floors, and the candidate places
// that carving hands on to dressing.
//
// Geometry is decided on integers: a segment keeps its end points and the
// integer products its cell tests need, so that cells exactly on a plane or
// on the tunnel surface always fall the same way.
#include <cstdint>
#include <vector>

namespace ardoven {

// A rectangle of chunks, inclusive; the chunks a shape is drawn into.
struct ChunkBox {
  int x_min = 0, z_min = 0, x_max = -1, z_max = -1;
  bool holds(int cx, int cz) const { return cx >= x_min && cx <= x_max && cz >= z_min && cz <= z_max; }
  bool operator==(const ChunkBox&) const = default;
};

inline constexpr int kNoJoint = -1;

struct TunnelSegment {
  std::int32_t start_x = 0, start_y = 0, start_z = 0;
  std::int32_t end_x = 0, end_y = 0, end_z = 0;
  std::int32_t radius_h = 0;
  std::int32_t radius_v = 0;
  std::uint8_t fill_block = 0;
  std::uint8_t low_level = 0;
  std::uint8_t low_water = 0;
  std::uint8_t flood_level = 0;
  std::uint8_t flooded = 0;
  std::vector<int> start_links;
  std::vector<int> end_links;
  int start_joint = kNoJoint;
  int end_joint = kNoJoint;
  ChunkBox chunks;  // every chunk of the box, x-major

  std::int64_t dx() const { return std::int64_t{end_x} - start_x; }
  std::int64_t dy() const { return std::int64_t{end_y} - start_y; }
  std::int64_t dz() const { return std::int64_t{end_z} - start_z; }
  std::int64_t length_squared() const { return dx() * dx() + dy() * dy() + dz() * dz(); }
  std::int64_t horizontal_squared() const { return dx() * dx() + dz() * dz(); }
  int max_radius() const { return radius_h > radius_v ? radius_h : radius_v; }
  bool wet() const { return low_water == 1 || flooded == 1; }
  int water_level() const { return low_level > flood_level ? low_level : flood_level; }
};

// An ellipsoid: a joint at a shared end point, or a floor patch (fill_block
// is then the patch kind, 1 grass, 2 gravel, 3 sand, 4 snow; radius_y 0
// means not sized yet).
struct Ellipsoid {
  std::int32_t x = 0, y = 0, z = 0;
  std::int32_t radius_x = 0, radius_y = 0, radius_z = 0;
  std::uint8_t fill_block = 0;
  std::uint8_t water_filled = 0;
  std::int32_t water_level = 0;
  ChunkBox chunks;
};

// A point with a block or kind byte: lights, resource seeds, plant spots.
struct BlockSpot {
  std::int32_t x = 0, y = 0, z = 0;
  std::uint8_t block = 0;
  bool operator==(const BlockSpot&) const = default;
};

// An ore or pumpkin seed; `repeated` when it was proposed while carving a
// chunk generated before (such a seed grows no ore of its own).
struct ResourceSeed {
  std::int32_t x = 0, y = 0, z = 0;
  std::uint8_t block = 0;
  bool repeated = false;
  bool operator==(const ResourceSeed&) const = default;
};

// A column proposed for a skyhole; mark 1000 = dropped.
struct SkyholeSpot {
  std::int32_t x = 0, z = 0;
  std::int32_t mark = 0;
  bool operator==(const SkyholeSpot&) const = default;
};
inline constexpr std::int32_t kSkyholeDropped = 1000;

// A chain: consecutive segments, each starting where the previous one ends.
struct TunnelChain {
  int first_segment = 0;
  int segment_count = 0;
};

// Plant spot kinds.
enum PlantKind : std::uint8_t {
  kPlantOak = 0,
  kPlantTallGrass = 1,
  kPlantBrownMushroom = 2,
  kPlantRedMushroom = 3,
  kPlantCactus = 4,
  kPlantPine = 5,
  kPlantSpruce = 6,
  kPlantDandelion = 7,
  kPlantRose = 8,
};

// Patch kinds (an Ellipsoid's fill_block in the patch list).
enum PatchKind : std::uint8_t { kPatchGrass = 1, kPatchGravel = 2, kPatchSand = 3, kPatchSnow = 4 };

}  // namespace ardoven

#pragma once
// The shape records of a BioSpheres map: ellipsoids (big spheres, small ore
// spheres, lakes) and straight bridges, each with the chunks its bounding box
// touches, and the chunk index that finds the shapes of one chunk.
//
// `prepare_bridges`, `list_bridge_chunks` and `list_ellipsoid_chunks` are the
// geometry that the tunnel network computes for its own segments and joints
// too; here they work on this world type's records.
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace ardoven {

// Bridge vectors and noise sums are computed on the 80-bit extended format.
static_assert(std::numeric_limits<long double>::digits == 64, "BioSpheres needs the 64-bit-mantissa long double");

struct ChunkPos {
  std::int32_t x = 0, z = 0;
  bool operator==(const ChunkPos&) const = default;
};

// Marks a deleted ellipsoid (its y) and a deleted bridge (its start_y).
inline constexpr std::int32_t kDeletedEllipsoid = 1000;
inline constexpr std::int32_t kDeletedBridge = 10000;

struct SphereShape {
  std::int32_t x = 0, y = 0, z = 0;  // centre, world blocks
  std::int32_t radius_x = 0, radius_z = 0, radius_y = 0;
  std::uint8_t fill_block = 0;    // big sphere: biome; lake: 1 lava, 0 water
  std::uint8_t water_filled = 0;  // lake: the surface is ice
  std::vector<ChunkPos> chunks;   // chunks the bounding box touches, x-major

  bool deleted() const { return y == kDeletedEllipsoid; }
};

struct Vec3L {
  long double x = 0, y = 0, z = 0;
};

struct Bridge {
  std::int32_t start_x = 0, start_y = 0, start_z = 0;
  std::int32_t end_x = 0, end_y = 0, end_z = 0;
  Vec3L direction, side, down;  // unit vectors, see prepare_bridges
  std::int32_t radius_h = 0, radius_v = 0;
  std::vector<ChunkPos> chunks;

  bool deleted() const { return start_y == kDeletedBridge; }
};

// Unit vectors of every bridge from its end points: `direction` from start
// to end, `side` horizontal across it, `down` across it in its vertical
// plane, pointing below the axis. End points must differ in x, y and z.
void prepare_bridges(std::vector<Bridge>& bridges);

// chunks := every chunk whose x lies between floor((min x - radius_h) / 16)
// and floor((max x + radius_h) / 16), z likewise; only radius_h widens.
void list_bridge_chunks(std::vector<Bridge>& bridges);

// chunks := the chunks of the box x +- radius_x, z +- radius_z, as the radii
// are now.
void list_ellipsoid_chunks(std::vector<SphereShape>& shapes);

// Removes the marked entries, keeping the order of the rest.
void compact(std::vector<SphereShape>& shapes);
void compact(std::vector<Bridge>& bridges);

// For every chunk, the shapes whose chunk list holds it, in list order.
class ChunkIndex {
 public:
  ChunkIndex() = default;
  template <class Shape>
  explicit ChunkIndex(std::span<const Shape> shapes) {
    std::vector<std::span<const ChunkPos>> lists;
    lists.reserve(shapes.size());
    for (const Shape& s : shapes) lists.emplace_back(s.chunks);
    build(lists);
  }
  std::span<const std::uint32_t> at(int cx, int cz) const;

 private:
  void build(const std::vector<std::span<const ChunkPos>>& lists);
  int x0_ = 0, z0_ = 0, nx_ = 0, nz_ = 0;
  std::vector<std::uint32_t> offsets_;  // nx * nz + 1 entries into ids_
  std::vector<std::uint32_t> ids_;
};

}  // namespace ardoven

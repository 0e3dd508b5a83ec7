/*
 * Turns bridge end points into unit vectors, lists the chunks under a shape's horizontal box,
 * drops entries marked deleted, and inverts the chunk lists into a lookup from chunk to shape ids.
 * Chunk lists must be filled before a ChunkIndex is built from them. The ids it returns are
 * positions in the span it was built from, so compacting or reordering the shapes afterwards
 * leaves them pointing at the wrong entries.
 */
#include "worlds/biospheres/biospheres_shapes.h"

#include <algorithm>
#include <cmath>

#include "job/region_buffer.h"

namespace ardoven {

void prepare_bridges(std::vector<Bridge>& bridges) {
  for (Bridge& b : bridges) {
    const long double dx = static_cast<long double>(b.end_x) - b.start_x;
    const long double dy = static_cast<long double>(b.end_y) - b.start_y;
    const long double dz = static_cast<long double>(b.end_z) - b.start_z;
    const long double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    b.direction = {dx / length, dy / length, dz / length};
    const long double h2 = dx * dx + dz * dz;
    const long double h = std::sqrt(h2);
    b.side = {-dz / h, 0.0L, dx / h};
    // At right angles to the axis and, since y is -h2, pointing downwards. With dx 3, dy 5, dz 4
    // it is (15, -25, 20), and the dot product with the axis is 45 - 125 + 80 = 0. A vertical
    // bridge has h2 = 0 and would divide by zero here and in `side`.
    const Vec3L d{dx * dy, -h2, dy * dz};
    const long double dl = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    b.down = {d.x / dl, d.y / dl, d.z / dl};
  }
}

namespace {

void list_box(std::vector<ChunkPos>& out, int x_lo, int x_hi, int z_lo, int z_hi) {
  out.clear();
  // Floor division keeps negative blocks in the right chunk: a box from -3 to 20 gives chunks -1
  // to 1, where truncation would lose chunk -1.
  const int cx0 = floor_div(x_lo, 16), cx1 = floor_div(x_hi, 16);
  const int cz0 = floor_div(z_lo, 16), cz1 = floor_div(z_hi, 16);
  for (int cx = cx0; cx <= cx1; ++cx) {
    for (int cz = cz0; cz <= cz1; ++cz) out.push_back({cx, cz});
  }
}

}  // namespace

void list_bridge_chunks(std::vector<Bridge>& bridges) {
  for (Bridge& b : bridges) {
    // A bridge may run towards lower coordinates, so the ends are sorted before widening.
    list_box(b.chunks, std::min(b.start_x, b.end_x) - b.radius_h, std::max(b.start_x, b.end_x) + b.radius_h,
             std::min(b.start_z, b.end_z) - b.radius_h, std::max(b.start_z, b.end_z) + b.radius_h);
  }
}

void list_ellipsoid_chunks(std::vector<SphereShape>& shapes) {
  for (SphereShape& e : shapes) {
    list_box(e.chunks, e.x - e.radius_x, e.x + e.radius_x, e.z - e.radius_z, e.z + e.radius_z);
  }
}

void compact(std::vector<SphereShape>& shapes) {
  std::erase_if(shapes, [](const SphereShape& e) { return e.deleted(); });
  // Of a million candidates on a large map only a few thousand stay.
  shapes.shrink_to_fit();
}

void compact(std::vector<Bridge>& bridges) {
  std::erase_if(bridges, [](const Bridge& b) { return b.deleted(); });
}

void ChunkIndex::build(const std::vector<std::span<const ChunkPos>>& lists) {
  bool any = false;
  int x1 = 0, z1 = 0;
  for (const auto& list : lists) {
    for (const ChunkPos& c : list) {
      // The first chunk seeds the bounds; starting from 0, 0 would stretch the grid to the origin.
      if (!any) {
        x0_ = x1 = c.x;
        z0_ = z1 = c.z;
        any = true;
      }
      x0_ = std::min(x0_, c.x);
      x1 = std::max(x1, c.x);
      z0_ = std::min(z0_, c.z);
      z1 = std::max(z1, c.z);
    }
  }
  // With no chunks nx_ stays 0, which at() takes as an empty index.
  if (!any) return;
  nx_ = x1 - x0_ + 1;
  nz_ = z1 - z0_ + 1;
  const auto cells = static_cast<std::size_t>(nx_) * static_cast<std::size_t>(nz_);
  offsets_.assign(cells + 1, 0);
  auto cell = [&](const ChunkPos& c) {
    return static_cast<std::size_t>(c.x - x0_) * static_cast<std::size_t>(nz_) + static_cast<std::size_t>(c.z - z0_);
  };
  for (const auto& list : lists) {
    // Counts go one slot ahead so that the running sum leaves offsets_[n] at the start of cell n:
    // counts 2, 0, 3 become offsets 0, 2, 2, 5.
    for (const ChunkPos& c : list) ++offsets_[cell(c) + 1];
  }
  for (std::size_t n = 0; n < cells; ++n) offsets_[n + 1] += offsets_[n];
  ids_.resize(offsets_[cells]);
  // A moving copy of the cell starts, because offsets_ itself must stay intact for at(). Lists are
  // walked by rising id, so ids within a cell ascend.
  std::vector<std::uint32_t> fill(offsets_.begin(), offsets_.end() - 1);
  for (std::size_t id = 0; id < lists.size(); ++id) {
    for (const ChunkPos& c : lists[id]) ids_[fill[cell(c)]++] = static_cast<std::uint32_t>(id);
  }
}

std::span<const std::uint32_t> ChunkIndex::at(int cx, int cz) const {
  if (nx_ == 0 || cx < x0_ || cz < z0_ || cx >= x0_ + nx_ || cz >= z0_ + nz_) return {};
  const auto n =
      static_cast<std::size_t>(cx - x0_) * static_cast<std::size_t>(nz_) + static_cast<std::size_t>(cz - z0_);
  return {ids_.data() + offsets_[n], ids_.data() + offsets_[n + 1]};
}

}  // namespace ardoven

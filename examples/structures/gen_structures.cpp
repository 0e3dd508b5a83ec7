// An example structures library for the flat map: small stone huts with
// cobblestone walls, a plank roof and a door opening. Each block of 8 x 8
// chunks holds at most one hut, placed by a hash of the block's position, so
// any rectangle yields the same huts where it overlaps another.
#define ARDOVEN_STRUCTURES_LIBRARY
#include <algorithm>
#include <cstdint>

#include "worlds/flat/structures_abi.h"

namespace {

constexpr int kCellChunks = 8;
constexpr std::uint8_t kCobblestone = 4;
constexpr std::uint8_t kPlanks = 5;
constexpr std::uint8_t kAir = 0;
constexpr int kWallHeight = 3;  // walls from the floor level up, then the roof
// mark values of this library
constexpr std::int32_t kBuild = 1;
constexpr std::int32_t kNoGround = 0;

int floor_div(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

std::uint64_t mix(std::uint64_t v) {
  v += 0x9E3779B97F4A7C15ull;
  v = (v ^ (v >> 30)) * 0xBF58476D1CE4E5B9ull;
  v = (v ^ (v >> 27)) * 0x94D049BB133111EBull;
  return v ^ (v >> 31);
}

std::uint64_t cell_hash(int cell_x, int cell_z) {
  return mix((std::uint64_t{static_cast<std::uint32_t>(cell_x)} << 32) | static_cast<std::uint32_t>(cell_z));
}

// Takes `range` values off the hash.
int take(std::uint64_t& h, int range) {
  const int v = static_cast<int>(h % static_cast<std::uint64_t>(range));
  h /= static_cast<std::uint64_t>(range);
  return v;
}

// The hut of one 8 x 8-chunk cell, if it has one. Its box's y range is a
// placeholder until calc_polozh sees the ground.
bool hut_of_cell(int cell_x, int cell_z, ardoven_structure& hut, int& anchor_cx, int& anchor_cz) {
  std::uint64_t h = cell_hash(cell_x, cell_z);
  if (take(h, 4) == 0) return false;  // a quarter of the cells stay empty
  // The anchor stays off the cell's last chunk, so a hut reaching into the
  // next chunk stays inside its own cell and huts never overlap.
  anchor_cx = cell_x * kCellChunks + take(h, kCellChunks - 1);
  anchor_cz = cell_z * kCellChunks + take(h, kCellChunks - 1);
  const int size_x = 5 + take(h, 5);
  const int size_z = 5 + take(h, 5);
  hut.mark = kBuild;
  hut.kind = static_cast<std::uint8_t>(take(h, 5));
  hut.x1 = anchor_cx * 16 + take(h, 16);
  hut.z1 = anchor_cz * 16 + take(h, 16);
  hut.x2 = hut.x1 + size_x - 1;
  hut.z2 = hut.z1 + size_z - 1;
  hut.y1 = 64;
  hut.y2 = hut.y1 + kWallHeight;
  return true;
}

void place(std::uint8_t* blocks, int lx, int y, int lz, std::uint8_t id) {
  if (y < 0 || y > 127) return;
  blocks[lx * 2048 + lz * 128 + y] = id;
}

// The hut's block at (x, y, z) inside its box; the floor (one below y1) is
// cobblestone too.
std::uint8_t hut_block(const ardoven_structure& s, int x, int y, int z) {
  if (y == s.y2) return kPlanks;
  const bool wall = x == s.x1 || x == s.x2 || z == s.z1 || z == s.z2;
  if (!wall) return kAir;
  const int door_x = s.x1 + (s.x2 - s.x1) / 2;
  if (z == s.z1 && x == door_x && y < s.y1 + 2) return kAir;
  return kCobblestone;
}

}  // namespace

extern "C" {

void gen_obl(int32_t first_chunk_x, int32_t first_chunk_z, int32_t last_chunk_x, int32_t last_chunk_z,
             const ardoven_structure_sink* sink) {
  if (sink == nullptr || sink->add == nullptr) return;
  for (int cell_x = floor_div(first_chunk_x, kCellChunks); cell_x <= floor_div(last_chunk_x, kCellChunks); ++cell_x) {
    for (int cell_z = floor_div(first_chunk_z, kCellChunks); cell_z <= floor_div(last_chunk_z, kCellChunks); ++cell_z) {
      ardoven_structure hut{};
      int anchor_cx = 0, anchor_cz = 0;
      if (!hut_of_cell(cell_x, cell_z, hut, anchor_cx, anchor_cz)) continue;
      if (anchor_cx < first_chunk_x || anchor_cx > last_chunk_x || anchor_cz < first_chunk_z ||
          anchor_cz > last_chunk_z) {
        continue;
      }
      sink->add(sink->context, &hut);
    }
  }
}

// Stands the hut on the highest ground under it; a hut without ground under
// every column (void) or too high for its roof is not built.
void calc_polozh(const ardoven_terrain_view* terrain, ardoven_structure* s) {
  if (terrain == nullptr || s == nullptr) return;
  int ground = 255;
  int top = 0;
  for (int x = s->x1; x <= s->x2; ++x) {
    for (int z = s->z1; z <= s->z2; ++z) {
      const int i = floor_div(x, 16) - terrain->first_chunk_x;
      const int j = floor_div(z, 16) - terrain->first_chunk_z;
      if (i < 0 || i >= terrain->cells_x || j < 0 || j >= terrain->cells_z) return;
      const ardoven_chunk_arrays& cell = terrain->cells[i * terrain->cells_z + j];
      const int h = cell.height_map[(z - floor_div(z, 16) * 16) * 16 + (x - floor_div(x, 16) * 16)];
      ground = std::min(ground, h);
      top = std::max(top, h);
    }
  }
  if (ground == 0 || top + kWallHeight > 127) {
    s->mark = kNoGround;
    return;
  }
  s->mark = kBuild;
  s->y1 = top;
  s->y2 = top + kWallHeight;
}

#ifndef ARDOVEN_EXAMPLE_WITHOUT_GEN_STRUCT
void gen_struct(const ardoven_structure_list* list, int32_t chunk_x, int32_t chunk_z, int32_t /*map_length*/,
                int32_t /*map_width*/, int32_t /*reserved1*/, int32_t /*reserved2*/, int32_t /*reserved3*/,
                uint8_t* blocks, uint8_t* /*data*/, uint8_t* height_map, void* /*window*/) {
  if (list == nullptr || blocks == nullptr) return;
  const int cx0 = chunk_x * 16;
  const int cz0 = chunk_z * 16;
  for (int32_t k = 0; k < list->count; ++k) {
    const ardoven_structure& s = list->items[k];
    if (s.mark != kBuild) continue;
    const int x_from = std::max(s.x1, cx0), x_to = std::min(s.x2, cx0 + 15);
    const int z_from = std::max(s.z1, cz0), z_to = std::min(s.z2, cz0 + 15);
    for (int x = x_from; x <= x_to; ++x) {
      for (int z = z_from; z <= z_to; ++z) {
        place(blocks, x - cx0, s.y1 - 1, z - cz0, kCobblestone);
        for (int y = s.y1; y <= s.y2; ++y) place(blocks, x - cx0, y, z - cz0, hut_block(s, x, y, z));
        if (height_map != nullptr) height_map[(z - cz0) * 16 + (x - cx0)] = static_cast<uint8_t>(s.y2 + 1);
      }
    }
  }
}
#endif

}  // extern "C"

#include "borders/castle_canvas.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "borders/castle_blocks.h"

namespace ardoven {

namespace {

struct Dir {
  int dx;
  int dz;
  bool operator==(const Dir&) const = default;
};

// Torches, redstone torches and buttons: data 1..4 name the side of the block
// they are attached to; 5 (torches only) stands on the floor.
constexpr Dir kAttachDir[5] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
// Ladders: data 2..5 name the side of the block they hang on.
constexpr Dir kLadderDir[6] = {{0, 0}, {0, 0}, {0, 1}, {0, -1}, {1, 0}, {-1, 0}};
// Rails: the two neighbours each shape connects. 0, 1 straight; 2..5 ascending
// towards one side (both entries equal); 6..9 curves.
constexpr std::pair<Dir, Dir> kRailShape[10] = {
    {{0, -1}, {0, 1}}, {{-1, 0}, {1, 0}}, {{1, 0}, {1, 0}},  {{-1, 0}, {-1, 0}}, {{0, -1}, {0, -1}},
    {{0, 1}, {0, 1}},  {{0, 1}, {1, 0}},  {{0, 1}, {-1, 0}}, {{0, -1}, {-1, 0}}, {{0, -1}, {1, 0}}};

// A direction drawn as (du, dv) and where it points in the chunk.
Dir turn(const Frame& f, Dir d) {
  int du = f.flip_u ? -d.dx : d.dx;
  int dv = f.flip_v ? -d.dz : d.dz;
  return f.swap ? Dir{dv, du} : Dir{du, dv};
}

template <std::size_t N>
int find_dir(const Dir (&table)[N], Dir d, int first) {
  for (int i = first; i < static_cast<int>(N); ++i)
    if (table[i] == d) return i;
  return -1;
}

std::uint8_t turn_attached(const Frame& f, std::uint8_t data) {
  const int side = data & 7;
  if (side < 1 || side > 4) return data;
  const int turned = find_dir(kAttachDir, turn(f, kAttachDir[side]), 1);
  return static_cast<std::uint8_t>((data & ~7) | turned);
}

std::uint8_t turn_ladder(const Frame& f, std::uint8_t data) {
  if (data < 2 || data > 5) return data;
  return static_cast<std::uint8_t>(find_dir(kLadderDir, turn(f, kLadderDir[data]), 2));
}

std::uint8_t turn_rail(const Frame& f, std::uint8_t data, bool power_bit) {
  const int flags = power_bit ? (data & 8) : 0;
  const int shape = power_bit ? (data & 7) : data;
  const int shapes = power_bit ? 6 : 10;  // powered and detector rails never curve
  if (shape >= shapes) return data;
  const Dir a = turn(f, kRailShape[shape].first);
  const Dir b = turn(f, kRailShape[shape].second);
  for (int m = 0; m < shapes; ++m) {
    const auto& s = kRailShape[m];
    if ((s.first == a && s.second == b) || (s.first == b && s.second == a)) {
      return static_cast<std::uint8_t>(flags | m);
    }
  }
  return data;
}

}  // namespace

std::uint8_t orient_data(const Frame& frame, std::uint8_t id, std::uint8_t data) {
  switch (id) {
    case kTorch:
    case kRedstoneTorchOff:
    case kRedstoneTorch:
    case kStoneButton:
      return turn_attached(frame, data);
    case kLadder:
      return turn_ladder(frame, data);
    case kRail:
      return turn_rail(frame, data, false);
    case kPoweredRail:
    case kDetectorRail:
      return turn_rail(frame, data, true);
    default:
      return data;
  }
}

void Canvas::fill(int u0, int u1, int v0, int v1, int y0, int y1, std::uint8_t id, std::uint8_t data) {
  // Clip to the chunk and to the world's height first, so the loops below only
  // visit blocks that are written.
  u0 = std::max(u0, frame_.u_origin);
  u1 = std::min(u1, frame_.u_origin + 15);
  v0 = std::max(v0, frame_.v_origin);
  v1 = std::min(v1, frame_.v_origin + 15);
  y0 = std::max(y0, 0);
  y1 = std::min(y1, kWorldHeight - 1);
  if (u0 > u1 || v0 > v1 || y0 > y1) return;
  const std::uint8_t turned = orient_data(frame_, id, data);
  const std::size_t run = static_cast<std::size_t>(y1 - y0 + 1);
  for (int u = u0; u <= u1; ++u) {
    for (int v = v0; v <= v1; ++v) {
      int x = 0;
      int z = 0;
      column(u, v, x, z);
      const int at = block_index(x, y0, z);
      std::memset(chunk_.blocks + at, id, run);
      fill_nibbles(chunk_.data_nibbles, at, static_cast<int>(run), turned);
    }
  }
}

std::uint8_t Canvas::get(int u, int v, int y) const {
  int x = 0;
  int z = 0;
  if (y < 0 || y >= kWorldHeight || !column(u, v, x, z)) return 255;
  return chunk_.blocks[block_index(x, y, z)];
}

bool Canvas::local_u_even(int u) const {
  const int lu = floor_mod(u - frame_.u_origin, 16);
  return ((frame_.flip_u ? 15 - lu : lu) & 1) == 0;
}

bool Canvas::local_v_even(int v) const {
  const int lv = floor_mod(v - frame_.v_origin, 16);
  return ((frame_.flip_v ? 15 - lv : lv) & 1) == 0;
}

void Canvas::chest_with_minecarts(int u, int v, int y) {
  int x = 0;
  int z = 0;
  if (y < 0 || y >= kWorldHeight || !column(u, v, x, z)) return;
  set(u, v, y, kChest);
  const int wx = cx_ * 16 + x;
  const int wz = cz_ * 16 + z;
  auto& list = chunk_.tile_entities;
  std::erase_if(list, [&](const TileEntity& t) { return t.x == wx && t.y == y && t.z == wz; });
  ChestTileEntityData chest;
  chest.items.reserve(5);
  for (std::uint8_t slot = 0; slot < 5; ++slot) chest.items.push_back({kMinecartItem, 0, 1, slot});
  list.push_back(TileEntity{"Chest", wx, y, wz, std::move(chest)});
}

}  // namespace ardoven

#include "borders/castle_wall.h"

#include <cstdint>

#include "borders/castle_blocks.h"
#include "borders/castle_canvas.h"
#include "random/rnd.h"

namespace ardoven {

namespace {

// Every shape below is drawn for a z-side chunk (u = x along the wall, v = z
// across it) or for the corner at (x_lo, z_lo) (u = x, v = z); the frames turn
// and mirror them into place.

constexpr int kWalkY = 101;        // the wall walk, one above the wall top
constexpr int kCorridorLow = 91;   // interior corridor y 91..99
constexpr int kCorridorHigh = 99;  //
constexpr int kTopY = 127;

// ---------------------------------------------------------------------------
// Loopholes

enum class Cell : std::uint8_t { Air, Slab, Double };

struct LoopholeCell {
  int along;  // position along the face, drawn around 7
  int y;      // drawn for the corridor level, y 91..96
  Cell cell;
};

constexpr LoopholeCell kLineLoophole[] = {
    {7, 93, Cell::Air},    {7, 94, Cell::Air},    {7, 95, Cell::Air},    {7, 92, Cell::Slab},   {7, 91, Cell::Double},
    {7, 96, Cell::Double}, {6, 92, Cell::Double}, {6, 93, Cell::Double}, {6, 94, Cell::Double}, {6, 95, Cell::Double},
    {8, 92, Cell::Double}, {8, 93, Cell::Double}, {8, 94, Cell::Double}, {8, 95, Cell::Double}};

constexpr LoopholeCell kCrossLoophole[] = {
    {7, 93, Cell::Air},    {7, 94, Cell::Air},    {7, 95, Cell::Air},    {7, 92, Cell::Slab},
    {6, 94, Cell::Slab},   {8, 94, Cell::Slab},   {7, 91, Cell::Double}, {6, 92, Cell::Double},
    {8, 92, Cell::Double}, {6, 93, Cell::Double}, {8, 93, Cell::Double}, {5, 94, Cell::Double},
    {9, 94, Cell::Double}, {6, 95, Cell::Double}, {8, 95, Cell::Double}, {7, 96, Cell::Double}};

constexpr LoopholeCell kSquareLoophole[] = {{7, 94, Cell::Air},    {8, 94, Cell::Air},    {7, 93, Cell::Slab},
                                            {8, 93, Cell::Slab},   {7, 92, Cell::Double}, {8, 92, Cell::Double},
                                            {6, 93, Cell::Double}, {6, 94, Cell::Double}, {9, 93, Cell::Double},
                                            {9, 94, Cell::Double}, {7, 95, Cell::Double}, {8, 95, Cell::Double}};

// A one-block-thick wall face: the plane v = at (running along u) or u = at
// (running along v); `inward` is the step from the face into the room.
struct Face {
  bool runs_along_u;
  int at;
  int inward;
};

void face_cell(const Face& f, int along, int& u, int& v) {
  u = f.runs_along_u ? along : f.at;
  v = f.runs_along_u ? f.at : along;
}

// Torch data for a torch on the room side of the face, hanging on it.
std::uint8_t torch_on_face(const Face& f) {
  if (f.runs_along_u) return f.inward > 0 ? 3 : 4;  // attached at v - 1 / v + 1
  return f.inward > 0 ? 1 : 2;                      // attached at u - 1 / u + 1
}

template <std::size_t N>
void cut_shape(Canvas& cv, const LoopholeCell (&shape)[N], const Face& f, int along_shift, int y_shift) {
  for (const LoopholeCell& c : shape) {
    int u = 0;
    int v = 0;
    face_cell(f, c.along + along_shift, u, v);
    const int y = c.y + y_shift;
    switch (c.cell) {
      case Cell::Air:
        cv.set(u, v, y, kAir);
        break;
      case Cell::Slab:
        cv.set(u, v, y, kSlab, kCobblestoneSlab);
        break;
      case Cell::Double:
        cv.set(u, v, y, kDoubleSlab);
        break;
    }
  }
}

void cut_loophole(Canvas& cv, int type, const Face& f, int along_shift, int y_shift) {
  switch (type) {
    case 0:
      cut_shape(cv, kLineLoophole, f, along_shift, y_shift);
      break;
    case 2:
      cut_shape(cv, kSquareLoophole, f, along_shift, y_shift);
      break;
    default:
      cut_shape(cv, kCrossLoophole, f, along_shift, y_shift);
      break;
  }
}

// Lights the room side of every double slab of the face in the given range.
void torches_against_double_slabs(Canvas& cv, const Face& f, int along0, int along1, int y0, int y1) {
  const std::uint8_t data = torch_on_face(f);
  for (int along = along0; along <= along1; ++along) {
    int u = 0;
    int v = 0;
    face_cell(f, along, u, v);
    const int ru = f.runs_along_u ? u : u + f.inward;
    const int rv = f.runs_along_u ? v + f.inward : v;
    for (int y = y0; y <= y1; ++y) {
      if (cv.get(u, v, y) == kDoubleSlab && cv.get(ru, rv, y) == kAir) cv.set(ru, rv, y, kTorch, data);
    }
  }
}

// ---------------------------------------------------------------------------
// Rails

// The two lanes of a corner: from the arm along u (v 7 and 8) round a curve to
// the arm along v (u 7 and 8). Lane 7 is the outer one on both arms.
void draw_corner_lanes(Canvas& cv) {
  cv.fill(8, 15, 7, 7, kWalkY, kWalkY, kRail, 1);
  cv.set(7, 7, kWalkY, kRail, 6);  // curve joining +u and +v
  cv.fill(7, 7, 8, 15, kWalkY, kWalkY, kRail, 0);
  cv.fill(9, 15, 8, 8, kWalkY, kWalkY, kRail, 1);
  cv.set(8, 8, kWalkY, kRail, 6);
  cv.fill(8, 8, 9, 15, kWalkY, kWalkY, kRail, 0);
}

// A station on the two lanes running along u, around u = c - 1 .. c, drawn
// with the outer lane at v 7 and the outside of the map towards lower v.
// The outer lane gets two boosters that a redstone torch keeps powered, so
// carts going round the map gain speed at every tower. On the inner lane two
// powered rails without power act as the stop where arriving carts halt; a
// stone button on a post beside them powers them to set off again.
void draw_station(Canvas& cv, int c) {
  cv.fill(c - 1, c, 7, 7, kWalkY, kWalkY, kPoweredRail, 1 | kPowered);
  cv.set(c - 1, 6, kWalkY, kRedstoneTorch, kStanding);
  cv.set(c, 6, kWalkY, kTorch, kStanding);
  cv.fill(c - 1, c, 8, 8, kWalkY, kWalkY, kPoweredRail, 1);
  cv.set(c, 9, kWalkY, kCobblestone);
  cv.set(c, 10, kWalkY, kStoneButton, 3);  // on the post's face towards higher v
}

// ---------------------------------------------------------------------------
// Wall segment

std::int32_t battlement_seed(int cx, int cz) {
  // 32-bit arithmetic that wraps, as the seed is defined.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(cx) * 2331u + static_cast<std::uint32_t>(cz) * 1649u);
}

void draw_segment(Canvas& cv, std::int32_t seed, const BorderSettings& s) {
  cv.fill(0, 15, 2, 13, kWalkY, kTopY, kAir);  // headroom over the wall walk
  cv.fill(0, 15, 3, 12, 1, 100, kCobblestone);
  cv.fill(0, 15, 2, 13, 99, 100, kCobblestone);

  Rnd rnd(seed);
  for (int u = 0; u < 16; u += 2) {
    for (int v : {2, 13}) {
      cv.set(u, v, kWalkY, kCobblestone);
      if (rnd.NextDouble() < 0.37) cv.set(u, v, kWalkY + 1, kTorch, kStanding);
    }
  }
  for (int u = 1; u < 16; u += 2) {
    cv.set(u, 2, kWalkY, kSlab, kCobblestoneSlab);
    cv.set(u, 13, kWalkY, kSlab, kCobblestoneSlab);
  }

  if (s.rails == 1) cv.fill(0, 15, 7, 8, kWalkY, kWalkY, kRail, 1);

  if (s.interior == 1) {
    cv.fill(0, 15, 4, 11, kCorridorLow, kCorridorHigh, kAir);
    if (s.loopholes == 1) {
      for (const Face& f : {Face{true, 3, 1}, Face{true, 12, -1}}) {
        cut_loophole(cv, s.loophole_type, f, 0, 0);
        torches_against_double_slabs(cv, f, 0, 15, 91, 96);
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Corners

Frame corner_frame(int corner) {
  Frame f;
  f.flip_u = corner == 2 || corner == 4;
  f.flip_v = corner == 3 || corner == 4;
  return f;
}

void draw_corner_loopholes(Canvas& cv, int type) {
  const Face outward[] = {{true, 1, 1}, {false, 1, 1}};
  const Face inward[] = {{true, 14, -1}, {false, 14, -1}};
  // The lower level only looks out of the map: the inward faces have the
  // doorways from the wall walk at that height.
  for (const Face& f : outward) cut_loophole(cv, type, f, 0, 10);
  for (const Face& f : outward) cut_loophole(cv, type, f, 0, 20);
  for (const Face& f : inward) cut_loophole(cv, type, f, 0, 20);
  for (const Face& f : outward) torches_against_double_slabs(cv, f, 2, 13, 91, 118);
  for (const Face& f : inward) torches_against_double_slabs(cv, f, 2, 13, 91, 118);
}

void draw_corner_tower(Canvas& cv, const BorderSettings& s) {
  const bool interior = s.interior == 1;

  // Headroom over the arms' wall walk and above the tower top.
  cv.fill(15, 15, 2, 13, kWalkY, kTopY, kAir);
  cv.fill(2, 13, 15, 15, kWalkY, kTopY, kAir);
  cv.fill(0, 15, 0, 15, 121, kTopY, kAir);

  // Body, and the arms that meet the curtain of the neighbouring side chunks.
  cv.fill(1, 14, 1, 14, 1, 120, kCobblestone);
  cv.fill(3, 12, 15, 15, 1, 100, kCobblestone);
  cv.fill(15, 15, 3, 12, 1, 100, kCobblestone);
  cv.fill(2, 2, 15, 15, 99, 101, kCobblestone);
  cv.fill(13, 13, 15, 15, 99, 101, kCobblestone);
  cv.fill(15, 15, 2, 2, 99, 101, kCobblestone);
  cv.fill(15, 15, 13, 13, 99, 101, kCobblestone);

  // Rooms over the floors at y 100 and 110 (and 90 with the interior), with
  // the corridor of both arms opening into the lowest one.
  cv.fill(2, 13, 2, 13, 101, 109, kAir);
  cv.fill(2, 13, 2, 13, 111, 119, kAir);
  if (interior) {
    cv.fill(2, 13, 2, 13, 91, 99, kAir);
    cv.fill(4, 11, 15, 15, 91, 98, kAir);
    cv.fill(15, 15, 4, 11, 91, 98, kAir);
    cv.fill(6, 9, 14, 14, 91, 94, kAir);
    cv.fill(14, 14, 6, 9, 91, 94, kAir);
  }
  // Doorways from the wall walk.
  cv.fill(6, 9, 14, 14, 101, 104, kAir);
  cv.fill(14, 14, 6, 9, 101, 104, kAir);

  // Top: an overhanging ring with battlements; the corners and odd positions
  // are merlons with a torch.
  cv.fill(0, 15, 0, 0, 119, 120, kCobblestone);
  cv.fill(0, 15, 15, 15, 119, 120, kCobblestone);
  cv.fill(0, 0, 1, 14, 119, 120, kCobblestone);
  cv.fill(15, 15, 1, 14, 119, 120, kCobblestone);
  for (int i = 0; i < 16; ++i) {
    const bool merlon = (i & 1) == 1 || i == 0;
    const int cells[4][2] = {{i, 0}, {i, 15}, {0, i}, {15, i}};
    for (const auto& c : cells) {
      if (merlon) {
        cv.set(c[0], c[1], 121, kCobblestone);
        cv.set(c[0], c[1], 122, kTorch, kStanding);
      } else {
        cv.set(c[0], c[1], 121, kSlab, kCobblestoneSlab);
      }
    }
  }

  if (interior && s.loopholes == 1) draw_corner_loopholes(cv, s.loophole_type);

  // Ladder through every floor up to the roof.
  cv.fill(13, 13, 13, 13, interior ? 91 : 101, 120, kLadder, 2);

  // Torches beside the doorways, inside the tower.
  for (int y : {102, 92}) {
    if (y == 92 && !interior) continue;
    cv.set(5, 13, y, kTorch, 4);
    cv.set(10, 13, y, kTorch, 4);
    cv.set(13, 5, y, kTorch, 2);
    cv.set(13, 10, y, kTorch, 2);
  }

  if (s.rails == 1) {
    draw_corner_lanes(cv);
    draw_station(cv, 12);
    cv.chest_with_minecarts(2, 2, kWalkY);
  }
}

void draw_plain_corner(Canvas& cv, const BorderSettings& s) {
  // Headroom over the L-shaped wall walk.
  cv.fill(2, 15, 2, 13, kWalkY, kTopY, kAir);
  cv.fill(2, 13, 14, 15, kWalkY, kTopY, kAir);

  cv.fill(3, 12, 3, 12, 1, 100, kCobblestone);
  cv.fill(3, 12, 13, 15, 1, 100, kCobblestone);
  cv.fill(13, 15, 3, 12, 1, 100, kCobblestone);

  // Overhang along the outer faces and the inner corner, continuing the
  // neighbouring segments' wall top.
  struct Run {
    int u0, u1, v0, v1;
    bool along_u;
  };
  const Run rows[] = {{2, 15, 2, 2, true}, {2, 2, 3, 15, false}, {13, 15, 13, 13, true}, {13, 13, 14, 15, false}};
  for (const Run& r : rows) cv.fill(r.u0, r.u1, r.v0, r.v1, 99, 100, kCobblestone);

  // Battlements: slabs and merlons in turn, in step with the neighbouring
  // segments (merlons at even chunk-local positions), a merlon on both ends of
  // the corner's bends; every merlon carries a torch.
  for (const Run& r : rows) {
    for (int u = r.u0; u <= r.u1; ++u) {
      for (int v = r.v0; v <= r.v1; ++v) {
        const bool bend = (u == 2 && v == 2) || (u == 13 && v == 13);
        const bool merlon = bend || (r.along_u ? cv.local_u_even(u) : cv.local_v_even(v));
        if (merlon) {
          cv.set(u, v, kWalkY, kCobblestone);
          cv.set(u, v, kWalkY + 1, kTorch, kStanding);
        } else {
          cv.set(u, v, kWalkY, kSlab, kCobblestoneSlab);
        }
      }
    }
  }

  // The corridors of the two arms meet inside the corner.
  if (s.interior == 1) {
    cv.fill(4, 11, 4, 15, kCorridorLow, kCorridorHigh, kAir);
    cv.fill(12, 15, 4, 11, kCorridorLow, kCorridorHigh, kAir);
  }
  if (s.rails == 1) draw_corner_lanes(cv);
}

// ---------------------------------------------------------------------------
// Intermediate towers, drawn with u = the world coordinate along the wall.

void draw_wall_tower(Canvas& cv, Canvas& station, int c, const BorderSettings& s) {
  const bool interior = s.interior == 1;

  cv.fill(c - 8, c + 7, 0, 15, 111, kTopY, kAir);  // headroom above the top

  cv.fill(c - 7, c + 6, 1, 14, 1, 110, kCobblestone);
  cv.fill(c - 6, c + 5, 2, 13, 101, 109, kAir);
  if (interior) cv.fill(c - 6, c + 5, 2, 13, 91, 99, kAir);  // the corridor runs through this room
  for (int end : {c - 7, c + 6}) {
    cv.fill(end, end, 6, 9, 101, 104, kAir);
    if (interior) cv.fill(end, end, 6, 9, 91, 94, kAir);
  }

  // Top: overhanging ring with battlements, merlons at odd positions and on
  // the four corners.
  cv.fill(c - 8, c - 8, 0, 15, 109, 110, kCobblestone);
  cv.fill(c + 7, c + 7, 0, 15, 109, 110, kCobblestone);
  cv.fill(c - 7, c + 6, 0, 0, 109, 110, kCobblestone);
  cv.fill(c - 7, c + 6, 15, 15, 109, 110, kCobblestone);
  auto battlement = [&](int u, int v, bool merlon) {
    if (merlon) {
      cv.set(u, v, 111, kCobblestone);
      cv.set(u, v, 112, kTorch, kStanding);
    } else {
      cv.set(u, v, 111, kSlab, kCobblestoneSlab);
    }
  };
  for (int v = 0; v < 16; ++v) {
    const bool merlon = (v & 1) == 1 || v == 0;
    battlement(c - 8, v, merlon);
    battlement(c + 7, v, merlon);
  }
  for (int u = c - 7; u <= c + 6; ++u) {
    battlement(u, 0, (u & 1) == 1);
    battlement(u, 15, (u & 1) == 1);
  }

  if (interior && s.loopholes == 1) {
    for (const Face& f : {Face{true, 1, 1}, Face{true, 14, -1}}) {
      cut_loophole(cv, s.loophole_type, f, c - 8, 0);
      cut_loophole(cv, s.loophole_type, f, c - 8, 10);
      torches_against_double_slabs(cv, f, c - 6, c + 5, 91, 108);
    }
  }

  // Ladders in opposite corners of the room, through the floor above the
  // corridor and the roof.
  const int ladder_from = interior ? 91 : 101;
  cv.fill(c - 6, c - 6, 13, 13, ladder_from, 110, kLadder, 5);
  cv.fill(c + 5, c + 5, 2, 2, ladder_from, 110, kLadder, 4);

  // Torches beside each doorway, inside and outside.
  for (int y : {102, 92}) {
    if (y == 92 && !interior) continue;
    for (int v : {5, 10}) {
      cv.set(c - 6, v, y, kTorch, 1);
      cv.set(c - 8, v, y, kTorch, 2);
      cv.set(c + 5, v, y, kTorch, 2);
      cv.set(c + 7, v, y, kTorch, 1);
    }
  }

  if (s.rails == 1) {
    cv.fill(c - 7, c + 6, 7, 8, kWalkY, kWalkY, kRail, 1);
    draw_station(station, c);
    cv.chest_with_minecarts(c - 6, 2, kWalkY);
    cv.chest_with_minecarts(c + 5, 13, kWalkY);
  }
}

// Nearest integer to num / den (den > 0), halves to even.
int round_half_even(std::int64_t num, std::int64_t den) {
  std::int64_t q = num / den;
  std::int64_t r = num % den;
  if (r < 0) {
    q -= 1;
    r += den;
  }
  if (2 * r > den || (2 * r == den && (q & 1) != 0)) q += 1;
  return static_cast<int>(q);
}

bool on_edge(int cx, int cz, const CastleRect& r) {
  if (cx < r.x_lo || cx > r.x_hi || cz < r.z_lo || cz > r.z_hi) return false;
  return cx == r.x_lo || cx == r.x_hi || cz == r.z_lo || cz == r.z_hi;
}

}  // namespace

int castle_corner_number(int cx, int cz, const CastleRect& r) {
  const bool lo_x = cx == r.x_lo;
  const bool hi_x = cx == r.x_hi;
  const bool lo_z = cz == r.z_lo;
  const bool hi_z = cz == r.z_hi;
  if (lo_x && lo_z) return 1;
  if (hi_x && lo_z) return 2;
  if (lo_x && hi_z) return 3;
  if (hi_x && hi_z) return 4;
  return 0;
}

std::vector<int> wall_tower_centres(int lo, int hi) {
  // Centres are (lo + 1) * 16 + k * s for k = 1, 2, .. with the real spacing
  // s = (hi - lo - 1) * 16 / n, kept below (hi - 1) * 16. They are computed as
  // exact fractions over n, so that the halves that rounding sends to even
  // are exact halves.
  std::vector<int> centres;
  const std::int64_t n = (hi - lo + 1) / 10;
  if (n < 1) return centres;
  const std::int64_t base = static_cast<std::int64_t>(lo + 1) * 16 * n;
  const std::int64_t step = static_cast<std::int64_t>(hi - lo - 1) * 16;
  const std::int64_t limit = static_cast<std::int64_t>(hi - 1) * 16 * n;
  for (std::int64_t k = 1;; ++k) {
    const std::int64_t num = base + k * step;
    if (num >= limit) break;
    centres.push_back(round_half_even(num, n));
  }
  return centres;
}

void build_castle_segment(int cx, int cz, const CastleRect& rect, Chunk& chunk, const BorderSettings& settings) {
  Frame f;
  f.swap = (cx == rect.x_lo || cx == rect.x_hi) && cz != rect.z_lo && cz != rect.z_hi;
  Canvas cv(chunk, cx, cz, f);
  draw_segment(cv, battlement_seed(cx, cz), settings);
}

void build_castle_corner(int corner, int cx, int cz, Chunk& chunk, const BorderSettings& settings) {
  Canvas cv(chunk, cx, cz, corner_frame(corner));
  if (settings.towers == 1) {
    draw_corner_tower(cv, settings);
  } else {
    draw_plain_corner(cv, settings);
  }
}

void cut_tower_loopholes(int loophole_type, int corner, Chunk& chunk) {
  Canvas cv(chunk, 0, 0, corner_frame(corner));
  draw_corner_loopholes(cv, loophole_type);
}

void place_wall_towers(int cx, int cz, const CastleRect& rect, Chunk& chunk, const BorderSettings& settings) {
  if (settings.towers != 1 || !on_edge(cx, cz, rect) || castle_corner_number(cx, cz, rect) != 0) return;
  if ((rect.x_hi - rect.x_lo + 1) / 10 < 1 || (rect.z_hi - rect.z_lo + 1) / 10 < 1) return;

  const bool x_side = cx == rect.x_lo || cx == rect.x_hi;
  const int along_chunk = x_side ? cz : cx;
  Frame f;
  f.swap = x_side;
  f.u_origin = along_chunk * 16;
  // The station is drawn for the low side of the map; on the high side its
  // lanes are mirrored so that the outer lane stays the outer one.
  Frame station_frame = f;
  station_frame.flip_v = x_side ? cx == rect.x_hi : cz == rect.z_hi;
  Canvas cv(chunk, cx, cz, f);
  Canvas station(chunk, cx, cz, station_frame);

  const std::vector<int> centres =
      x_side ? wall_tower_centres(rect.z_lo, rect.z_hi) : wall_tower_centres(rect.x_lo, rect.x_hi);
  const int first = along_chunk * 16;
  for (int c : centres) {
    if (c + 7 < first || c - 8 > first + 15) continue;
    draw_wall_tower(cv, station, c, settings);
  }
}

void build_castle_chunk(int cx, int cz, const CastleRect& rect, Chunk& chunk, const BorderSettings& settings) {
  if (!on_edge(cx, cz, rect)) return;
  const int corner = castle_corner_number(cx, cz, rect);
  if (corner != 0) {
    build_castle_corner(corner, cx, cz, chunk, settings);
  } else {
    build_castle_segment(cx, cz, rect, chunk, settings);
    place_wall_towers(cx, cz, rect, chunk, settings);
  }
  Canvas bedrock(chunk, cx, cz, Frame{});
  bedrock.fill(0, 15, 0, 15, 0, 0, kBedrock);
}

}  // namespace ardoven

#pragma once
// Drawing surface of the castle wall. Every castle shape is drawn once, in its
// own coordinates (u, v, y): u along the wall, v across it, as a z-side chunk
// or the corner at the low x and low z end sees it. A Frame then places the
// shape into the actual chunk: it exchanges the axes for x-side chunks and
// mirrors them for the other three corners. Blocks that face a direction
// (torches, buttons, ladders, rails) turn with the frame, so one drawing
// serves every side and every corner.
#include <cstdint>

#include "job/region_buffer.h"

namespace ardoven {

struct Frame {
  bool swap = false;    // u runs along the chunk's z axis and v along its x axis
  bool flip_u = false;  // u counts from the far end of the chunk (15 - u)
  bool flip_v = false;  // v counts from the far end of the chunk (15 - v)
  int u_origin = 0;     // value of u at the chunk's first block along u
  int v_origin = 0;     // value of v at the chunk's first block along v
};

// Data value of a directional block after the frame is applied; blocks
// without a direction keep their data.
std::uint8_t orient_data(const Frame& frame, std::uint8_t id, std::uint8_t data);

class Canvas {
 public:
  // cx, cz: the chunk's map position (for tile-entity coordinates).
  Canvas(Chunk& chunk, int cx, int cz, const Frame& frame) : chunk_(chunk), cx_(cx), cz_(cz), frame_(frame) {}

  // Chunk-local column of (u, v); false when it lies outside the chunk.
  bool column(int u, int v, int& x, int& z) const {
    int lu = u - frame_.u_origin;
    int lv = v - frame_.v_origin;
    if (lu < 0 || lu > 15 || lv < 0 || lv > 15) return false;
    if (frame_.flip_u) lu = 15 - lu;
    if (frame_.flip_v) lv = 15 - lv;
    x = frame_.swap ? lv : lu;
    z = frame_.swap ? lu : lv;
    return true;
  }

  // Writes one block and its data (data is given as drawn and turned by the
  // frame). Positions outside the chunk or outside y 0..127 are skipped.
  void set(int u, int v, int y, std::uint8_t id, std::uint8_t data = 0) { fill(u, u, v, v, y, y, id, data); }

  // Fills the box u0..u1, v0..v1, y0..y1 (inclusive), clipped to the chunk.
  void fill(int u0, int u1, int v0, int v1, int y0, int y1, std::uint8_t id, std::uint8_t data = 0);

  // Block id at (u, v, y); 255 outside the chunk.
  std::uint8_t get(int u, int v, int y) const;

  // Parity of the chunk-local coordinate that u (or v) becomes: keeps
  // alternating patterns in step with the neighbouring chunks whatever the
  // mirroring.
  bool local_u_even(int u) const;
  bool local_v_even(int v) const;

  // A chest holding five minecarts, with its tile entity; any tile entity
  // already recorded at that block is replaced.
  void chest_with_minecarts(int u, int v, int y);

 private:
  Chunk& chunk_;
  int cx_;
  int cz_;
  Frame frame_;
};

}  // namespace ardoven

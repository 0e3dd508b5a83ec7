#pragma once
// Sky light, block light and height maps of the in-map part of a region
// buffer (plus one margin chunk around it). Run after all blocks are final.
#include <array>
#include <cstdint>
#include <vector>

#include "job/region_buffer.h"

namespace ardoven {

// Scratch memory of the sky-light pass, kept from region to region so that a
// job allocates it once.
struct SkyScratch {
  // Blocks a level's queue holds at most (4 bytes each).
  static constexpr std::size_t kDefaultQueueLimit = std::size_t{1} << 17;

  explicit SkyScratch(std::size_t queue_limit = kDefaultQueueLimit);
  // Per buffer column (gx * 576 + gz): lowest y of the column's full sky
  // light run, and lowest y holding any sky light after the downward pass.
  std::vector<std::uint8_t> top15;
  std::vector<std::uint8_t> litlo;
  // Blocks whose sky light was raised, by their new level (2..14).
  std::array<std::vector<std::uint32_t>, 16> buckets;
  // Raises a full queue could not take: per buffer column, bit L marks a
  // block raised to level L; per level, the chunks holding such columns.
  // Where shadows are large (planets over open sky) most of a region is
  // raised, and the queues would otherwise hold tens of megabytes.
  std::size_t queue_limit;
  std::vector<std::uint16_t> overflow;
  std::array<ChunkMask, 16> overflow_chunks;
};

// The sky-light pass in two steps, so that the first may be spread over
// threads: columns() writes the top layer and downward pass (and the height
// maps) of buffer lines line_first..line_last, touching nothing of other
// lines, so disjoint line ranges may run at once; spread() then raises the
// blocks lit from the side, alone, after every line's columns.
class SkyLightPass {
 public:
  SkyLightPass(RegionBuffer& buf, int x_first, int z_first, int z_last, int x_last, SkyScratch& scratch);
  void columns(int line_first, int line_last);
  void spread();

 private:
  RegionBuffer& buf_;
  int x_first_, z_first_, z_last_, x_last_;
  SkyScratch& scratch_;
};

// x_first..x_last, z_first..z_last: the region's in-map chunk columns (0..31).
void calc_sky_light(RegionBuffer& buf, int x_first, int z_first, int z_last, int x_last);
// Block light starts from the values the buffer holds (all zero for a fresh
// region). A flood reaches at most 14 blocks, so every value it writes lies
// in a chunk holding a light source or next to one; when `reached` is given,
// those chunks are marked in it.
void calc_block_light(RegionBuffer& buf, int x_first, int z_first, int z_last, int x_last,
                      ChunkMask* reached = nullptr);

}  // namespace ardoven

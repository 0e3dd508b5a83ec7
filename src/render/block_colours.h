#pragma once
// The colour of each block id as seen from above, for map pictures. Every id
// the block-name table names has a colour of its own; other ids (blocks of
// later game versions in maps of other programs) get a colour derived from
// the id, so that they stand out without looking like a known block.
#include <cstdint>

namespace ardoven {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

Rgb block_colour(std::uint8_t id);

// Blocks the picture looks through from above: air, and water (drawn
// translucent over what lies beneath, the more opaque the deeper).
inline bool is_air(std::uint8_t id) { return id == 0; }
inline bool is_water(std::uint8_t id) { return id == 8 || id == 9; }

// How much of what lies beneath a see-through block hides, in percent: 0 for
// blocks drawn opaque (and for air and water, which have rules of their own).
// A run of the same block counts once, so that a glass wall seen from above
// or a thick ice sheet reads like a single pane.
int see_through_opacity(std::uint8_t id);

}  // namespace ardoven

#pragma once
// Oases: an outer ellipsoid that turns the ground around a pond into a bank
// of grass, dirt or sand, and an inner one carved out of it and filled with
// water up to the plateau top (or left dry for a sand bank with bare trees).
#include <cstdint>
#include <vector>

#include "random/system_random.h"
#include "worlds/desert/desert_terrain.h"

namespace ardoven {

// One ellipsoid of an oasis (centre and half-extents in blocks).
struct OasisShape {
  std::int32_t x = 0, y = 0, z = 0;
  std::int32_t radius_x = 0, radius_z = 0, radius_y = 0;
  std::uint8_t fill_block = 0;  // inner: the carved block; outer: the bank kind 0..2
  std::uint8_t water_level = 0;
  std::uint8_t water_filled = 0;
  // The chunks it touches: chunk_x_min..chunk_x_max x chunk_z_min..chunk_z_max.
  std::int32_t chunk_x_min = 0, chunk_x_max = -1, chunk_z_min = 0, chunk_z_max = -1;

  bool touches(int cx, int cz) const {
    return cx >= chunk_x_min && cx <= chunk_x_max && cz >= chunk_z_min && cz <= chunk_z_max;
  }
  // Fills the chunk range from the centre and the two horizontal radii.
  void compute_chunks();
};

// A rectangle of flat ground chosen for an oasis: centre and half-sizes.
struct OasisSite {
  std::int32_t x = 0, z = 0, half_x = 0, half_z = 0;
};

enum BankKind : std::uint8_t { kBankGrass = 0, kBankSand = 1, kBankDry = 2 };

// Draws the shapes of each site in order (four draws, then the bank kind)
// and appends one outer and one inner shape per site.
void make_oasis_shapes(SystemRandom& rng, const std::vector<OasisSite>& sites, std::vector<OasisShape>& inner,
                       std::vector<OasisShape>& outer);

enum class ShapeMode { Carve, Bank };

// Draws every shape of the list that touches chunk (cx, cz) into its blocks.
// The bank's surface rolls draw from `rng` in every chunk; only new chunks
// append the trees, grass, shrubs and sugar cane they call for.
void draw_oasis_shapes(int cx, int cz, std::uint8_t* blocks, ShapeMode mode, bool repeated, SystemRandom& rng,
                       std::vector<DesertObject>& found, const std::vector<OasisShape>& shapes);

}  // namespace ardoven

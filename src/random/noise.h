#pragma once
// Improved-Perlin lattice noise and its octave sum, as the game's terrain
// generator computes them. Noise is always sampled over a regular grid into an
// array; the lattice arithmetic is plain double, the sums in the array are
// kept in 80-bit extended precision.
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "random/rnd.h"

namespace ardoven {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the noise sums need the x87 80-bit extended format (64-bit mantissa)");

// Grid samples x-major: sample (i, j, k) of an xsize x ysize x zsize grid is
// element (i * zsize + k) * ysize + j.
using NoiseArray = std::vector<long double>;

inline double noise_lerp(double t, double a, double b) { return a + t * (b - a); }
inline double noise_fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }
// The gradient functions pick two of x, y, z (or zero) and add them with
// signs chosen by the hash. They are written without branches: the hash is
// random, so branches would mostly be mispredicted. Each result is the same
// single rounded sum as the plain form (up to the sign of a zero result).
struct GradientRow {
  std::uint8_t u;  // 0 x, 1 y
  std::uint8_t v;  // 0 x, 1 y, 2 z, 3 zero
  double su, sv;   // signs
};

constexpr GradientRow gradient_row(int h, bool flat) {
  GradientRow r{};
  r.u = h < 8 ? 0 : 1;
  if (flat) {
    // Grad2D: u is x below 8 and zero above; v is zero below 4.
    r.u = h < 8 ? 0 : 3;
  }
  if (h < 4) {
    r.v = flat ? 3 : 1;
  } else {
    r.v = (h == 12 || h == 14) ? 0 : 2;
  }
  r.su = (h & 1) == 0 ? 1.0 : -1.0;
  r.sv = (h & 2) == 0 ? 1.0 : -1.0;
  return r;
}

struct GradientTable {
  GradientRow rows[16];
  GradientRow flat_rows[16];
  constexpr GradientTable() : rows(), flat_rows() {
    for (int h = 0; h < 16; ++h) {
      rows[h] = gradient_row(h, false);
      flat_rows[h] = gradient_row(h, true);
    }
  }
};

inline constexpr GradientTable kGradients{};

inline double noise_grad(int hash, double x, double y, double z) {
  const GradientRow& r = kGradients.rows[hash & 15];
  const double values[4] = {x, y, z, 0.0};
  return r.su * values[r.u] + r.sv * values[r.v];
}
inline double noise_grad2d(int hash, double x, double z) {
  const GradientRow& r = kGradients.flat_rows[hash & 15];
  const double values[4] = {x, 0.0, z, 0.0};
  return r.su * values[r.u] + r.sv * values[r.v];
}

class NoiseGeneratorPerlin {
 public:
  // Draws the offsets and the permutation from `rnd`.
  explicit NoiseGeneratorPerlin(Rnd& rnd);
  // Uses a generator seeded from the tick count.
  NoiseGeneratorPerlin();

  // Adds the grid's noise times 1 / amplitude into array[0 ..
  // xsize*ysize*zsize). Sample positions are x + i*sx, y + j*sy, z + k*sz.
  // With ysize 1 the y axis is not used at all.
  void AccumulateNoise(long double* array, int xsize, double x, double y, double z, int ysize, int zsize, double sx,
                       double sy, double sz, double amplitude) const;

  const std::int32_t* permutations() const { return permutations_; }
  double x_offset() const { return x_offset_; }
  double y_offset() const { return y_offset_; }
  double z_offset() const { return z_offset_; }

 private:
  void accumulate_2d(long double* array, int xsize, double x, double z, int zsize, double sx, double sz,
                     double inv) const;
  void accumulate_3d(long double* array, int xsize, double x, double y, double z, int ysize, int zsize, double sx,
                     double sy, double sz, double inv) const;

  std::int32_t permutations_[512];
  double x_offset_ = 0;
  double y_offset_ = 0;
  double z_offset_ = 0;
};

class NoiseGeneratorOctaves {
 public:
  // Octave 0 takes the first draws from `rnd`, then octave 1, ...
  NoiseGeneratorOctaves(Rnd& rnd, int octaves);

  // The integer parts of the scaled x and z are wrapped at this value before
  // sampling, as the game does.
  static constexpr std::int64_t kCoordinateWrap = 16777216;

  // Sums the octaves over the grid into `array` and returns it. An empty
  // array is sized xsize*ysize*zsize; a non-empty one keeps its length and is
  // zeroed first (it must hold at least the grid). With `skip` the zeroed
  // array is returned at once.
  NoiseArray& GenerateOctaves(NoiseArray& array, int x, int y, int z, int xsize, int ysize, int zsize, long double sx,
                              long double sy, long double sz, bool skip = false) const;
  // The 2-D form: y = 10, ysize = 1, sy = 1. `third` is not used.
  NoiseArray& GenerateOctaves2D(NoiseArray& array, int x, int z, int xsize, int zsize, long double sx, long double sz,
                                long double third = 0) const;

  int octave_count() const { return static_cast<int>(generators_.size()); }
  const NoiseGeneratorPerlin& octave(int n) const { return generators_[static_cast<std::size_t>(n)]; }

 private:
  std::vector<NoiseGeneratorPerlin> generators_;
};

}  // namespace ardoven

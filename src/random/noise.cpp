/*
 * Samples gradient noise over a regular grid and sums octaves of it. GenerateOctaves zeroes the
 * array, then each generator adds its share through AccumulateNoise, which takes a 2-D path when
 * ysize is 1 and a 3-D path otherwise. Both paths split coordinates into cell and fraction with
 * lattice_axis, hash the cell corners through the permutation table and blend the corner
 * gradients. The constructors draw from the Rnd in a fixed order, so changing the order or number
 * of draws changes the noise.
 */
#include "random/noise.h"

#include <algorithm>

namespace ardoven {

namespace {

// Integer lattice part of c: truncate toward zero, then one lower when that
// lies above c (a floor for the values noise meets).
inline int lattice_floor(double c) {
  // The cast alone would turn -1.25 into -1; as that lies above c, the result becomes -2. An exact
  // -3.0 stays -3. The value must fit an int.
  int f = static_cast<int>(c);
  if (c < static_cast<double>(f)) --f;
  return f;
}

struct Axis {
  int cell;       // lattice cell 0..255
  double t;       // fraction inside the cell
  double weight;  // faded fraction
};

// The position is computed afresh from the index, so rounding does not build up along the grid.
// With start 0, index 3, step 0.5 and offset 10.25, c is 11.75: cell 11, fraction 0.75, weight
// about 0.896. The mask repeats the lattice every 256 cells and maps cell -1 to 255.
inline Axis lattice_axis(double start, int index, double step, double offset) {
  const double c = start + static_cast<double>(index) * step + offset;
  const int f = lattice_floor(c);
  Axis a;
  a.cell = f & 255;
  a.t = c - static_cast<double>(f);
  a.weight = noise_fade(a.t);
  return a;
}

}  // namespace

NoiseGeneratorPerlin::NoiseGeneratorPerlin(Rnd& rnd) {
  x_offset_ = rnd.NextDouble() * 256.0;
  y_offset_ = rnd.NextDouble() * 256.0;
  z_offset_ = rnd.NextDouble() * 256.0;
  for (int n = 0; n < 256; ++n) permutations_[n] = n;
  // A shuffle that swaps entry n with one from n..255. Later passes leave entry n alone, so it can
  // be copied to the upper half at once. That copy spares the lookups a wrap: the highest index is
  // 255 + 255 + 1 = 511.
  for (int n = 0; n < 256; ++n) {
    const int m = rnd.NextInt(256 - n) + n;
    std::swap(permutations_[n], permutations_[m]);
    permutations_[n + 256] = permutations_[n];
  }
}

NoiseGeneratorPerlin::NoiseGeneratorPerlin() {
  Rnd rnd;
  *this = NoiseGeneratorPerlin(rnd);
}

void NoiseGeneratorPerlin::AccumulateNoise(long double* array, int xsize, double x, double y, double z, int ysize,
                                           int zsize, double sx, double sy, double sz, double amplitude) const {
  const double inv = 1.0 / amplitude;
  if (ysize == 1) {
    accumulate_2d(array, xsize, x, z, zsize, sx, sz, inv);
  } else {
    accumulate_3d(array, xsize, x, y, z, ysize, zsize, sx, sy, sz, inv);
  }
}

void NoiseGeneratorPerlin::accumulate_2d(long double* array, int xsize, double x, double z, int zsize, double sx,
                                         double sz, double inv) const {
  const std::int32_t* p = permutations_;
  int index = 0;
  for (int i = 0; i < xsize; ++i) {
    const Axis ax = lattice_axis(x, i, sx, x_offset_);
    const double xt = ax.t;
    for (int k = 0; k < zsize; ++k) {
      const Axis az = lattice_axis(z, k, sz, z_offset_);
      const double zt = az.t;
      const int a = p[ax.cell];
      const int aa = p[a] + az.cell;
      const int b = p[ax.cell + 1];
      const int ba = p[b] + az.cell;
      // With y given as 0, noise_grad picks the same terms as noise_grad2d. Hash 5, for example,
      // gives -x + z in both.
      const double d1 = noise_lerp(ax.weight, noise_grad2d(p[aa], xt, zt), noise_grad(p[ba], xt - 1.0, 0.0, zt));
      const double d2 = noise_lerp(ax.weight, noise_grad(p[aa + 1], xt, 0.0, zt - 1.0),
                                   noise_grad(p[ba + 1], xt - 1.0, 0.0, zt - 1.0));
      const double value = noise_lerp(az.weight, d1, d2) * inv;
      array[index++] += static_cast<long double>(value);
    }
  }
}

void NoiseGeneratorPerlin::accumulate_3d(long double* array, int xsize, double x, double y, double z, int ysize,
                                         int zsize, double sx, double sy, double sz, double inv) const {
  const std::int32_t* p = permutations_;
  // The y and z lattice coordinates do not depend on the outer loops: work
  // them out once per call (the same arithmetic, so the same values).
  constexpr int kStackAxes = 64;
  // Grids of up to 64 samples along y and z need no heap allocation; a longer axis moves to its
  // vector.
  Axis stack_y[kStackAxes], stack_z[kStackAxes];
  std::vector<Axis> heap_y, heap_z;
  Axis* ys = stack_y;
  Axis* zs = stack_z;
  if (ysize > kStackAxes) {
    heap_y.resize(static_cast<std::size_t>(ysize));
    ys = heap_y.data();
  }
  if (zsize > kStackAxes) {
    heap_z.resize(static_cast<std::size_t>(zsize));
    zs = heap_z.data();
  }
  for (int j = 0; j < ysize; ++j) ys[j] = lattice_axis(y, j, sy, y_offset_);
  for (int k = 0; k < zsize; ++k) zs[k] = lattice_axis(z, k, sz, z_offset_);

  int index = 0;
  // The lattice values are recomputed only when the y cell changes; when it
  // does not, the previous corner values are reused as they are, although
  // they were formed with the earlier y fraction. The game does the same.
  int last_y = -1;
  double d1 = 0, d2 = 0, d3 = 0, d4 = 0;
  for (int i = 0; i < xsize; ++i) {
    const Axis ax = lattice_axis(x, i, sx, x_offset_);
    const double xt = ax.t;
    const double u = ax.weight;
    for (int k = 0; k < zsize; ++k) {
      const Axis& az = zs[k];
      const double zt = az.t;
      for (int j = 0; j < ysize; ++j) {
        const Axis& ay = ys[j];
        const double yt = ay.t;
        // The test for j == 0 is needed because a new column has a new x or z, even if its first y
        // cell equals last_y. With y fractions 0, 0.25 and 0.5 in one cell, all three samples use
        // corner values formed at 0, and only ay.weight changes.
        if (j == 0 || ay.cell != last_y) {
          last_y = ay.cell;
          const int a = p[ax.cell] + ay.cell;
          const int aa = p[a] + az.cell;
          const int ab = p[a + 1] + az.cell;
          const int b = p[ax.cell + 1] + ay.cell;
          const int ba = p[b] + az.cell;
          const int bb = p[b + 1] + az.cell;
          d1 = noise_lerp(u, noise_grad(p[aa], xt, yt, zt), noise_grad(p[ba], xt - 1.0, yt, zt));
          d2 = noise_lerp(u, noise_grad(p[ab], xt, yt - 1.0, zt), noise_grad(p[bb], xt - 1.0, yt - 1.0, zt));
          d3 = noise_lerp(u, noise_grad(p[aa + 1], xt, yt, zt - 1.0), noise_grad(p[ba + 1], xt - 1.0, yt, zt - 1.0));
          d4 = noise_lerp(u, noise_grad(p[ab + 1], xt, yt - 1.0, zt - 1.0),
                          noise_grad(p[bb + 1], xt - 1.0, yt - 1.0, zt - 1.0));
        }
        const double e1 = noise_lerp(ay.weight, d1, d2);
        const double e2 = noise_lerp(ay.weight, d3, d4);
        const double value = noise_lerp(az.weight, e1, e2) * inv;
        array[index++] += static_cast<long double>(value);
      }
    }
  }
}

// Zero or negative `octaves` leaves no generators, and GenerateOctaves then returns zeros.
NoiseGeneratorOctaves::NoiseGeneratorOctaves(Rnd& rnd, int octaves) {
  generators_.reserve(static_cast<std::size_t>(std::max(octaves, 0)));
  for (int n = 0; n < octaves; ++n) generators_.emplace_back(rnd);
}

namespace {

// floor of an extended value as a 64-bit integer (truncate, then one lower
// when the truncated value lies above it).
inline std::int64_t floor_to_int64(long double v) {
  std::int64_t f = static_cast<std::int64_t>(v);
  if (static_cast<long double>(f) > v) --f;
  return f;
}

}  // namespace

NoiseArray& NoiseGeneratorOctaves::GenerateOctaves(NoiseArray& array, int x, int y, int z, int xsize, int ysize,
                                                   int zsize, long double sx, long double sy, long double sz,
                                                   bool skip) const {
  if (array.empty()) {
    array.assign(static_cast<std::size_t>(xsize) * static_cast<std::size_t>(ysize) * static_cast<std::size_t>(zsize),
                 0.0L);
  } else {
    std::fill(array.begin(), array.end(), 0.0L);
  }
  if (skip) return array;
  long double a = 1.0L;
  // Each octave halves `a`, which scales the coordinates and is also passed as the amplitude,
  // whose inverse multiplies the noise. Octave 3 has a = 0.125: its features are 8 times as wide
  // and count 8 times as much as those of octave 0.
  for (const NoiseGeneratorPerlin& gen : generators_) {
    long double dx = (static_cast<long double>(x) * a) * sx;
    const long double dy = (static_cast<long double>(y) * a) * sy;
    long double dz = (static_cast<long double>(z) * a) * sz;
    // The whole part is wrapped apart from the fraction, which keeps the int cast in lattice_floor
    // within range. For dx = 16777218.5 the parts are 16777218 and 0.5, the wrap leaves 2, and the
    // result is 2.5. The wrap is a multiple of 256, so the lattice cell stays the same. y is not
    // wrapped.
    std::int64_t lx = floor_to_int64(dx);
    std::int64_t lz = floor_to_int64(dz);
    dx -= static_cast<long double>(lx);
    dz -= static_cast<long double>(lz);
    // The remainder keeps the sign of the dividend.
    lx %= kCoordinateWrap;
    lz %= kCoordinateWrap;
    dx += static_cast<long double>(lx);
    dz += static_cast<long double>(lz);
    gen.AccumulateNoise(array.data(), xsize, static_cast<double>(dx), static_cast<double>(dy), static_cast<double>(dz),
                        ysize, zsize, static_cast<double>(sx * a), static_cast<double>(sy * a),
                        static_cast<double>(sz * a), static_cast<double>(a));
    a /= 2;
  }
  return array;
}

NoiseArray& NoiseGeneratorOctaves::GenerateOctaves2D(NoiseArray& array, int x, int z, int xsize, int zsize,
                                                     long double sx, long double sz, long double /*third*/) const {
  // A ysize of 1 selects the 2-D path, which ignores y, so the 10 does not affect the result.
  return GenerateOctaves(array, x, 10, z, xsize, 1, zsize, sx, 1.0L, sz, false);
}

}  // namespace ardoven

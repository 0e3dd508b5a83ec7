#include "random/noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ardoven {
namespace {

// The gradients written out with branches, as a reference for the
// branch-free table form.
double plain_grad(int hash, double x, double y, double z) {
  const int h = hash & 15;
  const double u = h < 8 ? x : y;
  const double v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
  return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
}
double plain_grad2d(int hash, double x, double z) {
  const int h = hash & 15;
  const double u = (1 - ((h & 8) >> 3)) * x;
  const double v = h < 4 ? 0 : (h == 12 || h == 14 ? x : z);
  return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
}

TEST(PerlinGradientTest, TableFormEqualsPlainForm) {
  Rnd rnd(1);
  for (int n = 0; n < 2000; ++n) {
    const int hash = rnd.NextInt(512);
    const double x = rnd.NextDouble() * 2 - 1, y = rnd.NextDouble() * 2 - 1, z = rnd.NextDouble() - 1;
    ASSERT_EQ(noise_grad(hash, x, y, z), plain_grad(hash, x, y, z)) << hash;
    ASSERT_EQ(noise_grad2d(hash, x, z), plain_grad2d(hash, x, z)) << hash;
  }
}

TEST(PerlinSetupTest, DrawsOffsetsThenPermutation) {
  Rnd rnd(42);
  const NoiseGeneratorPerlin gen(rnd);

  Rnd replay(42);
  EXPECT_EQ(gen.x_offset(), replay.NextDouble() * 256.0);
  EXPECT_EQ(gen.y_offset(), replay.NextDouble() * 256.0);
  EXPECT_EQ(gen.z_offset(), replay.NextDouble() * 256.0);
  for (int n = 0; n < 256; ++n) replay.NextInt(256 - n);
  EXPECT_EQ(rnd.state(), replay.state()) << "the set-up takes 3 doubles and 256 ints";

  const std::int32_t* p = gen.permutations();
  std::vector<int> sorted(p, p + 256);
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> ids(256);
  std::iota(ids.begin(), ids.end(), 0);
  EXPECT_EQ(sorted, ids);
  for (int n = 0; n < 256; ++n) ASSERT_EQ(p[n + 256], p[n]);
}

TEST(PerlinSetupTest, OctavesDrawInTurn) {
  Rnd rnd(7);
  const NoiseGeneratorOctaves oct(rnd, 3);
  Rnd replay(7);
  const NoiseGeneratorPerlin first(replay);
  const NoiseGeneratorPerlin second(replay);
  EXPECT_EQ(oct.octave(0).x_offset(), first.x_offset());
  EXPECT_EQ(oct.octave(1).z_offset(), second.z_offset());
  EXPECT_TRUE(std::equal(second.permutations(), second.permutations() + 512, oct.octave(1).permutations()));
}

// Frozen values for seed 2102363 (the terrain's low noise at chunk (1, -2)).
// A plain double-precision evaluation agrees to about 1e-15 relative; the
// difference is the extended-precision summation.
TEST(OctaveNoiseTest, FrozenValues) {
  Rnd rnd(2102363);
  const NoiseGeneratorOctaves low(rnd, 16);
  NoiseArray a;
  low.GenerateOctaves(a, 4, 0, -8, 5, 17, 5, 684.412L, 684.412L, 684.412L);
  ASSERT_EQ(a.size(), 425u);
  EXPECT_DOUBLE_EQ(static_cast<double>(a[0]), -2503.9818321614366);
  EXPECT_DOUBLE_EQ(static_cast<double>(a[424]), -340.36147800339455);
}

TEST(OctaveNoiseTest, ArraySizingAndClearing) {
  Rnd rnd(1);
  const NoiseGeneratorOctaves oct(rnd, 4);
  NoiseArray a;
  oct.GenerateOctaves(a, 0, 0, 0, 3, 4, 5, 1.0L, 1.0L, 1.0L, true);
  EXPECT_EQ(a.size(), 60u);
  EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](long double v) { return v == 0.0L; }));

  // A longer array keeps its length; the tail is zeroed and stays zero.
  NoiseArray b(100, 5.0L);
  oct.GenerateOctaves(b, 3, 0, 7, 3, 4, 5, 0.3L, 0.3L, 0.3L);
  EXPECT_EQ(b.size(), 100u);
  EXPECT_TRUE(std::all_of(b.begin() + 60, b.end(), [](long double v) { return v == 0.0L; }));
  NoiseArray fresh;
  oct.GenerateOctaves(fresh, 3, 0, 7, 3, 4, 5, 0.3L, 0.3L, 0.3L);
  EXPECT_TRUE(std::equal(fresh.begin(), fresh.end(), b.begin())) << "a reused array is cleared before the sum";

  // skip returns zeros even for a used array.
  oct.GenerateOctaves(b, 3, 0, 7, 3, 4, 5, 0.3L, 0.3L, 0.3L, true);
  EXPECT_TRUE(std::all_of(b.begin(), b.end(), [](long double v) { return v == 0.0L; }));
}

TEST(OctaveNoiseTest, FlatGridIgnoresY) {
  Rnd rnd(99);
  const NoiseGeneratorOctaves oct(rnd, 6);
  NoiseArray a, b, c;
  oct.GenerateOctaves(a, 17, 0, -40, 7, 1, 9, 0.0625L, 0.0625L, 0.0625L);
  oct.GenerateOctaves(b, 17, 12345, -40, 7, 1, 9, 0.0625L, 3.5L, 0.0625L);
  oct.GenerateOctaves2D(c, 17, -40, 7, 9, 0.0625L, 0.0625L, 123.0L);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  EXPECT_NE(a[0], 0.0L);
}

// The integer parts of the scaled x and z are wrapped at 2^24: a multiple of
// 256, so the lattice cell and the noise are unchanged across the wrap.
TEST(OctaveNoiseTest, CoordinateWrapAt2To24) {
  Rnd rnd(5);
  const NoiseGeneratorOctaves oct(rnd, 4);
  NoiseArray near0, wrapped, million;
  // Octaves 0..3 scale x by 1, 1/2, 1/4, 1/8: 2^27 keeps every octave's
  // integer part a multiple of 2^24.
  oct.GenerateOctaves(near0, 40, 3, -24, 4, 3, 4, 1.0L, 1.0L, 1.0L);
  oct.GenerateOctaves(wrapped, 40 + (1 << 27), 3, -24 - (1 << 27), 4, 3, 4, 1.0L, 1.0L, 1.0L);
  EXPECT_EQ(near0, wrapped);

  // A wrap at one million would shift the cell (1000000 is not a multiple of
  // 256); here 1000000 is an ordinary coordinate.
  const NoiseGeneratorOctaves one(rnd, 1);
  NoiseArray at5, at1000005;
  one.GenerateOctaves(at5, 5, 0, 0, 1, 1, 1, 1.0L, 1.0L, 1.0L);
  one.GenerateOctaves(at1000005, 1000005, 0, 0, 1, 1, 1, 1.0L, 1.0L, 1.0L);
  EXPECT_NE(at5[0], at1000005[0]);
}

// A scaled floor of -1 stays -1 (the remainder keeps the dividend's sign):
// the octave sum equals sampling the Perlin generator at x*sx directly.
TEST(OctaveNoiseTest, NegativeCoordinateNotWrappedUp) {
  Rnd rnd(11);
  const NoiseGeneratorOctaves one(rnd, 1);
  NoiseArray a;
  one.GenerateOctaves(a, -1, 0, 0, 1, 1, 1, 0.5L, 1.0L, 1.0L);
  long double direct = 0;
  one.octave(0).AccumulateNoise(&direct, 1, -0.5, 0, 0, 1, 1, 0.5, 1, 1, 1);
  EXPECT_EQ(a[0], direct);
}

// Octave n samples at 2^-n of the base frequency and weighs its noise 2^n.
TEST(OctaveNoiseTest, OctaveScaling) {
  Rnd rnd(3);
  const NoiseGeneratorOctaves oct(rnd, 8);
  Rnd rnd2(3);
  const NoiseGeneratorOctaves seven(rnd2, 7);
  NoiseArray all, first7;
  oct.GenerateOctaves(all, 1, 0, 2, 2, 1, 2, 0.75L, 1.0L, 0.75L);
  seven.GenerateOctaves(first7, 1, 0, 2, 2, 1, 2, 0.75L, 1.0L, 0.75L);
  const long double a = 1.0L / 128;
  NoiseArray last(4, 0.0L);
  oct.octave(7).AccumulateNoise(last.data(), 2, static_cast<double>(1 * a * 0.75L), 0,
                                static_cast<double>(2 * a * 0.75L), 1, 2, static_cast<double>(0.75L * a), 1,
                                static_cast<double>(0.75L * a), static_cast<double>(a));
  for (std::size_t n = 0; n < all.size(); ++n) EXPECT_EQ(all[n], first7[n] + last[n]) << n;
}

// The corner values of the 3-D case are recomputed only when the y cell
// changes: later samples in the same cell reuse them although they were
// formed with the first sample's y fraction.
TEST(PerlinNoiseTest, CornerValuesReusedWithinYCell) {
  Rnd rnd(8);
  const NoiseGeneratorPerlin gen(rnd);
  const double step = 1.0 / 16;
  NoiseArray grid(32, 0.0L);
  gen.AccumulateNoise(grid.data(), 1, 0.3, 0.0, 0.7, 32, 1, 1.0, step, 1.0, 1.0);
  int stale = 0;
  for (int j = 0; j < 32; ++j) {
    NoiseArray fresh(2, 0.0L);
    gen.AccumulateNoise(fresh.data(), 1, 0.3, j * step, 0.7, 2, 1, 1.0, step, 1.0, 1.0);
    const int cell = static_cast<int>(j * step + gen.y_offset()) & 255;
    const bool recomputed = j == 0 || cell != (static_cast<int>((j - 1) * step + gen.y_offset()) & 255);
    if (recomputed) {
      EXPECT_EQ(grid[static_cast<std::size_t>(j)], fresh[0]) << j;
    } else if (grid[static_cast<std::size_t>(j)] != fresh[0]) {
      ++stale;
    }
  }
  EXPECT_GT(stale, 20);
}

}  // namespace
}  // namespace ardoven

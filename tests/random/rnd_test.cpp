/*
 * Pins two random generators to known answers, since seeded results depend on every value and on
 * how many steps each draw takes. Rnd keeps a 48-bit state and is held to the Java generator's
 * sequences; SystemRandom keeps a 32-bit state that is multiplied by 134775813 and increased by 1.
 * Besides comparing values, the tests compare states after a draw, which reveals a step too many
 * or too few even when the returned value is right. Setting the seed again restarts a stream, so
 * several draws can be checked from the same point.
 */
#include "random/rnd.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "random/system_random.h"

namespace ardoven {
namespace {

// The state after `steps` calls of Next from a fresh generator with `seed`.
std::uint64_t state_after(std::int64_t seed, int steps) {
  Rnd r(seed);
  // Each Next call is one step whatever number of bits it asks for, so the 31 here has no effect
  // on the state.
  for (int k = 0; k < steps; ++k) r.Next(31);
  return r.state();
}

TEST(Rnd, SeedZeroKnownAnswers) {
  Rnd r(0);
  // Seeding XORs the seed with the multiplier, so seed 0 leaves the multiplier itself as the
  // state.
  EXPECT_EQ(r.state(), 0x5DEECE66DULL);
  // All 32 bits are read as a signed integer, so the result can be negative.
  EXPECT_EQ(r.Next(32), -1155484576);

  // The draw above moved the state; each known answer here counts from a fresh seed.
  r.SetSeed(0);
  std::vector<std::int32_t> ints;
  for (int k = 0; k < 5; ++k) ints.push_back(r.NextInt(10));
  EXPECT_EQ(ints, (std::vector<std::int32_t>{0, 8, 9, 7, 5}));

  r.SetSeed(0);
  EXPECT_EQ(r.NextLong(), -4962768465676381896LL);
  r.SetSeed(0);
  EXPECT_NEAR(r.NextDouble(), 0.730967787376657, 1e-15);
  r.SetSeed(0);
  EXPECT_EQ(r.NextFloat(), 0.7309677600860596f);
}

TEST(Rnd, SeedFortyTwoSequences) {
  struct Case {
    std::int64_t seed;
    std::int32_t bound;
    std::vector<std::int32_t> expected;
  };
  // A bound of 1500000000 fits only once into the 31-bit range, so raw draws from 1500000000
  // upwards are thrown away and drawn again.
  const Case cases[] = {
      {42, 16, {11, 0, 10, 0, 4}},      // power of two: one step each
      {42, 100, {30, 63, 48, 84, 70}},  // rejection path
      {-1, 7, {3, 6, 4, 6, 6}},
      {0, 1500000000, {516548029, 1302116447, 1368843515, 663681053, 1182054491}},
  };
  for (const Case& c : cases) {
    Rnd r(c.seed);
    std::vector<std::int32_t> got;
    for (std::size_t k = 0; k < c.expected.size(); ++k) got.push_back(r.NextInt(c.bound));
    EXPECT_EQ(got, c.expected) << "seed " << c.seed << " bound " << c.bound;
  }
}

TEST(Rnd, OtherSeedsMatchTheJavaGenerator) {
  Rnd r(-1);
  for (int k = 0; k < 5; ++k) r.NextInt(7);
  // Taken after five bounded draws, so it also proves that they left the state in the right place.
  EXPECT_EQ(r.NextLong(), -7364023878800395366LL);

  Rnd big(123456789012345LL);
  EXPECT_EQ(big.NextLong(), -6103178366825116599LL);
  EXPECT_NEAR(big.NextDouble(), 0.864083895223539, 1e-15);
  // A bound just above 2^30 rejects nearly half of all raw draws, which exercises the retry loop.
  EXPECT_EQ(big.NextInt((1 << 30) + 1), 185864260);
}

TEST(Rnd, StepsTakenByEachDraw) {
  struct Case {
    const char* what;
    void (*draw)(Rnd&);
    int steps;
  };
  // Bounds of zero or less return 0 without touching the state, whereas a bound of 1 still takes a
  // step although its result can only be 0.
  const Case cases[] = {
      {"NextInt(1)", [](Rnd& r) { EXPECT_EQ(r.NextInt(1), 0); }, 1},
      {"NextInt(0)", [](Rnd& r) { EXPECT_EQ(r.NextInt(0), 0); }, 0},
      {"NextInt(-5)", [](Rnd& r) { EXPECT_EQ(r.NextInt(-5), 0); }, 0},
      {"NextInt(INT_MIN)", [](Rnd& r) { EXPECT_EQ(r.NextInt(INT32_MIN), 0); }, 0},
      {"NextInt(16)", [](Rnd& r) { r.NextInt(16); }, 1},
      {"NextInt(2^30)", [](Rnd& r) { r.NextInt(1 << 30); }, 1},
      {"NextInt(10)", [](Rnd& r) { r.NextInt(10); }, 1},
      // From seed 0 the first draw below 1,500,000,000 is rejected twice.
      {"NextInt(1500000000)", [](Rnd& r) { r.NextInt(1500000000); }, 3},
      {"NextLong", [](Rnd& r) { r.NextLong(); }, 2},
      {"NextDouble", [](Rnd& r) { r.NextDouble(); }, 2},
      {"NextFloat", [](Rnd& r) { r.NextFloat(); }, 1},
  };
  for (const Case& c : cases) {
    Rnd r(0);
    c.draw(r);
    // Comparing states counts the steps: a NextInt(1500000000) that accepted its first draw would
    // match one step instead of three.
    EXPECT_EQ(r.state(), state_after(0, c.steps)) << c.what;
  }
}

TEST(Rnd, RangesOfTheDraws) {
  Rnd r(7);
  bool negative32 = false;
  for (int k = 0; k < 2000; ++k) {
    EXPECT_GE(r.Next(31), 0);
    EXPECT_LT(r.Next(1), 2);
    EXPECT_GE(r.Next(1), 0);
    // Only a 32-bit draw can set the sign bit, so at least one of the 2000 must come out negative.
    negative32 |= r.Next(32) < 0;
    const std::int32_t v = r.NextInt(1000000007);
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 1000000007);
    const double d = r.NextDouble();
    EXPECT_GE(d, 0.0);
    EXPECT_LT(d, 1.0);
    const float f = r.NextFloat();
    EXPECT_GE(f, 0.0f);
    EXPECT_LT(f, 1.0f);
    // The state must stay masked to 48 bits after every kind of draw.
    EXPECT_EQ(r.state() >> 48, 0u);
  }
  EXPECT_TRUE(negative32);
}

TEST(Rnd, SeedingRestartsTheStream) {
  Rnd a(987654321), b(987654321);
  for (int k = 0; k < 100; ++k) ASSERT_EQ(a.NextLong(), b.NextLong());
  a.SetSeed(555);
  const std::int64_t first = a.NextLong();
  // Moves the state further on, so that the second seeding has something to discard.
  a.NextDouble();
  a.SetSeed(555);
  EXPECT_EQ(a.NextLong(), first);
  // Only the low 48 bits of a seed matter.
  EXPECT_EQ(Rnd(5).state(), Rnd(5 + (std::int64_t{1} << 48)).state());
  // Seed -1 has all bits set, so the XOR flips every bit of the multiplier before the mask cuts it
  // to 48 bits.
  EXPECT_EQ(Rnd(-1).state(), (~std::uint64_t{0} ^ Rnd::kMultiplier) & Rnd::kMask);
}

TEST(SystemRandom, StateStepsAndDraws) {
  SystemRandom s(0);
  // From seed 0 the first step gives 0 * 134775813 + 1 = 1, and the second gives 134775814.
  const std::uint32_t states[] = {1u, 134775814u, 3698175007u, 870078620u};
  for (std::uint32_t expected : states) {
    const double v = s.random();
    EXPECT_EQ(s.state(), expected);
    // The divisor is 2^32, so the quotient is exact in a double and can be compared without a
    // tolerance.
    EXPECT_EQ(v, expected / 4294967296.0);
  }

  s.seed(12345);
  EXPECT_EQ(s.random(10), 3);  // state 1655067934: (1655067934 * 10) >> 32
  EXPECT_EQ(s.state(), 1655067934u);

  // Wrap-around of the state step.
  s.seed(0xFFFFFFFFu);
  s.random();
  // The 64-bit product is cut to 32 bits. The seed equals -1 modulo 2^32, so the new state is 1 -
  // 134775813, which wraps to 4160191484.
  EXPECT_EQ(s.state(), static_cast<std::uint32_t>(0xFFFFFFFFull * 134775813ull + 1));
}

TEST(SystemRandom, EveryDrawStepsEvenForEmptyRanges) {
  // Unlike Rnd::NextInt, a bound of 0 or -5 still advances the state here, so skipping such a call
  // would shift all later draws.
  for (std::int32_t n : {0, -5, 1}) {
    SystemRandom s(77);
    EXPECT_EQ(s.random(n), 0) << n;
    EXPECT_EQ(s.state(), 77u * 134775813u + 1u) << n;
  }
  SystemRandom s(3);
  for (int k = 0; k < 1000; ++k) {
    // The largest 32-bit signed bound: state times bound needs 64 bits, and the result must not
    // turn negative.
    const std::int32_t v = s.random(2147483647);
    EXPECT_GE(v, 0);
    const double d = s.random();
    EXPECT_GE(d, 0.0);
    EXPECT_LT(d, 1.0);
  }
}

}  // namespace
}  // namespace ardoven

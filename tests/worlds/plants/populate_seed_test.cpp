#include "worlds/plants/populate_seed.h"

#include <gtest/gtest.h>

namespace ardoven {
namespace {

// The game's populate seeds, worked out by hand from its seeding rule.
TEST(PopulateSeedsTest, KnownAnswers) {
  const PopulateSeeds zero = PopulateSeeds::for_map(0);
  EXPECT_EQ(zero.a(), -4962768465676381895LL);
  EXPECT_EQ(zero.b(), 4437113781045784767LL);
  EXPECT_EQ(zero.of_chunk(0, 0), 0);
  EXPECT_EQ(zero.of_chunk(1, -1), 9046861826987384954LL);

  const PopulateSeeds other = PopulateSeeds::for_map(12345);
  EXPECT_EQ(other.a(), 6674089274190705457LL);
  EXPECT_EQ(other.b(), -1236052134575208583LL);
  EXPECT_EQ(other.of_chunk(1, -1), 7910141408765909889LL);
}

// Callers go on drawing from the same generator after the two multipliers.
TEST(PopulateSeedsTest, LeavesTheGeneratorAfterTwoLongs) {
  Rnd used(12345);
  const PopulateSeeds seeds(used, 12345);
  Rnd expected(12345);
  expected.NextLong();
  expected.NextLong();
  EXPECT_EQ(used.NextLong(), expected.NextLong());
  EXPECT_EQ(seeds.a(), PopulateSeeds::for_map(12345).a());
}

}  // namespace
}  // namespace ardoven

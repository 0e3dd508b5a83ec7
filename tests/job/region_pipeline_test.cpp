/*
 * Checks how a rectangle of chunks is split into regions of 32 by 32, plus the thread pool and
 * time-text helpers the job code uses. Region cases run from a ChunkRect to its RegionRange on
 * each axis, then to the in-map window that one region contributes. The repeated-chunk rule is
 * compared with a set filled in the same loop order. The pool and text tests stand alone and share
 * no state with these.
 */
#include "job/region_pipeline.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "job/thread_pool.h"
#include "job/time_text.h"

namespace ardoven {
namespace {

// One square map and what it must yield. Size 20 without widening spans chunks -10..9, so region
// -1 holds in-region columns 22..31 (-10 + 32 = 22) and region 0 holds 0..9.
struct WindowCase {
  int size;       // map width = length in chunks
  int widening;   // border widening
  int first_region;
  int region_count;
  // in-map window of the first and the last region along x
  int first_from, first_to, last_from, last_to;
};

class RegionWindowTest : public ::testing::TestWithParam<WindowCase> {};

TEST_P(RegionWindowTest, RangeAndWindows) {
  const WindowCase c = GetParam();
  const ChunkRect rect = ChunkRect::centred(c.size, c.size).widened(c.widening);
  const RegionRange r = region_range(rect.x_min, rect.x_max);
  EXPECT_EQ(r.first, c.first_region);
  EXPECT_EQ(r.count, c.region_count);
  const InMapWindow first = in_map_window(r.first, r.first, r, r, rect);
  const InMapWindow last = in_map_window(r.last(), r.last(), r, r, rect);
  // The map is square and the same index and range were passed for both axes, so the z window must
  // repeat the x window.
  EXPECT_EQ(std::make_tuple(first.x_first, first.x_last, first.z_first, first.z_last),
            std::make_tuple(c.first_from, c.first_to, c.first_from, c.first_to));
  EXPECT_EQ(std::make_tuple(last.x_first, last.x_last), std::make_tuple(c.last_from, c.last_to));

  // Every chunk of the rectangle lies in exactly one region's window.
  int covered = 0;
  // Only widths are summed, so the z region can stay at 0. For size 20 the windows give 10 + 10 =
  // 20 chunks.
  for (int rx = r.first; rx <= r.last(); ++rx) {
    const InMapWindow w = in_map_window(rx, 0, r, r, rect);
    covered += w.x_last - w.x_first + 1;
  }
  EXPECT_EQ(covered, rect.width());
}

INSTANTIATE_TEST_SUITE_P(Maps, RegionWindowTest,
                         ::testing::Values(WindowCase{20, 0, -1, 2, 22, 31, 0, 9},   //
                                           WindowCase{64, 0, -1, 2, 0, 31, 0, 31},   //
                                           WindowCase{66, 0, -2, 4, 31, 31, 0, 0},   //
                                           WindowCase{6, 0, -1, 2, 29, 31, 0, 2},    //
                                           WindowCase{20, 10, -1, 2, 12, 31, 0, 19}, //
                                           WindowCase{1024, 0, -16, 32, 0, 31, 0, 31}));

TEST(RegionRangeTest, NonSymmetricRectangles) {
  EXPECT_EQ(region_range(0, 40).first, 0);
  // Chunks 0..31 belong to region 0 and 32..40 to region 1.
  EXPECT_EQ(region_range(0, 40).count, 2);
  EXPECT_EQ(region_range(-5, 10).first, -1);
  EXPECT_EQ(region_range(-5, 10).count, 1);
}

// The pipeline's arithmetic "repeated" test equals a literal filled-chunk
// list kept while walking the regions in loop order.
TEST(ChunkRepeatedTest, MatchesFilledChunkList) {
  for (int size : {6, 20, 66, 100}) {
    // The added length makes some maps oblong: 6 becomes 6 by 10 and 66 becomes 66 by 70, while 20
    // and 100 stay square. Swapping the two axes would then show.
    const ChunkRect rect = ChunkRect::centred(size, size + 2 * (size % 4));
    const RegionRange xr = region_range(rect.x_min, rect.x_max);
    const RegionRange zr = region_range(rect.z_min, rect.z_max);
    std::set<std::pair<int, int>> filled;
    for (int rx = xr.first; rx <= xr.last(); ++rx)
      for (int rz = zr.first; rz <= zr.last(); ++rz)
        for (int i = 0; i < 36; ++i)
          for (int j = 0; j < 36; ++j) {
            // Each region is walked with a border of two chunks on every side. Region 0 covers
            // -2..33 and region 1 covers 30..65, so neighbours share four columns, 30..33.
            const int cx = rx * 32 + i - 2, cz = rz * 32 + j - 2;
            // insert reports false for a chunk that an earlier region already added. The answer
            // depends on visiting order, so rx must stay the outer loop and rz the inner one.
            const bool literal = !filled.insert({cx, cz}).second;
            ASSERT_EQ(chunk_repeated(cx, cz, rx, rz, xr, zr), literal)
                << "size " << size << " region " << rx << "," << rz << " chunk " << cx << "," << cz;
          }
  }
}

TEST(ThreadPoolTest, RunsEveryItemOnceAndRethrows) {
  ThreadPool pool(3);
  std::vector<int> hits(1000);
  // Each index writes its own element, so the counters need no lock as long as no index is handed
  // out twice.
  pool.parallel_for(hits.size(), [&](std::size_t k) { hits[k]++; });
  for (int h : hits) ASSERT_EQ(h, 1);
  EXPECT_THROW(pool.parallel_for(50,
                                 [](std::size_t k) {
                                   // An exception thrown inside one item must reach the caller of
                                   // parallel_for. The same pool is used again below, so it must
                                   // also survive the failure.
                                   if (k == 17) throw std::runtime_error("x");
                                 }),
               std::runtime_error);
  // Two callers at once (generator and finisher) share the pool.
  std::vector<int> a(500), b(500);
  std::thread other([&] { pool.parallel_for(a.size(), [&](std::size_t k) { a[k] = 1; }); });
  pool.parallel_for(b.size(), [&](std::size_t k) { b[k] = 2; });
  // The join must come before a is read, since the other thread fills it through a reference.
  other.join();
  for (int v : a) ASSERT_EQ(v, 1);
  for (int v : b) ASSERT_EQ(v, 2);
}

TEST(DurationTextTest, SuffixesFollowTheLastDigit) {
  // The number's last digit picks the suffix, so 11 takes the singular form. Minutes are left out
  // when zero, but seconds are kept: 660 gives 11 minutes and 0 seconds.
  const std::pair<int, const char*> cases[] = {
      {61, "1 minute 1 second"}, {125, "2 minutes 5 seconds"}, {42, "42 seconds"}, {11, "11 second"},
      {660, "11 minute 0 seconds"}, {0, "0 seconds"},         {1, "1 second"},
  };
  for (const auto& [s, text] : cases) EXPECT_EQ(duration_text(s), text) << s;
  // Halves go to the even second: 1.5 rises to 2 while 2.5 falls to 2, and one millisecond more
  // gives 3.
  EXPECT_EQ(round_ms_to_seconds(1500), 2);
  EXPECT_EQ(round_ms_to_seconds(2500), 2);
  EXPECT_EQ(round_ms_to_seconds(2501), 3);
  EXPECT_EQ(round_ms_to_seconds(499), 0);
}

}  // namespace
}  // namespace ardoven

#include "worlds/desert/desert_sites.h"

#include <gtest/gtest.h>

#include <atomic>

#include "job/job_context.h"
#include "job/message_queue.h"

namespace ardoven {
namespace {

ColourMap grey_map(int width, int length) {
  ColourMap m(width, length);
  for (int i = 0; i < width; ++i)
    for (int j = 0; j < length; ++j) m.at(i, j) = grey(60);
  return m;
}

void paint(ColourMap& m, int i0, int i1, int j0, int j1, Colour c) {
  for (int i = i0; i <= i1; ++i)
    for (int j = j0; j <= j1; ++j) m.at(i, j) = c;
}

TEST(DesertColours, CoarseAndStripThresholds) {
  EXPECT_EQ(coarse_colour(115.5L), kHigh);
  EXPECT_EQ(coarse_colour(115), grey(115));
  EXPECT_EQ(coarse_colour(11.99L), kLow);
  EXPECT_EQ(coarse_colour(12), grey(12));
  EXPECT_EQ(coarse_colour(64.5L), grey(64)) << "halves to even";
  EXPECT_EQ(strip_colour(117), kHigh);
  EXPECT_EQ(strip_colour(10), kLow);
  EXPECT_EQ(strip_colour(116), rgb(232, 232, 232));
  EXPECT_EQ(grey(11), rgb(22, 22, 22));
}

TEST(DesertSites, GrowthFollowsTheBlobUntilItSettles) {
  ColourMap m = grey_map(30, 30);
  paint(m, 10, 17, 5, 9, kHigh);
  SiteArea s{10, 5, 3, 0, kOasisSite};
  int steps = 0;
  while (grow_site_area(s, m)) ++steps;
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(s, (SiteArea{13, 7, 6, 0, kOasisSite}));
}

TEST(DesertSites, SmallSparseAndOutsideSitesAreDropped) {
  ColourMap m = grey_map(60, 60);
  paint(m, 5, 6, 5, 6, kHigh);      // 2 x 2: radius 3
  paint(m, 20, 20, 5, 13, kHigh);   // a line of 9 cells: radius 7, too few cells
  paint(m, 30, 34, 30, 34, kHigh);  // 5 x 5: radius 5 with 25 cells, kept
  paint(m, 0, 6, 50, 56, kLow);     // a valley on the map's edge: its square leaves the map
  const DesertSites d = select_desert_sites(m, 5, 9, 1);
  ASSERT_EQ(d.sites.size(), 1u);
  EXPECT_EQ(d.sites[0], (SiteArea{32, 32, 5, 0, kOasisSite}));
  EXPECT_EQ(d.oases, std::vector<int>{0});
  EXPECT_TRUE(d.villages.empty());
  // The chosen site is outlined; the inside keeps its colours.
  EXPECT_EQ(m.at(27, 27), kOasisChosen);
  EXPECT_EQ(m.at(37, 30), kOasisChosen);
  EXPECT_EQ(m.at(32, 37), kOasisChosen);
  EXPECT_EQ(m.at(32, 32), kHigh);
}

TEST(DesertSites, NoPlateauMeansNoOasis) {
  ColourMap m = grey_map(40, 40);
  paint(m, 10, 16, 10, 16, kLow);
  const DesertSites d = select_desert_sites(m, 5, 3, 77);
  EXPECT_TRUE(d.oases.empty());
  ASSERT_EQ(d.villages.size(), 1u);
  EXPECT_EQ(d.sites[static_cast<std::size_t>(d.villages[0])].kind, kVillageSite);
  EXPECT_EQ(m.at(13 - 6, 13), kVillageChosen);
  // Nothing is chosen when nothing is asked for; the outline says so.
  ColourMap n = grey_map(40, 40);
  paint(n, 10, 16, 10, 16, kLow);
  const DesertSites none = select_desert_sites(n, 0, 0, 77);
  EXPECT_TRUE(none.villages.empty());
  EXPECT_EQ(n.at(13 - 6, 13), kVillageOther);
}

TEST(DesertSites, OverlappingSitesOfAnyKindKeepTheLarger) {
  ColourMap m = grey_map(40, 40);
  paint(m, 10, 16, 10, 16, kHigh);  // oasis site (13, 13), radius 6
  paint(m, 17, 19, 10, 14, kLow);   // village site (18, 12), radius 5: centre inside the oasis square
  const DesertSites d = select_desert_sites(m, 1, 1, 3);
  ASSERT_EQ(d.sites.size(), 1u);
  EXPECT_EQ(d.sites[0].kind, kOasisSite);
  EXPECT_TRUE(d.villages.empty());
}

// A seed whose first NextInt(n) is 0, so the first pick is the first site.
std::int64_t seed_picking_first(int n) {
  for (std::int64_t seed = 0;; ++seed) {
    Rnd r(seed);
    if (r.NextInt(n) == 0) return seed;
  }
}

TEST(DesertSites, SpreadPicksTakeTheFirstSiteBeyond200) {
  const std::vector<SiteArea> sites = {
      {0, 0, 5, 0, kOasisSite}, {250, 0, 5, 0, kOasisSite}, {400, 0, 5, 0, kOasisSite}, {900, 0, 5, 0, kVillageSite}};
  Rnd r(seed_picking_first(4));
  // B (250 from A) is taken at once although C (400 from A) is farther;
  // then C (mean (400 + 150) / 2 = 275).
  EXPECT_EQ(pick_spread_sites(sites, kOasisSite, 3, r), (std::vector<int>{0, 1, 2}));
  // Below 200 the farthest on average wins.
  const std::vector<SiteArea> near = {
      {0, 0, 5, 0, kOasisSite}, {50, 0, 5, 0, kOasisSite}, {0, 120, 5, 0, kOasisSite}, {30, 30, 5, 0, kOasisSite}};
  Rnd r2(seed_picking_first(4));
  EXPECT_EQ(pick_spread_sites(near, kOasisSite, 2, r2), (std::vector<int>{0, 2}));
}

TEST(DesertSites, SameCellIsNeverPickedTwiceAndTheListIsCutShort) {
  const std::vector<SiteArea> sites = {{5, 5, 5, 0, kOasisSite}, {5, 5, 6, 0, kOasisSite}, {9, 9, 5, 0, kVillageSite}};
  Rnd r(seed_picking_first(3));
  EXPECT_EQ(pick_spread_sites(sites, kOasisSite, 3, r), std::vector<int>{0});
  Rnd r2(1);
  EXPECT_TRUE(pick_spread_sites(sites, kOasisSite, 0, r2).empty());
  EXPECT_TRUE(pick_spread_sites({{1, 1, 5, 0, kVillageSite}}, kOasisSite, 4, r2).empty());
}

ColourMap flat_strip(int side, Colour c) {
  ColourMap m(side, side);
  for (int n = 0; n < side; ++n)
    for (int e = 0; e < side; ++e) m.at(n, e) = c;
  return m;
}

TEST(DesertRectangle, LargestFirstRectangleOnFlatGround) {
  const ColourMap strip = flat_strip(32, kHigh);
  const FlatRectangle r = find_flat_rectangle(strip, 0, 32, kHigh, 10);
  EXPECT_TRUE(r.found());
  EXPECT_EQ(r.a, 11);
  EXPECT_EQ(r.b, 11);
  EXPECT_EQ(r.n, 16);
  EXPECT_EQ(r.m, 16);
  // A village needs half-sizes of 16: a one-chunk site never has room.
  EXPECT_FALSE(find_flat_rectangle(strip, 0, 32, kHigh, 16).found());
  EXPECT_FALSE(find_flat_rectangle(flat_strip(32, grey(80)), 0, 32, kHigh, 10).found());
}

TEST(DesertRectangle, DiagonalsAndSidesAreTested) {
  // (6, 6) lies on a diagonal of the 11 x 11 rectangle around (16, 16) and
  // on none of its sides or centre lines.
  ColourMap strip = flat_strip(32, kHigh);
  strip.at(6, 6) = grey(100);
  FlatRectangle r = find_flat_rectangle(strip, 0, 32, kHigh, 10);
  EXPECT_TRUE(r.found());
  EXPECT_LT(r.a * r.b, 121);
  // The second site of a strip starts at its own first row.
  ColourMap two(64, 32);
  for (int n = 0; n < 64; ++n)
    for (int e = 0; e < 32; ++e) two.at(n, e) = n < 32 ? grey(50) : kLow;
  r = find_flat_rectangle(two, 32, 32, kLow, 10);
  EXPECT_EQ(r.a * r.b, 121);
  EXPECT_FALSE(find_flat_rectangle(two, 0, 32, kLow, 10).found());
}

TEST(DesertRefinement, ASiteWithoutRoomGetsACrossAndIsRemoved) {
  RecordingSink sink;
  std::atomic<bool> stop{false};
  JobContext ctx(sink, stop, nullptr);
  const DesertNoise noise(5);
  std::vector<SiteArea> sites = {{10, 12, 1, 0, kVillageSite}};
  std::vector<int> chosen = {0};
  ColourMap strip;
  refine_desert_sites(ctx, noise, strip, sites, chosen, true, 20, 20);
  EXPECT_TRUE(chosen.empty());
  EXPECT_EQ(strip.rows(), 32);
  EXPECT_EQ(strip.entries(), 32);
  for (int i = 0; i < 32; ++i) {
    EXPECT_EQ(strip.at(i, i), kVillageMark);
    EXPECT_EQ(strip.at(i, 31 - i), kVillageMark);
  }
  // Cell indices were moved to chunk coordinates before sampling.
  EXPECT_EQ(sites[0].x, 0);
  EXPECT_EQ(sites[0].z, 2);
  std::uint8_t h[256];
  noise.chunk_surface(-1, 1, h);
  EXPECT_EQ(strip.at(3, 5), strip_colour(h[3 * 16 + 5]));
  const auto msgs = sink.messages();
  ASSERT_GE(msgs.size(), 2u);
  EXPECT_EQ(msgs[0], (Message{kMsgHeightmapVillages, 0, 0}));
  EXPECT_EQ(msgs[1], (Message{kMsgChunkLog, 0, 0}));
}

}  // namespace
}  // namespace ardoven

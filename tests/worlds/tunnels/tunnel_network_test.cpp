#include "worlds/tunnels/tunnel_network.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <random>

#include "job/message_queue.h"
#include "worlds/tunnels/tunnel_clearance.h"
#include "worlds/tunnels/tunnel_geometry.h"

namespace ardoven {
namespace {

TunnelSegment segment(int sx, int sy, int sz, int ex, int ey, int ez, int rh = 10, int rv = 10) {
  TunnelSegment s;
  s.start_x = sx, s.start_y = sy, s.start_z = sz;
  s.end_x = ex, s.end_y = ey, s.end_z = ez;
  s.radius_h = rh, s.radius_v = rv;
  return s;
}

TEST(TunnelCount, FollowsTheDensityAndTheTwoDraws) {
  // 5% of a 6 x 6 map: 5 / 1000 * 36 = 0.18, so n = 0 and no chain is made.
  // At 95%, n = nearest(3.42) = 3, moved by less than 0.5.
  for (std::uint32_t seed : {0u, 1u, 77u, 123456u}) {
    SystemRandom rng(seed);
    const std::int32_t n = tunnel_count(rng, 5, 36);
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(chain_lengths(rng, n).empty());
    EXPECT_EQ(tunnel_count(rng, 95, 36), 3);
  }
  // The default 20 x 20 map at density 90: n = 36, N within 32..40.
  for (std::uint32_t seed = 0; seed < 50; ++seed) {
    SystemRandom rng(seed * 7919u);
    const std::int32_t n = tunnel_count(rng, 90, 400);
    EXPECT_GE(n, 32);
    EXPECT_LE(n, 40);
    int sum = 0;
    const auto chains = chain_lengths(rng, n);
    for (std::size_t k = 0; k < chains.size(); ++k) {
      EXPECT_GE(chains[k].segment_count, k + 1 == chains.size() ? 3 : 6);
      EXPECT_LE(chains[k].segment_count, 18);
      sum += chains[k].segment_count;
    }
    EXPECT_LE(sum, n);
  }
}

TEST(TunnelCount, ChainsTakeWhatIsLeftAndStopBelowThree) {
  // Find a generator state whose first two chain draws are 14 and at least
  // 7: with N = 20 the chains are then 14 and 6, and a third draw stops.
  for (std::uint32_t seed = 0; seed < 100000; ++seed) {
    SystemRandom probe(seed);
    const int first = probe.random(13) + 6;
    const int second = probe.random(13) + 6;
    if (first != 14 || second < 7) continue;
    SystemRandom rng(seed);
    const auto chains = chain_lengths(rng, 20);
    ASSERT_EQ(chains.size(), 2u);
    EXPECT_EQ(chains[0].segment_count, 14);
    EXPECT_EQ(chains[1].segment_count, 6);
    return;
  }
  FAIL() << "no state found";
}

TEST(SegmentGeometry, NudgeMovesEqualEndCoordinates) {
  TunnelSegment s = segment(5, 40, -7, 5, 40, -7);
  nudge(s);
  EXPECT_EQ(s.end_x, 6);
  EXPECT_EQ(s.end_y, 41);
  EXPECT_EQ(s.end_z, -6);
  TunnelSegment t = segment(5, 40, -7, 9, 40, 3);
  nudge(t);
  EXPECT_EQ(t.end_x, 9);
  EXPECT_EQ(t.end_y, 41);
  EXPECT_EQ(t.end_z, 3);
}

TEST(SegmentGeometry, SlopeAndAngleLimitsAreExact) {
  // Integer segments never reach 60 degrees exactly (dy^2 = 3 h^2); the
  // exact tests agree with the angle on either side of it.
  const TunnelSegment cases[] = {segment(0, 10, 0, 10, 27, 1), segment(0, 10, 0, 10, 28, 1),
                                 segment(0, 10, 0, 3, 60, 4), segment(0, 10, 0, 70, 11, 1)};
  for (const TunnelSegment& s : cases) {
    const long double slope = segment_slope(s);
    EXPECT_EQ(slope_at_most_60(s), slope <= 60.0L) << slope;
    EXPECT_EQ(slope_below_60(s), slope < 60.0L) << slope;
  }
  // An opening of exactly 30 degrees: 180 - angle = 30 passes (the retry is
  // for < 30), and a join needs every opening above 30. A small box holds
  // integer vectors with cos = -sqrt(3)/2 exactly.
  bool found = false;
  for (int ax = -4; ax <= 4 && !found; ++ax) {
    for (int ay = -4; ay <= 4 && !found; ++ay) {
      for (int bx = -4; bx <= 4 && !found; ++bx) {
        for (int by = -4; by <= 4 && !found; ++by) {
          for (int bz = -4; bz <= 4 && !found; ++bz) {
            const TunnelSegment a = segment(0, 0, 0, ax, ay, 1);
            const TunnelSegment b = segment(0, 0, 0, bx, by, bz);
            if (a.length_squared() == 0 || b.length_squared() == 0) continue;
            const long long dot = 1LL * ax * bx + 1LL * ay * by + bz;
            if (dot < 0 && 4 * dot * dot == 3 * a.length_squared() * b.length_squared()) {
              found = true;
              EXPECT_FALSE(angle_above_150(a, b));  // angle exactly 150: 180 - 150 = 30 passes
              EXPECT_FALSE(angle_below_150(a, b));  // an opening of exactly 30 is not above 30
            }
          }
        }
      }
    }
  }
  EXPECT_TRUE(found);
  // Parallel and opposite segments.
  const TunnelSegment a = segment(0, 0, 0, 10, 1, 1);
  const TunnelSegment same = segment(5, 0, 5, 15, 1, 6);
  const TunnelSegment opposite = segment(0, 0, 0, -10, -1, -1);
  EXPECT_FALSE(angle_above_30(a, same));
  EXPECT_TRUE(angle_above_150(a, opposite));
  EXPECT_NEAR(static_cast<double>(segment_angle(a, opposite)), 180.0, 1e-3);
}

TEST(LowWater, LevelIsTheSecondLowestHeightUpTo40) {
  struct Case {
    std::vector<std::pair<int, int>> heights;  // start_y, end_y per segment
    int level;
  };
  const Case cases[] = {{{{30, 30}, {35, 60}}, 35}, {{{50, 55}}, 0}, {{{20, 20}}, 0}, {{{41, 30}}, 0}, {{}, 0}};
  for (const Case& c : cases) {
    std::vector<TunnelSegment> segs;
    for (auto [a, b] : c.heights) segs.push_back(segment(0, a, 0, 100, b, 1, 10, 10));
    EXPECT_EQ(apply_low_water(segs), c.level);
    for (const TunnelSegment& s : segs) {
      const bool low = c.level != 0 && (s.start_y - 10 < c.level || s.end_y - 10 < c.level);
      EXPECT_EQ(s.low_water, low ? 1 : 0);
      EXPECT_EQ(s.low_level, low ? c.level : 0);
    }
  }
}

TEST(Joints, SharedEndPointsGetOneJointWithTheLargestRadiusAndTheWater) {
  std::vector<TunnelSegment> segs = {segment(0, 50, 0, 100, 60, 1, 10, 10), segment(100, 60, 1, 200, 40, 3, 14, 8),
                                     segment(200, 40, 3, 300, 41, 4, 6, 6)};
  segs[0].end_links = {1};
  segs[1].start_links = {0};
  segs[1].end_links = {2};
  segs[2].start_links = {1};
  segs[2].low_water = 1;
  segs[2].low_level = 33;
  std::vector<Ellipsoid> joints;
  make_joints(segs, joints);
  ASSERT_EQ(joints.size(), 4u);  // start of 0, 0/1, 1/2, end of 2
  EXPECT_EQ(segs[0].end_joint, segs[1].start_joint);
  EXPECT_EQ(segs[1].end_joint, segs[2].start_joint);
  const Ellipsoid& j01 = joints[static_cast<std::size_t>(segs[0].end_joint)];
  EXPECT_EQ(j01.radius_x, 13);  // max(10, 14) - 1
  EXPECT_EQ(j01.water_filled, 0);
  const Ellipsoid& j12 = joints[static_cast<std::size_t>(segs[1].end_joint)];
  EXPECT_EQ(j12.water_filled, 1);
  EXPECT_EQ(j12.water_level, 33);
}

// Random segments in a small area, to compare the fast clearance answers
// with the plain comparison of every pair of sample points.
TunnelSegment random_segment(std::mt19937& g, int extent, int reach = 1 << 20) {
  std::uniform_int_distribution<int> xz(-extent, extent), y(10, 110), r(5, 30), d(-reach, reach);
  const int x = xz(g), z = xz(g);
  auto within = [&](int v) { return std::clamp(v + d(g), -extent, extent); };
  TunnelSegment s = segment(x, y(g), z, within(x), y(g), within(z), r(g), r(g));
  nudge(s);
  return s;
}

TunnelSegment moved(TunnelSegment s, int x, int z) {
  s.start_x += x, s.end_x += x;
  s.start_z += z, s.end_z += z;
  return s;
}

// Near the centre and near the corner of the largest map, where the
// coordinates, and the rounding of the distances worked out from them, are
// largest.
TEST(Clearance, NearestSamplesGiveTheAnswerOfAllPairs) {
  for (const auto& [x, z] : {std::pair{0, 0}, std::pair{8000, -8000}}) {
    std::mt19937 g(42);
    int hits = 0;
    for (int k = 0; k < 1500; ++k) {
      const TunnelSegment t = moved(random_segment(g, 120), x, z);
      const TunnelSegment s = moved(random_segment(g, 120), x, z);
      std::uniform_int_distribution<int> thr(1, 80);
      const int threshold = thr(g);
      for (SampleAxis axis : {SampleAxis::X, main_axis(t)}) {
        const bool fast = samples_closer_than(t, axis, s, threshold);
        ASSERT_EQ(fast, samples_closer_than_all_pairs(t, axis, s, threshold)) << k << " at " << x << "," << z;
        hits += fast;
      }
    }
    EXPECT_GT(hits, 250);
    EXPECT_LT(hits, 2750);
  }
}

TEST(Clearance, SamplePointsExactlyAThresholdApartDoNotCollide) {
  // Two parallel segments along x, 20 apart on z: distance exactly 20.
  const TunnelSegment t = segment(0, 50, 0, 40, 50, 1);
  const TunnelSegment s = segment(0, 50, 20, 40, 50, 21);
  EXPECT_FALSE(samples_closer_than(t, SampleAxis::X, s, 20));
  EXPECT_TRUE(samples_closer_than(t, SampleAxis::X, s, 21));
}

TEST(Clearance, TheGridFindsWhatTheWholeListFinds) {
  std::mt19937 g(7);
  std::vector<TunnelSegment> list;
  SegmentGrid grid(600, 600);
  // Mostly short segments, and every tenth one across the area, the way a
  // chain's first segment may lie (some steeper than a grid cell per
  // sample along x).
  for (int k = 0; k < 60; ++k) {
    list.push_back(random_segment(g, 560, k % 10 == 0 ? 1 << 20 : 150));
    grid.add(list, static_cast<int>(list.size()) - 1);
  }
  int collisions = 0;
  for (int k = 0; k < 400; ++k) {
    list.push_back(random_segment(g, 560, k % 10 == 0 ? 1 << 20 : 150));
    const int id = static_cast<int>(list.size()) - 1;
    const std::array<int, 1> excluded = {k % 60};
    const bool a = first_segment_collides(list, id, {}, &grid);
    ASSERT_EQ(a, first_segment_collides(list, id, {}, nullptr));
    const bool b = segment_collides(list, id, excluded, &grid);
    ASSERT_EQ(b, segment_collides(list, id, excluded, nullptr));
    collisions += a + b;
    list.pop_back();
  }
  EXPECT_GT(collisions, 50);
  EXPECT_LT(collisions, 790);
  // Two segments or fewer in the list: never a collision.
  std::vector<TunnelSegment> two = {segment(0, 50, 0, 100, 50, 1), segment(0, 50, 0, 100, 50, 1)};
  EXPECT_FALSE(segment_collides(two, 1, {}, nullptr));
}

struct Harness {
  RecordingSink sink;
  std::atomic<bool> stop{false};
  JobContext ctx{sink, stop, nullptr};
  explicit Harness(std::uint32_t seed_low) { ctx.sysrand.seed(seed_low); }
};

TEST(NetworkPlan, SearchesEndOnAMapTooSmallForTheRadius) {
  // 6 x 6 at density 95 asks for a chain of 3, but with radius 30 no first
  // segment of length 70 fits: the search ends after its bound and the
  // chain stays empty.
  Harness h(99);
  TunnelsSettings s;
  s.tunnel_density = 95;
  s.min_radius_h = s.max_radius_h = s.min_radius_v = s.max_radius_v = 30;
  const TunnelPlan plan = plan_tunnel_network(h.ctx, s, {48, 48, 36});
  EXPECT_TRUE(plan.segments.empty());
  ASSERT_FALSE(plan.chains.empty());
  for (const TunnelChain& c : plan.chains) {
    EXPECT_EQ(c.first_segment, 0);
    EXPECT_EQ(c.segment_count, 0);
  }
  EXPECT_EQ(h.sink.messages(kMsgChunkLog).front(), (Message{kMsgChunkLog, 0, kChainFailed}));
  EXPECT_TRUE(plan.joints.empty());
}

TEST(NetworkPlan, ChainsAreLinkedAndKeepTheirClearance) {
  Harness h(20240611);
  TunnelsSettings s;
  s.separate_systems = 1;
  const TunnelPlan plan = plan_tunnel_network(h.ctx, s, {320, 320, 1600});
  ASSERT_GE(plan.segments.size(), 3u);
  int total = 0;
  for (const TunnelChain& c : plan.chains) {
    EXPECT_EQ(c.first_segment, total);
    total += c.segment_count;
    for (int k = c.first_segment + 1; k < c.first_segment + c.segment_count; ++k) {
      const TunnelSegment& prev = plan.segments[static_cast<std::size_t>(k - 1)];
      const TunnelSegment& seg = plan.segments[static_cast<std::size_t>(k)];
      EXPECT_EQ(seg.start_x, prev.end_x);
      EXPECT_EQ(seg.start_y, prev.end_y);
      EXPECT_EQ(seg.start_joint, prev.end_joint);
      EXPECT_EQ(seg.start_links, std::vector<int>{k - 1});
      const long double length = segment_length(seg);
      EXPECT_GE(length, 70.0L);
      EXPECT_LE(length, 600.0L);
      EXPECT_LE(segment_slope(seg), 60.0L);
      EXPECT_GE(180.0L - segment_angle(prev, seg), 30.0L);
    }
  }
  EXPECT_EQ(total, static_cast<int>(plan.segments.size()));  // separate systems: no connection
  for (const TunnelSegment& seg : plan.segments) {
    EXPECT_NE(seg.start_joint, kNoJoint);
    EXPECT_NE(seg.end_joint, kNoJoint);
    EXPECT_NE(seg.dx(), 0);
    EXPECT_NE(seg.dy(), 0);
    EXPECT_NE(seg.dz(), 0);
  }
  // The plan is the seed's: the same seed plans the same network.
  Harness again(20240611);
  const TunnelPlan twin = plan_tunnel_network(again.ctx, s, {320, 320, 1600});
  ASSERT_EQ(twin.segments.size(), plan.segments.size());
  EXPECT_EQ(again.sink.messages(), h.sink.messages());
}

TEST(NetworkPlan, ConnectionsJoinChainEndsAndAreLinkedThere) {
  Harness h(31337);
  TunnelsSettings s;
  s.tunnel_density = 40;
  const TunnelPlan plan = plan_tunnel_network(h.ctx, s, {512, 512, 4096});
  int chained = 0;
  for (const TunnelChain& c : plan.chains) chained += c.segment_count;
  int connections = 0;
  for (int c = chained; c < static_cast<int>(plan.segments.size()); ++c) {
    const TunnelSegment& seg = plan.segments[static_cast<std::size_t>(c)];
    ++connections;
    EXPECT_TRUE(seg.start_links.empty());
    EXPECT_TRUE(seg.end_links.empty());
    EXPECT_GT(seg.length_squared(), 900);
    EXPECT_TRUE(slope_below_60(seg));
    // Some chain segment lists the connection at the connection's start.
    int listed = 0;
    for (int k = 0; k < chained; ++k) {
      const TunnelSegment& o = plan.segments[static_cast<std::size_t>(k)];
      for (int l : o.start_links) listed += l == c;
      for (int l : o.end_links) listed += l == c;
    }
    EXPECT_GE(listed, 2);
    EXPECT_LE(listed, 4);
  }
  EXPECT_GT(connections, 0);
}

// The fast plan (grid of segments, distance verdicts, hints) against the
// literal one (every pair of sample points of every two segments): the same
// segments, chains, joints and messages, draw for draw.
TEST(NetworkPlan, FastPlanIsThePlainPlan) {
  struct Case {
    std::uint32_t seed;
    std::int32_t half;
    int density;
    int separate, round, min_v, max_v;
  };
  const std::array<Case, 4> cases = {{{5, 160, 90, 0, 1, 10, 10},
                                      {77, 160, 60, 0, 0, 5, 20},
                                      {123456, 192, 40, 1, 0, 8, 30},
                                      {2024, 128, 95, 0, 1, 10, 10}}};
  for (const Case& c : cases) {
    TunnelsSettings s;
    s.tunnel_density = static_cast<std::uint8_t>(c.density);
    s.separate_systems = static_cast<std::uint8_t>(c.separate);
    s.round_tunnels = static_cast<std::uint8_t>(c.round);
    s.min_radius_v = c.min_v;
    s.max_radius_v = c.max_v;
    const PlanExtent extent{c.half, c.half, std::int64_t{c.half / 8} * (c.half / 8)};
    Harness fast(c.seed), plain(c.seed);
    const TunnelPlan a = plan_tunnel_network(fast.ctx, s, extent, PlanMethod::Fast);
    const TunnelPlan b = plan_tunnel_network(plain.ctx, s, extent, PlanMethod::Plain);
    ASSERT_EQ(fast.sink.messages(), plain.sink.messages()) << c.seed;
    ASSERT_EQ(a.segments.size(), b.segments.size()) << c.seed;
    EXPECT_GE(a.segments.size(), 6u) << c.seed;
    for (std::size_t i = 0; i < a.segments.size(); ++i) {
      const TunnelSegment& x = a.segments[i];
      const TunnelSegment& y = b.segments[i];
      EXPECT_TRUE(x.start_x == y.start_x && x.start_y == y.start_y && x.start_z == y.start_z && x.end_x == y.end_x &&
                  x.end_y == y.end_y && x.end_z == y.end_z && x.radius_h == y.radius_h && x.radius_v == y.radius_v &&
                  x.start_links == y.start_links && x.end_links == y.end_links && x.low_water == y.low_water)
          << c.seed << " segment " << i;
    }
    ASSERT_EQ(a.chains.size(), b.chains.size());
    for (std::size_t i = 0; i < a.chains.size(); ++i) EXPECT_EQ(a.chains[i].segment_count, b.chains[i].segment_count);
    EXPECT_EQ(a.joints.size(), b.joints.size());
    // The draws that follow the plan are the same too.
    EXPECT_EQ(fast.ctx.sysrand.random(1 << 30), plain.ctx.sysrand.random(1 << 30)) << c.seed;
  }
}
}  // namespace
}  // namespace ardoven

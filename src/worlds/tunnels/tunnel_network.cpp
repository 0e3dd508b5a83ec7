/*
 * Plans the whole network in one pass over a growing segment list. Chains are laid first, each
 * segment starting where the previous one ended, then pairs of chains may be joined by an extra
 * segment appended behind them. Water marks, joints and chunk boxes follow in that order, since
 * each step reads what the earlier ones left. A segment under trial is the last of the list and is
 * popped if no place is found, so indices held in chains and links stay valid. The order of the
 * random draws is part of the result.
 */
#include "worlds/tunnels/tunnel_network.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

#include "worlds/tunnels/tunnel_clearance.h"
#include "worlds/tunnels/tunnel_geometry.h"

namespace ardoven {

std::int32_t tunnel_count(SystemRandom& rng, int tunnel_density, std::int64_t chunks) {
  const long double n = static_cast<long double>(
      nearest_even(static_cast<long double>(tunnel_density) / 1000.0L * static_cast<long double>(chunks)));
  // Each draw moves the count by up to a tenth of n, one up and one down. With n = 200, r1 = 0.5
  // and r2 = 0.25 the result is 200 + 10 - 5 = 205.
  const long double r1 = rng.random();
  const long double v = r1 * n / 100.0L * 10.0L + n;
  const long double r2 = rng.random();
  return static_cast<std::int32_t>(nearest_even(v - r2 * n / 100.0L * 10.0L));
}

// The last length is cut to what remains, and a remainder below 3 is dropped. For count 20, draws
// giving 12 and 9 make chains of 12 and 8; one more draw is then cut to 0 and ends the loop. That
// closing draw is spent too, so it belongs to the sequence.
std::vector<TunnelChain> chain_lengths(SystemRandom& rng, std::int32_t count) {
  std::vector<TunnelChain> chains;
  std::int32_t sum = 0;
  for (;;) {
    std::int32_t c = rng.random(13) + 6;
    if (sum + c > count) c = count - sum;
    if (c < 3) break;
    chains.push_back({0, c});
    sum += c;
  }
  return chains;
}

namespace {

// Where a segment meets a point: at its start or at its end.
enum class Side { Start, End };

std::array<std::int32_t, 3> point_of(const TunnelSegment& s, Side side) {
  if (side == Side::Start) return {s.start_x, s.start_y, s.start_z};
  return {s.end_x, s.end_y, s.end_z};
}

std::vector<int>& links_of(TunnelSegment& s, Side side) { return side == Side::Start ? s.start_links : s.end_links; }

class Planner {
 public:
  Planner(JobContext& ctx, const TunnelsSettings& s, const PlanExtent& e, PlanMethod method)
      : ctx_(ctx), rng_(ctx.sysrand), s_(s), e_(e), plain_(method == PlanMethod::Plain), grid_(e.k, e.f) {}

  // Meant to be called once, as the plan is moved out at the end. The low-water pass must come
  // before make_joints, which copies the water of the segments into the joints, and the chunk
  // boxes come last because they need final end points and radii.
  TunnelPlan run() {
    const std::int32_t n = tunnel_count(rng_, s_.tunnel_density, e_.chunks);
    ctx_.post(kMsgDiagnostic, kDiagTunnelCount, n);
    plan_.chains = chain_lengths(rng_, n);
    build_chains();
    if (s_.separate_systems == 0) connect_chains();
    plan_.low_water_level = apply_low_water(plan_.segments);
    ctx_.post(kMsgProgressMax, 0, 0);
    make_joints(plan_.segments, plan_.joints);
    for (TunnelSegment& seg : plan_.segments) seg.chunks = segment_chunk_box(seg);
    for (Ellipsoid& j : plan_.joints) j.chunks = sphere_chunk_box(j);
    return std::move(plan_);
  }

 private:
  // The difference of two draws centres on 0 and makes places near the middle of the map more
  // likely. For half 512 and radius 7 it spans -499 to 499, so the tube stays inside the edge. The
  // draws are separate statements because C++ does not fix the evaluation order within a - b.
  std::int32_t spread(std::int32_t half, std::int32_t radius) {
    const std::int32_t a = rng_.random(half - radius - 5);
    const std::int32_t b = rng_.random(half - radius - 5);
    return a - b;
  }
  // Radius 7 gives heights 12 to 114, so the tube itself stays between 5 and 121.
  std::int32_t height(std::int32_t radius) { return rng_.random(117 - 2 * radius) + radius + 5; }
  // The upper setting is exclusive: 5 and 10 give radii 5 to 9.
  std::int32_t radius_h_draw() { return rng_.random(s_.max_radius_h - s_.min_radius_h) + s_.min_radius_h; }

  std::vector<TunnelSegment>& segs() { return plan_.segments; }
  int last() const { return static_cast<int>(plan_.segments.size()) - 1; }

  // Called once the radii and end points are final, because the grid is what later clearance tests
  // search.
  void accept(int id) { grid_.add(plan_.segments, id); }

  bool first_collides(int id) {
    return plain_ ? first_segment_collides_plain(segs(), id, {}) : first_segment_collides(segs(), id, {}, &grid_);
  }

  void build_chains() {
    ctx_.post(kMsgTunnelCounterStart, 0, 0);
    int& w = w_;
    for (std::size_t c = 0; c < plan_.chains.size(); ++c) {
      ctx_.check_stop();
      ctx_.post(kMsgTunnel, 0, static_cast<std::int32_t>(c + 1));
      TunnelChain& chain = plan_.chains[c];
      // Taken from the previous chain's actual count, which fail_chain may have shortened, so it
      // can't be worked out before the loop reaches this chain.
      chain.first_segment = c == 0 ? 0 : plan_.chains[c - 1].first_segment + plan_.chains[c - 1].segment_count;
      ++w;
      ctx_.post(kMsgTunnel, w, 0);
      segs().emplace_back();
      if (!place_first_segment()) {
        fail_chain(chain, w);
        continue;
      }
      accept(last());
      // One segment is appended per turn, so s is always the index of the last one, as fail_chain
      // expects.
      for (int s = chain.first_segment + 1; s < chain.first_segment + chain.segment_count; ++s) {
        ctx_.check_stop();
        ++w;
        ctx_.post(kMsgTunnel, w, 0);
        ctx_.post(kMsgProgressMax, 1000, 0);
        segs().emplace_back();
        if (!place_later_segment(s)) {
          fail_chain(chain, w);
          break;
        }
        ctx_.post(kMsgProgressPos, 1000, 0);
        // Must come before accept, so that the grid receives the radii that are kept.
        fit_radius(s);
        segs()[static_cast<std::size_t>(s - 1)].end_links.push_back(s);
        segs()[static_cast<std::size_t>(s)].start_links.push_back(s - 1);
        accept(s);
      }
    }
  }

  // The segment being searched is the last of the list.
  void fail_chain(TunnelChain& chain, int& w) {
    const int s = last();
    ctx_.post(kMsgChunkLog, s, kChainFailed);
    --w;
    segs().pop_back();
    chain.segment_count = s - chain.first_segment;
  }

  // Draws a completely new segment, radius included, on each attempt until one is at least 70
  // long, no steeper than 60 degrees and clear of the others.
  bool place_first_segment() {
    const int id = last();
    for (int attempt = 0; attempt < kSegmentSearchBound; ++attempt) {
      ctx_.check_stop();
      TunnelSegment& t = segs()[static_cast<std::size_t>(id)];
      const std::int32_t r = radius_h_draw();
      t.radius_h = t.radius_v = r;
      t.start_x = spread(e_.k, r);
      t.start_z = spread(e_.f, r);
      t.end_x = spread(e_.k, r);
      t.end_z = spread(e_.f, r);
      t.start_y = height(r);
      t.end_y = height(r);
      t.fill_block = 0;
      nudge(t);
      // The cheap tests first; none of them draws.
      if (t.length_squared() < 70 * 70 || !slope_at_most_60(t)) continue;
      if (!first_collides(id)) return true;
    }
    return false;
  }

  // The radii are drawn once and kept for the whole search; each pass draws only a new end point.
  // The references stay valid because nothing is appended to the list meanwhile.
  bool place_later_segment(int s) {
    TunnelSegment& t = segs()[static_cast<std::size_t>(s)];
    const TunnelSegment& prev = segs()[static_cast<std::size_t>(s - 1)];
    // With round_tunnels set, the percentage draw is skipped by the short circuit, and a round
    // tunnel skips the vertical radius draw, so the settings change how many draws are used.
    const bool round = s_.round_tunnels == 1 || rng_.random(100) < s_.round_percent;
    t.radius_h = radius_h_draw();
    t.radius_v = round ? t.radius_h : rng_.random(s_.max_radius_v - s_.min_radius_v) + s_.min_radius_v;
    // The previous segment shares the start point and would always be in the way, so the clearance
    // test leaves it out.
    const std::array<int, 1> excluded = {s - 1};
    int attempt = 1;
    for (int pass = 0; pass < kSegmentSearchBound; ++pass) {
      ctx_.post(kMsgProgressPos, attempt, 0);
      t.start_x = prev.end_x;
      t.start_y = prev.end_y;
      t.start_z = prev.end_z;
      t.end_x = spread(e_.k, t.radius_h);
      t.end_z = spread(e_.f, t.radius_h);
      const std::int32_t m = t.max_radius();
      t.end_y = height(m);
      t.fill_block = 0;
      nudge(t);
      const std::int64_t l2 = t.length_squared();
      if (l2 < 70 * 70 || l2 > 600 * 600) continue;
      // `attempt` counts collisions only, while `pass` counts every candidate. After 999
      // collisions attempt is 1000, and the next candidate of acceptable length ends the search
      // before it is tested.
      if (attempt % 1000 == 0) return false;
      if (plain_ ? segment_collides_plain(segs(), s, excluded) : segment_collides(segs(), s, excluded, &grid_)) {
        ++attempt;
        continue;
      }
      // The measures are posted before they are judged, so refused candidates leave messages too.
      // Moving the angle or slope test ahead of the clearance test would change both the messages
      // and the collision count.
      ctx_.post(kMsgDiagnostic, s + 2000, static_cast<std::int32_t>(nearest_even(segment_length(t))));
      const long double a = 180.0L - segment_angle(prev, t);
      ctx_.post(kMsgDiagnostic, s, static_cast<std::int32_t>(nearest_even(a)));
      if (angle_above_150(prev, t)) continue;  // 180 - angle < 30
      ctx_.post(kMsgDiagnostic, s + 1000, static_cast<std::int32_t>(nearest_even(segment_slope(t))));
      if (!slope_at_most_60(t)) continue;
      return true;
    }
    return false;
  }

  // The start height was drawn for the previous radius and may be too close to the limits for a
  // wider tube. With start_y = 12 and radius 10, 12 - 10 - 5 is below 0, so the segment takes over
  // the previous radii, both of them.
  void fit_radius(int s) {
    TunnelSegment& t = segs()[static_cast<std::size_t>(s)];
    const int m = t.max_radius();
    if (std::min(t.start_y, t.end_y) - m - 5 >= 0 && std::max(t.start_y, t.end_y) + m + 5 <= 126) return;
    t.radius_h = segs()[static_cast<std::size_t>(s - 1)].radius_h;
    t.radius_v = segs()[static_cast<std::size_t>(s - 1)].radius_v;
  }

  // One end of a join: the segment, the side of it at the joined point, and
  // its neighbour in the chain that shares the point (or -1).
  struct JoinEnd {
    int seg;
    Side side;
    int neighbour;
    Side neighbour_side;
  };

  // In a chain of segments 10 to 13, the start of 11 has neighbour 10 at its end, while the start
  // of 10 and the end of 13 have none.
  JoinEnd join_end(const TunnelChain& chain, int seg, Side side) const {
    if (side == Side::Start) {
      const bool first = seg == chain.first_segment;
      return {seg, side, first ? -1 : seg - 1, Side::End};
    }
    const bool last_of_chain = seg == chain.first_segment + chain.segment_count - 1;
    return {seg, side, last_of_chain ? -1 : seg + 1, Side::Start};
  }

  // Opening angle at a point above 30 degrees. c leaves its start and
  // arrives at its end; so does every other segment.
  bool opening_above_30(const TunnelSegment& c, Side c_side, const TunnelSegment& other, Side other_side) const {
    if (c_side == other_side) return angle_above_30(c, other);
    return angle_below_150(c, other);
  }

  // Each pair of chains gets at most one join. Joins are appended after all chains and belong to
  // none, so the index ranges of the chains stay intact.
  void connect_chains() {
    const int chains = static_cast<int>(plan_.chains.size());
    for (int p = 0; p < chains; ++p) {
      for (int q = p + 1; q < chains; ++q) {
        connect_pair(plan_.chains[static_cast<std::size_t>(p)], plan_.chains[static_cast<std::size_t>(q)], w_);
      }
    }
  }

  // One trial segment is reused for every combination, and the first that fits is kept; the order
  // of the loops and of kJoins therefore decides which join the plan gets.
  void connect_pair(const TunnelChain& cp, const TunnelChain& cq, int& w) {
    segs().emplace_back();
    const int c = last();
    static constexpr std::array<std::pair<Side, Side>, 4> kJoins = {std::pair{Side::Start, Side::Start},
                                                                    {Side::Start, Side::End},
                                                                    {Side::End, Side::Start},
                                                                    {Side::End, Side::End}};
    for (int a = cp.first_segment; a < cp.first_segment + cp.segment_count; ++a) {
      for (int b = cq.first_segment; b < cq.first_segment + cq.segment_count; ++b) {
        ctx_.check_stop();
        for (const auto& [sa, sb] : kJoins) {
          const JoinEnd ea = join_end(cp, a, sa);
          const JoinEnd eb = join_end(cq, b, sb);
          if (try_join(c, ea, eb)) {
            ++w;
            ctx_.post(kMsgTunnel, w, 0);
            link(c, ea);
            link(c, eb);
            accept(c);
            return;
          }
        }
      }
    }
    segs().pop_back();
  }

  void link(int c, const JoinEnd& e) {
    links_of(segs()[static_cast<std::size_t>(e.seg)], e.side).push_back(c);
    // The point belongs to two chain segments, and both must list the join.
    if (e.neighbour >= 0) links_of(segs()[static_cast<std::size_t>(e.neighbour)], e.neighbour_side).push_back(c);
  }

  bool try_join(int c, const JoinEnd& ea, const JoinEnd& eb) {
    TunnelSegment& t = segs()[static_cast<std::size_t>(c)];
    const TunnelSegment& a = segs()[static_cast<std::size_t>(ea.seg)];
    const TunnelSegment& b = segs()[static_cast<std::size_t>(eb.seg)];
    const auto p = point_of(a, ea.side);
    const auto q = point_of(b, eb.side);
    t.start_x = p[0];
    t.start_y = p[1];
    t.start_z = p[2];
    t.end_x = q[0];
    t.end_y = q[1];
    t.end_z = q[2];
    // The join is as wide as the larger tube at its ends, so the result depends on which segment
    // of a shared point is offered.
    t.radius_h = t.radius_v = std::max({a.radius_h, a.radius_v, b.radius_h, b.radius_v});
    t.fill_block = 0;
    // This may move the end one block off the point q that it was copied from.
    nudge(t);
    // Cheap tests first; the answer is the conjunction, and nothing draws.
    if (!slope_below_60(t) || t.length_squared() <= 30 * 30) return false;
    if (!opening_above_30(t, Side::Start, a, ea.side)) return false;
    if (ea.neighbour >= 0 &&
        !opening_above_30(t, Side::Start, segs()[static_cast<std::size_t>(ea.neighbour)], ea.neighbour_side)) {
      return false;
    }
    if (!opening_above_30(t, Side::End, b, eb.side)) return false;
    if (eb.neighbour >= 0 &&
        !opening_above_30(t, Side::End, segs()[static_cast<std::size_t>(eb.neighbour)], eb.neighbour_side)) {
      return false;
    }
    // Up to four segments touch the two joined points. They meet the join by design, so they are
    // left out of the clearance test.
    std::array<int, 4> excluded{};
    std::size_t n = 0;
    excluded[n++] = ea.seg;
    if (ea.neighbour >= 0) excluded[n++] = ea.neighbour;
    excluded[n++] = eb.seg;
    if (eb.neighbour >= 0) excluded[n++] = eb.neighbour;
    // The segments that blocked joins from these end points before.
    const std::array<int, 2> ask = {witness_of(ea), witness_of(eb)};
    ClearanceHints hints{ask};
    const std::span<const int> excl(excluded.data(), n);
    const bool blocked =
        plain_ ? segment_collides_plain(segs(), c, excl) : segment_collides(segs(), c, excl, &grid_, &hints);
    if (blocked) {
      // The blocker is stored under both end points, so a later join from either one passes it on
      // as a hint.
      endpoint_witness_[endpoint_key(ea)] = hints.witness;
      endpoint_witness_[endpoint_key(eb)] = hints.witness;
    }
    return !blocked;
  }

  // Two keys per segment: the start of 7 is 14, its end 15.
  static std::int64_t endpoint_key(const JoinEnd& e) { return std::int64_t{e.seg} * 2 + (e.side == Side::End ? 1 : 0); }
  int witness_of(const JoinEnd& e) const {
    auto it = endpoint_witness_.find(endpoint_key(e));
    return it == endpoint_witness_.end() ? -1 : it->second;
  }

  JobContext& ctx_;
  SystemRandom& rng_;
  const TunnelsSettings& s_;
  PlanExtent e_;
  bool plain_;  // answer the clearance tests literally (to check the fast answers)
  SegmentGrid grid_;
  TunnelPlan plan_;
  int w_ = 0;  // the tunnel counter of the 1338 messages
  std::unordered_map<std::int64_t, int> endpoint_witness_;
};

}  // namespace

// The level is the second lowest distinct end height, if it is at most 40. Heights 12, 30 and 45
// give 30, and a segment with an end at 35 and radius 7 is marked, since 28 < 30. Heights 12 and
// 45 give 0, as does an empty list. Flood marks are reset as well, so this has to run before any
// flood.
std::int32_t apply_low_water(std::vector<TunnelSegment>& segments) {
  std::int32_t lowest = 127;
  for (const TunnelSegment& s : segments) lowest = std::min({lowest, s.start_y, s.end_y});
  std::int32_t second = 127;
  for (const TunnelSegment& s : segments) {
    for (std::int32_t y : {s.start_y, s.end_y}) {
      if (y < 127 && y != lowest) second = std::min(second, y);
    }
  }
  const std::int32_t level = second <= 40 ? second : 0;
  for (TunnelSegment& s : segments) {
    if (s.start_y - s.radius_v < level || s.end_y - s.radius_v < level) {
      s.low_water = 1;
      s.low_level = static_cast<std::uint8_t>(level);
    } else {
      s.low_water = 0;
      s.low_level = 0;
    }
    s.flooded = 0;
    s.flood_level = 0;
  }
  return level;
}

namespace {

// Makes one sphere for the end of segment i and hands its id to every linked segment, which keeps
// make_joints from building it again. The sphere is wet if any tube meeting there is, at their
// highest level.
void joint_at(std::vector<TunnelSegment>& segments, std::vector<Ellipsoid>& joints, int i, Side side) {
  TunnelSegment& seg = segments[static_cast<std::size_t>(i)];
  const auto p = point_of(seg, side);
  const std::vector<int> links = links_of(seg, side);
  int r = seg.max_radius();
  bool wet = seg.wet();
  int level = seg.water_level();
  for (int k : links) {
    const TunnelSegment& o = segments[static_cast<std::size_t>(k)];
    r = std::max(r, o.max_radius());
    if (o.wet()) {
      wet = true;
      level = std::max(level, o.water_level());
    }
  }
  Ellipsoid j;
  j.x = p[0];
  j.y = p[1];
  j.z = p[2];
  // One less than the widest tube at the point: radii 4 and 7 give a sphere of 6.
  j.radius_x = j.radius_y = j.radius_z = r - 1;
  j.fill_block = 0;
  j.water_filled = wet ? 1 : 0;
  j.water_level = wet ? level : 0;
  const int id = static_cast<int>(joints.size());
  joints.push_back(j);
  (side == Side::Start ? seg.start_joint : seg.end_joint) = id;
  for (int k : links) {
    TunnelSegment& o = segments[static_cast<std::size_t>(k)];
    // Only the start is compared, because nudge may have moved the end of a join off the point;
    // whatever does not start here is taken to end here.
    if (o.start_x == p[0] && o.start_y == p[1] && o.start_z == p[2]) {
      o.start_joint = id;
    } else {
      o.end_joint = id;
    }
  }
}

}  // namespace

void make_joints(std::vector<TunnelSegment>& segments, std::vector<Ellipsoid>& joints) {
  for (int i = 0; i < static_cast<int>(segments.size()); ++i) {
    if (segments[static_cast<std::size_t>(i)].start_joint == kNoJoint) joint_at(segments, joints, i, Side::Start);
    if (segments[static_cast<std::size_t>(i)].end_joint == kNoJoint) joint_at(segments, joints, i, Side::End);
  }
  // Joints with the same centre share their water: taken pair by pair in
  // list order, every joint of such a group ends wet at the group's highest
  // level as soon as one of them is wet.
  std::map<std::tuple<int, int, int>, std::vector<int>> groups;
  for (int i = 0; i < static_cast<int>(joints.size()); ++i) {
    const Ellipsoid& j = joints[static_cast<std::size_t>(i)];
    groups[{j.x, j.y, j.z}].push_back(i);
  }
  for (const auto& [centre, ids] : groups) {
    if (ids.size() < 2) continue;
    bool wet = false;
    int level = 0;
    for (int i : ids) {
      wet = wet || joints[static_cast<std::size_t>(i)].water_filled == 1;
      level = std::max(level, joints[static_cast<std::size_t>(i)].water_level);
    }
    // A group that is dry throughout keeps its level 0.
    if (!wet) continue;
    for (int i : ids) {
      joints[static_cast<std::size_t>(i)].water_filled = 1;
      joints[static_cast<std::size_t>(i)].water_level = level;
    }
  }
}

TunnelPlan plan_tunnel_network(JobContext& ctx, const TunnelsSettings& s, const PlanExtent& extent, PlanMethod method) {
  return Planner(ctx, s, extent, method).run();
}

}  // namespace ardoven

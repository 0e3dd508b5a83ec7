/*
 * Floods at most one tunnel segment and lets the water run on through the links. The walk is
 * recursive: a flooded segment offers its level to the segments linked at one of its ends, and
 * where heights alone do not settle the matter, the shapes around that end are carved into a
 * scratch area and searched for water next to air. The plan is changed in place, and it must
 * already hold its links, low-water marks and joints, because the joints are marked wet only after
 * the walk has finished.
 */
#include "worlds/tunnels/tunnel_flood.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "worlds/tunnels/tunnel_carving.h"
#include "worlds/tunnels/tunnel_geometry.h"

namespace ardoven {

namespace {

// An odd width leaves eight chunks on each side of the one that holds the tested point.
constexpr int kScratch = 17;

enum class Side { Start, End };

struct Point {
  std::int32_t x, y, z;
  bool operator==(const Point&) const = default;
};

Point point_of(const TunnelSegment& s, Side side) {
  return side == Side::Start ? Point{s.start_x, s.start_y, s.start_z} : Point{s.end_x, s.end_y, s.end_z};
}

// A copy of a segment for a trial carving: its water marks as they are now,
// no links, its chunk box.
TunnelSegment trial_copy(const TunnelSegment& s) {
  TunnelSegment c = s;
  c.start_links.clear();
  c.end_links.clear();
  c.chunks = segment_chunk_box(c);
  return c;
}

class Flood {
 public:
  Flood(TunnelPlan& plan, RegionBuffer& scratch, SystemRandom& rng) : plan_(plan), scratch_(scratch), rng_(rng) {}

  // `side` is the end through which the water moves on, not the one it came in by. The segment is
  // marked before its links are walked, since that mark is what stops the recursion on a ring of
  // segments.
  void from(int s, Side side, int level) {
    TunnelSegment& seg = plan_.segments[static_cast<std::size_t>(s)];
    if (seg.flooded == 1) return;
    seg.flooded = 1;
    seg.flood_level = static_cast<std::uint8_t>(level);
    seg.low_water = 0;
    seg.low_level = 0;
    const Point p = point_of(seg, side);
    const Point q = point_of(seg, side == Side::Start ? Side::End : Side::Start);
    // The list may not change while it is walked, but a copy keeps it safe.
    const std::vector<int> links = side == Side::Start ? seg.start_links : seg.end_links;
    for (int k : links) {
      const TunnelSegment& other = plan_.segments[static_cast<std::size_t>(k)];
      // k is entered at P and goes on at its other end (the whole point is
      // compared to tell which end is at P).
      const Side onward = point_of(other, Side::Start) == p ? Side::End : Side::Start;
      // When the water leaves by the lower end, every link there is flooded without a test.
      if (p.y < q.y) {
        from(k, onward, level);
        continue;
      }
      const int m = std::min(other.start_y, other.end_y);
      // Example at an upper end with p.y = 30 and links of radius 5: a link rising from 30 has m =
      // 30, so level 20 leaves it dry (20 < 25) and level 28 floods it. A link falling to 12 has m
      // = 12, not p.y, so at level 28 the trial carving decides.
      if (level < m - other.radius_v) continue;
      if (m == p.y && level > m - other.radius_v) {
        from(k, onward, level);
      } else if (leaks(s, side, p, k)) {
        from(k, onward, level);
      }
    }
  }

 private:
  bool leaks(int s, Side side, const Point& p, int k) {
    const TunnelSegment& seg = plan_.segments[static_cast<std::size_t>(s)];
    const int joint_id = side == Side::Start ? seg.start_joint : seg.end_joint;
    std::vector<TunnelSegment> k_list{trial_copy(plan_.segments[static_cast<std::size_t>(k)])};
    std::vector<TunnelSegment> s_list{trial_copy(seg)};
    std::vector<Ellipsoid> j_list;
    if (joint_id != kNoJoint) {
      Ellipsoid j = plan_.joints[static_cast<std::size_t>(joint_id)];
      // The joint still has the water marks it got in planning; flood_network updates joints after
      // the walk.
      j.chunks = sphere_chunk_box(j);
      j_list.push_back(j);
    }
    // p.x = 100 lies in chunk 6, so the area covers chunks -2 to 14 on that axis.
    const int ox = floor_div(p.x, 16) - 8;
    const int oz = floor_div(p.z, 16) - 8;
    CarveOptions o;
    o.skyhole_density = 50;
    o.light_density = 50;
    o.skyholes = false;
    o.lights = false;
    o.repeated = true;
    CarveLists thrown_away;
    const std::array<int, 1> only = {0};
    for (int i = 0; i < kScratch; ++i) {
      for (int j = 0; j < kScratch; ++j) {
        const int cx = ox + i, cz = oz + j;
        std::uint8_t* blocks = scratch_.at(i, j).blocks;
        // Every chunk is refilled, even where no shape reaches, because the buffer still holds the
        // previous trial. water_leaks takes block 1 for neither water nor air.
        std::memset(blocks, 1, kChunkBlocks);
        if (k_list[0].chunks.holds(cx, cz) && segment_may_touch_chunk(k_list[0], cx, cz)) {
          carve_segments(cx, cz, blocks, k_list, only, o, thrown_away, rng_);
        }
        if (!j_list.empty() && j_list[0].chunks.holds(cx, cz)) {
          carve_ellipsoids(cx, cz, blocks, j_list, only, o, nullptr, rng_);
        }
        if (s_list[0].chunks.holds(cx, cz) && segment_may_touch_chunk(s_list[0], cx, cz)) {
          carve_segments(cx, cz, blocks, s_list, only, o, thrown_away, rng_);
        }
      }
    }
    // The search looks into neighbouring chunks, so it has to wait until the whole area is carved.
    return water_leaks(scratch_);
  }

  TunnelPlan& plan_;
  RegionBuffer& scratch_;
  SystemRandom& rng_;
};

// Level 0 means dry and changes nothing, so a dry caller cannot clear a mark; a later wet caller
// overwrites the level.
void mark_wet_joint(std::vector<Ellipsoid>& joints, int joint, int level) {
  if (joint == kNoJoint || level == 0) return;
  joints[static_cast<std::size_t>(joint)].water_filled = 1;
  joints[static_cast<std::size_t>(joint)].water_level = level;
}

}  // namespace

bool water_leaks(RegionBuffer& scratch) {
  for (int i = 0; i < kScratch; ++i) {
    for (int j = 0; j < kScratch; ++j) {
      const std::uint8_t* b = scratch.at(i, j).blocks;
      for (int x = 0; x < 16; ++x) {
        for (int z = 0; z < 16; ++z) {
          for (int y = 1; y <= 126; ++y) {
            const std::uint8_t id = b[block_index(x, y, z)];
            if (id != 8 && id != 9) continue;
            if (b[block_index(x, y - 1, z)] == 0) return true;
            // Horizontal neighbours, across chunk edges within the area.
            const int nx[4] = {x - 1, x + 1, x, x};
            const int nz[4] = {z, z, z - 1, z + 1};
            for (int d = 0; d < 4; ++d) {
              int ci = i, cj = j, lx = nx[d], lz = nz[d];
              // From x = 0 in chunk 3, lx = -1 becomes column 15 of chunk 2.
              if (lx < 0) --ci, lx = 15;
              if (lx > 15) ++ci, lx = 0;
              if (lz < 0) --cj, lz = 15;
              if (lz > 15) ++cj, lz = 0;
              // Cells outside the area are unknown, so water at its rim does not count as leaking
              // outwards.
              if (ci < 0 || ci >= kScratch || cj < 0 || cj >= kScratch) continue;
              if (scratch.at(ci, cj).blocks[block_index(lx, y, lz)] == 0) return true;
            }
          }
        }
      }
    }
  }
  return false;
}

void flood_network(TunnelPlan& plan, RegionBuffer& scratch, SystemRandom& rng) {
  Flood flood(plan, scratch, rng);
  for (int i = 0; i < static_cast<int>(plan.segments.size()); ++i) {
    const TunnelSegment& s = plan.segments[static_cast<std::size_t>(i)];
    if (s.low_water == 1) continue;
    // Heights 50 and 20 with radius 7 give span 16 and a level from 27 to 42: above the tube's
    // reach at the low end (27) and below it at the high end (43).
    const int span = std::abs(s.start_y - s.end_y) - 2 * s.radius_v;
    if (span <= 4) continue;
    const int level = std::min(s.start_y, s.end_y) + s.radius_v + rng.random(span);
    // The draw is already spent here, so a refused segment still shifts the draws that follow.
    if (level > 60) continue;
    flood.from(i, s.start_y < s.end_y ? Side::Start : Side::End, level);
    break;
  }
  for (const TunnelSegment& s : plan.segments) {
    auto level_at = [&](const std::vector<int>& links) {
      int w = s.wet() ? s.water_level() : 0;
      for (int k : links) {
        const TunnelSegment& o = plan.segments[static_cast<std::size_t>(k)];
        if (o.wet()) w = std::max(w, o.water_level());
      }
      return w;
    };
    mark_wet_joint(plan.joints, s.start_joint, level_at(s.start_links));
    mark_wet_joint(plan.joints, s.end_joint, level_at(s.end_links));
  }
}

}  // namespace ardoven

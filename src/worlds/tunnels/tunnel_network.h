#pragma once
// Planning of a Golden tunnels network before any region is generated:
// chains of straight segments drawn at random across the map, connections
// between the chains, the water standing in the low parts, and a joint
// sphere at every shared end point.
//
// All draws come from the job's system random generator in a fixed order;
// the whole map follows from the seed.
#include <cstdint>
#include <vector>

#include "job/job_context.h"
#include "settings/records.h"
#include "worlds/tunnels/tunnel_shapes.h"

namespace ardoven {

// Diagnostic codes (1328) of planning.
inline constexpr std::int32_t kDiagTunnelCount = 10001;  // l: tunnels asked for
inline constexpr std::int32_t kChainFailed = 12345;      // 1329 (segment, 12345)
// A chain's first segment gets at most this many attempts, a later segment
// at most this many passes of its search loop; then the chain ends there.
inline constexpr int kSegmentSearchBound = 200000;

struct TunnelPlan {
  std::vector<TunnelSegment> segments;
  std::vector<TunnelChain> chains;
  std::vector<Ellipsoid> joints;
  std::int32_t low_water_level = 0;
};

// The planning extent: half the map in blocks on each axis.
struct PlanExtent {
  std::int32_t k;  // |chunk_x_min| * 16
  std::int32_t f;  // |chunk_z_min| * 16
  std::int64_t chunks;
};

// Step 1: the number of tunnels, n = nearest(density / 1000 * chunks)
// varied by two draws.
std::int32_t tunnel_count(SystemRandom& rng, int tunnel_density, std::int64_t chunks);
// Step 2: chain lengths adding up to at most `count`, each 3..18.
std::vector<TunnelChain> chain_lengths(SystemRandom& rng, std::int32_t count);
// Step 5: the low-water level (0 when none), marking the segments that hold it.
std::int32_t apply_low_water(std::vector<TunnelSegment>& segments);
// Step 6: a joint at every end point, shared by the linked segments.
void make_joints(std::vector<TunnelSegment>& segments, std::vector<Ellipsoid>& joints);

// How the clearance tests are answered. Both give the same plan, draws and
// messages; the plain way compares every pair of sample points of every two
// segments and is far too slow for anything but small maps (it is kept to
// check the fast way).
enum class PlanMethod { Fast, Plain };

// Steps 1 to 7, posting the planning messages. Throws JobStopped.
TunnelPlan plan_tunnel_network(JobContext& ctx, const TunnelsSettings& s, const PlanExtent& extent,
                               PlanMethod method = PlanMethod::Fast);

}  // namespace ardoven

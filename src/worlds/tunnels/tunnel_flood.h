#pragma once
// The optional flood of a Golden tunnels network: one segment is filled up to
// a drawn level, and the water spreads into the linked segments where it
// would run over, which trial carvings in a scratch area decide.
#include <cstdint>

#include "job/region_buffer.h"
#include "random/system_random.h"
#include "worlds/tunnels/tunnel_network.h"

namespace ardoven {

// Whether any water cell of the 17 x 17 scratch chunks (buffer chunks
// [0..16][0..16]) has air below it or beside it.
bool water_leaks(RegionBuffer& scratch);

// Chooses one flood and spreads it, then marks the joints that stand in
// water. `scratch` is the job's region buffer before its first region.
void flood_network(TunnelPlan& plan, RegionBuffer& scratch, SystemRandom& rng);

}  // namespace ardoven

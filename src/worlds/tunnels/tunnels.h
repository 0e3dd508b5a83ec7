#pragma once
// The "Golden tunnels" world type: solid rock between a bedrock floor and
// ceiling, crossed by a planned network of wide, lit tunnels with floor
// patches, plants, ores, skyholes and floods.
//
// The worker rewrites the border record at its start (a closed map always
// ends in a bedrock wall with a void behind it), plans the whole network
// before the chunk count is posted, and widens the map for the rewritten
// border only then.
#include <memory>

#include "job/worker.h"
#include "settings/records.h"
#include "worlds/tunnels/tunnel_shapes.h"

namespace ardoven {

// The border a tunnels job uses, made from the chosen one.
void rewrite_tunnels_border(BorderSettings& border);

// The grass patch at the spawn joint's bottom: radius 5 more than the
// joint's, its height cut so that it stays 2 blocks above the world's floor,
// and at least 1, so that it never counts as unsized and nothing divides by
// 0 when the joint reaches down to y 2 or below.
Ellipsoid spawn_patch_of(const Ellipsoid& joint);

// The settings records must outlive the worker; `border` is rewritten when
// the job starts.
std::unique_ptr<WorldWorker> make_tunnels_worker(const TunnelsSettings& settings, BorderSettings& border);

}  // namespace ardoven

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

#include "core/worker.h"
#include "settings/records.h"

namespace ardoven {

// The border a tunnels job uses, made from the chosen one.
void rewrite_tunnels_border(BorderSettings& border);

// The settings records must outlive the worker; `border` is rewritten when
// the job starts.
std::unique_ptr<WorldWorker> make_tunnels_worker(const TunnelsSettings& settings, BorderSettings& border);

}  // namespace ardoven

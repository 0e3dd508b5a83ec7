#pragma once
// The "Planetoids" world type: spheres or cubes of mixed materials floating
// above open sky, water or lava, with cacti on sand planets, trees on dirt
// planets and snow on the high tops.
//
// Unlike the common skeleton, the worker places every planet in a whole-map
// pre-pass before the chunk count is posted, and widens the map for the
// border only after that pre-pass, so planets are placed on the map the user
// asked for.
#include <memory>

#include "job/worker.h"
#include "settings/records.h"

namespace ardoven {

// The settings records must outlive the worker.
std::unique_ptr<WorldWorker> make_planetoids_worker(const PlanetoidsSettings& settings, const BorderSettings& border);

}  // namespace ardoven

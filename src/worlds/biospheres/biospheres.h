#pragma once
// The "BioSpheres" world type: glass-domed spheres with their own biomes and
// lakes, floating in empty space or under water, joined by bridges, with
// small ore spheres between them.
//
// The worker plans every sphere, bridge and lake in a whole-map pre-pass on
// the map the user asked for, then fills each chunk from the plan and grows
// the plants region by region.
#include <memory>

#include "job/worker.h"
#include "settings/records.h"

namespace ardoven {

// The settings records must outlive the worker.
std::unique_ptr<WorldWorker> make_biospheres_worker(const BiospheresSettings& settings, const BorderSettings& border);

}  // namespace ardoven

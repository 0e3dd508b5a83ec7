#pragma once
// The "Desert map" world type: sand dunes with oases on the high plateaus,
// villages in the low valleys, cacti, shrubs and gravel, and the optional
// previews of the site selection.
#include <memory>

#include "job/worker.h"
#include "settings/records.h"

namespace ardoven {

// The settings records must outlive the worker.
std::unique_ptr<WorldWorker> make_desert_worker(const DesertSettings& settings, const BorderSettings& border);

}  // namespace ardoven

#pragma once
// The "Forest map" world type: the Original Map's terrain for the seed,
// grown over with trees, tall grass, flowers, cacti and dead bushes, with
// snow and ice where the biome is cold.
//
// Chunks are made on all pool threads at once, as for the Original Map.
// Decoration runs per region on the worker thread: every tree and plant
// grows from its own seed into the region buffer in world chunk order, so a
// tree crossing a region edge grows alike on both sides.
#include <memory>

#include "job/region_pipeline.h"
#include "job/worker.h"
#include "settings/records.h"

namespace ardoven {

// The settings records must outlive the worker.
std::unique_ptr<WorldWorker> make_forest_worker(const ForestSettings& settings, const BorderSettings& border);

// Whether buffer chunk (i, j) is generated: the region's in-map window with
// two chunks of margin on every side. Trees rooted in the second margin
// chunk reach into the first, which lighting reads.
inline bool forest_needs_chunk(int i, int j, const InMapWindow& w) {
  return i >= w.x_first && i <= w.x_last + 4 && j >= w.z_first && j <= w.z_last + 4;
}

}  // namespace ardoven

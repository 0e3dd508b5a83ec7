#pragma once
// The "Original Map" world type: the game's own terrain (release 1.0) for
// the map seed. Chunks are left undecorated; "Populate chunks" only decides
// whether the game is told to decorate them (TerrainPopulated).
//
// A chunk depends only on the seed and its position, so chunks are made on
// all pool threads at once, each thread with a chunk provider of its own.
#include <cstdint>
#include <memory>

#include "job/region_pipeline.h"
#include "job/worker.h"
#include "settings/records.h"
#include "terrain/chunk_provider.h"

namespace ardoven {

// The settings records must outlive the worker.
std::unique_ptr<WorldWorker> make_original_worker(const OriginalmapSettings& settings, const BorderSettings& border);

// The spawn height scan of column (0, 0) of a chunk: the first block from
// y 126 down that is neither air nor leaves, or 126 when there is none.
int original_spawn_scan(const std::uint8_t* blocks);

// Whether buffer chunk (i, j) is generated: the region's in-map window with
// one chunk of margin on every side. Lighting reads no further, and nothing
// of this world type spans chunks, so the second margin chunk that other
// world types fill cannot change a byte of the region's in-map chunks: light
// entering it would need 17 steps to come back to the window, and a flood
// ends after 14. Leaving it as cleared air saves about 6% of a 64 x 64 map's
// chunk generations.
inline bool original_needs_chunk(int i, int j, const InMapWindow& w) {
  return i >= w.x_first + 1 && i <= w.x_last + 3 && j >= w.z_first + 1 && j <= w.z_last + 3;
}

}  // namespace ardoven

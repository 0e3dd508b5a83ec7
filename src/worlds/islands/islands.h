#pragma once
// The "Floating islands" world type: the game's sky-dimension terrain
// (grass-topped stone islands over a void, with caves), decorated with
// trees, tall grass and flowers from per-chunk seeds. Chunks and their
// decoration spots depend only on the seed and their position, so chunks are
// made on all pool threads at once, each thread with a provider of its own.
#include <cstdint>
#include <memory>
#include <optional>

#include "format/chunk.h"
#include "job/region_pipeline.h"
#include "job/worker.h"
#include "settings/records.h"

namespace ardoven {

// The settings records must outlive the worker.
std::unique_ptr<WorldWorker> make_islands_worker(const IslandsSettings& settings, const BorderSettings& border);

// Whether buffer chunk (i, j) is generated: the region's in-map window with
// two chunks of margin, since trees rooted in the second margin reach the
// first, which lighting reads.
inline bool islands_needs_chunk(int i, int j, const InMapWindow& w) {
  return i >= w.x_first && i <= w.x_last + 4 && j >= w.z_first && j <= w.z_last + 4;
}

// The spawn column's ring around the map centre: chunks with cx or cz in
// -r-1 .. r.
inline int spawn_ring(int cx, int cz) {
  const auto rho = [](int c) { return c >= 0 ? c : -c - 1; };
  const int a = rho(cx);
  const int b = rho(cz);
  return a > b ? a : b;
}

struct IslandSpawn {
  int x, y, z;            // y: the grass block's height
  bool platform = false;  // no grass found: a platform is made under it
  bool operator==(const IslandSpawn&) const = default;
};

class ChunkProviderSky;

// Finds the grass column nearest the map centre in `map` (the user's
// rectangle; without the two chunk rings inside a wall), making its chunks
// with `provider` and the border (ctx.rect: the widened rectangle). Without
// one, the spawn is (0, 64, 0) on a platform. Posts the three 1332 messages.
IslandSpawn find_island_spawn(JobContext& ctx, ChunkProviderSky& provider, const BorderSettings& border,
                              const ChunkRect& map);

}  // namespace ardoven

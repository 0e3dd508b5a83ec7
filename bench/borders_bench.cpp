// Cost of the border step per chunk: the castle's corner and tower chunks are
// the heaviest; a plain wall chunk for comparison.
#include <benchmark/benchmark.h>

#include "borders/border.h"
#include "job/region_buffer.h"
#include "settings/records.h"

namespace {

using ardoven::BorderSettings;

BorderSettings castle_with_everything() {
  BorderSettings b;
  b.border_kind = 3;
  b.towers = 1;
  b.interior = 1;
  b.rails = 1;
  b.loopholes = 1;
  return b;
}

// The same chunk serves the whole run, so from the second iteration on the border step works over
// its own earlier blocks. The callers pass a cz of -10, half of the 20 given here, which is the
// edge of a map centred on 0.
void run(benchmark::State& state, int cx, int cz, const BorderSettings& b) {
  ardoven::OwnedChunk chunk;
  for (auto _ : state) {
    ardoven::apply_border(cx, cz, 20, 20, chunk.chunk(), b);
    // The chunk outlives the iteration, so entries left in this list would carry over into the
    // next one.
    chunk.chunk().tile_entities.clear();
    benchmark::DoNotOptimize(chunk.chunk().blocks);
  }
}

void BM_CastleCornerTower(benchmark::State& state) { run(state, -10, -10, castle_with_everything()); }
void BM_CastleSegmentWithTower(benchmark::State& state) { run(state, 0, -10, castle_with_everything()); }
void BM_CastleSegment(benchmark::State& state) { run(state, 4, -10, castle_with_everything()); }
void BM_WallCorner(benchmark::State& state) {
  BorderSettings b;
  b.border_kind = 1;
  b.wall_thickness = 16;
  run(state, -10, -10, b);
}

}  // namespace

BENCHMARK(BM_CastleCornerTower);
BENCHMARK(BM_CastleSegmentWithTower);
BENCHMARK(BM_CastleSegment);
BENCHMARK(BM_WallCorner);

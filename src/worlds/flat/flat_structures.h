#pragma once
// The flat map's structure pass: the structures library proposes structures
// for the whole map, two culling passes drop overlapping ones (drawing from
// the job's system random generator), the library fits each survivor to the
// terrain, and the result is indexed by chunk for the region loop.
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "job/job_context.h"
#include "job/region_buffer.h"
#include "random/system_random.h"
#include "settings/records.h"
#include "worlds/flat/structures_abi.h"

namespace ardoven {

class StructuresLibrary;

// 1328 (9001, list position): a structure was refused because its box spans
// more chunks than the scratch area holds.
inline constexpr std::int32_t kDiagStructureRefused = 9001;
// Widest chunk range (along x or along z) a structure may cover.
inline constexpr int kMaxStructureChunks = kBufferChunks;

// Chunks touched by a box: floor(x1 / 16)..floor(x2 / 16) by
// floor(z1 / 16)..floor(z2 / 16). Empty when the box is inverted.
struct ChunkSpan {
  int x_first = 0, x_last = -1, z_first = 0, z_last = -1;
  int width() const { return x_last - x_first + 1; }
  int length() const { return z_last - z_first + 1; }
};
ChunkSpan structure_chunk_span(const ardoven_structure& s);
// Whether the span fits the scratch area (at most kMaxStructureChunks along
// each axis).
bool span_fits_buffer(const ChunkSpan& span);

// Kind pairs that the first culling pass lets overlap: two different kinds
// below 3, and (3, 2), (2, 3), (4, 0), (0, 4).
bool kinds_may_overlap(std::uint8_t kind_i, std::uint8_t kind_j);
// A corner of i's x-z rectangle lies strictly inside j's rectangle.
bool rectangle_corner_inside(const ardoven_structure& i, const ardoven_structure& j);
// A corner of i's box lies strictly inside j's box on all three axes.
bool box_corner_inside(const ardoven_structure& i, const ardoven_structure& j);

// The two culling passes. Pairs i < j (i outer) of unmarked structures are
// visited in order; on a conflict one float is drawn: above 0.5 drops i,
// otherwise j. Only the marks change.
void cull_overlapping_rectangles(std::vector<ardoven_structure>& list, SystemRandom& rnd);
void cull_overlapping_boxes(std::vector<ardoven_structure>& list, SystemRandom& rnd);
// Removes the dropped structures, keeping the order of the rest.
void remove_dropped(std::vector<ardoven_structure>& list);

// The structures of one job and their per-chunk index. Built once before
// the region loop, read-only (and safe to read from several threads) after.
class StructurePlan {
 public:
  // Runs the whole pass over ctx.rect (already widened). `scratch` is used
  // for the per-structure terrain. Posts 1328 (9000, count) and 1328 (9001, k)
  // for refused structures. Throws JobStopped on a stop request.
  void build(JobContext& ctx, const FlatmapSettings& settings, const BorderSettings& border,
             const StructuresLibrary& library, RegionBuffer& scratch);

  const std::vector<ardoven_structure>& structures() const { return list_; }
  // The structures whose box touches chunk (cx, cz), in list order.
  ardoven_structure_list touching(int cx, int cz) const;

 private:
  void fit_to_terrain(JobContext& ctx, const FlatmapSettings& settings, const BorderSettings& border,
                      const StructuresLibrary& library, RegionBuffer& scratch);
  void build_chunk_index();

  std::vector<ardoven_structure> list_;
  std::vector<ardoven_structure> by_chunk_;                                                 // copies grouped by chunk
  std::unordered_map<std::uint64_t, std::pair<std::uint32_t, std::uint32_t>> chunk_slots_;  // offset, count
};

}  // namespace ardoven

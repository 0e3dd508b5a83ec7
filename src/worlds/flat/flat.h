#pragma once
// The Flat map world type: every chunk holds the same horizontal layers,
// shaped at the edge by the border, optionally with structures from the
// outside structures library.
#include <memory>

#include "job/region_buffer.h"
#include "job/worker.h"
#include "settings/records.h"
#include "worlds/flat/flat_structures.h"
#include "worlds/flat/structures_library.h"

namespace ardoven {

// Writes the layers into the chunk's blocks and data (everything else
// becomes air with data 0). The chunk's position does not matter. Levels of
// a layer outside 0..127 are ignored.
void fill_flat_chunk(const FlatmapSettings& settings, Chunk& chunk);

class FlatWorker final : public WorldWorker {
 public:
  // `library` may be null (no structures); all three objects must outlive
  // the worker.
  FlatWorker(const FlatmapSettings& settings, const BorderSettings& border, const StructuresLibrary* library)
      : settings_(settings), border_(border), library_(library) {}

  void announce(JobContext& ctx) override;
  void prepass(JobContext& ctx, RegionBuffer& scratch) override;
  void generate_chunk(JobContext& ctx, RegionBuffer& buf, int rx, int rz, int i, int j, bool repeated) override;
  // A chunk depends only on its position, the settings and the structure
  // list, which nothing changes during the loop.
  bool chunks_independent() const override { return true; }
  // Every column gets all 128 layers, ids and data values.
  bool fills_blocks() const override { return true; }
  bool fills_data() const override { return true; }

  const StructurePlan& plan() const { return plan_; }

 private:
  const FlatmapSettings& settings_;
  const BorderSettings& border_;
  const StructuresLibrary* library_;
  StructurePlan plan_;
};

std::unique_ptr<WorldWorker> make_flat_worker(const FlatmapSettings& settings, const BorderSettings& border,
                                              const StructuresLibrary* library);

}  // namespace ardoven

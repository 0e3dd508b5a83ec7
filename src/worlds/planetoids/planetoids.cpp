/*
 * Places all planets first, then fills chunks region by region from that fixed list. Filling a
 * chunk also collects cactus and tree spots, which go into a list that outlives the region and are
 * planted before lighting. One random generator, seeded once in run, is passed through materials,
 * filling and planting, so changing the order of these steps changes the world.
 */
#include "worlds/planetoids/planetoids.h"

#include <vector>

#include "borders/border.h"
#include "worlds/planetoids/planetoids_features.h"
#include "worlds/planetoids/planetoids_fill.h"
#include "worlds/planetoids/planetoids_layout.h"

namespace ardoven {

namespace {

// Chunk filling shares spots_ and features_ without a lock, so generate_chunk must not run on two
// threads at once.
class PlanetoidsWorker final : public WorldWorker {
 public:
  PlanetoidsWorker(const PlanetoidsSettings& s, const BorderSettings& border) : s_(s), border_(border) {}

  void run(JobContext& ctx, JobOutput& out) override {
    ctx.post(kMsgGeneratingPlanets, 0, 0);
    if (ctx.structures_library) ctx.post(kMsgDiagnostic, kDiagStructuresLibrary, kDiagStructuresLibrary);
    const RegionRange xr = region_range(ctx.rect.x_min, ctx.rect.x_max);
    const RegionRange zr = region_range(ctx.rect.z_min, ctx.rect.z_max);
    ctx.sysrand.seed(static_cast<std::uint32_t>(ctx.seed_low));
    ctx.post(kMsgGeneratingPlanets, 0, 0);
    ctx.check_stop();
    ctx.post(kMsgProgressMax, xr.count * zr.count, 0);

    planets_ = place_planets(ctx, s_, border_, ctx.rect);
    assign_materials(ctx.sysrand, planets_);
    // Built once the planet list is complete; the list must stay unchanged afterwards, since every
    // chunk fill uses both together.
    index_ = PlanetChunkIndex(planets_);

    const SpawnPoint spawn = choose_spawn(planets_, s_);
    ctx.post(kMsgSpawn, 1, spawn.x);
    ctx.post(kMsgSpawn, 2, spawn.y);
    ctx.post(kMsgSpawn, 3, spawn.z);

    // The border's widening comes only now: planets stay on the user's map.
    ctx.post(kMsgProgressMax, 0, 0);
    count_and_widen(ctx);
    ctx.post(kMsgBusy, 1, 0);
    RegionBuffer buffer(LightStorage::Lent);  // the region loop lends it light arrays
    run_region_loop(ctx, *this, out, buffer);
  }

  void begin_region(JobContext&, RegionBuffer&, int rx, int, const InMapWindow&) override {
    // At rx = 5 this drops planted buckets up to 3 and keeps 4, whose edge chunks lie in this
    // buffer's margin.
    features_.release_before(rx);
  }

  void generate_chunk(JobContext& ctx, RegionBuffer& buf, int rx, int rz, int i, int j, bool repeated) override {
    ctx.check_stop();
    const int cx = rx * kRegionChunks + i - kBufferMargin;
    const int cz = rz * kRegionChunks + j - kBufferMargin;
    Chunk& chunk = buf.at(i, j);
    spots_.clear();
    const ChunkFill fill{planets_, index_.at(cx, cz), s_.ground_level, s_.map_type, &ctx.sysrand, repeated, &spots_};
    if (s_.planet_type == kPlanetCube) {
      fill_cube_planets(cx, cz, chunk.blocks, fill);
    } else {
      fill_sphere_planets(cx, cz, chunk.blocks, fill);
    }
    // Spots are numbered in the order they arrive, and that number enters each plant's seed, so
    // the order of chunks affects how trees grow.
    features_.append(spots_);
    apply_border(cx, cz, ctx.rect.width(), ctx.rect.length(), chunk, border_);
    // Follows the border so that the heights include any blocks it wrote.
    calc_chunk_height_map(chunk.blocks, chunk.height_map);
  }

  void before_lighting(JobContext& ctx, RegionBuffer& buf, int rx, int rz, const InMapWindow&) override {
    // Planting waits for filled chunks because a tree can cross chunk edges, and snow follows so
    // that it meets the planted blocks.
    features_.plant(ctx.sysrand, buf, rx, rz, ctx.seed);
    for (int i = 0; i < kBufferChunks; ++i) {
      for (int j = 0; j < kBufferChunks; ++j) {
        const int cx = rx * kRegionChunks + i - kBufferMargin;
        const int cz = rz * kRegionChunks + j - kBufferMargin;
        add_snow_layer(cx, cz, ctx.rect.width(), ctx.rect.length(), buf.at(i, j), border_);
      }
    }
  }

 private:
  const PlanetoidsSettings& s_;
  const BorderSettings& border_;
  std::vector<Planet> planets_;
  PlanetChunkIndex index_;
  // Kept across regions, so a tree on a region edge can be grown again in the next buffer.
  FeatureList features_;
  std::vector<FeatureSpot> spots_;  // found in the chunk being filled
};

}  // namespace

std::unique_ptr<WorldWorker> make_planetoids_worker(const PlanetoidsSettings& settings, const BorderSettings& border) {
  return std::make_unique<PlanetoidsWorker>(settings, border);
}

}  // namespace ardoven

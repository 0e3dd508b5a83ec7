/*
 * Generates a world of spheres in two stages: a plan of the whole map, then blocks region by
 * region. run() makes the plan and its per-chunk indexes, then hands itself to the region loop,
 * which calls back into the other methods. Filling a chunk also collects ore points and feature
 * spots; these are used in before_lighting(), because veins and trees can cross chunk edges and
 * need their neighbours' blocks in place. The plan is only read once the loop has begun.
 */
#include "worlds/biospheres/biospheres.h"

#include <array>
#include <optional>
#include <vector>

#include "borders/border.h"
#include "random/rnd.h"
#include "worlds/biospheres/biospheres_features.h"
#include "worlds/biospheres/biospheres_fill.h"
#include "worlds/biospheres/biospheres_layout.h"
#include "worlds/biospheres/biospheres_terrain.h"
#include "worlds/plants/populate_seed.h"

namespace ardoven {

namespace {

constexpr int kOrePointsPerChunk = 20;
constexpr std::uint8_t kCoalOre = 16;
// coal_vein() takes size + 1 steps, so a vein is a string of 17 overlapping blobs.
constexpr int kCoalVeinSize = 16;

struct OrePoint {
  int x, y, z;
};

class BiospheresWorker final : public WorldWorker {
 public:
  BiospheresWorker(const BiospheresSettings& s, const BorderSettings& border) : s_(s), border_(border) {}

  void run(JobContext& ctx, JobOutput& out) override {
    // Without an allowed biome the biome draw would never end.
    if (!any_biome_allowed(s_)) throw JobFailed(kNoBiomeMessage);
    ctx.check_stop();
    // Seeded before planning from the low 32 bits of the seed. The coal veins draw from this
    // generator too, so an added or removed draw changes the veins that follow.
    ctx.sysrand.seed(static_cast<std::uint32_t>(ctx.seed_low));
    ctx.post(kMsgGeneratingSpheres, 0, 0);

    // The terrain noise must exist before planning, which reads it, and the indexes below are
    // built from the finished plan.
    terrain_.emplace(ctx.seed, s_.land_noise != 0);
    plan_ = plan_biospheres(ctx, s_, border_, ctx.rect, *terrain_);
    sphere_index_ = ChunkIndex(std::span<const SphereShape>(plan_.spheres));
    ore_index_ = ChunkIndex(std::span<const SphereShape>(plan_.ore_spheres));
    lake_index_ = ChunkIndex(std::span<const SphereShape>(plan_.lakes));
    bridge_index_ = ChunkIndex(std::span<const Bridge>(plan_.bridges));
    ore_seeds_ = PopulateSeeds::for_map(ctx.seed);

    // The spheres stay on the user's map; the border widens it only now.
    count_and_widen(ctx);
    ctx.post(kMsgBusy, 1, 0);

    // The spawn point comes from the plan, before any block exists. The three messages carry x, y
    // and z under the numbers 1, 2 and 3.
    const BioSpawnPoint spawn = choose_spawn(plan_.spheres, plan_.ore_spheres);
    ctx.post(kMsgSpawn, 1, spawn.x);
    ctx.post(kMsgSpawn, 2, spawn.y);
    ctx.post(kMsgSpawn, 3, spawn.z);
    spawn_search_ = SpawnSearch{false, 0, &ctx.sink};

    RegionBuffer buffer(LightStorage::Lent);  // the region loop lends it light arrays
    run_region_loop(ctx, *this, out, buffer);
  }

  // Ore points serve a single region, but feature spots are kept for the neighbours too. Releasing
  // old ones relies on the regions coming in rising order of rx.
  void begin_region(JobContext&, RegionBuffer&, int rx, int, const InMapWindow&) override {
    ore_points_.clear();
    features_.release_before(rx);
  }

  void generate_chunk(JobContext& ctx, RegionBuffer& buf, int rx, int rz, int i, int j, bool repeated) override {
    ctx.check_stop();
    // i and j count from the edge of the buffer, margin included: i = kBufferMargin is the first
    // chunk of the region itself.
    const int cx = rx * kRegionChunks + i - kBufferMargin;
    const int cz = rz * kRegionChunks + j - kBufferMargin;
    add_ore_points(cx + 2, cz + 2);
    Chunk& chunk = buf.at(i, j);
    terrain_->chunk_height_field(cx, cz, heights_);
    // The fill steps add to spots_ through the pointer in fill, so it must be empty for each
    // chunk; otherwise earlier spots would be appended to the store again.
    spots_.clear();
    const SphereFill fill{s_, heights_, repeated, &spots_};
    // All four steps write to the same blocks, so their order decides what stands where shapes
    // meet.
    fill_terrain_spheres(cx, cz, chunk.blocks, fill, plan_.spheres, sphere_index_.at(cx, cz), rnd_);
    fill_bridges(cx, cz, chunk.blocks, fill, plan_.bridges, bridge_index_.at(cx, cz));
    fill_lakes(cx, cz, chunk.blocks, plan_.lakes, lake_index_.at(cx, cz));
    fill_ore_spheres(cx, cz, chunk.blocks, fill, plan_.ore_spheres, ore_index_.at(cx, cz), rnd_);
    features_.append(spots_);
    // The border goes in before the height map is calculated, so that the map takes its blocks
    // into account.
    apply_border(cx, cz, ctx.rect.width(), ctx.rect.length(), chunk, border_);
    calc_chunk_height_map(chunk.blocks, chunk.height_map);
  }

  void before_lighting(JobContext& ctx, RegionBuffer& buf, int rx, int rz, const InMapWindow&) override {
    features_.select(rx, rz, selected_);
    // Plants and other features come first, then coal, which replaces only stone. The final pass
    // over the columns comes last and covers the margin chunks as well, since the earlier steps
    // may have written there.
    run_feature_step(buf, rx, rz, s_, ctx.seed, selected_, spawn_search_);
    for (const OrePoint& p : ore_points_) {
      coal_vein(buf, rx, rz, ctx.sysrand, p.x, p.y, p.z, kCoalOre, kCoalVeinSize);
    }
    for (int i = 0; i < kBufferChunks; ++i) {
      for (int j = 0; j < kBufferChunks; ++j) {
        const int cx = rx * kRegionChunks + i - kBufferMargin;
        const int cz = rz * kRegionChunks + j - kBufferMargin;
        finish_column(cx, cz, ctx.rect.width(), ctx.rect.length(), border_, s_, buf.at(i, j).blocks);
      }
    }
  }

 private:
  // Twenty points of a chunk, drawn from its own seed (f, g are the chunk's
  // position plus two on each axis).
  void add_ore_points(int f, int g) {
    ore_rnd_.SetSeed(ore_seeds_.of_chunk(f, g));
    for (int n = 0; n < kOrePointsPerChunk; ++n) {
      OrePoint p{};
      // The order of the draws, x, y, z, is part of the result. For chunk 0, f is 2, so x starts
      // at block 32.
      p.x = static_cast<int>(nearest_int(static_cast<long double>(ore_rnd_.NextDouble()) * 16)) + f * 16;
      p.y = static_cast<int>(nearest_int(static_cast<long double>(ore_rnd_.NextDouble()) * 128));
      p.z = static_cast<int>(nearest_int(static_cast<long double>(ore_rnd_.NextDouble()) * 16)) + g * 16;
      ore_points_.push_back(p);
    }
  }

  const BiospheresSettings& s_;
  const BorderSettings& border_;
  std::optional<TerrainNoise> terrain_;
  BiospheresPlan plan_;
  ChunkIndex sphere_index_, ore_index_, lake_index_, bridge_index_;
  // A stand-by value that run() replaces with the one for the map's seed.
  PopulateSeeds ore_seeds_ = PopulateSeeds::for_map(0);  // the per-chunk ore seeds
  Rnd rnd_{0};      // the shapes' draws, reseeded per shape and chunk
  Rnd ore_rnd_{0};  // the ore points' draws, reseeded per chunk
  HeightField heights_{};
  std::vector<BioFeatureSpot> spots_;  // found in the chunk being filled
  FeatureStore features_;
  std::vector<FeatureStore::Entry> selected_;
  std::vector<OrePoint> ore_points_;
  SpawnSearch spawn_search_;
};

}  // namespace

std::unique_ptr<WorldWorker> make_biospheres_worker(const BiospheresSettings& settings, const BorderSettings& border) {
  return std::make_unique<BiospheresWorker>(settings, border);
}

}  // namespace ardoven

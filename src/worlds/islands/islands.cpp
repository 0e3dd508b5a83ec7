/*
 * Builds an island map: picks the spawn column first, then lets the region loop generate, border
 * and plant the chunks. run sets the spawn, the platform flag, the seeds and the decoration rules
 * before the loop starts, since generate_chunk, which may run on several threads, and
 * before_lighting only read them. The spawn search makes its own bordered copies of chunks near
 * the centre, without platform or plants. Terrain comes from providers borrowed from a locked
 * pool.
 */
#include "worlds/islands/islands.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "borders/border.h"
#include "terrain/chunk_provider_sky.h"
#include "worlds/islands/islands_decoration.h"

namespace ardoven {

namespace {

constexpr std::uint8_t kGrass = 2;
// Rings of chunks searched for a spawn column.
constexpr int kSpawnRings = 16;
// Without an island near the centre, the player starts on a 3 x 3 grass
// platform at this height.
constexpr int kPlatformY = 64;

// Providers keep noise arrays between chunks, so each thread that makes
// chunks borrows one of its own; made on demand and kept for the job.
class SkyProviderPool {
 public:
  SkyProviderPool(std::int64_t seed, const IslandsSettings& s)
      : seed_(seed), density_(s.island_density), caves_(s.caves != 0) {}

  // Holds one provider and hands it back to the pool in its destructor, also when an exception
  // ends the work. It refers to the pool and must not outlive it.
  class Lease {
   public:
    Lease(SkyProviderPool& pool, std::unique_ptr<ChunkProviderSky> p) : pool_(pool), provider_(std::move(p)) {}
    ~Lease() { pool_.give_back(std::move(provider_)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ChunkProviderSky* operator->() { return provider_.get(); }
    ChunkProviderSky& operator*() { return *provider_; }

   private:
    SkyProviderPool& pool_;
    std::unique_ptr<ChunkProviderSky> provider_;
  };

  Lease borrow() {
    {
      std::lock_guard lock(mutex_);
      if (!free_.empty()) {
        auto p = std::move(free_.back());
        free_.pop_back();
        // Built directly in the caller's variable, so no temporary dies here; its destructor would
        // call give_back and wait for the mutex this thread still holds.
        return Lease(*this, std::move(p));
      }
    }
    // Made outside the lock, so other threads need not wait for the construction. The pool ends up
    // with as many providers as were out at the same time.
    return Lease(*this, std::make_unique<ChunkProviderSky>(seed_, density_, caves_, walks_));
  }

 private:
  void give_back(std::unique_ptr<ChunkProviderSky> p) {
    std::lock_guard lock(mutex_);
    free_.push_back(std::move(p));
  }

  std::int64_t seed_;
  int density_;
  bool caves_;
  // Every provider's carver walks each cave origin once for all.
  std::shared_ptr<OriginWalks> walks_ = std::make_shared<OriginWalks>(MapGenBase::kCachedOrigins);
  std::mutex mutex_;
  std::vector<std::unique_ptr<ChunkProviderSky>> free_;
};

bool walled(const BorderSettings& b) {
  return b.border_kind == static_cast<std::uint8_t>(BorderKind::Wall) ||
         b.border_kind == static_cast<std::uint8_t>(BorderKind::CastleWall);
}

// The grass block of the column whose highest block is grass, nearest the
// map centre, or -1.
int top_grass(const std::uint8_t* blocks, int lx, int lz) {
  const std::uint8_t* column = blocks + lx * 2048 + lz * 128;
  for (int y = 127; y >= 0; --y) {
    if (column[y] != 0) return column[y] == kGrass ? y : -1;
  }
  return -1;
}

// The platform straddles four chunks: x -1 lies in chunk -1 at local 15, x 0 and 1 in chunk 0.
// Each chunk sets only its own share, so chunk (0, 0) gets 4 of the 9 blocks and (-1, -1) gets 1.
void add_platform(Chunk& chunk, int cx, int cz) {
  for (int x = -1; x <= 1; ++x) {
    for (int z = -1; z <= 1; ++z) {
      if (floor_div(x, 16) != cx || floor_div(z, 16) != cz) continue;
      chunk.blocks[block_index(floor_mod(x, 16), kPlatformY, floor_mod(z, 16))] = kGrass;
    }
  }
}

class IslandsWorker final : public WorldWorker {
 public:
  IslandsWorker(const IslandsSettings& s, const BorderSettings& border) : s_(s), border_(border) {}

  void run(JobContext& ctx, JobOutput& out) override {
    const ChunkRect map = ctx.rect;  // the user's rectangle, before the border widens it
    count_and_widen(ctx);
    RegionBuffer buffer(LightStorage::Lent);  // the region loop lends it light arrays
    ctx.sysrand.seed(static_cast<std::uint32_t>(ctx.seed_low));
    ctx.post(kMsgBusy, 1, 0);
    providers_ = std::make_unique<SkyProviderPool>(ctx.seed, s_);
    seeds_.emplace(PopulateSeeds::for_map(ctx.seed));
    {
      SkyProviderPool::Lease provider = providers_->borrow();
      spawn_ = find_island_spawn(ctx, *provider, border_, map);
    }
    platform_ = spawn_.platform;
    rules_.tree_attempts = s_.tree_density;
    rules_.plants = s_.plants != 0;
    rules_.spawn_x = spawn_.x;
    rules_.spawn_z = spawn_.z;
    rules_.walled = walled(border_);
    rules_.inner = map;
    run_region_loop(ctx, *this, out, buffer);
  }

  bool chunks_independent() const override { return true; }
  // The terrain sets every block; data values are left to the border.
  bool fills_blocks() const override { return true; }

  bool needs_chunk(int i, int j, const InMapWindow& w) const override { return islands_needs_chunk(i, j, w); }

  void generate_chunk(JobContext& ctx, RegionBuffer& buf, int rx, int rz, int i, int j, bool) override {
    ctx.check_stop();
    const int cx = rx * kRegionChunks + i - kBufferMargin;
    const int cz = rz * kRegionChunks + j - kBufferMargin;
    make_chunk(ctx, buf.at(i, j), cx, cz);
  }

  void before_lighting(JobContext& ctx, RegionBuffer& buf, int rx, int rz, const InMapWindow& w) override {
    // Every spot is found from the chunks as generated, before anything is
    // planted.
    IslandSpots spots;
    for (int i = 0; i < kBufferChunks; ++i) {
      for (int j = 0; j < kBufferChunks; ++j) {
        if (!islands_needs_chunk(i, j, w)) continue;
        const int cx = rx * kRegionChunks + i - kBufferMargin;
        const int cz = rz * kRegionChunks + j - kBufferMargin;
        if (!ctx.rect.contains(cx, cz)) continue;
        island_chunk_spots(rules_, *seeds_, cx, cz, buf.at(i, j).blocks, spots);
      }
    }
    plant_island_spots(spots, buf, rx, rz);
  }

 private:
  // Terrain, the spawn platform where it is due, the border.
  void make_chunk(const JobContext& ctx, Chunk& chunk, int cx, int cz) {
    {
      SkyProviderPool::Lease provider = providers_->borrow();
      provider->ProvideChunk(chunk.blocks, cx, cz);
    }
    // The border comes last, so where it writes over the platform its blocks stay.
    if (platform_) add_platform(chunk, cx, cz);
    apply_border(cx, cz, ctx.rect.width(), ctx.rect.length(), chunk, border_);
  }

  const IslandsSettings& s_;
  const BorderSettings& border_;
  std::unique_ptr<SkyProviderPool> providers_;
  // Empty until run, as the map seed arrives with the job; before_lighting needs it filled.
  std::optional<PopulateSeeds> seeds_;
  IslandDecorationRules rules_;
  IslandSpawn spawn_;
  bool platform_ = false;
};

}  // namespace

IslandSpawn find_island_spawn(JobContext& ctx, ChunkProviderSky& provider, const BorderSettings& border,
                              const ChunkRect& map) {
  ChunkRect area = map;
  // Keeps the spawn two chunks off the map's edges. On a narrow map, say x -2..1, the area becomes
  // 0..-1, the loops find nothing and the platform stands.
  if (walled(border)) area = {map.x_min + 2, map.z_min + 2, map.x_max - 2, map.z_max - 2};
  OwnedChunk scratch;
  // platform also marks that no grass has been found yet; if that stays so, this spawn is returned
  // as it is.
  IslandSpawn spawn{0, kPlatformY, 0, true};
  std::int64_t best = 0;
  for (int r = 0; r < kSpawnRings; ++r) {
    // Ring r spans chunks -r - 1..r, as chunks -1 and 0 both touch the centre; spawn_ring leaves
    // out those searched in earlier rings.
    for (int cx = std::max(-r - 1, area.x_min); cx <= std::min(r, area.x_max); ++cx) {
      for (int cz = std::max(-r - 1, area.z_min); cz <= std::min(r, area.z_max); ++cz) {
        if (spawn_ring(cx, cz) != r) continue;
        ctx.check_stop();
        Chunk& c = scratch.chunk();
        c.clear();
        provider.ProvideChunk(c.blocks, cx, cz);
        apply_border(cx, cz, ctx.rect.width(), ctx.rect.length(), c, border);
        for (int lx = 0; lx < 16; ++lx) {
          for (int lz = 0; lz < 16; ++lz) {
            const int y = top_grass(c.blocks, lx, lz);
            if (y < 0) continue;
            const std::int64_t x = cx * 16 + lx;
            const std::int64_t z = cz * 16 + lz;
            const std::int64_t d = x * x + z * z;
            // best means nothing before the first find, so the first grass column is taken at any
            // distance.
            if (!spawn.platform && d >= best) continue;  // the first of equals stays
            best = d;
            spawn = {static_cast<int>(x), y, static_cast<int>(z), false};
          }
        }
      }
    }
    // Columns not searched yet lie at least 16 * (r + 1) blocks away. In ring 0 a find at (10, 14)
    // has d 296, above 16 * 16 = 256, so ring 1 is searched too and may give (16, 0) with 256.
    const std::int64_t reach = 16 * (r + 1);
    if (!spawn.platform && best <= reach * reach) break;
  }
  ctx.post(kMsgSpawn, 1, spawn.x);
  ctx.post(kMsgSpawn, 2, spawn.y + 1);
  ctx.post(kMsgSpawn, 3, spawn.z);
  return spawn;
}

std::unique_ptr<WorldWorker> make_islands_worker(const IslandsSettings& settings, const BorderSettings& border) {
  return std::make_unique<IslandsWorker>(settings, border);
}

}  // namespace ardoven

/*
 * Generates a desert map: it picks oasis and village sites on a coarse height map, turns them into
 * shapes and anchors, then hands itself to the region loop, whose callbacks fill chunks and place
 * objects. Sites, shapes, signs and collected objects are members that carry results from one
 * stage to the next. The stages share the job's random generator, so the order of the calls that
 * draw from it is part of the result for a seed.
 */
#include "worlds/desert/desert.h"

#include <vector>

#include "borders/border.h"
#include "job/thread_pool.h"
#include "worlds/desert/desert_oases.h"
#include "worlds/desert/desert_objects.h"
#include "worlds/desert/desert_preview.h"
#include "worlds/desert/desert_sites.h"
#include "worlds/desert/desert_terrain.h"
#include "worlds/desert/desert_villages.h"

namespace ardoven {

namespace {

class DesertWorker final : public WorldWorker {
 public:
  DesertWorker(const DesertSettings& s, const BorderSettings& border) : s_(s), border_(border) {}

  void run(JobContext& ctx, JobOutput& out) override {
    // Kept apart from ctx.rect for now: site selection below still works on the narrower map, and
    // ctx.rect is switched over just before the region loop.
    const ChunkRect widened = ctx.rect.widened(ctx.widening);
    ctx.post(kMsgChunkCount, JobContext::kThreadNumber,
             static_cast<std::int32_t>(static_cast<std::int64_t>(widened.width()) * widened.length()));
    // Must come before the first draw, or the shapes and objects would not follow from the seed.
    ctx.sysrand.seed(static_cast<std::uint32_t>(ctx.seed_low));
    noise_ = std::make_unique<DesertNoise>(ctx.seed_low);

    choose_sites(ctx);
    // A preview job ends here, with no spawn posted and no region generated.
    if (s_.only_previews != 0) return;

    // Oasis shapes draw before village anchors; swapping the two calls would change both for the
    // same seed.
    make_oasis_shapes(ctx.sysrand, oasis_sites_, inner_, outer_);
    std::vector<DesertObject> anchors;
    make_village_anchors(ctx.sysrand, village_centres_, anchors, signs_);
    objects_.append(anchors);

    // The spawn is column 0, 0, one above its surface: a height of 70 posts 71.
    const int h0 = noise_->surface_height(0, 0);
    ctx.post(kMsgSpawn, 1, 0);
    ctx.post(kMsgSpawn, 2, h0 + 1);
    ctx.post(kMsgSpawn, 3, 0);

    ctx.rect = widened;
    // Takes the widened rectangle, so it has to follow the assignment above.
    objects_.set_regions(region_range(ctx.rect.x_min, ctx.rect.x_max), region_range(ctx.rect.z_min, ctx.rect.z_max));
    ctx.post(kMsgProgressMax, static_cast<std::int32_t>(static_cast<std::int64_t>(widened.width()) * widened.length()),
             0);
    ctx.post(kMsgBusy, 1, 0);
    RegionBuffer buffer(LightStorage::Lent);  // the region loop lends it light arrays
    run_region_loop(ctx, *this, out, buffer);
  }

  void begin_region(JobContext& ctx, RegionBuffer&, int rx, int rz, const InMapWindow&) override {
    // The noise of every buffer chunk, ahead and in parallel: it depends on
    // the chunk position only. Filling and the draws follow in order.
    heights_.resize(static_cast<std::size_t>(kBufferChunks * kBufferChunks) * 256);
    // Slot k stands for buffer chunk (k / kBufferChunks, k % kBufferChunks) and owns 256 bytes of
    // heights_. The slots don't overlap, so tasks can write at the same time. generate_chunk finds
    // its slot again as i * kBufferChunks + j, and the two formulas must agree.
    auto one = [&](std::size_t k) {
      const int i = static_cast<int>(k) / kBufferChunks;
      const int j = static_cast<int>(k) % kBufferChunks;
      noise_->chunk_surface(rx * kRegionChunks + i - kBufferMargin, rz * kRegionChunks + j - kBufferMargin,
                            heights_.data() + k * 256);
    };
    const std::size_t n = static_cast<std::size_t>(kBufferChunks * kBufferChunks);
    if (ctx.pool != nullptr && ctx.pool->size() > 1) {
      ctx.pool->parallel_for(n, one);
    } else {
      for (std::size_t k = 0; k < n; ++k) one(k);
    }
  }

  void generate_chunk(JobContext& ctx, RegionBuffer& buf, int rx, int rz, int i, int j, bool repeated) override {
    ctx.check_stop();
    // The buffer reaches beyond the region by a margin, so i = kBufferMargin is the region's first
    // chunk and smaller values lie in the region before it.
    const int cx = rx * kRegionChunks + i - kBufferMargin;
    const int cz = rz * kRegionChunks + j - kBufferMargin;
    Chunk& chunk = buf.at(i, j);
    // found_ is reused between chunks; without clearing it, the append below would add earlier
    // chunks' objects again.
    found_.clear();
    const std::uint8_t* heights = heights_.data() + static_cast<std::size_t>(i * kBufferChunks + j) * 256;
    // Terrain comes first because the oasis shapes rework its blocks, the inner ones carving and
    // then the outer ones forming banks. All three calls take the shared generator and found_, so
    // their order also fixes the draws and the order of the objects.
    desert_chunk_terrain(cx, cz, chunk.blocks, heights, s_, repeated, ctx.sysrand, found_);
    draw_oasis_shapes(cx, cz, chunk.blocks, ShapeMode::Carve, repeated, ctx.sysrand, found_, inner_);
    draw_oasis_shapes(cx, cz, chunk.blocks, ShapeMode::Bank, repeated, ctx.sysrand, found_, outer_);
    objects_.append(found_);
    apply_border(cx, cz, ctx.rect.width(), ctx.rect.length(), chunk, border_);
    // Comes after the border, so that the height map counts the border's blocks.
    calc_chunk_height_map(chunk.blocks, chunk.height_map);
  }

  void before_lighting(JobContext& ctx, RegionBuffer& buf, int rx, int rz, const InMapWindow&) override {
    // Works on the region's buffer as a whole, with objects gathered by generate_chunk and the
    // village anchors from run. Signs follow the objects, so a sign is written last where both
    // touch a block.
    objects_.place(PlantSite{buf, rx, rz}, ctx.sysrand, noise_->s());
    place_village_signs(buf, rx, rz, signs_, s_.village_names);
  }

 private:
  // Site selection, refinement and the preview.
  void choose_sites(JobContext& ctx) {
    const int width = ctx.rect.width();
    const int length = ctx.rect.length();
    ColourMap coarse = desert_coarse_map(ctx, *noise_, width, length);
    // A feature that is switched off asks for zero sites, whatever count is stored in the
    // settings.
    const int oasis_count = s_.oases != 0 ? s_.oasis_count : 0;
    // One village per name, whatever village_count says.
    const int village_count = s_.villages != 0 ? static_cast<int>(s_.village_names.size()) : 0;
    DesertSites sites = select_desert_sites(coarse, oasis_count, village_count, noise_->s());
    ColourMap oasis_strip;
    ColourMap village_strip;
    refine_desert_sites(ctx, *noise_, oasis_strip, sites.sites, sites.oases, false, width, length);
    refine_desert_sites(ctx, *noise_, village_strip, sites.sites, sites.villages, true, width, length);
    // sites.oases and sites.villages hold indices into sites.sites. The areas are copied out after
    // refinement, so later stages work from the refined values.
    for (int k : sites.oases) {
      const SiteArea& a = sites.sites[static_cast<std::size_t>(k)];
      oasis_sites_.push_back({a.x, a.z, a.half_x, a.half_z});
    }
    for (int k : sites.villages) {
      const SiteArea& a = sites.sites[static_cast<std::size_t>(k)];
      village_centres_.push_back({a.x, a.z});
    }
    // Takes wanted and found numbers side by side, since selection may return fewer sites than
    // asked for.
    ctx.notices = desert_site_notices(oasis_count, static_cast<int>(sites.oases.size()), village_count,
                                      static_cast<int>(sites.villages.size()));
    if (s_.heightmap_preview != 0) send_desert_preview(ctx, coarse, oasis_strip, village_strip, s_);
  }

  // Both settings are held by reference, so the caller's objects must outlive the worker.
  const DesertSettings& s_;
  const BorderSettings& border_;
  // Null until run creates it from the seed; the callbacks rely on it.
  std::unique_ptr<DesertNoise> noise_;
  // The site lists are appended to and not cleared, so a worker is meant for a single run.
  std::vector<OasisSite> oasis_sites_;
  std::vector<VillageCentre> village_centres_;
  std::vector<OasisShape> inner_;
  std::vector<OasisShape> outer_;
  std::vector<VillageSign> signs_;
  DesertObjects objects_;
  std::vector<std::uint8_t> heights_;  // rounded column heights of the buffer's chunks
  std::vector<DesertObject> found_;    // objects found in the chunk being generated
};

}  // namespace

std::unique_ptr<WorldWorker> make_desert_worker(const DesertSettings& settings, const BorderSettings& border) {
  return std::make_unique<DesertWorker>(settings, border);
}

}  // namespace ardoven

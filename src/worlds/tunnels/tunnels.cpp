#include "worlds/tunnels/tunnels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "borders/border.h"
#include "worlds/plants/trees.h"
#include "worlds/tunnels/tunnel_carving.h"
#include "worlds/tunnels/tunnel_dressing.h"
#include "worlds/tunnels/tunnel_flood.h"
#include "worlds/tunnels/tunnel_geometry.h"
#include "worlds/tunnels/tunnel_network.h"

namespace ardoven {

void rewrite_tunnels_border(BorderSettings& b) {
  switch (static_cast<BorderKind>(b.border_kind)) {
    case BorderKind::Wall:
      if (b.wall_void == 0) {
        b.wall_void = 1;
        b.wall_void_width = 15;
      } else {
        b.wall_void_width = std::max<std::uint8_t>(b.wall_void_width, 15);
      }
      break;
    case BorderKind::Void:
      b.border_kind = static_cast<std::uint8_t>(BorderKind::Wall);
      b.wall_block = 7;
      b.wall_thickness = 1;
      b.wall_void = 1;
      b.wall_void_width = b.void_width >= 16 ? b.void_width : 15;
      break;
    default:
      b.border_kind = static_cast<std::uint8_t>(BorderKind::Wall);
      b.wall_block = 7;
      b.wall_thickness = 1;
      b.wall_void_width = 15;
      b.wall_void = 1;
      break;
  }
}

Ellipsoid spawn_patch_of(const Ellipsoid& joint) {
  Ellipsoid patch;
  patch.x = joint.x;
  patch.y = joint.y - joint.radius_y;
  patch.z = joint.z;
  patch.fill_block = kPatchGrass;
  patch.radius_x = patch.radius_z = patch.radius_y = joint.radius_y + 5;
  if (patch.y - patch.radius_y < 2) patch.radius_y = patch.y - 2;
  if (patch.radius_y < 1) patch.radius_y = 1;
  patch.chunks = sphere_chunk_box(patch);
  return patch;
}

namespace {

std::uint64_t chunk_key(int cx, int cz) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cx)) << 32) | static_cast<std::uint32_t>(cz);
}
int chunk_x_of(std::uint64_t key) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(key >> 32)); }

int chunk_z_of(std::uint64_t key) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(key)); }

// The chunks no region from (rx, rz) on reaches, in the loop's order (x
// outer, z inner, both ascending), when a region reaches `reach` chunks
// beyond its own 32: the regions left in column rx reach the rows from
// rz * 32 - reach on, the later columns the columns from (rx + 1) * 32 -
// reach on.
struct PassedChunks {
  int rx = 0;
  int rz = 0;
  int reach = 0;
  bool operator()(int cx, int cz) const {
    if (cx < rx * kRegionChunks - reach) return true;
    return cx < (rx + 1) * kRegionChunks - reach && cz < rz * kRegionChunks - reach;
  }
};

// Removes the entries of the chunks `passed` names, calling release(entry)
// for each.
template <typename Map, typename Release>
void release_chunks(Map& map, PassedChunks passed, Release&& release) {
  for (auto it = map.begin(); it != map.end();) {
    if (passed(chunk_x_of(it->first), chunk_z_of(it->first))) {
      release(it->second);
      it = map.erase(it);
    } else {
      ++it;
    }
  }
}

// Indices of list entries by the chunk they lie in, ascending per chunk.
class ChunkSpots {
 public:
  void add(int cx, int cz, int id) { map_[chunk_key(cx, cz)].push_back(id); }
  // Entries in chunks rx*32+lo .. rx*32+hi (and z), ascending.
  void gather(int rx, int rz, int lo, int hi, std::vector<int>& out) const {
    out.clear();
    for (int cx = rx * 32 + lo; cx <= rx * 32 + hi; ++cx) {
      for (int cz = rz * 32 + lo; cz <= rz * 32 + hi; ++cz) {
        auto it = map_.find(chunk_key(cx, cz));
        if (it != map_.end()) out.insert(out.end(), it->second.begin(), it->second.end());
      }
    }
    std::sort(out.begin(), out.end());
  }
  // Forgets the chunks `passed` names, calling release(id) for each of
  // their entries.
  template <typename Release>
  void release(PassedChunks passed, Release&& release) {
    release_chunks(map_, passed, [&](const std::vector<int>& ids) {
      for (int id : ids) release(id);
    });
  }

 private:
  std::unordered_map<std::uint64_t, std::vector<int>> map_;
};

class TunnelsWorker final : public WorldWorker {
 public:
  TunnelsWorker(const TunnelsSettings& s, BorderSettings& border) : s_(s), border_(border) {}

  void run(JobContext& ctx, JobOutput& out) override {
    rewrite_tunnels_border(border_);
    ctx.post(kMsgGeneratingTunnels, 0, 0);
    RegionBuffer buffer(LightStorage::Lent);  // the region loop lends it light arrays
    ctx.sysrand.seed(static_cast<std::uint32_t>(ctx.seed_low));
    const PlanExtent extent{std::abs(ctx.rect.x_min) * 16, std::abs(ctx.rect.z_min) * 16,
                            std::int64_t{ctx.rect.width()} * ctx.rect.length()};
    plan_ = plan_tunnel_network(ctx, s_, extent);
    if (s_.flooded_tunnels == 1) flood_network(plan_, buffer, ctx.sysrand);
    place_spawn(ctx);

    ctx.widening = border_.widening();
    count_and_widen(ctx);
    ctx.post(kMsgBusy, 1, 0);
    run_region_loop(ctx, *this, out, buffer);
  }

  void begin_region(JobContext&, RegionBuffer&, int rx, int rz, const InMapWindow&) override {
    region_skyholes_.clear();
    release_passed_chunks(rx, rz);
    if (rx != current_rx_) {
      current_rx_ = rx;
      drop_passed_entries();
      drop_passed_patches(rx);
      drop_passed_skyholes(rx);
      index_shapes(rx * kRegionChunks - kBufferMargin, rx * kRegionChunks + kBufferChunks - kBufferMargin - 1);
    }
  }

  // What only chunks that no later region generates, dresses or lights
  // need is released as each region begins, so that a large map holds the
  // per-chunk lists neither of the whole map nor of a whole column of
  // regions (at 512 x 512 chunks a column's lights alone took 15 MB). A region
  // makes and reads these lists in its buffer, two chunks beyond its own;
  // lights, seeds and plant spots lie in the chunk that made them.
  void release_passed_chunks(int rx, int rz) {
    const PassedChunks passed{rx, rz, kBufferMargin};
    auto drop = [](auto&) {};
    release_chunks(segment_chunks_, passed, drop);
    release_chunks(joint_chunks_, passed, drop);
    release_chunks(light_store_, passed, drop);
    plant_chunks_.release(passed, [](int) {});
    seed_spots_.release(passed, [&](int id) {
      const std::size_t k = static_cast<std::size_t>(id - seeds_base_);
      if (k < ore_records_.size()) std::vector<ClusterWrite>().swap(ore_records_[k].cells);
    });
  }

  // Resource seeds (with their ore records) and plant spots keep their
  // job-wide numbers (plant seeds derive from them) while the entries the
  // loop no longer needs leave the front of their lists: those made while
  // generating regions two or more x columns back lie in chunks left of
  // rx * 32 - 30, released above. *_base_ is the number of a list's first
  // entry; call as a new x column of regions begins.
  void drop_passed_entries() {
    const int seeds_passed = previous_column_first_seed_ - seeds_base_;
    seeds_.erase(seeds_.begin(), seeds_.begin() + seeds_passed);
    const int records_passed = std::min<int>(seeds_passed, static_cast<int>(ore_records_.size()));
    ore_records_.erase(ore_records_.begin(), ore_records_.begin() + records_passed);
    seeds_base_ += seeds_passed;
    previous_column_first_seed_ = seeds_base_ + static_cast<int>(seeds_.size());
    const int spots_passed = previous_column_first_spot_ - plant_spots_base_;
    plant_spots_.erase(plant_spots_.begin(), plant_spots_.begin() + spots_passed);
    plant_spots_base_ += spots_passed;
    previous_column_first_spot_ = plant_spots_base_ + static_cast<int>(plant_spots_.size());
  }

  // Sized patches whose chunk box ends left of the buffers of column rx
  // dress nothing from now on and leave the list; the others keep their
  // order (dressing walks them in list order), and the unsized ones, which
  // stay, are renumbered.
  void drop_passed_patches(int rx) {
    const int first_cx = rx * kRegionChunks - kBufferMargin;
    std::vector<int> new_id(patches_.size(), -1);
    std::size_t kept = 0;
    for (std::size_t k = 0; k < patches_.size(); ++k) {
      const Ellipsoid& p = patches_[k];
      if (p.radius_y != 0 && p.chunks.x_max < first_cx) continue;
      new_id[k] = static_cast<int>(kept);
      patches_[kept++] = p;
    }
    patches_.resize(kept);
    for (int& id : unsized_) id = new_id[static_cast<std::size_t>(id)];
  }

  // Job-wide skyhole spots that no region from column rx on can dig (it
  // digs spots from 10 blocks left of its region) or find near a new spot
  // (new spots lie in its buffer, from 32 blocks left of the region; near
  // is within 7), and spots already dropped, leave the list.
  void drop_passed_skyholes(int rx) {
    const int first_x = rx * kRegionChunks * 16 - kBufferMargin * 16 - 8;
    std::erase_if(skyhole_spots_, [&](const SkyholeSpot& s) { return s.mark == kSkyholeDropped || s.x < first_x; });
  }

  void generate_chunk(JobContext& ctx, RegionBuffer& buf, int rx, int rz, int i, int j, bool repeated) override {
    ctx.check_stop();
    const int cx = rx * kRegionChunks + i - kBufferMargin;
    const int cz = rz * kRegionChunks + j - kBufferMargin;
    Chunk& chunk = buf.at(i, j);
    fill_fresh(chunk.blocks);
    apply_border(cx, cz, ctx.rect.width(), ctx.rect.length(), chunk, border_);
    if (chunk.blocks[block_index(0, 0, 0)] == 0) return;  // a void chunk of the border
    CarveOptions o;
    o.skyhole_density = s_.skyhole_density;
    o.light_density = s_.light_density;
    o.skyholes = s_.skyholes == 1;
    o.lights = s_.light_sources == 1;
    o.repeated = repeated;
    CarveLists lists{&seeds_, &patches_, &region_skyholes_, &lights_};
    const std::size_t seeds_before = seeds_.size();
    const std::size_t patches_before = patches_.size();
    if (auto it = segment_chunks_.find(chunk_key(cx, cz)); it != segment_chunks_.end()) {
      carve_segments(cx, cz, chunk.blocks, plan_.segments, it->second, o, lists, ctx.sysrand);
    }
    const std::vector<int>* joints = nullptr;
    if (auto it = joint_chunks_.find(chunk_key(cx, cz)); it != joint_chunks_.end()) joints = &it->second;
    carve_ellipsoids(cx, cz, chunk.blocks, plan_.joints,
                     joints ? std::span<const int>(*joints) : std::span<const int>(), o, &lights_, ctx.sysrand);
    for (std::size_t k = seeds_before; k < seeds_.size(); ++k) {
      seed_spots_.add(floor_div(seeds_[k].x, 16), floor_div(seeds_[k].z, 16), seeds_base_ + static_cast<int>(k));
    }
    for (std::size_t k = patches_before; k < patches_.size(); ++k) unsized_.push_back(static_cast<int>(k));
    // The new lights go to their chunks, numbered in list order.
    for (const BlockSpot& l : lights_.entries()) {
      light_store_[chunk_key(floor_div(l.x, 16), floor_div(l.z, 16))].push_back({light_count_++, l});
    }
    lights_.clear_entries();
  }

  void before_lighting(JobContext& ctx, RegionBuffer& buf, int rx, int rz, const InMapWindow&) override {
    const PlantSite site{buf, rx, rz};
    merge_skyhole_spots(region_skyholes_, skyhole_spots_, ctx.sysrand);
    seed_spots_.gather(rx, rz, -1, 32, ids_);
    for (int& id : ids_) id -= seeds_base_;
    place_resources(site, seeds_, ids_, ore_records_, ctx.sysrand);
    size_patches(site, patches_, unsized_, ctx.seed);
    dress_region(ctx, buf, rx, rz);
    plant_spot_ids(rx, rz);
    for (int id : plant_ids_) plant(ctx, site, id);
    gather_lights(rx, rz);
    place_lights(site, region_lights_, ids_);
    dig_skyholes(site, skyhole_spots_);
  }

  // Every chunk made starts as fresh stone (fill_fresh sets every block),
  // so the region loop need not clear their blocks first.
  bool fills_blocks() const override { return true; }

  bool has_after_lighting() const override { return true; }
  void after_lighting(JobContext&, RegionBuffer& buf, int rx, int rz, const InMapWindow&) override {
    const PlantSite site{buf, rx, rz};
    for (int id : plant_ids_) {
      const BlockSpot& p = plant_spot(id);
      if (p.block == kPlantBrownMushroom || p.block == kPlantRedMushroom) place_mushroom(site, p.x, p.y, p.z, p.block);
    }
  }

 private:
  static void fill_fresh(std::uint8_t* blocks) {
    for (int c = 0; c < 256; ++c) {
      std::uint8_t* col = blocks + c * 128;
      col[0] = 7;
      col[1] = 10;
      std::memset(col + 2, 1, 125);
      col[127] = 7;
    }
  }

  void place_spawn(JobContext& ctx) {
    if (!plan_.joints.empty()) {
      const Ellipsoid* dry = nullptr;
      for (const Ellipsoid& j : plan_.joints) {
        if (j.water_filled == 0) {
          dry = &j;
          break;
        }
      }
      const Ellipsoid& j = dry ? *dry : plan_.joints.front();
      const int y = j.y - j.radius_y;
      if (dry != nullptr) {
        const Ellipsoid patch = spawn_patch_of(j);
        patches_.push_back(patch);
      }
      ctx.post(kMsgSpawn, 1, j.x);
      ctx.post(kMsgSpawn, 2, y);
      ctx.post(kMsgSpawn, 3, j.z);
    }
    spawn_.spawn_set = false;
    spawn_.min_spawn_y = plan_.low_water_level;
    spawn_.sink = &ctx.sink;
    ctx.post(kMsgTunnelCounterEnd, 0, 0);
  }

  // Chunk lists of the segments (only chunks their tunnel or shell may
  // reach: others would carve nothing and draw nothing) and of the joints,
  // for the chunk columns first_cx..last_cx not listed yet. They are made a
  // band at a time as the x-outer region loop reaches it, since a first
  // segment may cross the whole map and the lists of a whole large map
  // would hold nearly every chunk. A chunk's list is the same whichever
  // band makes it: segments are taken in list order.
  void index_shapes(int first_cx, int last_cx) {
    first_cx = std::max(first_cx, indexed_through_cx_ + 1);
    if (first_cx > last_cx) return;
    indexed_through_cx_ = last_cx;
    for (int id = 0; id < static_cast<int>(plan_.segments.size()); ++id) {
      const TunnelSegment& s = plan_.segments[static_cast<std::size_t>(id)];
      if (s.chunks.x_max < first_cx || s.chunks.x_min > last_cx) continue;
      // Walk the segment's shadow on x and z in steps of 4 blocks and try the
      // chunks around each step: every chunk the quick test accepts lies
      // within its reach of one of them (a long segment's box is mostly far
      // from it).
      const double reach = 1.2 * s.max_radius() + 2.0 + 11.0 + 2.0 + 8.0;
      const double len = std::sqrt(static_cast<double>(s.horizontal_squared()));
      const int steps = static_cast<int>(len / 4.0) + 1;
      const int x_lo = std::max(s.chunks.x_min, first_cx);
      const int x_hi = std::min(s.chunks.x_max, last_cx);
      const auto [k_first, k_last] = steps_near_band(s, steps, reach, x_lo, x_hi);
      for (int k = k_first; k <= k_last; ++k) {
        const double f = static_cast<double>(k) / steps;
        const double px = s.start_x + f * static_cast<double>(s.dx());
        const double pz = s.start_z + f * static_cast<double>(s.dz());
        const int cx0 = std::max(x_lo, static_cast<int>(std::floor((px - reach) / 16.0)));
        const int cx1 = std::min(x_hi, static_cast<int>(std::floor((px + reach) / 16.0)));
        const int cz0 = std::max(s.chunks.z_min, static_cast<int>(std::floor((pz - reach) / 16.0)));
        const int cz1 = std::min(s.chunks.z_max, static_cast<int>(std::floor((pz + reach) / 16.0)));
        for (int cx = cx0; cx <= cx1; ++cx) {
          for (int cz = cz0; cz <= cz1; ++cz) {
            const std::uint64_t key = chunk_key(cx, cz);
            auto it = segment_chunks_.find(key);
            if (it != segment_chunks_.end() && it->second.back() == id) continue;
            if (!segment_may_touch_chunk(s, cx, cz)) continue;
            if (it == segment_chunks_.end()) it = segment_chunks_.emplace(key, std::vector<int>()).first;
            it->second.push_back(id);
          }
        }
      }
    }
    for (int id = 0; id < static_cast<int>(plan_.joints.size()); ++id) {
      const ChunkBox& b = plan_.joints[static_cast<std::size_t>(id)].chunks;
      for (int cx = std::max(b.x_min, first_cx); cx <= std::min(b.x_max, last_cx); ++cx) {
        for (int cz = b.z_min; cz <= b.z_max; ++cz) joint_chunks_[chunk_key(cx, cz)].push_back(id);
      }
    }
  }

  // The steps of a segment's walk (0..steps) whose chunks may lie in columns
  // x_lo..x_hi: a step's chunks lie within `reach` of its x, so a step
  // farther than that (and a block, and one step for rounding) is skipped.
  static std::pair<int, int> steps_near_band(const TunnelSegment& s, int steps, double reach, int x_lo, int x_hi) {
    const double lo = 16.0 * x_lo - reach - 16.0;
    const double hi = 16.0 * (x_hi + 1) + reach + 16.0;
    if (s.dx() == 0) return s.start_x >= lo && s.start_x <= hi ? std::pair{0, steps} : std::pair{1, 0};
    double f0 = (lo - s.start_x) / static_cast<double>(s.dx());
    double f1 = (hi - s.start_x) / static_cast<double>(s.dx());
    if (f0 > f1) std::swap(f0, f1);
    const double last = static_cast<double>(steps);
    const double k0 = std::clamp(std::floor(f0 * steps) - 1, 0.0, last + 1);
    const double k1 = std::clamp(std::ceil(f1 * steps) + 1, -1.0, last);
    return {static_cast<int>(k0), static_cast<int>(k1)};
  }

  // The lights in chunks rx * 32 - 2 .. rx * 32 + 33 (and z) in list order,
  // into region_lights_, with ids_ numbering them.
  void gather_lights(int rx, int rz) {
    gathered_.clear();
    for (int cx = rx * kRegionChunks - 2; cx <= rx * kRegionChunks + 33; ++cx) {
      for (int cz = rz * kRegionChunks - 2; cz <= rz * kRegionChunks + 33; ++cz) {
        auto it = light_store_.find(chunk_key(cx, cz));
        if (it != light_store_.end()) gathered_.insert(gathered_.end(), it->second.begin(), it->second.end());
      }
    }
    std::sort(gathered_.begin(), gathered_.end(),
              [](const StoredLight& a, const StoredLight& b) { return a.index < b.index; });
    region_lights_.clear();
    ids_.clear();
    for (const StoredLight& l : gathered_) {
      ids_.push_back(static_cast<int>(region_lights_.size()));
      region_lights_.push_back(l.spot);
    }
  }

  void dress_region(JobContext& ctx, RegionBuffer& buf, int rx, int rz) {
    // The sized patches by buffer chunk, in list order.
    for (auto& v : patch_chunks_) v.clear();
    const int bx = rx * 32 - 2, bz = rz * 32 - 2;
    for (int id = 0; id < static_cast<int>(patches_.size()); ++id) {
      const Ellipsoid& p = patches_[static_cast<std::size_t>(id)];
      if (p.radius_y == 0) continue;
      const int i0 = std::max(p.chunks.x_min - bx, 0), i1 = std::min(p.chunks.x_max - bx, kBufferChunks - 1);
      const int j0 = std::max(p.chunks.z_min - bz, 0), j1 = std::min(p.chunks.z_max - bz, kBufferChunks - 1);
      for (int i = i0; i <= i1; ++i) {
        for (int j = j0; j <= j1; ++j) patch_chunks_[static_cast<std::size_t>(i * kBufferChunks + j)].push_back(id);
      }
    }
    for (int i = 0; i < kBufferChunks; ++i) {
      for (int j = 0; j < kBufferChunks; ++j) {
        const std::vector<int>& ids = patch_chunks_[static_cast<std::size_t>(i * kBufferChunks + j)];
        if (ids.empty()) continue;
        const std::size_t before = plant_spots_.size();
        dress_chunk(bx + i, bz + j, buf.at(i, j).blocks, patches_, ids, plant_spots_, ctx.sysrand);
        for (std::size_t k = before; k < plant_spots_.size(); ++k) {
          const BlockSpot& p = plant_spots_[k];
          plant_chunks_.add(floor_div(p.x, 16), floor_div(p.z, 16), plant_spots_base_ + static_cast<int>(k));
        }
      }
    }
  }

  const BlockSpot& plant_spot(int id) const { return plant_spots_[static_cast<std::size_t>(id - plant_spots_base_)]; }

  void plant_spot_ids(int rx, int rz) { plant_chunks_.gather(rx, rz, -2, 33, plant_ids_); }

  void plant(JobContext& ctx, const PlantSite& site, int id) {
    const BlockSpot p = plant_spot(id);
    if (get_block(site.buffer, site.rx, site.rz, p.x, p.y, p.z) == 255) return;
    const std::int64_t seed_low = static_cast<std::uint32_t>(ctx.seed_low);
    switch (p.block) {
      case kPlantOak:
        plant_tree(site, p.x, p.y, p.z, ctx.seed + id, &spawn_, false);
        break;
      case kPlantTallGrass: {
        if (s_.tall_grass != 1) break;
        const int v = ctx.sysrand.random(1000);
        if (get_block(site.buffer, site.rx, site.rz, p.x, p.y - 1, p.z) == 2) {
          set_block_data(site.buffer, site.rx, site.rz, p.x, p.y, p.z, 31, v <= 2 ? 0 : v <= 7 ? 2 : 1);
        }
        break;
      }
      case kPlantCactus:
        plant_cactus(site, p.x, p.y, p.z, seed_low + id);
        break;
      case kPlantPine:
        plant_pine(site, p.x, p.y, p.z, seed_low + id);
        break;
      case kPlantSpruce:
        plant_spruce(site, p.x, p.y, p.z, seed_low + id);
        break;
      case kPlantDandelion:
      case kPlantRose: {
        const std::uint8_t here = get_block(site.buffer, site.rx, site.rz, p.x, p.y, p.z);
        if (get_block(site.buffer, site.rx, site.rz, p.x, p.y - 1, p.z) == 2 && (here == 0 || here == 31)) {
          set_block(site.buffer, site.rx, site.rz, p.x, p.y, p.z, p.block == kPlantDandelion ? 37 : 38);
        }
        break;
      }
      default:
        break;  // mushrooms come after lighting
    }
  }

  const TunnelsSettings& s_;
  BorderSettings& border_;
  TunnelPlan plan_;
  std::unordered_map<std::uint64_t, std::vector<int>> segment_chunks_;
  std::unordered_map<std::uint64_t, std::vector<int>> joint_chunks_;
  SpawnSearch spawn_;

  std::vector<ResourceSeed> seeds_;
  std::vector<OreRecord> ore_records_;  // parallel to seeds_
  int seeds_base_ = 0;
  int previous_column_first_seed_ = 0;  // set as an x column begins: then it is the current one's
  ChunkSpots seed_spots_;
  std::vector<Ellipsoid> patches_;
  std::vector<int> unsized_;
  std::vector<std::vector<int>> patch_chunks_ = std::vector<std::vector<int>>(kBufferChunks * kBufferChunks);
  LightList lights_;  // the lights of the chunk being generated
  // Every light of the job by chunk with its place in the job's list.
  struct StoredLight {
    std::int64_t index;
    BlockSpot spot;
  };
  std::unordered_map<std::uint64_t, std::vector<StoredLight>> light_store_;
  std::int64_t light_count_ = 0;
  std::vector<StoredLight> gathered_;
  std::vector<BlockSpot> region_lights_;
  int current_rx_ = std::numeric_limits<int>::min();
  int indexed_through_cx_ = std::numeric_limits<int>::min() / 2;  // chunk lists made up to this column
  std::vector<SkyholeSpot> region_skyholes_;
  std::vector<SkyholeSpot> skyhole_spots_;
  std::vector<BlockSpot> plant_spots_;
  int plant_spots_base_ = 0;
  int previous_column_first_spot_ = 0;
  ChunkSpots plant_chunks_;
  std::vector<int> plant_ids_;
  std::vector<int> ids_;
};

}  // namespace

std::unique_ptr<WorldWorker> make_tunnels_worker(const TunnelsSettings& settings, BorderSettings& border) {
  return std::make_unique<TunnelsWorker>(settings, border);
}

}  // namespace ardoven

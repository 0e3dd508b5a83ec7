/*
 * Dresses a carved tunnel region in separate passes: it thins skyhole spots, grows ore and
 * pumpkins, fits floor patches to the open space, turns them into ground and plant spots, sets
 * lights, digs skyholes and adds mushrooms. Passes taking a PlantSite address the region buffer in
 * world coordinates, while dress_chunk edits one chunk's block array. What must carry over from
 * one region to the next lives in the caller's lists: ore records, patches and skyhole marks. A
 * patch needs its radii from size_patches before dress_chunk can use it. Several passes draw from
 * a shared generator or read blocks set a moment before, so the order of ids and draws shapes the
 * result.
 */
#include "worlds/tunnels/tunnel_dressing.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "job/block_sets.h"
#include "job/region_buffer.h"
#include "worlds/tunnels/tunnel_carving.h"
#include "worlds/tunnels/tunnel_geometry.h"

namespace ardoven {

namespace {

// Outside the buffer this gives 255, which matches no block id tested for here, so tests for stone
// or air fail there.
std::uint8_t get(PlantSite s, int x, int y, int z) { return get_block(s.buffer, s.rx, s.rz, x, y, z); }
void put(PlantSite s, int x, int y, int z, std::uint8_t id) { set_block(s.buffer, s.rx, s.rz, x, y, z, id); }

// Each coordinate goes through uint32 first, otherwise a negative bz would sign-extend over the
// half that holds bx. For (-1, 0) the key is 0xFFFFFFFF00000000.
std::uint64_t bucket_key(int bx, int bz) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(bx)) << 32) | static_cast<std::uint32_t>(bz);
}

}  // namespace

void merge_skyhole_spots(std::vector<SkyholeSpot>& region_spots, std::vector<SkyholeSpot>& job_spots,
                         SystemRandom& rng) {
  const std::size_t n = region_spots.size();
  for (std::size_t u = 0; u < n; ++u) {
    // The mark is tested again on each step because the loop body may drop spot u itself; a
    // dropped spot must not remove further ones.
    for (std::size_t v = u + 1; v < n && region_spots[u].mark != kSkyholeDropped; ++v) {
      SkyholeSpot& a = region_spots[u];
      SkyholeSpot& b = region_spots[v];
      if (b.mark == kSkyholeDropped) continue;
      if (std::abs(b.x - a.x) > 7 || std::abs(b.z - a.z) > 7) continue;
      // A number is drawn only for a pair of live spots within 7 blocks on both axes, so the count
      // of draws depends on the spots.
      if (rng.random() < 0.5) {
        a.mark = kSkyholeDropped;
      } else {
        b.mark = kSkyholeDropped;
      }
    }
  }
  if (!job_spots.empty()) {
    // Unmarked job-wide spots by 8 x 8 buckets: a spot within 7 on both axes
    // lies in one of the 3 x 3 buckets around.
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> buckets;
    for (std::size_t k = 0; k < job_spots.size(); ++k) {
      if (job_spots[k].mark == kSkyholeDropped) continue;
      // floor_div keeps buckets 8 wide across zero: x = -1 falls in bucket -1, not in bucket 0
      // with x = 1.
      buckets[bucket_key(floor_div(job_spots[k].x, 8), floor_div(job_spots[k].z, 8))].push_back(k);
    }
    for (SkyholeSpot& r : region_spots) {
      if (r.mark == kSkyholeDropped) continue;
      const int bx = floor_div(r.x, 8), bz = floor_div(r.z, 8);
      bool near = false;
      for (int i = bx - 1; i <= bx + 1 && !near; ++i) {
        for (int j = bz - 1; j <= bz + 1 && !near; ++j) {
          auto it = buckets.find(bucket_key(i, j));
          if (it == buckets.end()) continue;
          for (std::size_t k : it->second) {
            if (std::abs(job_spots[k].x - r.x) <= 7 && std::abs(job_spots[k].z - r.z) <= 7) near = true;
          }
        }
      }
      if (near) r.mark = kSkyholeDropped;
    }
  }
  // Survivors are appended only after all comparisons, so the indices held in the buckets stay
  // valid and region spots are not tested against each other twice.
  for (const SkyholeSpot& r : region_spots) {
    if (r.mark != kSkyholeDropped) job_spots.push_back(r);
  }
  region_spots.clear();
}

namespace {

int ore_count(std::uint8_t block) {
  switch (block) {
    case 14:
    case 15:
      return 25;
    case 16:
      return 100;
    case 21:
    case 56:
      return 15;
    default:
      return 20;  // redstone ore, 73 and 74
  }
}

// Chunk c against region r of 32 chunks, both ends inclusive. With lo = -1 and hi = 32 it also
// accepts one chunk beyond each edge: for r = 1, chunks 31 to 64.
bool chunk_in(int c, int r, int lo, int hi) { return c >= r * 32 + lo && c <= r * 32 + hi; }

}  // namespace

void place_resources(PlantSite site, const std::vector<ResourceSeed>& seeds, std::span<const int> ids,
                     std::vector<OreRecord>& records, SystemRandom& rng) {
  if (records.size() < seeds.size()) records.resize(seeds.size());
  // Offsets by direction number; entry 0 is the seed itself and is skipped. The number d is also
  // handed to grow_block_cluster, so the order here must agree with the directions used there.
  static constexpr int kNx[7] = {0, 0, 0, -1, 1, 0, 0};
  static constexpr int kNy[7] = {0, 1, -1, 0, 0, 0, 0};
  static constexpr int kNz[7] = {0, 0, 0, 0, 0, 1, -1};
  ClusterLog log;
  for (int id : ids) {
    const ResourceSeed& seed = seeds[static_cast<std::size_t>(id)];
    const int cx = floor_div(seed.x, 16), cz = floor_div(seed.z, 16);
    if (!chunk_in(cx, site.rx, -1, 32) || !chunk_in(cz, site.rz, -1, 32)) continue;
    const bool stone = get(site, seed.x, seed.y, seed.z) == 1;
    if (seed.block == 86) {
      // Pumpkins have no record to share between regions, so only the region that contains the
      // seed's chunk grows them.
      if (!stone || !chunk_in(cx, site.rx, 0, 31) || !chunk_in(cz, site.rz, 0, 31)) continue;
      // The patch gets its own generator seeded from the position, leaving the shared rng
      // untouched. The sum wraps in unsigned arithmetic and is then read as a signed 32-bit value;
      // (1, 2, 3) gives 1234 + 4934 + 10401 = 16569.
      const std::uint32_t s = static_cast<std::uint32_t>(seed.x) * 1234u + static_cast<std::uint32_t>(seed.y) * 2467u +
                              static_cast<std::uint32_t>(seed.z) * 3467u;
      Rnd rnd(static_cast<std::int64_t>(static_cast<std::int32_t>(s)));
      const int size = rnd.NextInt(10);
      pumpkin_patch(site, seed.x, seed.y, seed.z, size, rnd);
      continue;
    }
    OreRecord& record = records[static_cast<std::size_t>(id)];
    // The growth below runs even when a record exists, and its writes are then taken back. It is
    // handed the shared rng, so skipping it could shift later draws.
    const bool recording = !record.recorded;
    log.clear();
    if (stone) {
      for (int d = 1; d <= 6; ++d) {
        if (get(site, seed.x + kNx[d], seed.y + kNy[d], seed.z + kNz[d]) != 1) continue;
        grow_block_cluster(site, rng, d, 1, seed.block, ore_count(seed.block), seed.x, seed.y, seed.z, &log);
      }
    }
    if (recording) {
      // Set even if the seed is not in stone or is a repeated one. The record then stays empty,
      // and no later region places ore for that seed.
      record.recorded = true;
      if (stone && !seed.repeated) record.cells = log;
    }
    // The growths of this region are taken back and the recorded cluster set
    // instead, so every region holding a part of it agrees.
    undo_cluster_writes(site, log);
    // Only cells that are still stone here take the ore, so carved space stays open and cells
    // outside the buffer are passed over.
    for (const ClusterWrite& w : record.cells) {
      if (get(site, w.x, w.y, w.z) == 1) put(site, w.x, w.y, w.z, seed.block);
    }
  }
}

void pumpkin_patch(PlantSite site, int x, int y, int z, int size, Rnd& rnd) {
  // At least 3, so that the bound a - 2 below is never less than 1. For size 9, hx and hz fall in
  // 3..9 and hy in 3..17. The four draws must keep their order for a seed to give the same patch.
  const int a = std::max(size, 3);
  const int hx = rnd.NextInt(a - 2) + 3;
  const int g = rnd.NextInt(a - 2);
  const int h = rnd.NextInt(a);
  const int hy = g + h + 3;
  const int hz = rnd.NextInt(a - 2) + 3;
  for (int px = x - hx; px <= x + hx; ++px) {
    for (int pz = z - hz; pz <= z + hz; ++pz) {
      bool found = false;
      // Scans each column downwards: the first stone met after some air counts as the floor. The
      // column ends there whether or not the 5% draw succeeds, so it holds at most one pumpkin.
      for (int py = y + hy; py >= y - hy; --py) {
        const std::uint8_t b = get(site, px, py, pz);
        if (b == 0) {
          found = true;
          continue;
        }
        if (b != 1 || !found) continue;
        if (rnd.NextDouble() < 0.05) {
          // Indices are the pumpkin's data values: 0 faces +z, 1 faces -x, 2 faces -z and 3 faces
          // +x. A side is allowed when the block there is air.
          bool facing[4] = {false, false, false, false};
          if (get(site, px, py + 1, pz + 1) == 0) facing[0] = true;
          if (get(site, px, py + 1, pz - 1) == 0) facing[2] = true;
          if (get(site, px + 1, py + 1, pz) == 0) facing[3] = true;
          if (get(site, px - 1, py + 1, pz) == 0) facing[1] = true;
          // With every side blocked all four are allowed; otherwise the redraw loop below would
          // never end.
          if (!facing[0] && !facing[1] && !facing[2] && !facing[3])
            facing[0] = facing[1] = facing[2] = facing[3] = true;
          int k;
          do {
            k = rnd.NextInt(4);
          } while (!facing[k]);
          set_block_data(site.buffer, site.rx, site.rz, px, py + 1, pz, 86, k);
        }
        break;
      }
    }
  }
}

// Starts each patch from drawn radii and cuts them back where straight lines from its centre run
// into stone. A patch cut too small stays in `unsized` unchanged, so another region can try it
// again.
void size_patches(PlantSite site, std::vector<Ellipsoid>& patches, std::vector<int>& unsized, std::int64_t map_seed) {
  Rnd rnd(0);
  std::int32_t carry = 0;
  std::vector<int> still;
  for (int id : unsized) {
    Ellipsoid& p = patches[static_cast<std::size_t>(id)];
    // Reseeded for each patch from the map seed plus a value left by the patch before it, so a
    // patch's size depends on which ids precede it in this call.
    rnd.SetSeed(map_seed + carry);
    int fx, fz, h;
    if (p.fill_block == kPatchGravel) {
      fx = 5, fz = 5, h = 3;
    } else {
      // With d = 20, fx and fz lie in 10..29 and h in 2..7 after the division, with 2 raised to 3.
      const int d = rnd.NextInt(21);
      fx = rnd.NextInt(d) + 10;
      h = (rnd.NextInt(d) + 10) / 4;
      fz = rnd.NextInt(d) + 10;
      h = std::max(h, 3);
    }
    auto stone = [&](int x, int y, int z) { return get(site, x, y, z) == 1 ? 1 : 0; };
    int y = p.y;
    int n = 0;
    for (int yy = y + 1; yy <= y + 2 * h - 2; ++yy) n += stone(p.x, yy, p.z);
    // Up to 3 stone cells are tolerated. With h = 5 the loop tests 8 cells; if 5 are stone, h
    // becomes (10 - 5 + 3) / 2 = 4.
    if (n > 3) h = (2 * h - n + 3) / 2;
    // The centre rises with h so that centre minus radius stays at p.y - 2. The horizontal lines
    // below run at this new height.
    y = y + h - 2;
    n = 0;
    for (int x = p.x; x >= p.x - fx; --x) n += stone(x, y, p.z);
    // With fx = 12 and 5 stone cells on the line, fx becomes 10. The opposite side is then
    // measured with the reduced radius, so one radius fits both sides.
    if (n > 3) fx -= n - 3;
    n = 0;
    for (int x = p.x; x <= p.x + fx; ++x) n += stone(x, y, p.z);
    if (n > 3) fx -= n - 3;
    n = 0;
    for (int z = p.z; z >= p.z - fz; --z) n += stone(p.x, y, z);
    if (n > 3) fz -= n - 3;
    n = 0;
    for (int z = p.z; z <= p.z + fz; ++z) n += stone(p.x, y, z);
    if (n > 3) fz -= n - 3;
    // Seeds the next patch only if this one fails; a success replaces it below. It is the stone
    // count of the +z line alone.
    carry = n;
    // Gravel starts exactly at these limits, so any cut leaves it unsized.
    if (fx < 5 || h < 3 || fz < 5) {
      still.push_back(id);
      continue;
    }
    p.y = y;
    p.radius_x = fx;
    p.radius_z = fz;
    p.radius_y = h;
    // Computed last, since it takes the patch with its new centre and radii.
    p.chunks = sphere_chunk_box(p);
    carry = floor_div(p.x + fx, 16) + 1;
  }
  unsized = std::move(still);
}

// Coordinates above zero are shifted down by one before the remainder, so the accepted columns are
// 6..508 in region 0 and -507..-5 in region -1.
bool passes_region_edge_test(int x, int z) {
  auto r = [](int v) {
    const int w = v > 0 ? v - 1 : v;
    return std::abs(w % 512);
  };
  const int rx = r(x), rz = r(z);
  return rx >= 5 && rx <= 507 && rz >= 5 && rz <= 507;
}

namespace {

// Blocks no patch replaces with its ground: air, water, snow layer, clay and pumpkin. The two
// lists below add grass and dirt, then gravel, so where patches overlap grass and dirt win over
// gravel, and gravel over sand, in either order.
bool soft(std::uint8_t b) { return b == 0 || b == 9 || b == 78 || b == 82 || b == 86; }
bool spared_by_gravel(std::uint8_t b) { return soft(b) || b == 2 || b == 3; }
bool spared_by_sand(std::uint8_t b) { return spared_by_gravel(b) || b == 13; }

}  // namespace

void dress_chunk(int cx, int cz, std::uint8_t* blocks, const std::vector<Ellipsoid>& patches, std::span<const int> ids,
                 std::vector<BlockSpot>& plant_spots, SystemRandom& rng) {
  auto at = [&](int x, int y, int z) -> std::uint8_t& { return blocks[block_index(x, y, z)]; };
  // The test of y comes first, so the top layer never reads past its column.
  auto above_air = [&](int x, int y, int z) { return y < 127 && at(x, y + 1, z) == 0; };
  for (int id : ids) {
    const Ellipsoid& p = patches[static_cast<std::size_t>(id)];
    const std::uint8_t kind = p.fill_block;
    // Sets ground only, without plants. A kind not named here is treated as sand, whereas
    // column_cell treats it as snow, so a new kind needs a case in both.
    auto row_cell = [&](int, int x, int y, int z) {
      std::uint8_t& b = at(x, y, z);
      switch (kind) {
        case kPatchGrass:
        case kPatchSnow:
          if (!soft(b)) b = above_air(x, y, z) ? 2 : 3;
          break;
        case kPatchGravel:
          if (!spared_by_gravel(b)) b = 13;
          break;
        default:
          if (!spared_by_sand(b)) b = 12;
          break;
      }
    };
    auto column_cell = [&](int x, int y, int z) {
      std::uint8_t& b = at(x, y, z);
      const int wx = 16 * cx + x, wz = 16 * cz + z;
      switch (kind) {
        case kPatchGrass:
          if (soft(b)) break;
          if (!above_air(x, y, z)) {
            b = 3;
            break;
          }
          b = 2;
          // The number is drawn before the edge test, so a spot refused near an edge still uses it
          // and goes on to the small plants. Elsewhere 6% of cells get an oak and 0.94 * 0.2 =
          // 18.8% a small plant.
          if (rng.random() < 0.06 && passes_region_edge_test(wx, wz)) {
            plant_spots.push_back({wx, y + 1, wz, kPlantOak});
          } else if (rng.random() < 0.2) {
            std::uint8_t k = kPlantTallGrass;
            if (rng.random() < 0.12) k = rng.random() < 0.5 ? kPlantDandelion : kPlantRose;
            plant_spots.push_back({wx, y + 1, wz, k});
          }
          break;
        case kPatchGravel:
          if (spared_by_gravel(b)) break;
          b = 13;
          if (above_air(x, y, z) && rng.random() < 0.07) {
            plant_spots.push_back({wx, y + 1, wz, rng.random() < 0.5 ? kPlantBrownMushroom : kPlantRedMushroom});
          }
          break;
        case kPatchSand: {
          if (spared_by_sand(b)) break;
          // Sand falls when nothing is under it, so a cell above air becomes sandstone and gets no
          // cactus. The lowest two layers count as supported.
          const std::uint8_t w = y < 2 ? 12 : at(x, y - 1, z);
          b = w != 0 ? 12 : 24;
          if (above_air(x, y, z) && rng.random() < 0.03 && w != 0) plant_spots.push_back({wx, y + 1, wz, kPlantCactus});
          break;
        }
        default:  // snow
          // above_air also guarantees that y + 1 is inside the column for the snow layer written
          // there.
          if (!soft(b) && b != 79 && above_air(x, y, z)) {
            b = 2;
            at(x, y + 1, z) = 78;
            if (rng.random() < 0.08 && passes_region_edge_test(wx, wz)) {
              plant_spots.push_back({wx, y + 1, wz, rng.random() < 0.5 ? kPlantPine : kPlantSpruce});
            }
          } else if (b == 9 && above_air(x, y, z)) {
            b = 79;
          } else if (!soft(b)) {
            b = 3;
          }
          break;
      }
    };
    walk_ellipsoid(cx, cz, p, row_cell, column_cell, [](int, int, int) {});
  }
}

// Any id not listed counts as support, so a new block that cannot hold a light must be added here.
bool is_light_support(std::uint8_t id) {
  switch (id) {
    case 0:
    case 8:
    case 9:
    case 13:
    case 17:
    case 18:
    case 20:
    case 31:
    case 39:
    case 40:
    case 78:
    case 79:
      return false;
    default:
      return true;
  }
}

// Lights are written as the loop goes, so of two equal ones that touch, even diagonally, the
// earlier id wins. Lights of different kinds do not exclude each other.
void place_lights(PlantSite site, const std::vector<BlockSpot>& lights, std::span<const int> ids) {
  static constexpr int kSix[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
  for (int id : lights.empty() ? std::span<const int>() : ids) {
    const BlockSpot& e = lights[static_cast<std::size_t>(id)];
    const std::uint8_t l = e.block;
    bool rejected = false, supported = false;
    for (const auto& d : kSix) {
      const std::uint8_t b = get(site, e.x + d[0], e.y + d[1], e.z + d[2]);
      if (b == l) {
        rejected = true;
        break;
      }
      if (is_light_support(b)) supported = true;
    }
    if (rejected || !supported) continue;
    // Widens the equal-light test to all 27 cells, corners included. A cactus matters only at the
    // same height and straight along x or z.
    for (int x = e.x - 1; x <= e.x + 1 && !rejected; ++x) {
      for (int y = e.y - 1; y <= e.y + 1 && !rejected; ++y) {
        for (int z = e.z - 1; z <= e.z + 1 && !rejected; ++z) {
          const std::uint8_t b = get(site, x, y, z);
          if (b == l || (b == 81 && y == e.y && (x == e.x || z == e.z))) rejected = true;
        }
      }
    }
    if (rejected) continue;
    // Only air or water gives way to a light.
    const std::uint8_t here = get(site, e.x, e.y, e.z);
    if (here == 0 || here == 8 || here == 9) put(site, e.x, e.y, e.z, l);
  }
}

void dig_skyholes(PlantSite site, std::vector<SkyholeSpot>& spots) {
  const int x0 = site.rx * 512, z0 = site.rz * 512;
  // Layer 0 stands for the whole column: 255 there means the column is outside the buffer.
  auto in_buffer = [&](int x, int z) { return get(site, x, 0, z) != 255; };
  for (SkyholeSpot& s : spots) {
    if (s.mark == kSkyholeDropped) continue;
    if (s.x < x0 - 10 || s.x > x0 + 522 || s.z < z0 - 10 || s.z > z0 + 522) continue;
    bool ok = true;
    // The 7 x 7 columns around the spot must be solid roof or lava 10 from 119 up. Lava 11, which
    // this function writes, fails. After a dug hole a spot 9 blocks away along x meets its bedrock
    // rim and can pass, while one 8 away meets its lava and is dropped.
    for (int x = s.x - 3; x <= s.x + 3 && ok; ++x) {
      for (int z = s.z - 3; z <= s.z + 3 && ok; ++z) {
        if (!in_buffer(x, z)) continue;
        for (int y = 119; y <= 127; ++y) {
          const std::uint8_t b = get(site, x, y, z);
          if (b != 1 && b != 7 && b != 10 && b != 20) {
            ok = false;
            break;
          }
        }
      }
    }
    if (!ok) {
      s.mark = kSkyholeDropped;
      continue;
    }
    for (int x = s.x - 6; x <= s.x + 6; ++x) {
      for (int z = s.z - 6; z <= s.z + 6; ++z) {
        if (!in_buffer(x, z)) continue;
        if (x == s.x && z == s.z) {
          // Forces stone on top so that the glass loop makes at least one pane whatever was there.
          // Glass replaces the stone below it, then blocks are cleared until a transparent one
          // opens the shaft; y = 0 is never changed.
          put(site, x, 127, z, 1);
          int y = 127;
          while (get(site, x, y, z) == 1 && y > 0) {
            put(site, x, y, z, 20);
            --y;
          }
          while (!transparent_blocks.contains(get(site, x, y, z)) && y > 0) {
            put(site, x, y, z, 0);
            --y;
          }
          continue;
        }
        // The outer ring at distance 6 and layer 122 are bedrock and hold in the 11 x 11 lava
        // pool, 5 deep.
        const bool rim = std::abs(x - s.x) == 6 || std::abs(z - s.z) == 6;
        std::uint8_t b = rim ? 7 : 11;
        // Lava of an overlapping pool is kept, so no rim is built through it. This must be read
        // before the column is written.
        if (get(site, x, 127, z) == 11) b = 11;
        for (int y = 123; y <= 127; ++y) put(site, x, y, z, b);
        put(site, x, 122, z, 7);
      }
    }
  }
}

void place_mushroom(PlantSite site, int x, int y, int z, std::uint8_t kind) {
  BlockRef r;
  if (!inside_y(y) || !locate(site.buffer, site.rx, site.rz, x, z, r)) return;
  const int i = r.index + y;
  // Both light values must be below 12, so the light arrays have to be filled before this call.
  if (r.chunk->sky_light_at(i) >= 12 || r.chunk->block_light_at(i) >= 12 || r.chunk->blocks[i] != 0) return;
  if (kind == kPlantBrownMushroom) {
    r.chunk->blocks[i] = 39;
    // A brown mushroom gives off light level 1, so a fully dark cell is raised to it; brighter
    // values are left alone.
    if (r.chunk->block_light_at(i) == 0) r.chunk->set_block_light(i, 1);
  } else {
    r.chunk->blocks[i] = 40;
  }
}

}  // namespace ardoven

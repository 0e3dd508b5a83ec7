/*
 * Stores the feature spots found while chunks are filled and later turns them into plants,
 * spawners, fire, lamps and skyholes; it also draws the coal veins. Spots are bucketed by region
 * and numbered as they are added. For each region, the ones inside its buffer are selected, put
 * back in number order and passed to run_feature_step(). The number also goes into the seed of a
 * plant, so the order in which spots are added is part of the generated world.
 */
#include "worlds/biospheres/biospheres_features.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "format/entities.h"

namespace ardoven {

namespace {

constexpr std::uint8_t kAir = 0;
constexpr std::uint8_t kStone = 1;
constexpr std::uint8_t kGrass = 2;
constexpr std::uint8_t kLog = 17;
constexpr std::uint8_t kGlass = 20;
constexpr std::uint8_t kTallGrass = 31;
constexpr std::uint8_t kDeadBush = 32;
constexpr std::uint8_t kFire = 51;
constexpr std::uint8_t kSpawner = 52;
constexpr std::uint8_t kIce = 79;
constexpr std::uint8_t kCactus = 81;
constexpr std::uint8_t kNetherrack = 87;
constexpr std::uint8_t kGlowstone = 89;
constexpr std::int16_t kNetherSpawnerDelay = 100;

}  // namespace

// Goes from block to chunk to region, rounding down each time, so block -1 belongs to chunk -1 and
// region -1, not to region 0.
void FeatureStore::add(const BioFeatureSpot& spot) {
  const int bx = floor_div(floor_div(spot.x, 16), kRegionChunks);
  const int bz = floor_div(floor_div(spot.z, 16), kRegionChunks);
  buckets_[key(bx, bz)].push_back({total_++, spot.x, spot.z, static_cast<std::int16_t>(spot.y), spot.kind});
}

// Picks the spots whose chunk lies in the region's buffer, margin included. A spot near a region
// edge is therefore selected for more than one region, and the store is left unchanged.
void FeatureStore::select(int rx, int rz, std::vector<Entry>& out) const {
  out.clear();
  const int lo_x = rx * kRegionChunks - kBufferMargin, hi_x = lo_x + kBufferChunks - 1;
  const int lo_z = rz * kRegionChunks - kBufferMargin, hi_z = lo_z + kBufferChunks - 1;
  for (int bx = rx - 1; bx <= rx + 1; ++bx) {
    for (int bz = rz - 1; bz <= rz + 1; ++bz) {
      const auto it = buckets_.find(key(bx, bz));
      if (it == buckets_.end()) continue;
      for (const Entry& e : it->second) {
        const int cx = floor_div(e.x, 16), cz = floor_div(e.z, 16);
        if (cx >= lo_x && cx <= hi_x && cz >= lo_z && cz <= hi_z) out.push_back(e);
      }
    }
  }
  // The buckets are visited by region, so the order of adding is restored here. It matters because
  // a feature tests the blocks that earlier ones have written.
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.n < b.n; });
}

// The upper 32 bits of a key hold the region's x. Column rx - 1 must stay, as select() still looks
// there: for rx = 5, columns up to 3 go and 4 is kept.
void FeatureStore::release_before(int rx) {
  std::erase_if(buckets_, [rx](const auto& kv) { return static_cast<int>(kv.first >> 32) < rx - 1; });
}

// Writes nothing and returns false when the position is outside the world's height or the buffer.
// The block and its tile entity are added together, because the mob is named only in the tile
// entity.
bool place_nether_spawner(RegionBuffer& buf, int rx, int rz, bool with_pig_zombies, int x, int y, int z) {
  BlockRef r;
  if (!inside_y(y) || !locate(buf, rx, rz, x, z, r)) return false;
  r.chunk->blocks[r.index + y] = kSpawner;
  r.chunk->tile_entities.push_back(TileEntity{
      "MobSpawner", x, y, z, MobSpawnerTileEntityData{with_pig_zombies ? "PigZombie" : "Ghast", kNetherSpawnerDelay}});
  return true;
}

// Searches upwards from y for the first shell or glass block and turns the column from there to
// the top into glass. With the shell at 90, rows 90 to 127 become glass; if nothing is found, the
// column stays as it is.
void make_skyhole(RegionBuffer& buf, int rx, int rz, const BiospheresSettings& s, int x, int y, int z) {
  for (int yy = std::max(y, 0); yy <= 127; ++yy) {
    const std::uint8_t id = get_block(buf, rx, rz, x, yy, z);
    if (id == s.outer_block || id == kGlass) {
      for (int g = 127; g >= yy; --g) set_block(buf, rx, rz, x, g, z, kGlass);
      return;
    }
  }
}

namespace {

// sin(i * pi / t) for the vein's steps, made once per size with the same
// arithmetic as a direct call.
const std::vector<long double>& step_sines(int size) {
  // One set per thread, so no locking is needed. The returned reference holds until a call with a
  // larger size, which may move the tables.
  static thread_local std::vector<std::vector<long double>> tables;
  if (tables.size() <= static_cast<std::size_t>(size)) tables.resize(static_cast<std::size_t>(size) + 1);
  std::vector<long double>& table = tables[static_cast<std::size_t>(size)];
  if (table.empty()) {
    const long double pi = std::numbers::pi_v<long double>;
    // For size 16, entry 0 is 0, entry 8 is 1 and entry 16 is practically 0, which makes a vein
    // thickest in the middle.
    for (int i = 0; i <= size; ++i) table.push_back(std::sin(static_cast<long double>(i) * pi / size));
  }
  return table;
}

}  // namespace

// Strings size + 1 spheres along a slanted line and replaces the stone inside them. The line is
// centred 8 blocks beyond x and z; at size 16 the reach is at most 2, so its ends are at most 4
// blocks apart on each of these axes.
void coal_vein(RegionBuffer& buf, int rx, int rz, SystemRandom& rnd, int x, int y, int z, std::uint8_t id, int size) {
  const long double pi = std::numbers::pi_v<long double>;
  const long double t = size;
  const long double angle = static_cast<long double>(rnd.random()) * pi;
  // The sine serves both axes.
  const long double reach = std::sin(angle) * t / 8;
  const long double x1 = x + 8 + reach, x2 = x + 8 - reach;
  const long double z1 = z + 8 + reach, z2 = z + 8 - reach;
  const long double y1 = y + rnd.random(3) + 2;
  const long double y2 = y + rnd.random(3) + 2;
  const std::vector<long double>& sines = step_sines(size);
  for (int i = 0; i <= size; ++i) {
    const long double f = static_cast<long double>(i) / t;
    const long double cx = x1 + f * (x2 - x1), cy = y1 + f * (y2 - y1), cz = z1 + f * (z2 - z1);
    // Drawn before any cell is tested, so a vein uses the same number of draws wherever it lies:
    // 20 for size 16, one for the angle, two for the heights and 17 here.
    const long double r = static_cast<long double>(rnd.random()) * t / 16;
    // This is a diameter. At size 16 it stays between 1 and 3 in the middle and between 1 and 2 at
    // the ends, so half is never zero in the divisions below.
    const long double d = (sines[static_cast<std::size_t>(i)] + 1) * r + 1;
    const long double half = d / 2;
    const auto bx0 = static_cast<int>(cx - half), bx1 = static_cast<int>(cx + half);
    // The limits 1 and 126 keep the lowest and highest rows of the world out of the vein.
    const auto by0 = std::max(static_cast<int>(cy - half), 1), by1 = std::min(static_cast<int>(cy + half), 126);
    const auto bz0 = static_cast<int>(cz - half), bz1 = static_cast<int>(cz + half);
    // Each cell is tested on its own and only stone changes, so the cells may
    // be visited column by column.
    for (int bx = bx0; bx <= bx1; ++bx) {
      // Measures from the centre of the cell, in units of the radius, so 1 or more means outside.
      // Testing x alone first skips whole slices.
      const long double nx = (bx + 0.5L - cx) / half;
      if (nx * nx >= 1) continue;
      for (int bz = bz0; bz <= bz1; ++bz) {
        BlockRef ref;
        if (!locate(buf, rx, rz, bx, bz, ref)) continue;
        // The blocks of a column lie next to each other by height, so one locate() serves all its
        // rows.
        std::uint8_t* column = ref.chunk->blocks + ref.index;
        const long double nz = (bz + 0.5L - cz) / half;
        for (int by = by0; by <= by1; ++by) {
          const long double ny = (by + 0.5L - cy) / half;
          if (nx * nx + ny * ny >= 1 || nx * nx + ny * ny + nz * nz >= 1) continue;
          if (column[by] == kStone) column[by] = id;
        }
      }
    }
  }
}

namespace {

// A single write of a plant that keeps the shell whole.
void plant_block(const PlantSite& site, int x, int y, int z, std::uint8_t id, int data) {
  // kept_block is the spheres' outer block, so a plant that reaches the shell cannot make a hole
  // in it.
  if (get_block(site.buffer, site.rx, site.rz, x, y, z) == site.kept_block) return;
  set_block_data(site.buffer, site.rx, site.rz, x, y, z, id, data);
}

}  // namespace

// Expects the entries in the order select() gives them. The tests below look at the blocks as they
// are now, including what earlier entries have grown.
void run_feature_step(RegionBuffer& buf, int rx, int rz, const BiospheresSettings& s, std::int64_t seed,
                      const std::vector<FeatureStore::Entry>& entries, SpawnSearch& spawn) {
  const PlantSite plants{buf, rx, rz, s.outer_block};
  auto get = [&](int x, int y, int z) { return get_block(buf, rx, rz, x, y, z); };
  for (const FeatureStore::Entry& e : entries) {
    const int x = e.x, y = e.y, z = e.z;
    // Added as unsigned so that a large seed wraps around instead of overflowing. The number stays
    // with the spot, so a tree on a region edge gets the same seed in each region that draws it.
    const auto plant_seed = static_cast<std::int64_t>(static_cast<std::uint64_t>(seed) + e.n);
    switch (e.kind) {
      case kOakSpot:
        plant_tree(plants, x, y, z, plant_seed, &spawn, false);
        break;
      case kBigTreeSpot:
        plant_big_tree(plants, x, y, z, plant_seed, &spawn);
        break;
      case kBirchSpot:
        plant_tree(plants, x, y, z, plant_seed, &spawn, true);
        break;
      case kPineSpot:
        plant_pine(plants, x, y, z, plant_seed);
        break;
      case kSpruceSpot:
        plant_spruce(plants, x, y, z, plant_seed);
        break;
      case kCactusSpot:
        plant_cactus(plants, x, y, z, plant_seed);
        break;
      case kGrassSpot:
        // Grass needs a grass block below and air at the spot, so it is left out where an earlier
        // tree already stands. The last argument selects the kind of tall grass.
        if (get(x, y - 1, z) == kGrass && get(x, y, z) == kAir) plant_block(plants, x, y, z, kTallGrass, 1);
        break;
      case kDeadShrubSpot:
        if (get(x, y - 1, z) == kGrass && get(x, y, z) == kAir) plant_block(plants, x, y, z, kTallGrass, 0);
        break;
      case kFernSpot:
        if (get(x, y - 1, z) == kGrass) plant_block(plants, x, y, z, kTallGrass, 2);
        break;
      case kDeadBushSpot:
        if (get(x, y, z) != s.outer_block) plant_block(plants, x, y, z, kDeadBush, 0);
        break;
      case kPigZombieSpawnerSpot:
      case kGhastSpawnerSpot:
        // The spawner replaces the netherrack two below the spot: for y = 60 that is block 58,
        // with block 59 left above it.
        if (get(x, y - 2, z) == kNetherrack) {
          place_nether_spawner(buf, rx, rz, e.kind == kPigZombieSpawnerSpot, x, y - 2, z);
        }
        break;
      case kFireSpot:
        if (get(x, y - 1, z) == kNetherrack) plant_block(plants, x, y, z, kFire, 15);
        break;
      case kLampSpot: {
        const std::uint8_t here = get(x, y, z), below = get(x, y - 1, z);
        // A lamp needs something other than air, ice or netherrack below it, and must not replace
        // the shell, a log or a cactus. The shell is tested here because set_block() is called
        // directly, without plant_block().
        if (here != s.outer_block && here != kLog && here != kCactus && below != kAir && below != kIce &&
            below != kNetherrack) {
          set_block(buf, rx, rz, x, y, z, kGlowstone);
        }
        break;
      }
      case kSkyholeSpot:
        make_skyhole(buf, rx, rz, s, x, y, z);
        break;
      default:
        break;
    }
  }
}

}  // namespace ardoven

/*
 * Turns a chunk's generated terrain into lists of tree and plant spots and puts snow and ice on
 * cold columns. make_forest_chunk fills the blocks and the column data, which find and
 * cover_cold_columns then read. find writes nothing into the blocks; it must see them before any
 * planting or snow, because it takes the highest non-air block of a column as its ground. Which
 * spots come out rests on a fixed sequence of random draws per chunk, so adding, dropping or
 * moving a draw changes the maps of existing seeds.
 */
#include "worlds/forest/forest_spots.h"

#include <cstdlib>
#include <limits>

#include "job/block_sets.h"
#include "job/region_buffer.h"
#include "terrain/biome.h"
#include "terrain/chunk_provider.h"

namespace ardoven {

namespace {

constexpr std::uint8_t kAir = 0;
constexpr std::uint8_t kGrass = 2;
constexpr std::uint8_t kStillWater = 9;
constexpr std::uint8_t kSand = 12;
constexpr std::uint8_t kTallGrass = 31;
constexpr std::uint8_t kDeadBush = 32;
constexpr std::uint8_t kDandelion = 37;
constexpr std::uint8_t kRose = 38;
constexpr std::uint8_t kSnowLayer = 78;
constexpr std::uint8_t kIce = 79;
constexpr std::uint8_t kCactus = 81;
constexpr std::uint8_t kTallGrassData = 1;
constexpr std::uint8_t kFernData = 2;

// Trunks and branches stay out of the spawn column's neighbourhood.
constexpr int kSpawnZone = 6;
// Above this base height the hills carry conifers.
constexpr int kConiferLine = 90;
constexpr int kPineShare = 34;

enum class Family { None, Broadleaf, BroadleafNoBirch, Conifer };

struct TreeRule {
  int share;  // percent of attempts that may give a tree
  Family family;
};

// base_y is the block above the ground, so in the extreme hills a ground at 90 gives 91 and
// conifers, while a ground at 89 gives 90 and still broadleaf trees.
TreeRule tree_rule(std::uint8_t biome, int base_y) {
  switch (biome) {
    case kForest:
      return {100, Family::Broadleaf};
    case kTaiga:
      return {100, Family::Conifer};
    case kExtremeHills:
      return {60, base_y > kConiferLine ? Family::Conifer : Family::Broadleaf};
    case kSwampland:
      return {60, Family::BroadleafNoBirch};
    case kPlains:
      return {40, Family::Broadleaf};
    case kIceMountains:
      return {30, Family::Conifer};
    case kIcePlains:
      return {20, Family::Conifer};
    default:
      return {0, Family::None};
  }
}

// The highest non-air block of a column, or -1.
int ground_of(const std::uint8_t* blocks, int x, int z) {
  for (int y = kWorldHeight - 1; y >= 0; --y) {
    if (blocks[block_index(x, y, z)] != kAir) return y;
  }
  return -1;
}

// What a plant attempt's q gives on a column of this biome, with the ground
// block it needs; false when nothing.
bool plant_of(std::uint8_t biome, int q, PlantSpot& p) {
  // Only the fields a case needs are written, so p must come in with block and data 0 and cactus
  // false. After a false return p may be half filled and is to be dropped.
  switch (biome) {
    case kForest:
    case kPlains:
    case kExtremeHills:
    case kSwampland:
    case kRiver:
      p.ground_block = kGrass;
      // The limits add up: q 0..49 gives tall grass, 50..64 a dandelion, 65..74 a rose and 75..99
      // nothing.
      if (q < 50) {
        p.block = kTallGrass;
        p.data = kTallGrassData;
      } else if (q < 65) {
        p.block = kDandelion;
      } else if (q < 75) {
        p.block = kRose;
      } else {
        return false;
      }
      return true;
    case kTaiga:
      p.ground_block = kGrass;
      p.block = kTallGrass;
      if (q < 50) {
        p.data = kFernData;
      } else if (q < 70) {
        p.data = kTallGrassData;
      } else {
        return false;
      }
      return true;
    case kDesert:
      p.ground_block = kSand;
      if (q < 4) {
        p.cactus = true;
      } else if (q < 12) {
        p.block = kDeadBush;
      } else {
        return false;
      }
      return true;
    default:
      return false;
  }
}

}  // namespace

void make_forest_chunk(ChunkProviderGenerate& provider, int cx, int cz, std::uint8_t* blocks, ColumnData& columns) {
  const std::vector<const Biome*>& biomes = provider.ProvideChunk(blocks, cx, cz);
  for (std::size_t k = 0; k < 256; ++k) columns[k] = static_cast<std::uint8_t>(biomes[k]->biome_id);
  const NoiseArray& temps = provider.manager().GetTemperatures(16 * cx, 16 * cz, 16, 16);
  // The threshold the surface uses for ice on cold seas.
  for (std::size_t k = 0; k < 256; ++k) columns[256 + k] = temps[k] < 0.15L ? 1 : 0;
}

long double clearing_threshold(int clearings) {
  switch (clearings) {
    case 1:
      return 1.8L;
    case 2:
      return 1.2L;
    case 3:
      return 0.6L;
    default:
      // No value exceeds infinity, so no column is a clearing; find also tests for it to skip the
      // noise altogether.
      return std::numeric_limits<long double>::infinity();
  }
}

// seeds_ and clearing_noise_ are both built from draws_, in the order the class declares them, so
// reordering those members can change the map of a seed.
ForestSpots::ForestSpots(const ForestSettings& settings, std::int64_t seed, std::optional<ChunkRect> wall_inner)
    : s_(settings),
      draws_(seed),
      seeds_(draws_, seed),
      clearing_noise_(draws_, 3),
      threshold_(clearing_threshold(settings.clearings)),
      wall_inner_(wall_inner) {}

void ForestSpots::clearing_values(int cx, int cz, NoiseArray& out) const {
  out.clear();
  clearing_noise_.GenerateOctaves2D(out, 16 * cx, 16 * cz, 16, 16, 1.0L / 64, 1.0L / 64);
}

bool ForestSpots::tree_allowed_in_chunk(int cx, int cz) const {
  if (!wall_inner_) return true;
  const ChunkRect& r = *wall_inner_;
  // With x_min -10 and x_max 9, chunks -8..7 pass along x: the edge chunk and the one next to it
  // are refused, as is everything outside.
  return !(cx <= r.x_min + 1 || cx >= r.x_max - 1 || cz <= r.z_min + 1 || cz >= r.z_max - 1);
}

void ForestSpots::find(const std::uint8_t* blocks, const ColumnData& columns, int cx, int cz, ChunkSpots& out,
                       NoiseArray& scratch) const {
  out.trees.clear();
  out.plants.clear();
  const bool clearing_possible = threshold_ != std::numeric_limits<long double>::infinity();
  if (clearing_possible) clearing_values(cx, cz, scratch);
  const bool trees_here = tree_allowed_in_chunk(cx, cz);

  // All draws are made whatever the terrain, so a chunk's spots never shift
  // with its neighbours' or its own blocks.
  Rnd r(seeds_.of_chunk(cx, cz));
  for (int a = 0; a < s_.tree_density; ++a) {
    const int lx = r.NextInt(16);
    const int lz = r.NextInt(16);
    const int p = r.NextInt(100);
    const int k = r.NextInt(100);
    const std::int64_t seed = r.NextLong();
    const int ground = ground_of(blocks, lx, lz);
    if (!trees_here || ground < 0 || blocks[block_index(lx, ground, lz)] != kGrass) continue;
    const int x = 16 * cx + lx;
    const int z = 16 * cz + lz;
    const int y = ground + 1;
    const TreeRule rule = tree_rule(column_biome(columns, lx, lz), y);
    if (p >= rule.share) continue;
    // Clearing values are indexed x * 16 + z, the column data x + 16 * z; mixing them up would
    // mirror the clearings.
    if (clearing_possible && scratch[static_cast<std::size_t>(lx * 16 + lz)] > threshold_) continue;
    if (std::abs(x) <= kSpawnZone && std::abs(z) <= kSpawnZone) continue;
    TreeKind kind = TreeKind::Oak;
    // With big_percent 10 and birch_percent 30, k 0..9 gives a big oak, 10..39 a birch and 40..99
    // an oak; in a swamp 10..99 are all oaks. Conifers ignore both settings.
    if (rule.family == Family::Conifer) {
      kind = k < kPineShare ? TreeKind::Pine : TreeKind::Spruce;
    } else if (k < s_.big_percent) {
      kind = TreeKind::BigOak;
    } else if (rule.family == Family::Broadleaf && k < s_.big_percent + s_.birch_percent) {
      kind = TreeKind::Birch;
    }
    out.trees.push_back({x, y, z, kind, seed});
  }
  // Plant draws follow the tree draws, so switching plants off leaves the trees where they are.
  if (s_.plants == 0) return;
  for (int a = 0; a < 32; ++a) {
    const int lx = r.NextInt(16);
    const int lz = r.NextInt(16);
    const int q = r.NextInt(100);
    const std::int64_t seed = r.NextLong();
    if (column_cold(columns, lx, lz)) continue;
    const int ground = ground_of(blocks, lx, lz);
    if (ground < 0) continue;
    // A plant spot carries the y of the ground block itself, a tree spot the y above it.
    PlantSpot p{16 * cx + lx, ground, 16 * cz + lz, 0, 0, 0, false, seed};
    if (!plant_of(column_biome(columns, lx, lz), q, p)) continue;
    if (blocks[block_index(lx, ground, lz)] != p.ground_block) continue;
    out.plants.push_back(p);
  }
}

void cover_cold_columns(std::uint8_t* blocks, const ColumnData& columns) {
  for (int x = 0; x < 16; ++x) {
    for (int z = 0; z < 16; ++z) {
      if (!column_cold(columns, x, z)) continue;
      const int top = ground_of(blocks, x, z);
      if (top < 0) continue;
      std::uint8_t& b = blocks[block_index(x, top, z)];
      if (b == kStillWater) {
        b = kIce;
      } else if (solid_blocks.contains(b) && b != kIce && b != kCactus && top <= 126) {
        blocks[block_index(x, top + 1, z)] = kSnowLayer;
      }
    }
  }
}

}  // namespace ardoven

/*
 * Checks forest generation from its parts up to whole jobs. The first tests pin the random draws,
 * clearing noise, column data and tree spots of known seeds, then check the placement rules over
 * many chunks; the margin chunk cache is tested by itself. The job tests run the forest worker and
 * the Original Map worker with the same seed, size and border, read both maps back from disk and
 * compare them block by block, so each difference must be something the forest may add. Column
 * data is not read back from disk, so the cold columns are found by generating the bare terrain
 * again.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "borders/border.h"
#include "format/chunk_reader.h"
#include "format/region_reader.h"
#include "job/block_sets.h"
#include "job/thread_pool.h"
#include "terrain/chunk_provider.h"
#include "worlds/forest/forest_spots.h"
#include "worlds/forest/forest_worker.h"
#include "worlds/original/margin_chunk_cache.h"
#include "worlds/original/original_worker.h"

namespace ardoven {

namespace {

constexpr std::uint8_t kGrass = 2;
constexpr std::uint8_t kDirt = 3;
constexpr std::uint8_t kStillWater = 9;
constexpr std::uint8_t kLog = 17;
constexpr std::uint8_t kLeaves = 18;
constexpr std::uint8_t kTallGrass = 31;
constexpr std::uint8_t kDeadBush = 32;
constexpr std::uint8_t kDandelion = 37;
constexpr std::uint8_t kRose = 38;
constexpr std::uint8_t kSnowLayer = 78;
constexpr std::uint8_t kIce = 79;
constexpr std::uint8_t kCactus = 81;

// Jobs here run with a pool of two threads, so post takes the lock. The list is read without it,
// which is sound only once run has returned.
class RecordingSink final : public MessageSink {
 public:
  void post(int number, std::int32_t w, std::int32_t l) override {
    std::lock_guard lock(mutex_);
    messages.push_back({number, w, l});
  }
  struct Message {
    int number;
    std::int32_t w, l;
  };
  std::vector<Message> messages;

 private:
  std::mutex mutex_;
};

struct TerrainChunk {
  std::vector<std::uint8_t> blocks = std::vector<std::uint8_t>(kChunkBlocks);
  ColumnData columns{};
};

// Builds a new provider for each call, so the result depends on the seed and chunk position alone.
// Only the low 32 bits of the seed reach the provider.
TerrainChunk terrain_chunk(std::int64_t seed, int cx, int cz) {
  ChunkProviderGenerate provider(original_provider_seed(static_cast<std::int32_t>(seed)));
  TerrainChunk c;
  make_forest_chunk(provider, cx, cz, c.blocks.data(), c.columns);
  return c;
}

// Finds the highest block that is not air, scanning down from 127. Water, snow and leaves count as
// ground too, so a sea column gives its water surface. A column of pure air gives -1.
int ground_of(const std::vector<std::uint8_t>& blocks, int x, int z) {
  for (int y = 127; y >= 0; --y) {
    if (blocks[block_index(x, y, z)] != 0) return y;
  }
  return -1;
}

TEST(ForestSpotsTest, FirstAttemptOfChunkZeroZero) {
  const PopulateSeeds seeds = PopulateSeeds::for_map(0);
  // All five draws come from one generator, so their order and bounds matter: an added, dropped or
  // swapped call would change each number after it.
  Rnd r(seeds.of_chunk(0, 0));
  EXPECT_EQ(r.NextInt(16), 11);
  EXPECT_EQ(r.NextInt(16), 13);
  EXPECT_EQ(r.NextInt(100), 29);
  EXPECT_EQ(r.NextInt(100), 47);
  EXPECT_EQ(r.NextLong(), -6688467811848818630LL);
}

// Clearing noise draws on from the generator that gave the two multipliers.
TEST(ForestSpotsTest, ClearingValues) {
  struct Case {
    std::int64_t seed;
    long double at_0_0, at_5_3;
  };
  for (const Case& c : {Case{0, -1.890585748L, -1.784654636L}, Case{12345, -0.888700186L, -0.818695432L}}) {
    ForestSettings settings;
    const ForestSpots spots(settings, c.seed, std::nullopt);
    NoiseArray values;
    spots.clearing_values(0, 0, values);
    ASSERT_EQ(values.size(), 256u);
    EXPECT_NEAR(static_cast<double>(values[0]), static_cast<double>(c.at_0_0), 1e-9) << c.seed;
    // Values are stored x first, so column x 5, z 3 is at 5 * 16 + 3 = 83. A swapped index would
    // read 3 * 16 + 5 = 53 instead.
    EXPECT_NEAR(static_cast<double>(values[5 * 16 + 3]), static_cast<double>(c.at_5_3), 1e-9) << c.seed;
  }
  // At setting 0 the threshold is infinite, so no finite noise value can exceed it. The other two
  // results fit 1.8 divided by the setting: 1.8 / 3 = 0.6.
  EXPECT_TRUE(std::isinf(clearing_threshold(0)));
  EXPECT_EQ(clearing_threshold(1), 1.8L);
  EXPECT_EQ(clearing_threshold(3), 0.6L);
}

TEST(ForestSpotsTest, ColumnData) {
  const TerrainChunk sea = terrain_chunk(0, 0, 0);
  EXPECT_EQ(column_biome(sea.columns, 0, 0), 0);  // Ocean
  EXPECT_FALSE(column_cold(sea.columns, 0, 0));
  EXPECT_EQ(ground_of(sea.blocks, 0, 0), 62);
  EXPECT_EQ(sea.blocks[block_index(0, 62, 0)], kStillWater);

  const TerrainChunk hills = terrain_chunk(12345, 0, 0);
  EXPECT_EQ(column_biome(hills.columns, 0, 0), 3);  // Extreme Hills, temperature 13107/65536
  EXPECT_FALSE(column_cold(hills.columns, 0, 0));
  EXPECT_EQ(ground_of(hills.blocks, 0, 0), 101);
  EXPECT_EQ(hills.blocks[block_index(0, 101, 0)], kGrass);
}

// Chunk (0, 0) of SID 12345 lies in Extreme Hills (share 60): conifers above
// base y 90, broadleaf trees up to it, nothing in the spawn zone.
TEST(ForestSpotsTest, KnownTreeSpots) {
  const TerrainChunk c = terrain_chunk(12345, 0, 0);
  ForestSettings settings;
  const ForestSpots finder(settings, 12345, std::nullopt);
  ChunkSpots spots;
  NoiseArray scratch;
  finder.find(c.blocks.data(), c.columns, 0, 0, spots, scratch);
  const TreeSpot pine{5, 98, 8, TreeKind::Pine, -3078921119283744887LL};
  const TreeSpot spruce{7, 96, 14, TreeKind::Spruce, 2919502189498201214LL};
  // This oak stands at exactly y 90, which pins the limit itself to the broadleaf side; the two
  // conifers stand at 98 and 96.
  const TreeSpot big_oak{1, 90, 14, TreeKind::BigOak, 1895862094853980300LL};
  // This has to be an ASSERT, as the next lines index the list and would read past its end if it
  // were shorter.
  ASSERT_GE(spots.trees.size(), 3u);
  EXPECT_EQ(spots.trees[0], pine);
  EXPECT_EQ(spots.trees[1], spruce);
  EXPECT_NE(std::find(spots.trees.begin(), spots.trees.end(), big_oak), spots.trees.end());
  for (const TreeSpot& t : spots.trees) {
    EXPECT_FALSE(std::abs(t.x) <= 6 && std::abs(t.z) <= 6) << t.x << "," << t.z;
  }
  // The draws do not depend on the terrain: "plants" off leaves the trees.
  settings.plants = 0;
  // A second result object keeps the first list intact for the comparison. Equal trees include
  // equal long values, so switching plants off must not shift the random draws that trees use.
  ChunkSpots without_plants;
  finder.find(c.blocks.data(), c.columns, 0, 0, without_plants, scratch);
  EXPECT_EQ(without_plants.trees, spots.trees);
  EXPECT_TRUE(without_plants.plants.empty());
}

// Trees keep off share-0 biomes, clearings, the spawn zone and the two
// chunk rings inside a wall; cold columns get no plants.
TEST(ForestSpotsTest, SpotRulesOverManyChunks) {
  ForestSettings settings;
  settings.clearings = 3;
  settings.tree_density = 32;
  // Stands for a 6 x 6 map, chunks -3 to 2. Without its two outer rings only chunks -1 and 0 on
  // each axis are left for trees.
  const ChunkRect inner{-3, -3, 2, 2};
  const ForestSpots finder(settings, 12345, inner);
  // Same settings and seed but no inner rectangle, so trees can appear in all the chunks scanned
  // and the other rules get enough samples.
  const ForestSpots open(settings, 12345, std::nullopt);
  ChunkProviderGenerate provider(original_provider_seed(12345));
  TerrainChunk c;
  ChunkSpots spots;
  NoiseArray scratch, clearing;
  int trees = 0, plants = 0;
  for (int cx = -6; cx <= 5; ++cx) {
    for (int cz = -6; cz <= 5; ++cz) {
      make_forest_chunk(provider, cx, cz, c.blocks.data(), c.columns);
      // The same spots object is passed to both finders in turn, so find has to drop the previous
      // results; trees left from the open finder would break the empty check for ring chunks.
      finder.find(c.blocks.data(), c.columns, cx, cz, spots, scratch);
      // True for the two rings inside the rectangle and also for chunks beyond it, since the loops
      // run from -6 to 5.
      const bool ring = cx <= -2 || cx >= 1 || cz <= -2 || cz >= 1;
      if (ring) {
        EXPECT_TRUE(spots.trees.empty()) << cx << "," << cz;
      }
      open.find(c.blocks.data(), c.columns, cx, cz, spots, scratch);
      open.clearing_values(cx, cz, clearing);
      for (const TreeSpot& t : spots.trees) {
        // Spots hold world coordinates, while the column data and blocks are indexed within the
        // chunk. For cx -1, a tree at x -5 gives -5 + 16 = 11.
        const int lx = t.x - 16 * cx, lz = t.z - 16 * cz;
        const int biome = column_biome(c.columns, lx, lz);
        EXPECT_TRUE(biome == 1 || biome == 3 || biome == 4 || biome == 5 || biome == 6 || biome == 12 || biome == 13)
            << biome;
        // 0.6 is the threshold for the clearings setting of 3 chosen above. A change to that
        // setting needs a change here.
        EXPECT_LE(clearing[static_cast<std::size_t>(lx * 16 + lz)], 0.6L);
        EXPECT_FALSE(std::abs(t.x) <= 6 && std::abs(t.z) <= 6);
        // A spot's y is the level of the trunk's base, so the grass it needs is one block lower: a
        // tree at y 98 needs grass at 97.
        EXPECT_EQ(c.blocks[block_index(lx, t.y - 1, lz)], kGrass);
        ++trees;
      }
      for (const PlantSpot& p : spots.plants) {
        EXPECT_FALSE(column_cold(c.columns, p.x - 16 * cx, p.z - 16 * cz));
        ++plants;
      }
    }
  }
  // The checks inside the loops pass trivially when nothing is found, so these lower bounds make
  // sure that enough spots were really tested.
  EXPECT_GT(trees, 100);
  EXPECT_GT(plants, 100);
}

// Margin chunks are kept with their column data for every later region
// that generates them, by the world type's own rule.
TEST(MarginChunkCacheTest, KeepsBlocksAndColumnDataForEachLaterUser) {
  const ChunkRect rect = ChunkRect::centred(66, 66);  // regions -2..1 on each axis
  MarginChunkCache forest(forest_needs_chunk);
  MarginChunkCache original(original_needs_chunk);
  // Chunk 30 is the second margin chunk of region 1 (buffer index 0).
  EXPECT_EQ(forest.users(rect, 30, 5), 2);
  // On x, chunk 30 belongs to region 0 and lies two chunks from region 1, which starts at 32. The
  // forest rule reaches that far and counts both regions; the original rule counts only one. On z,
  // chunk 5 is far from any region edge.
  EXPECT_EQ(original.users(rect, 30, 5), 1);
  // The corner chunk is in region (0, 0) and in the margins of (1, 0), (0, 1) and (1, 1), which
  // makes four users.
  EXPECT_EQ(forest.users(rect, 31, 31), 4);
  EXPECT_EQ(forest.users(rect, 10, 10), 1);

  std::vector<std::uint8_t> blocks(kChunkBlocks);
  // The value changes every 100 blocks and wraps at 256, so a shifted or partly copied chunk would
  // not compare equal.
  for (int k = 0; k < kChunkBlocks; ++k) blocks[k] = static_cast<std::uint8_t>(k / 100);
  ColumnData columns{};
  for (std::size_t k = 0; k < columns.size(); ++k) columns[k] = static_cast<std::uint8_t>(k * 7);
  // The 2 is the number of later takes to serve. The loop below uses up both, and the take after
  // it must find nothing.
  forest.keep(31, 31, blocks.data(), 2, columns);
  for (int user = 0; user < 2; ++user) {
    std::vector<std::uint8_t> got(kChunkBlocks);
    ColumnData got_columns{};
    ASSERT_TRUE(forest.take(31, 31, got.data(), got_columns));
    EXPECT_EQ(got, blocks);
    EXPECT_EQ(got_columns, columns);
  }
  std::vector<std::uint8_t> got(kChunkBlocks);
  EXPECT_FALSE(forest.take(31, 31, got.data()));
}

struct Map {
  std::map<std::pair<int, int>, std::vector<std::uint8_t>> blocks;
};

// Opens each entry of the folder as a region file, so the folder must hold nothing else. The
// inflater, NBT buffer and chunk are reused between chunks, and the blocks are therefore copied
// into the map, keyed by the position stored in the chunk itself.
Map read_map(const std::filesystem::path& folder) {
  Map m;
  ChunkInflater inflater;
  std::vector<std::uint8_t> nbt;
  ChunkData chunk;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const RegionReader region = RegionReader::open(entry.path());
    for (const RegionChunkEntry& e : region.chunks()) {
      read_chunk_nbt(region, e, inflater, nbt);
      decode_chunk_nbt(nbt, chunk, ChunkParts{false, false});
      m.blocks[{chunk.x, chunk.z}] = chunk.blocks;
    }
  }
  return m;
}

// The process id keeps test processes running at the same time apart, and the name separates the
// jobs within one process. Removing the folder first clears what an earlier process with the same
// id may have left, since read_map would read those files too.
std::filesystem::path temp_folder(const std::string& name) {
  const auto p = std::filesystem::temp_directory_path() / ("ardoven_forest_" + name + "_" + std::to_string(getpid()));
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}

// The folder outlives the run so that the map can be read; the test that asked for the run deletes
// it.
struct JobRun {
  std::vector<RecordingSink::Message> messages;
  std::filesystem::path folder;
};

// Runs a whole job synchronously and returns its messages and output folder. The settings argument
// affects the forest only; the Original Map always runs with its defaults, so it serves as the
// bare terrain to compare with. The context must be filled in completely before run.
JobRun run_job(bool forest, const ForestSettings& settings, const BorderSettings& border, std::int64_t seed, int size,
               const std::string& name) {
  RecordingSink sink;
  std::atomic<bool> stop{false};
  ThreadPool pool(2);
  JobContext ctx(sink, stop, &pool);
  ctx.rect = ChunkRect::centred(size, size);
  ctx.widening = border.widening();
  ctx.seed = seed;
  // Keeps the low 32 bits of the seed. The cast to unsigned makes the mask well defined for
  // negative seeds too: -1 gives 0xFFFFFFFF, which becomes -1 again.
  ctx.seed_low = static_cast<std::int32_t>(static_cast<std::uint64_t>(seed) & 0xFFFFFFFFu);
  JobRun r;
  r.folder = temp_folder(name);
  JobOutput out(r.folder);
  static const OriginalmapSettings original;
  auto worker = forest ? make_forest_worker(settings, border) : make_original_worker(original, border);
  worker->run(ctx, out);
  r.messages = sink.messages;
  return r;
}

// Lists the blocks that may replace bare terrain anywhere. Dirt is left out because it is allowed
// only under a trunk, which the caller checks itself.
bool is_decoration(std::uint8_t b) {
  switch (b) {
    case kLog:
    case kLeaves:
    case kTallGrass:
    case kDeadBush:
    case kDandelion:
    case kRose:
    case kCactus:
    case kSnowLayer:
    case kIce:
      return true;
    default:
      return false;
  }
}

// The forest changes the Original Map's terrain only by what it grows; cold
// columns end in snow, ice, a cactus or a block at the top of the world.
TEST(ForestWorkerTest, OriginalTerrainUnderTheForest) {
  ForestSettings settings;
  settings.clearings = 2;
  const BorderSettings border;
  const JobRun forest = run_job(true, settings, border, 12345, 20, "forest");
  const JobRun original = run_job(false, settings, border, 12345, 20, "original");
  const Map f = read_map(forest.folder);
  const Map o = read_map(original.folder);
  ASSERT_EQ(f.blocks.size(), 400u);
  ChunkProviderGenerate provider(original_provider_seed(12345));
  TerrainChunk scratch;
  int logs = 0, plants = 0, cold_columns = 0;
  for (const auto& [pos, blocks] : f.blocks) {
    const std::vector<std::uint8_t>& bare = o.blocks.at(pos);
    for (int k = 0; k < kChunkBlocks; ++k) {
      if (blocks[k] == bare[k]) continue;
      // Blocks of a column lie next to each other from y 0 up, so k % 128 is y and k + 1 is the
      // block above. The test for 127 comes first because the next index after a column's top is
      // the bottom of another column, or the end of the array: k 255 is y 127, and 256 is y 0
      // again.
      const bool dirt_under_trunk = blocks[k] == kDirt && bare[k] == kGrass && k % 128 < 127 && blocks[k + 1] == kLog;
      EXPECT_TRUE(is_decoration(blocks[k]) || dirt_under_trunk)
          << "chunk " << pos.first << "," << pos.second << " index " << k << ": " << int(bare[k]) << " -> "
          << int(blocks[k]);
      // Equal blocks were skipped above, so this counts only logs that the forest added.
      logs += blocks[k] == kLog;
      plants += blocks[k] == kTallGrass || blocks[k] == kDandelion || blocks[k] == kRose;
    }
    make_forest_chunk(provider, pos.first, pos.second, scratch.blocks.data(), scratch.columns);
    for (int x = 0; x < 16; ++x) {
      for (int z = 0; z < 16; ++z) {
        if (!column_cold(scratch.columns, x, z)) continue;
        ++cold_columns;
        // Looks at the finished forest map, not the bare terrain, since snow may lie on leaves. A
        // column filled up to 127 has no room for a snow layer, hence the exception.
        const int top = ground_of(blocks, x, z);
        const std::uint8_t b = blocks[block_index(x, top, z)];
        EXPECT_TRUE(b == kSnowLayer || b == kIce || b == kCactus || top == 127) << int(b);
      }
    }
  }
  EXPECT_GT(logs, 200);
  EXPECT_GT(plants, 200);
  // The spawn column holds no log.
  const std::vector<std::uint8_t>& origin = f.blocks.at({0, 0});
  for (int y = 0; y < 128; ++y) EXPECT_NE(origin[block_index(0, y, 0)], kLog) << y;

  // Spawn from the bare terrain of chunk (0, 0): grass at 101.
  std::vector<int> spawn;
  for (const auto& m : forest.messages) {
    // The spawn arrives as three messages in the order x, y, z, with the value in l. The y is 102,
    // one above the grass, and not the top of anything grown there.
    if (m.number == kMsgSpawn) spawn.push_back(m.l);
  }
  EXPECT_EQ(spawn, (std::vector<int>{0, 102, 0}));
  std::filesystem::remove_all(forest.folder);
  std::filesystem::remove_all(original.folder);
}

// On a 6 x 6 map with a Wall only the central 2 x 2 chunks grow trees.
TEST(ForestWorkerTest, WallKeepsTreesInTheCentre) {
  BorderSettings wall;
  wall.border_kind = 1;
  ForestSettings settings;
  settings.tree_density = 32;
  // With plants off, the remaining differences come from trees, snow and ice, so the lists of
  // allowed blocks below can stay short.
  settings.plants = 0;
  const JobRun forest = run_job(true, settings, wall, 12345, 6, "wall");
  // The original job gets the same wall, so the wall's own blocks are equal in both maps and drop
  // out of the comparison.
  const JobRun original = run_job(false, settings, wall, 12345, 6, "wall_original");
  const Map f = read_map(forest.folder);
  const Map o = read_map(original.folder);
  ASSERT_EQ(f.blocks.size(), 36u);
  int central_logs = 0;
  for (const auto& [pos, blocks] : f.blocks) {
    const std::vector<std::uint8_t>& bare = o.blocks.at(pos);
    const bool centre = pos.first >= -1 && pos.first <= 0 && pos.second >= -1 && pos.second <= 0;
    // The 6 x 6 map spans chunks -3 to 2, so these are its outermost chunks. The ring between them
    // and the centre may only receive parts of trees rooted in the centre.
    const bool on_wall = pos.first == -3 || pos.first == 2 || pos.second == -3 || pos.second == 2;
    for (int k = 0; k < kChunkBlocks; ++k) {
      // Central logs are counted before the skip below, which passes over the central chunks
      // altogether.
      if (centre) central_logs += blocks[k] == kLog;
      if (blocks[k] == bare[k] || centre) continue;
      // Central trees reach at most 9 blocks into the ring chunks; the
      // wall's chunks get only snow and ice.
      if (on_wall) {
        EXPECT_TRUE(blocks[k] == kSnowLayer || blocks[k] == kIce) << int(blocks[k]);
      } else {
        EXPECT_TRUE(blocks[k] == kLeaves || blocks[k] == kLog || blocks[k] == kDirt || blocks[k] == kSnowLayer ||
                    blocks[k] == kIce)
            << int(blocks[k]);
      }
    }
  }
  EXPECT_GT(central_logs, 0);
  std::filesystem::remove_all(forest.folder);
  std::filesystem::remove_all(original.folder);
}

}  // namespace
}  // namespace ardoven

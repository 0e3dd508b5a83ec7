/*
 * Runs the islands worker and its decoration helpers and compares the results with fixed answers
 * or with answers replayed in the test. Whole-job tests go through run_job, which fills a fresh
 * folder with region files and hands back the recorded messages; read_map then decodes that folder
 * so that blocks can be looked up by world position. The decoration tests skip the worker and feed
 * island_chunk_spots a hand-built chunk, replaying its random draws to predict the spots.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include "format/chunk_reader.h"
#include "format/region_reader.h"
#include "job/thread_pool.h"
#include "terrain/chunk_provider_sky.h"
#include "worlds/islands/islands.h"
#include "worlds/islands/islands_decoration.h"

namespace ardoven {
namespace {

struct Message {
  int number;
  std::int32_t w, l;
  bool operator==(const Message&) const = default;
};

class RecordingSink final : public MessageSink {
 public:
  void post(int number, std::int32_t w, std::int32_t l) override {
    std::lock_guard lock(mutex_);
    messages_.push_back({number, w, l});
  }
  std::vector<Message> messages() {
    std::lock_guard lock(mutex_);
    return messages_;
  }

 private:
  std::mutex mutex_;
  std::vector<Message> messages_;
};

// The process id keeps test processes that run at the same time apart, and leftovers under the
// same name are deleted first, so a test finds just its own files.
std::filesystem::path temp_folder(const std::string& name) {
  const auto p = std::filesystem::temp_directory_path() / ("ardoven_islands_" + name + "_" + std::to_string(getpid()));
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}

struct JobRun {
  std::vector<Message> messages;
  std::filesystem::path folder;
};

// Runs one whole job without a thread pool. The folder outlives the call and is not removed here.
JobRun run_job(const IslandsSettings& settings, const BorderSettings& border, int size, const std::string& name) {
  RecordingSink sink;
  std::atomic<bool> stop{false};
  JobContext ctx(sink, stop, nullptr);
  ctx.rect = ChunkRect::centred(size, size);
  ctx.seed = settings.seed;
  // Keeps the low 32 bits: 12345 stays 12345, while -1 becomes 0xFFFFFFFF and then -1 again.
  ctx.seed_low = static_cast<std::int32_t>(static_cast<std::uint64_t>(settings.seed) & 0xFFFFFFFFu);
  ctx.widening = border.widening();
  JobRun r;
  r.folder = temp_folder(name);
  JobOutput out(r.folder);
  auto worker = make_islands_worker(settings, border);
  worker->run(ctx, out);
  r.messages = sink.messages();
  return r;
}

std::vector<Message> spawn_messages(const std::vector<Message>& all) {
  std::vector<Message> out;
  for (const Message& m : all) {
    if (m.number == kMsgSpawn) out.push_back(m);
  }
  return out;
}

// Chunks count outward from the corner between -1 and 0, so c and -c - 1 are equally far out, and
// the larger axis decides: (5, -7) gives 5 and 6, hence ring 6.
TEST(IslandsWorkerTest, SpawnRings) {
  EXPECT_EQ(spawn_ring(0, 0), 0);
  EXPECT_EQ(spawn_ring(-1, -1), 0);
  EXPECT_EQ(spawn_ring(-1, 1), 1);
  EXPECT_EQ(spawn_ring(-3, 2), 2);
  EXPECT_EQ(spawn_ring(5, -7), 6);
}

// The grass column nearest the centre; the search goes out ring by ring and
// stops once no farther ring can hold a nearer column.
TEST(IslandsWorkerTest, SpawnKnownAnswers) {
  struct Case {
    std::int64_t seed;
    int density;
    int x, y, z;
  } cases[] = {
      {0, 50, 0, 40, 0},
      {12345, 50, 0, 53, 0},
      {777, 50, -23, 56, -16},
      {777, 5, -44, 28, 90},
  };
  for (const Case& c : cases) {
    RecordingSink sink;
    std::atomic<bool> stop{false};
    JobContext ctx(sink, stop, nullptr);
    ctx.rect = ChunkRect::centred(20, 20);
    ChunkProviderSky provider(c.seed, c.density, false);
    const IslandSpawn spawn = find_island_spawn(ctx, provider, BorderSettings(), ctx.rect);
    EXPECT_EQ(spawn, (IslandSpawn{c.x, c.y, c.z, false})) << c.seed << " " << c.density;
    // The posted height is one above the returned one, so 53 goes out as 54; x and z go out
    // unchanged.
    EXPECT_EQ(sink.messages(),
              (std::vector<Message>{{kMsgSpawn, 1, c.x}, {kMsgSpawn, 2, c.y + 1}, {kMsgSpawn, 3, c.z}}));
  }
}

// Every block of every chunk written under `folder`, by world column.
struct MapBlocks {
  std::map<std::pair<int, int>, std::vector<std::uint8_t>> chunks;
  // Floor division keeps negative columns right: x -1 is local column 15 of chunk -1. An absent
  // chunk or a y outside 0..127 gives -1, which equals no block id.
  int at(int x, int y, int z) const {
    auto it = chunks.find({floor_div(x, 16), floor_div(z, 16)});
    if (it == chunks.end() || y < 0 || y > 127) return -1;
    return it->second[static_cast<std::size_t>(block_index(floor_mod(x, 16), y, floor_mod(z, 16)))];
  }
};

// Opens each entry of the folder as a region file, so the folder must hold nothing else.
MapBlocks read_map(const std::filesystem::path& folder) {
  MapBlocks m;
  ChunkInflater inflater;
  std::vector<std::uint8_t> nbt;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const RegionReader region = RegionReader::open(entry.path());
    for (const RegionChunkEntry& c : region.chunks()) {
      read_chunk_nbt(region, c, inflater, nbt);
      ChunkData data;
      decode_chunk_nbt(nbt, data, {false, false});
      m.chunks[{data.x, data.z}] = data.blocks;
    }
  }
  return m;
}

// A walled map: no bedrock, water or lava; trees grew, but none is rooted
// within 6 blocks of the spawn column or in the two chunk rings inside the
// wall. A trunk's root is the log standing on the dirt it turned its grass
// into.
TEST(IslandsWorkerTest, WalledMapKeepsTreesOffTheWallAndTheSpawn) {
  IslandsSettings s;
  s.seed = 12345;
  s.island_density = 80;
  s.tree_density = 16;
  BorderSettings border;
  border.border_kind = 1;
  border.wall_thickness = 2;
  const JobRun run = run_job(s, border, 12, "walled");
  // The first message value tells which coordinate the second one holds: 1 is x, 2 is y and 3 is
  // z.
  int sx = 0, sz = 0;
  for (const Message& m : spawn_messages(run.messages)) {
    if (m.w == 1) sx = m.l;
    if (m.w == 3) sz = m.l;
  }
  const MapBlocks map = read_map(run.folder);
  ASSERT_EQ(map.chunks.size(), 144u);
  int roots = 0, plants = 0;
  for (const auto& [pos, blocks] : map.chunks) {
    const auto [cx, cz] = pos;
    for (int lx = 0; lx < 16; ++lx) {
      for (int lz = 0; lz < 16; ++lz) {
        const int x = cx * 16 + lx, z = cz * 16 + lz;
        // Starts at 1 because the root check looks at the block below.
        for (int y = 1; y < 128; ++y) {
          const int b = map.at(x, y, z);
          ASSERT_TRUE(b != 7 && (b < 8 || b > 11)) << b << " at " << x << " " << y << " " << z;
          if (b == 31 || b == 37 || b == 38) ++plants;
          // Higher logs of a trunk stand on logs, not on dirt, so a tree is counted once by its
          // lowest log.
          if (b != 17 || map.at(x, y - 1, z) != 3) continue;
          ++roots;
          EXPECT_FALSE(std::abs(x - sx) <= 6 && std::abs(z - sz) <= 6) << x << " " << z;
          // Twelve centred chunks span -6..5; leaving out two rings on each side gives -4..3.
          EXPECT_TRUE(cx >= -4 && cx <= 3 && cz >= -4 && cz <= 3) << "root in chunk " << cx << " " << cz;
        }
      }
    }
  }
  // With no tree at all the checks in the loop would pass without testing anything, so a minimum
  // is required.
  EXPECT_GT(roots, 10);
  EXPECT_GT(plants, 10);
}

// Spots come only from a column whose highest block is grass; the draws are
// the same whatever the terrain, so a chunk's spots depend on it alone.
TEST(IslandsDecorationTest, SpotsStandOnTopGrass) {
  const PopulateSeeds seeds = PopulateSeeds::for_map(0);
  std::vector<std::uint8_t> blocks(kChunkBlocks, 0);
  IslandDecorationRules rules;
  rules.tree_attempts = 16;
  rules.spawn_x = 1000;  // out of the way
  IslandSpots none;
  island_chunk_spots(rules, seeds, 3, -2, blocks.data(), none);
  EXPECT_TRUE(none.trees.empty());
  EXPECT_TRUE(none.plants.empty());

  // Grass at y 50 everywhere, with stone at y 70 over the half x >= 8: those
  // columns are topped by stone and give no spot.
  for (int x = 0; x < 16; ++x) {
    for (int z = 0; z < 16; ++z) {
      blocks[static_cast<std::size_t>(block_index(x, 50, z))] = 2;
      if (x >= 8) blocks[static_cast<std::size_t>(block_index(x, 70, z))] = 1;
    }
  }
  IslandSpots spots;
  island_chunk_spots(rules, seeds, 3, -2, blocks.data(), spots);
  ASSERT_FALSE(spots.trees.empty());
  ASSERT_FALSE(spots.plants.empty());
  // Replays the chunk's own generator. Each attempt draws x, z, kind and tree seed in this order;
  // a different order would predict other trees.
  Rnd r(seeds.of_chunk(3, -2));
  std::size_t t = 0;
  for (int n = 0; n < 16; ++n) {
    const int lx = r.NextInt(16), lz = r.NextInt(16), k = r.NextInt(100);
    const std::int64_t seed = r.NextLong();
    // The skip comes after all four draws, since an attempt on a stone-topped column uses up its
    // draws too.
    if (lx >= 8) continue;
    ASSERT_LT(t, spots.trees.size());
    // Chunk (3, -2) starts at block (48, -32), and y 51 is the block above the grass at 50.
    EXPECT_EQ(spots.trees[t++], (IslandTreeSpot{48 + lx, 51, -32 + lz, island_tree_kind(k, 51), seed}));
  }
  EXPECT_EQ(t, spots.trees.size());
  for (const IslandPlantSpot& p : spots.plants) {
    EXPECT_LT(p.x - 48, 8);
    EXPECT_EQ(p.y, 51);
    EXPECT_TRUE((p.block == 31 && p.data == 1) || ((p.block == 37 || p.block == 38) && p.data == 0));
  }

  // Trees near the spawn column or the wall are dropped; plants stay.
  IslandDecorationRules near = rules;
  // The spawn column is (52, -24). The trees stand at x 48..55, all within 6 of 52, so z alone
  // decides: those at local z 0, 1 and 15 survive.
  near.spawn_x = 48 + 4;
  near.spawn_z = -32 + 8;
  IslandSpots spawn_spots;
  island_chunk_spots(near, seeds, 3, -2, blocks.data(), spawn_spots);
  std::vector<IslandTreeSpot> far;
  for (const IslandTreeSpot& tree : spots.trees) {
    if (std::abs(tree.x - near.spawn_x) > 6 || std::abs(tree.z - near.spawn_z) > 6) far.push_back(tree);
  }
  // Makes sure that at least one tree was close enough to be dropped; otherwise the comparison
  // below would prove nothing.
  EXPECT_LT(far.size(), spots.trees.size());
  EXPECT_EQ(spawn_spots.trees, far);
  EXPECT_EQ(spawn_spots.plants, spots.plants);
  IslandDecorationRules walled = rules;
  walled.walled = true;
  walled.inner = {-10, -10, 4, 9};  // chunk x 3 lies in the second ring inside x 4
  IslandSpots wall_spots;
  island_chunk_spots(walled, seeds, 3, -2, blocks.data(), wall_spots);
  EXPECT_TRUE(wall_spots.trees.empty());
  // With the edge moved to x 5, chunk 3 lies in the third ring, and z -2 is far from both z edges,
  // so the full list returns.
  walled.inner = {-10, -10, 5, 9};
  wall_spots = {};
  island_chunk_spots(walled, seeds, 3, -2, blocks.data(), wall_spots);
  EXPECT_EQ(wall_spots.trees, spots.trees);
}

// Pins both sides of each limit. Above y 90 a draw below 50 gives pine, otherwise spruce; at 90
// and lower, below 10 gives a big tree, below 30 birch, otherwise oak.
TEST(IslandsDecorationTest, TreeKinds) {
  EXPECT_EQ(island_tree_kind(0, 91), IslandTree::Pine);
  EXPECT_EQ(island_tree_kind(49, 91), IslandTree::Pine);
  EXPECT_EQ(island_tree_kind(50, 91), IslandTree::Spruce);
  EXPECT_EQ(island_tree_kind(9, 90), IslandTree::BigTree);
  EXPECT_EQ(island_tree_kind(10, 90), IslandTree::Birch);
  EXPECT_EQ(island_tree_kind(29, 40), IslandTree::Birch);
  EXPECT_EQ(island_tree_kind(30, 40), IslandTree::Oak);
}

}  // namespace
}  // namespace ardoven

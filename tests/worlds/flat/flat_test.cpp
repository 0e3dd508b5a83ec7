// The flat map's layer fill and its per-chunk step.
#include "worlds/flat/flat.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "job/block_sets.h"
#include "job/job_context.h"
#include "job/messages.h"
#include "job/region_buffer.h"

namespace ardoven {
namespace {

struct Posted {
  int number;
  std::int32_t w, l;
};

// Stores messages in arrival order and takes no lock. The contexts it is used with are built with
// nullptr where a thread pool could go, so the test's own thread does the work.
class ListSink : public MessageSink {
 public:
  void post(int number, std::int32_t w, std::int32_t l) override { posted.push_back({number, w, l}); }
  std::vector<Posted> posted;
};

std::uint8_t block_at(const Chunk& c, int x, int y, int z) { return c.blocks[block_index(x, y, z)]; }
std::uint8_t data_at(const Chunk& c, int x, int y, int z) { return c.data_at(block_index(x, y, z)); }

// Every column of the chunk must read `blocks` / `data` from y 0 up.
void expect_every_column(const Chunk& c, const std::vector<std::uint8_t>& blocks,
                         const std::vector<std::uint8_t>& data) {
  // ASSERT_EQ returns only from this helper: the first wrong cell ends the scan, but the calling
  // test runs on. Both vectors are indexed by y and so must hold kWorldHeight entries.
  for (int x = 0; x < 16; ++x) {
    for (int z = 0; z < 16; ++z) {
      for (int y = 0; y < kWorldHeight; ++y) {
        ASSERT_EQ(block_at(c, x, y, z), blocks[static_cast<std::size_t>(y)]) << x << " " << y << " " << z;
        ASSERT_EQ(data_at(c, x, y, z), data[static_cast<std::size_t>(y)]) << x << " " << y << " " << z;
      }
    }
  }
}

TEST(FillFlatChunk, DefaultLayersAreBedrockStoneDirtGrass) {
  FlatmapSettings settings;
  OwnedChunk owned;
  // Leftovers from an earlier use of the chunk must not survive the fill.
  std::fill(owned.chunk().blocks, owned.chunk().blocks + kChunkBlocks, std::uint8_t{9});
  // The leftover data value 3 differs from the 0 expected at every level, so a fill that wrote
  // block ids but skipped the nibbles would fail, even in the air above the grass.
  fill_nibbles(owned.chunk().data_nibbles, 0, kChunkBlocks, 3);
  fill_flat_chunk(settings, owned.chunk());

  std::vector<std::uint8_t> blocks(kWorldHeight, 0), data(kWorldHeight, 0);
  blocks[0] = 7;
  // The default layers cover 1 + 60 + 3 + 1 = 65 levels, y 0 to 64. Everything from 65 up stays at
  // the vectors' initial 0.
  for (int y = 1; y <= 60; ++y) blocks[static_cast<std::size_t>(y)] = 1;
  for (int y = 61; y <= 63; ++y) blocks[static_cast<std::size_t>(y)] = 3;
  blocks[64] = 2;
  expect_every_column(owned.chunk(), blocks, data);
}

TEST(FillFlatChunk, LayerDataAndEdgeLevels) {
  struct Level {
    int from, to;  // inclusive
    std::uint8_t block, data;
  };
  struct Case {
    const char* what;
    std::vector<FlatLayer> layers;
    std::vector<Level> expect;  // every other level is air with data 0
  };
  // A layer starts at its first number and is as many levels thick as its second, so {0, 2} covers
  // y 0 and 1. In the last case {-3, 5} covers -3 to 1, of which 0 and 1 remain, and {125, 10} is
  // cut at 127. An id of 256 + 35 = 291 keeps its low byte, 35.
  const std::vector<Case> cases = {
      {"wool with data 14 below wool without data",
       {{0, 2, 35, 14, "Wool"}, {2, 1, 35, 0, "Plain wool"}},
       {{0, 1, 35, 14}, {2, 2, 35, 0}}},
      {"one layer of width 127 leaves y 127 air", {{0, 127, 1, 0, "Stone"}}, {{0, 126, 1, 0}}},
      {"only the low byte of the block id", {{0, 1, 256 + 35, 5, "Wool"}}, {{0, 0, 35, 5}}},
      {"levels beyond 0..127 are ignored",
       {{-3, 5, 1, 0, "Low"}, {125, 10, 3, 0, "High"}},
       {{0, 1, 1, 0}, {125, 127, 3, 0}}},
  };
  for (const Case& c : cases) {
    // The helper reports only x, y and z, which look the same in each case, so the trace adds the
    // case's name.
    SCOPED_TRACE(c.what);
    FlatmapSettings settings;
    settings.layers = c.layers;
    OwnedChunk owned;
    fill_flat_chunk(settings, owned.chunk());
    std::vector<std::uint8_t> blocks(kWorldHeight, 0), data(kWorldHeight, 0);
    for (const Level& level : c.expect) {
      for (int y = level.from; y <= level.to; ++y) {
        blocks[static_cast<std::size_t>(y)] = level.block;
        data[static_cast<std::size_t>(y)] = level.data;
      }
    }
    expect_every_column(owned.chunk(), blocks, data);
  }
}

TEST(FlatWorker, WithoutLibraryAChunkIsLayersAndHeightMapOnly) {
  FlatmapSettings settings;
  BorderSettings border;  // normal transition
  ListSink sink;
  std::atomic<bool> stop{false};
  JobContext ctx(sink, stop, nullptr);
  ctx.rect = ChunkRect::centred(20, 20);
  auto worker = make_flat_worker(settings, border, nullptr);
  worker->announce(ctx);
  RegionBuffer buf;
  worker->prepass(ctx, buf);
  EXPECT_TRUE(sink.posted.empty()) << "no structure messages without the library";
  EXPECT_TRUE(worker->chunks_independent());

  // Comparing the generator's state before and after shows that the chunk step draws no random
  // number here, which a check of the blocks alone could not reveal.
  const std::uint32_t draws_before = ctx.sysrand.state();
  worker->generate_chunk(ctx, buf, 0, 0, 2, 2, false);
  EXPECT_EQ(ctx.sysrand.state(), draws_before);
  const Chunk& c = buf.at(2, 2);
  EXPECT_EQ(block_at(c, 5, 0, 7), 7);
  EXPECT_EQ(block_at(c, 5, 64, 7), 2);
  EXPECT_EQ(block_at(c, 5, 65, 7), 0);
  // 65 is the first air level above the grass at 64, so the height map holds the top block's y
  // plus one.
  for (int k = 0; k < kHeightMapSize; ++k) ASSERT_EQ(c.height_map[k], 65);
  EXPECT_TRUE(buf.at(2, 3).height_map[0] == 0) << "only the asked chunk is generated";
}

TEST(FlatWorker, StopRequestEndsTheChunkStep) {
  FlatmapSettings settings;
  BorderSettings border;
  ListSink sink;
  // The flag is already set before the call, so the step has to notice it by itself; no second
  // thread or timing is involved.
  std::atomic<bool> stop{true};
  JobContext ctx(sink, stop, nullptr);
  ctx.rect = ChunkRect::centred(20, 20);
  FlatWorker worker(settings, border, nullptr);
  RegionBuffer buf;
  EXPECT_THROW(worker.generate_chunk(ctx, buf, 0, 0, 2, 2, false), JobStopped);
}

}  // namespace
}  // namespace ardoven

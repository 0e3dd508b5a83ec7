/*
 * Checks the blocks, messages and region files of the original world's worker, mostly by making
 * the same thing in two ways and comparing bytes. The first tests pin down the seed conversion,
 * the spawn scan and the window of needed chunks; the next compare single chunks in a region
 * buffer with chunks made alone by ChunkProviderGenerate. Whole jobs then write into temporary
 * folders, which the tests compare and delete. The last test runs the same maps through
 * LiteralOriginalSteps, a plain reference for the region loop, and expects identical files.
 */
#include "worlds/original/original_worker.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <tuple>
#include <vector>

#include "borders/border.h"
#include "job/thread_pool.h"
#include "terrain/chunk_provider.h"

namespace ardoven {

namespace {

struct Message {
  int number;
  std::int32_t w, l;
  bool operator==(const Message&) const = default;
};

// The lock covers both writing and reading, because a job with a pool may post from several
// threads. messages returns a copy, so a caller's list does not change under it.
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

// Starts from an empty folder, so that the files counted and compared later come from this run
// alone.
std::filesystem::path temp_folder(const std::string& name) {
  const auto p = std::filesystem::temp_directory_path() / ("ardoven_original_" + name + "_" + std::to_string(getpid()));
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}

// A file that cannot be opened gives an empty vector, so a region file absent from one of two
// compared folders shows up as a difference.
std::vector<std::uint8_t> read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The TerrainPopulated byte of every chunk of a region file.
std::vector<int> terrain_populated_flags(const std::filesystem::path& file) {
  const std::vector<std::uint8_t> data = read_file(file);
  std::vector<int> flags;
  for (int slot = 0; slot < 1024; ++slot) {
    // The file opens with 1024 entries of four bytes: a big-endian sector number in three bytes,
    // then a sector count that is not needed here. Bytes 0, 0, 2 mean sector 2, which starts at
    // byte 8192.
    const std::size_t loc = static_cast<std::size_t>(slot) * 4;
    const std::size_t sector = (data[loc] << 16) | (data[loc + 1] << 8) | data[loc + 2];
    // Sector 0 holds the table itself, so a zero entry means that the slot has no chunk.
    if (sector == 0) continue;
    const std::uint8_t* rec = data.data() + sector * 4096;
    // The record's length counts the compression byte that follows it. The zlib data therefore
    // starts at byte 5 and is length - 1 bytes long.
    const std::size_t length = (static_cast<std::size_t>(rec[0]) << 24) | (rec[1] << 16) | (rec[2] << 8) | rec[3];
    // Must be large enough for the whole unpacked chunk; if it were not, uncompress would not
    // return Z_OK and the check below would fail.
    std::vector<std::uint8_t> nbt(200000);
    uLongf out_len = static_cast<uLongf>(nbt.size());
    EXPECT_EQ(uncompress(nbt.data(), &out_len, rec + 5, static_cast<uLong>(length - 1)), Z_OK);
    // The length is passed explicitly because the data contains zero bytes, which would otherwise
    // end the string early.
    const std::string text(reinterpret_cast<const char*>(nbt.data()), out_len);
    const std::size_t at = text.find("TerrainPopulated");
    EXPECT_NE(at, std::string::npos);
    // The tag's name is 16 letters long and its one-byte value follows directly.
    flags.push_back(text[at + 16]);
  }
  return flags;
}

struct JobRun {
  std::vector<Message> messages;
  std::filesystem::path folder;
};

// Runs a whole job with the default border. The caller removes the returned folder.
JobRun run_job(std::int64_t seed, int size, bool populate, int threads, const std::string& name,
               bool structures = false) {
  static const BorderSettings border;
  OriginalmapSettings settings;
  settings.map_width = size;
  settings.map_length = size;
  settings.seed = seed;
  settings.populate = populate ? 1 : 0;
  RecordingSink sink;
  std::atomic<bool> stop{false};
  std::unique_ptr<ThreadPool> pool;
  // With one thread no pool is made and the context gets a null pointer. The pool is declared
  // before the context so that it is destroyed after it.
  if (threads > 1) pool = std::make_unique<ThreadPool>(threads);
  JobContext ctx(sink, stop, pool.get());
  ctx.rect = ChunkRect::centred(size, size);
  ctx.seed = seed;
  ctx.seed_low = static_cast<std::int32_t>(static_cast<std::uint64_t>(seed) & 0xFFFFFFFFu);
  ctx.populate = populate;
  ctx.structures_library = structures;
  JobRun r;
  r.folder = temp_folder(name);
  JobOutput out(r.folder);
  auto worker = make_original_worker(settings, border);
  worker->run(ctx, out);
  r.messages = sink.messages();
  return r;
}

// The 32-bit half is read as unsigned before it is widened, so negative values land in the upper
// half of the range: -1 becomes 4294967295.
TEST(OriginalWorkerTest, ProviderSeedUsesLowHalfUnsigned) {
  EXPECT_EQ(original_provider_seed(-1), 4294967295LL);
  EXPECT_EQ(original_provider_seed(2102363), 2102363);
  EXPECT_EQ(original_provider_seed(static_cast<std::int32_t>(0x80000000u)), 2147483648LL);
}

// The scan looks at column (0, 0) and passes over air and leaves. It returns the height of the
// block found, or 126 when there is none, and callers add 1: stone at y 70 gives 71.
TEST(OriginalWorkerTest, SpawnScan) {
  std::vector<std::uint8_t> blocks(kChunkBlocks, 0);
  EXPECT_EQ(original_spawn_scan(blocks.data()) + 1, 127) << "pure air";
  for (int y = 60; y < 127; ++y) blocks[static_cast<std::size_t>(block_index(0, y, 0))] = 18;
  EXPECT_EQ(original_spawn_scan(blocks.data()) + 1, 127) << "leaves only";
  blocks[static_cast<std::size_t>(block_index(0, 70, 0))] = 1;
  EXPECT_EQ(original_spawn_scan(blocks.data()) + 1, 71);
  blocks[static_cast<std::size_t>(block_index(0, 127, 0))] = 1;  // y 127 is not scanned
  blocks[static_cast<std::size_t>(block_index(1, 100, 0))] = 1;  // other columns neither
  EXPECT_EQ(original_spawn_scan(blocks.data()) + 1, 71);
  // With the stone gone, the block at y 0 is the one that counts. The result 0 differs from the
  // 126 of a column where nothing is found.
  blocks[static_cast<std::size_t>(block_index(0, 0, 0))] = 7;
  blocks[static_cast<std::size_t>(block_index(0, 70, 0))] = 0;
  EXPECT_EQ(original_spawn_scan(blocks.data()), 0);
}

// A 6 x 6 map spans regions -1 and 0; region 0 generates buffer indexes
// 1..5 (chunks -1..3), region -1 indexes 30..34 (chunks -4..0).
TEST(OriginalWorkerTest, GeneratedWindow) {
  // A buffer index is the chunk's place in its region plus a margin of 2, so chunk -1 has index 1
  // in region 0 and 33 in region -1.
  const ChunkRect rect = ChunkRect::centred(6, 6);
  const RegionRange r = region_range(rect.x_min, rect.x_max);
  for (const auto& [rx, from, to] : {std::tuple{0, 1, 5}, std::tuple{-1, 30, 34}}) {
    const InMapWindow w = in_map_window(rx, rx, r, r, rect);
    for (int i = 0; i < kBufferChunks; ++i) {
      // One index runs over the whole buffer while the other stays inside the window; the next
      // line swaps them, so each axis is tested on its own.
      EXPECT_EQ(original_needs_chunk(i, from, w), i >= from && i <= to) << rx << " " << i;
      EXPECT_EQ(original_needs_chunk(from, i, w), i >= from && i <= to) << rx << " " << i;
    }
  }
  // A default window covers the whole region. Indexes 1..34 are then needed on both axes, while
  // the outermost ones, 0 and 35, are refused.
  const InMapWindow full;
  for (int i = 1; i < kBufferChunks - 1; ++i) EXPECT_TRUE(original_needs_chunk(i, 35 - i, full));
  EXPECT_FALSE(original_needs_chunk(0, 5, full));
  EXPECT_FALSE(original_needs_chunk(5, 35, full));
}

// A chunk generated into any region buffer equals the chunk made alone.
TEST(OriginalWorkerTest, BufferChunkEqualsChunkAlone) {
  const std::int64_t seed = -1;  // provider seed 4294967295
  ChunkProviderGenerate alone(4294967295LL);
  std::vector<std::uint8_t> expect(kChunkBlocks);
  alone.ProvideChunk(expect.data(), 1, -2);

  OriginalmapSettings settings;
  const BorderSettings border;
  auto worker = make_original_worker(settings, border);
  NullSink sink;
  std::atomic<bool> stop{false};
  JobContext ctx(sink, stop, nullptr);
  ctx.rect = ChunkRect::centred(6, 6);
  ctx.seed = seed;
  ctx.seed_low = -1;
  RegionBuffer buf;
  // Chunk (1, -2) sits at buffer (3, 32) of region (0, -1) and at (35, 0)
  // of region (-1, 0).
  for (const auto& [rx, rz, i, j] : {std::tuple{0, -1, 3, 32}, std::tuple{-1, 0, 35, 0}}) {
    // Without clearing, the blocks of the region before could make a chunk that was not generated
    // look right.
    buf.clear();
    worker->begin_region(ctx, buf, rx, rz, InMapWindow{});
    // Index 35 is one that original_needs_chunk refuses, yet generate_chunk has to make the right
    // chunk there when asked.
    worker->generate_chunk(ctx, buf, rx, rz, i, j, false);
    ASSERT_EQ(std::memcmp(buf.at(i, j).blocks, expect.data(), kChunkBlocks), 0) << rx << "," << rz;
  }
}

// Chunk (0, 0) of a 6 x 6 map lies in the buffers of all four regions; the
// worker makes it once and hands the later regions copies. Every copy, taken
// in the loop's order (x outer, z inner), equals the chunk made alone, and a
// chunk asked for more often than the loop would is made afresh.
TEST(OriginalWorkerTest, SharedMarginChunkSameInEveryRegion) {
  ChunkProviderGenerate alone(2102363);
  std::vector<std::uint8_t> expect(kChunkBlocks);
  alone.ProvideChunk(expect.data(), 0, 0);

  OriginalmapSettings settings;
  const BorderSettings border;
  auto worker = make_original_worker(settings, border);
  NullSink sink;
  std::atomic<bool> stop{false};
  JobContext ctx(sink, stop, nullptr);
  ctx.rect = ChunkRect::centred(6, 6);
  ctx.seed = 2102363;
  ctx.seed_low = 2102363;
  RegionBuffer buf;
  // Chunk 0 has index 34 in region -1 and 2 in region 0. The fifth entry repeats the fourth and is
  // the request beyond the four that the loop would make.
  const std::tuple<int, int, int, int> cells[] = {
      {-1, -1, 34, 34}, {-1, 0, 34, 2}, {0, -1, 2, 34}, {0, 0, 2, 2}, {0, 0, 2, 2}};
  for (const auto& [rx, rz, i, j] : cells) {
    buf.clear();
    worker->begin_region(ctx, buf, rx, rz, InMapWindow{});
    worker->generate_chunk(ctx, buf, rx, rz, i, j, false);
    ASSERT_EQ(std::memcmp(buf.at(i, j).blocks, expect.data(), kChunkBlocks), 0) << rx << "," << rz;
  }
}

TEST(OriginalWorkerTest, SmallMapMessagesAndPopulateFlag) {
  const std::int64_t seed = 2102363;
  // The seed is positive and fits in 31 bits, so it can go to the provider without
  // original_provider_seed.
  ChunkProviderGenerate spawn_provider(seed);
  std::vector<std::uint8_t> origin(kChunkBlocks);
  spawn_provider.ProvideChunk(origin.data(), 0, 0);
  const int spawn_y = original_spawn_scan(origin.data()) + 1;

  for (const bool populate : {false, true}) {
    const JobRun r = run_job(seed, 6, populate, 1, populate ? "pop" : "nopop", true);
    // Stops the test here if there are too few messages, as the copy below would run past the end.
    ASSERT_GE(r.messages.size(), 7u);
    const std::vector<Message> head(r.messages.begin(), r.messages.begin() + 7);
    // 36 is the chunk count of the 6 x 6 map, and the region with the lowest x and z is announced
    // first.
    const std::vector<Message> expect = {{kMsgDiagnostic, 9999, 9999},
                                         {kMsgChunkCount, 1, 36},
                                         {kMsgBusy, 1, 0},
                                         {kMsgSpawn, 1, 0},
                                         {kMsgSpawn, 2, spawn_y},
                                         {kMsgSpawn, 3, 0},
                                         {kMsgGeneratingRegion, -1, -1}};
    EXPECT_EQ(head, expect);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(r.folder)) {
      ++files;
      const std::vector<int> flags = terrain_populated_flags(entry.path());
      // The map is centred on the corner of four regions, so each file holds 3 x 3 chunks.
      EXPECT_EQ(flags.size(), 9u) << entry.path();
      // The flag is the opposite of the setting: 0 with populate on, 1 with it off.
      for (int f : flags) EXPECT_EQ(f, populate ? 0 : 1);
    }
    EXPECT_EQ(files, 4);
    std::filesystem::remove_all(r.folder);
  }
}

// Chunks are made on all pool threads; the files are the same whatever the
// thread count.
TEST(OriginalWorkerTest, SameFilesWithThreads) {
  const JobRun one = run_job(77, 6, false, 1, "t1");
  const JobRun two = run_job(77, 6, false, 3, "t3");
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(one.folder)) {
    ++files;
    EXPECT_EQ(read_file(entry.path()), read_file(two.folder / entry.path().filename())) << entry.path().filename();
  }
  // Guards against an empty folder, for which the loop would compare nothing.
  EXPECT_EQ(files, 4);
  std::filesystem::remove_all(one.folder);
  std::filesystem::remove_all(two.folder);
}

// The literal region loop: every chunk of the in-map window with two chunks
// of margin made afresh in every region that holds it, no chunk kept from
// region to region.
class LiteralOriginalSteps final : public RegionSteps {
 public:
  LiteralOriginalSteps(std::int64_t seed, const BorderSettings& border)
      : provider_(original_provider_seed(static_cast<std::int32_t>(seed))), border_(border) {}
  // Window bounds lack the buffer's margin of 2, so the first bound already lies two chunks before
  // the map and + 4 reaches two beyond it. For a 6 x 6 map in region 0 the window 0..2 gives
  // indexes 0..6, where the worker needs just 1..5.
  bool needs_chunk(int i, int j, const InMapWindow& w) const override {
    return i >= w.x_first && i <= w.x_last + 4 && j >= w.z_first && j <= w.z_last + 4;
  }
  void generate_chunk(JobContext& ctx, RegionBuffer& buf, int rx, int rz, int i, int j, bool) override {
    const int cx = rx * kRegionChunks + i - kBufferMargin;
    const int cz = rz * kRegionChunks + j - kBufferMargin;
    Chunk& chunk = buf.at(i, j);
    provider_.ProvideChunk(chunk.blocks, cx, cz);
    apply_border(cx, cz, ctx.rect.width(), ctx.rect.length(), chunk, border_);
    // Comes last, so that the heights take in the blocks the border has placed.
    calc_chunk_height_map(chunk.blocks, chunk.height_map);
  }

 private:
  ChunkProviderGenerate provider_;
  // A reference, so the border passed to the constructor must outlive these steps.
  const BorderSettings& border_;
};

// The worker makes fewer chunks than the literal loop (the outer margin
// chunk is left as air, shared margin chunks are made once) and must still
// write the same region files: lava and water at the map edges, borders
// that build into the edge chunks, maps that straddle region edges.
TEST(OriginalWorkerTest, SameFilesAsLiteralLoop) {
  BorderSettings castle;
  castle.border_kind = 3;
  castle.interior = 1;
  castle.rails = 1;
  castle.loopholes = 1;
  BorderSettings wall;
  wall.border_kind = 1;
  wall.wall_thickness = 3;
  BorderSettings void_border;
  void_border.border_kind = 2;
  void_border.void_width = 2;
  // The seeds include a negative one and one above the signed 32-bit range, so the cut to the low
  // half is tested too.
  const std::tuple<std::int64_t, int, BorderSettings> cases[] = {
      {2102363, 6, BorderSettings{}}, {77, 10, castle}, {-5, 8, void_border}, {3141592653LL, 12, wall}};
  for (const auto& [seed, size, border] : cases) {
    SCOPED_TRACE(testing::Message() << "seed " << seed << " size " << size);
    OriginalmapSettings settings;
    settings.map_width = size;
    settings.map_length = size;
    settings.seed = seed;
    const auto run = [&](const std::string& name, bool literal) {
      NullSink sink;
      std::atomic<bool> stop{false};
      ThreadPool pool(2);
      JobContext ctx(sink, stop, &pool);
      ctx.rect = ChunkRect::centred(size, size);
      ctx.widening = border.widening();
      ctx.seed = seed;
      // 3141592653 does not fit in 32 signed bits and becomes -1153374643; original_provider_seed
      // turns that back into 3141592653.
      ctx.seed_low = static_cast<std::int32_t>(static_cast<std::uint64_t>(seed) & 0xFFFFFFFFu);
      const auto folder = temp_folder(name);
      JobOutput out(folder);
      if (literal) {
        // run_region_loop is called directly here, so the rectangle must be widened for the border
        // first. The worker's run is given the plain rectangle and ctx.widening instead.
        ctx.rect = ctx.rect.widened(ctx.widening);
        LiteralOriginalSteps steps(seed, border);
        RegionBuffer buffer;
        run_region_loop(ctx, steps, out, buffer);
      } else {
        make_original_worker(settings, border)->run(ctx, out);
      }
      return folder;
    };
    const auto literal = run("literal", true);
    const auto worker = run("worker", false);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(literal)) {
      ++files;
      EXPECT_EQ(read_file(entry.path()), read_file(worker / entry.path().filename())) << entry.path().filename();
    }
    // The loop walks the literal folder alone; comparing the counts also catches a file that just
    // the worker wrote.
    EXPECT_EQ(files, static_cast<int>(std::distance(std::filesystem::directory_iterator(worker), {})));
    EXPECT_GE(files, 4);
    std::filesystem::remove_all(literal);
    std::filesystem::remove_all(worker);
  }
}

}  // namespace
}  // namespace ardoven

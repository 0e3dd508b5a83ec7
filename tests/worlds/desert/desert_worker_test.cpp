/*
 * Runs whole desert jobs on small maps and checks what comes out: the messages posted to a
 * recording sink and the bytes of the region files. run_job builds the context, runs the worker in
 * a temporary folder, reads the files back into memory and deletes the folder, so tests compare
 * results after the disk is clean. The stop test builds its own context instead, because its flag
 * must be set before the worker starts and its folder must be inspected after the throw.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "job/message_queue.h"
#include "job/thread_pool.h"
#include "worlds/desert/desert.h"

namespace ardoven {
namespace {

// The process id keeps test programs running at the same time apart, and the name keeps runs
// within one program apart. Leftovers under the same path are deleted first, so the folder starts
// empty; reusing a name therefore wipes the earlier folder.
std::filesystem::path temp_folder(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("ardoven-desert-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

using Files = std::map<std::string, std::string>;

struct JobRun {
  RecordingSink sink;
  Files files;
  std::vector<Message> of(int number) const { return sink.messages(number); }
};

void run_job(JobRun& run, const DesertSettings& s, const BorderSettings& border, std::int64_t seed, int threads,
             const std::string& name) {
  const auto folder = temp_folder(name);
  std::atomic<bool> stop{false};
  // With one thread the context gets a null pool. The pool is declared before the context that
  // points to it, so it is destroyed after it.
  std::unique_ptr<ThreadPool> pool = threads > 1 ? std::make_unique<ThreadPool>(threads) : nullptr;
  JobContext ctx(run.sink, stop, pool.get());
  ctx.rect = ChunkRect::centred(s.map_width, s.map_length);
  ctx.seed = seed;
  // Keeps the low 32 bits of the seed; going through unsigned makes the cut plain, so 2^32 + 5
  // gives 5.
  ctx.seed_low = static_cast<std::int32_t>(static_cast<std::uint32_t>(seed));
  // Must come from the same border settings as the worker gets; ctx.rect itself stays the
  // unwidened map.
  ctx.widening = border.widening();
  JobOutput out(folder);
  make_desert_worker(s, border)->run(ctx, out);
  // Read only after the job has returned. Files are keyed by bare name, because the folders of two
  // runs differ, and opened as binary so that the comparison is exact.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    run.files[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::remove_all(folder);
}

DesertSettings map_of(int size) {
  DesertSettings s;
  s.map_width = size;
  s.map_length = size;
  s.villages = 1;
  return s;
}

TEST(DesertJob, SameSeedSameBytesWhateverTheThreads) {
  // Seed 15 puts an oasis on this map, so the shapes, their rolls and the
  // oasis plants are part of the bytes compared.
  const DesertSettings s = map_of(48);
  const BorderSettings border;
  JobRun one, threaded;
  run_job(one, s, border, 15, 1, "one");
  run_job(threaded, s, border, 15, 3, "threaded");
  // 48 chunks centred on the origin run from -24 to 23, which crosses zero on both axes and so
  // touches 2 x 2 regions of 32 chunks.
  ASSERT_EQ(one.files.size(), 4u);
  // EXPECT_TRUE on == keeps a mismatch from printing whole region files.
  EXPECT_TRUE(one.files == threaded.files);
  ASSERT_EQ(one.of(kMsgHeightmapOases).size(), 1u);
  EXPECT_FALSE(one.of(kMsgChunkLog).empty()) << "an oasis site was refined";
  JobRun other;
  run_job(other, s, border, 16, 1, "other");
  // Without this, a worker that ignored the seed would pass the comparison above.
  EXPECT_FALSE(one.files == other.files);
}

TEST(DesertJob, MessagesInTheWorkersOrder) {
  DesertSettings s = map_of(20);
  BorderSettings border;
  border.border_kind = 2;  // Void 3: the sites are chosen on the 20 x 20 map
  border.void_width = 3;
  JobRun run;
  run_job(run, s, border, 42, 1, "messages");
  const std::vector<Message> m = run.sink.messages();
  ASSERT_GE(m.size(), 8u);
  // The void strip adds 3 chunks on each side: 20 + 2 * 3 = 26.
  EXPECT_EQ(m[0], (Message{kMsgChunkCount, 1, 26 * 26}));
  // The first progress range counts the 20 x 20 map without the strip.
  EXPECT_EQ(m[1], (Message{kMsgProgressMax, 400, 0}));
  EXPECT_EQ(m[2], (Message{kMsgBusy, 1, 0}));
  EXPECT_EQ(m[3], (Message{kMsgGeneratingHeightmap, 0, 0}));
  EXPECT_EQ(m[4], (Message{kMsgChunksDone, 1, 20}));
  // Steps over the progress messages without fixing how many there are, then checks that the last
  // one reached 400.
  std::size_t k = 4;
  while (m[k].number == kMsgChunksDone) ++k;
  EXPECT_EQ(m[k - 1], (Message{kMsgChunksDone, 1, 400}));
  EXPECT_EQ(m[k].number, kMsgHeightmapOases);
  while (m[k].number != kMsgHeightmapVillages) ++k;
  while (m[k].number != kMsgSpawn) ++k;
  ASSERT_LE(k + 5, m.size());
  EXPECT_EQ(m[k], (Message{kMsgSpawn, 1, 0}));
  EXPECT_EQ(m[k + 1].number, kMsgSpawn);
  EXPECT_EQ(m[k + 1].w, 2);
  EXPECT_EQ(m[k + 2], (Message{kMsgSpawn, 3, 0}));
  // The second progress range covers the widened map, 676 chunks.
  EXPECT_EQ(m[k + 3], (Message{kMsgProgressMax, 26 * 26, 0}));
  EXPECT_EQ(m[k + 4], (Message{kMsgBusy, 1, 0}));
  EXPECT_EQ(m[k + 5].number, kMsgGeneratingRegion);
  EXPECT_TRUE(run.of(kMsgPreviewSize).empty()) << "no preview unless asked for";
  EXPECT_EQ(run.files.size(), 4u);
}

TEST(DesertJob, OnlyPreviewsWritesNoRegionAndEveryNameGetsAVillage) {
  // village_count says 1, but there is one village per name: seed 777 has
  // two valleys with room for a village on this map.
  DesertSettings s = map_of(96);
  s.only_previews = 1;
  s.heightmap_preview = 1;
  s.village_count = 1;
  JobRun run;
  run_job(run, s, BorderSettings{}, 777, 2, "previews");
  EXPECT_TRUE(run.files.empty());
  EXPECT_TRUE(run.of(kMsgSpawn).empty());
  EXPECT_EQ(run.of(kMsgPreviewShow).size(), 1u);
  const auto logs = run.of(kMsgChunkLog);
  ASSERT_FALSE(logs.empty());
  EXPECT_EQ(logs.back(), (Message{kMsgChunkLog, 1, 1})) << "the second of two chosen villages";
  const auto size = run.of(kMsgPreviewSize);
  ASSERT_EQ(size.size(), 1u);
  EXPECT_GT(size[0].l, 96) << "the village strip is shown above the coarse map";
}

TEST(DesertJob, StopEndsTheJobBeforeAnyRegion) {
  const DesertSettings s = map_of(20);
  const auto folder = temp_folder("stop");
  RecordingSink sink;
  // Set before the job starts, so the worker must notice it at one of its own stop checks.
  std::atomic<bool> stop{true};
  JobContext ctx(sink, stop, nullptr);
  ctx.rect = ChunkRect::centred(s.map_width, s.map_length);
  JobOutput out(folder);
  EXPECT_THROW(make_desert_worker(s, BorderSettings{})->run(ctx, out), JobStopped);
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace ardoven

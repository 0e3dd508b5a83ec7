// The job as a whole: start, worker, waiter, stop and failure, with a small
// stand-in world type so that only the pipeline is under test.
#include "core/job.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/chunk_nbt.h"
#include "core/message_queue.h"
#include "support/run_command.h"

namespace ardoven {
namespace {

using Recorder = RecordingSink;

// Stone up to y 10 with a torch on top of every chunk.
class StandInWorker : public WorldWorker {
 public:
  // Ignores the coordinates and the flag it is given, so the content of a chunk is the same
  // wherever it lies and whichever thread asks for it.
  void generate_chunk(JobContext& ctx, RegionBuffer& buf, int, int, int i, int j, bool) override {
    // Runs before the chunk is touched, which gives the job one point per chunk at which to notice
    // a stop request.
    ctx.check_stop();
    Chunk& c = buf.at(i, j);
    for (int x = 0; x < 16; ++x)
      for (int z = 0; z < 16; ++z)
        for (int y = 0; y <= 10; ++y) c.blocks[block_index(x, y, z)] = 1;
    c.blocks[block_index(8, 11, 8)] = 50;
    // Has to follow the last block change, because the height map is worked out from the blocks as
    // they stand.
    calc_chunk_height_map(c.blocks, c.height_map);
  }
  // The 70 differs from the spawn_y of 64 set in request_for, so a final value of 69 can only come
  // from this message.
  void announce(JobContext& ctx) override { ctx.post(kMsgSpawn, 2, 70); }
};

struct JobRun {
  JobResult result;
  std::vector<Message> messages;
};

// Takes ownership of the worker. A caller may pass nullptr and fill in r.worker later, as the stop
// test does, provided that happens before Job::start. The size counts chunks on both axes around
// the origin: 6 gives 36 chunks.
JobRequest request_for(const std::filesystem::path& map, int size, int threads, std::unique_ptr<WorldWorker> w) {
  JobRequest r;
  r.map_folder = map;
  r.level.map_name = map.filename().string();
  r.level.spawn_y = 64;
  r.worker = std::move(w);
  r.rect = ChunkRect::centred(size, size);
  r.threads = threads;
  r.settings_report = "report\r\n";
  return r;
}

JobRun run_job(JobRequest request) {
  // Declared before the job so that it is destroyed after it; the job posts to this sink while it
  // runs.
  Recorder sink;
  std::string error;
  auto job = Job::start(std::move(request), sink, error);
  EXPECT_TRUE(job) << error;
  // The messages are copied only after wait has returned, so the list includes the final one from
  // the worker.
  JobRun run{job->wait(), {}};
  run.messages = sink.messages();
  return run;
}

TEST(JobTest, CompleteJobWritesEverythingWithTheFinalSpawnAndSize) {
  const auto dir = testing::fresh_temp_folder("job-complete");
  // One and two threads must meet the same expectations, down to the first and last message.
  for (int threads : {1, 2}) {
    const auto map = dir / ("M" + std::to_string(threads));
    JobRun run = run_job(request_for(map, 6, threads, std::make_unique<StandInWorker>()));
    ASSERT_EQ(run.result.status, JobStatus::Complete) << run.result.error;
    EXPECT_EQ(run.result.level.spawn_y, 69);  // 1332 (2, 70) stores y - 1
    std::int64_t sizes = 0;
    int files = 0;
    for (const auto& m : run.messages)
      if (m.number == kMsgFileSize) sizes += m.l, ++files;
    // Six centred chunks run from -3 to 2 on each axis. Regions are 32 chunks wide and meet at 0,
    // so the map touches 2 x 2 region files.
    EXPECT_EQ(files, 4);
    EXPECT_EQ(run.result.level.size_on_disk, sizes);
    EXPECT_TRUE(std::filesystem::exists(map / "level.dat"));
    EXPECT_TRUE(std::filesystem::exists(map / "settings.txt"));
    std::uintmax_t on_disk = 0;
    // A region file opens with 8192 bytes of tables, 4096 for chunk locations and 4096 for
    // timestamps. The reported sizes leave them out, so they are subtracted for each file before
    // the totals are compared.
    for (const auto& f : std::filesystem::directory_iterator(map / "region")) on_disk += f.file_size() - 8192;
    EXPECT_EQ(on_disk, static_cast<std::uintmax_t>(sizes));
    // The last message is the worker's end; chunk counts reach 36.
    EXPECT_EQ(run.messages.back(), (Message{kMsgThreadDone, 1, 0}));
    EXPECT_EQ(run.messages[0], (Message{kMsgBusy, 0, 0}));
    // Each later count overwrites the one before, so this ends as the last progress message: 6 x 6
    // = 36.
    int last_done = 0;
    for (const auto& m : run.messages)
      if (m.number == kMsgChunksDone) last_done = m.l;
    EXPECT_EQ(last_done, 36);
  }
  std::filesystem::remove_all(dir);
}

// The map is 64 x 64 chunks, far more than are made before the stop at chunk (3, 3), so the job
// can't finish normally first.
TEST(JobStopTest, StopInTheFirstRegionLeavesNothingBehind) {
  const auto dir = testing::fresh_temp_folder("job-stop");
  for (int threads : {1, 2}) {
    const auto map = dir / ("S" + std::to_string(threads));
    Recorder sink;
    std::string error;
    // The worker sets the job's own stop flag, as Stop generation does.
    auto request = request_for(map, 64, threads, nullptr);
    std::unique_ptr<Job> job;
    // The worker has to be inside the request before Job::start creates the job, so it can't be
    // given the job itself. It holds a pointer to an atomic that the test fills in once start has
    // returned.
    struct Stopper : StandInWorker {
      std::atomic<Job*>* job;
      explicit Stopper(std::atomic<Job*>* j) : job(j) {}
      void generate_chunk(JobContext& ctx, RegionBuffer& buf, int rx, int rz, int i, int j, bool r) override {
        // The chunk is finished first; the stop is then picked up at a later check rather than in
        // the middle of this chunk.
        StandInWorker::generate_chunk(ctx, buf, rx, rz, i, j, r);
        // The worker may get here before the test has stored the job pointer, so it yields until
        // the pointer is set. Asking for a stop more than once, from a second thread for example,
        // is expected to do no harm.
        if (i == 3 && j == 3) {
          while (job->load() == nullptr) std::this_thread::yield();
          job->load()->request_stop();
        }
      }
    };
    std::atomic<Job*> raw{nullptr};
    request.worker = std::make_unique<Stopper>(&raw);
    // Keep a file of another map in the folder: it must survive.
    std::filesystem::create_directories(map);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // job starts.
    std::ofstream(map / "level.dat") << "older map";
    job = Job::start(std::move(request), sink, error);
    ASSERT_TRUE(job) << error;
    // Must come before wait: a worker spinning at chunk (3, 3) is released only by this store, and
    // wait would otherwise never return.
    raw.store(job.get());
    const JobResult result = job->wait();
    EXPECT_EQ(result.status, JobStatus::Aborted);
    EXPECT_FALSE(std::filesystem::exists(map / "region"));
    EXPECT_FALSE(std::filesystem::exists(map / "settings.txt"));
    EXPECT_TRUE(std::filesystem::exists(map / "level.dat"));  // not ours
    // A stopped job ends with the same message as a complete one, so a listener can rely on it in
    // both cases.
    EXPECT_EQ(sink.messages().back(), (Message{kMsgThreadDone, 1, 0}));
  }
  std::filesystem::remove_all(dir);
}

TEST(JobFailureTest, UnwritableRegionFileFailsTheJobAndCleansUp) {
  const auto dir = testing::fresh_temp_folder("job-fail");
  for (int threads : {1, 2}) {
    const auto map = dir / ("F" + std::to_string(threads));
    // A folder where the second region file must go makes its rename fail.
    std::filesystem::create_directories(map / "region" / "r.-1.0.mcr");
    JobRun run = run_job(request_for(map, 6, threads, std::make_unique<StandInWorker>()));
    EXPECT_EQ(run.result.status, JobStatus::Failed);
    // The error has to name the file that failed, not just report a failure.
    EXPECT_NE(run.result.error.find("r.-1.0.mcr"), std::string::npos) << run.result.error;
    bool diagnostic = false;
    for (const auto& m : run.messages)
      diagnostic |= m == Message{kMsgDiagnostic, kDiagRegionFileFailed, kDiagRegionFileFailedValue};
    EXPECT_TRUE(diagnostic);
    EXPECT_FALSE(std::filesystem::exists(map / "level.dat"));
    EXPECT_FALSE(std::filesystem::exists(map / "settings.txt"));
    // This region is written before the blocked one, so its absence shows that finished files are
    // removed too.
    EXPECT_FALSE(std::filesystem::exists(map / "region" / "r.-1.-1.mcr"));
    EXPECT_TRUE(std::filesystem::is_directory(map / "region" / "r.-1.0.mcr"));  // not ours
  }
  std::filesystem::remove_all(dir);
}

// A report that can't be written is found inside Job::start, which returns null and fills in the
// error. There is no job to wait for.
TEST(JobFailureTest, UnwritableSettingsReportStartsNothing) {
  const auto dir = testing::fresh_temp_folder("job-report");
  const auto map = dir / "R";
  std::filesystem::create_directories(map / "settings.txt");  // a folder in the report's place
  Recorder sink;
  std::string error;
  auto job = Job::start(request_for(map, 6, 1, std::make_unique<StandInWorker>()), sink, error);
  EXPECT_FALSE(job);
  EXPECT_NE(error.find("settings.txt"), std::string::npos) << error;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ardoven

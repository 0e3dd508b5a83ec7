// The job as a whole: start, worker, waiter, stop and failure, with a small
// stand-in world type so that only the pipeline is under test.
#include "job/job.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "format/chunk_nbt.h"
#include "job/map_folder.h"
#include "job/message_queue.h"
#include "support/run_command.h"

namespace ardoven {
namespace {

using Recorder = RecordingSink;

// Stone up to y 10 with a torch on top of every chunk.
class StandInWorker : public WorldWorker {
 public:
  // The height map is calculated last because it is derived from the blocks, the torch included.
  void generate_chunk(JobContext& ctx, RegionBuffer& buf, int, int, int i, int j, bool) override {
    ctx.check_stop();
    Chunk& c = buf.at(i, j);
    for (int x = 0; x < 16; ++x)
      for (int z = 0; z < 16; ++z)
        for (int y = 0; y <= 10; ++y) c.blocks[block_index(x, y, z)] = 1;
    c.blocks[block_index(8, 11, 8)] = 50;
    calc_chunk_height_map(c.blocks, c.height_map);
  }
  // The height of 70 differs from the 64 that request_for puts into the level, so a test can tell
  // whether the announced spawn reached the result.
  void announce(JobContext& ctx) override { ctx.post(kMsgSpawn, 2, 70); }
};

// Carries the messages out of run_job together with the result, since the sink they were recorded
// in ends with that function.
struct JobRun {
  JobResult result;
  std::vector<Message> messages;
};

// Leaves overwrite_confirmed at its default, so a test that writes over an existing map has to set
// it itself or go through start_overwrite.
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

// The sink is declared before the job and so outlives it. The messages are copied after wait() has
// returned, when the closing ones have been posted too.
JobRun run_job(JobRequest request) {
  Recorder sink;
  std::string error;
  auto job = Job::start(std::move(request), sink, error);
  EXPECT_TRUE(job) << error;
  JobRun run{job->wait(), {}};
  run.messages = sink.messages();
  return run;
}

// Runs the same 6 x 6 map with one and with two threads; the results and the first and last
// messages must not depend on the thread count.
TEST(JobTest, CompleteJobWritesEverythingWithTheFinalSpawnAndSize) {
  const auto dir = testing::fresh_temp_folder("job-complete");
  for (int threads : {1, 2}) {
    const auto map = dir / ("M" + std::to_string(threads));
    JobRun run = run_job(request_for(map, 6, threads, std::make_unique<StandInWorker>()));
    ASSERT_EQ(run.result.status, JobStatus::Complete) << run.result.error;
    EXPECT_EQ(run.result.level.spawn_y, 69);  // 1332 (2, 70) stores y - 1
    std::int64_t sizes = 0;
    int files = 0;
    for (const auto& m : run.messages)
      if (m.number == kMsgFileSize) sizes += m.l, ++files;
    // A 6 x 6 rectangle centred on the origin reaches into the four regions that meet there, so
    // four files are reported.
    EXPECT_EQ(files, 4);
    EXPECT_EQ(run.result.level.size_on_disk, sizes);
    EXPECT_TRUE(std::filesystem::exists(map / "level.dat"));
    EXPECT_TRUE(std::filesystem::exists(map / "settings.txt"));
    std::uintmax_t on_disk = 0;
    // The reported sizes leave out the 8,192-byte header, so it is taken off each file before the
    // sums are compared.
    for (const auto& f : std::filesystem::directory_iterator(map / "region")) on_disk += f.file_size() - 8192;
    EXPECT_EQ(on_disk, static_cast<std::uintmax_t>(sizes));
    // The last message is the worker's end; chunk counts reach 36.
    EXPECT_EQ(run.messages.back(), (Message{kMsgThreadDone, 1, 0}));
    // Progress messages may vary in between, but the busy message has to open the sequence.
    EXPECT_EQ(run.messages[0], (Message{kMsgBusy, 0, 0}));
    int last_done = 0;
    for (const auto& m : run.messages)
      if (m.number == kMsgChunksDone) last_done = m.l;
    EXPECT_EQ(last_done, 36);
  }
  std::filesystem::remove_all(dir);
}

// Requests the job's stop in the first region, as Stop generation does.
struct Stopper : StandInWorker {
  // Points to a variable of the test, because the worker must exist before Job::start can return
  // the job it is to stop. The variable has to outlive the job.
  std::atomic<Job*>* job;
  explicit Stopper(std::atomic<Job*>* j) : job(j) {}
  void generate_chunk(JobContext& ctx, RegionBuffer& buf, int rx, int rz, int i, int j, bool r) override {
    StandInWorker::generate_chunk(ctx, buf, rx, rz, i, j, r);
    // The job may already be generating before the test has stored its pointer, so the worker
    // waits here until the pointer is set. Without the wait it could call request_stop on null.
    if (i == 3 && j == 3) {
      while (job->load() == nullptr) std::this_thread::yield();
      job->load()->request_stop();
    }
  }
};

// Puts a folder where the given region file must go, after the first region
// was written: the region writer then fails as on a full disk.
struct BlockedWriter : StandInWorker {
  void run(JobContext& ctx, JobOutput& out) override {
    // The folder must be in place before the inherited run begins to write. StandInWorker has no
    // run of its own, so the call below goes to the one of WorldWorker.
    std::filesystem::create_directories(out.region_folder() / "r.-1.0.mcr");
    StandInWorker::run(ctx, out);
  }
};

// Every file below `folder` (hidden ones too) with its bytes.
std::map<std::string, std::string> snapshot(const std::filesystem::path& folder) {
  // Folders are recorded too, with a trailing slash and no content, so that an empty folder added
  // or removed makes two snapshots differ. The iterator does not descend into linked folders, but
  // a linked file is read through its link.
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string rel = std::filesystem::relative(e.path(), folder).string();
    if (e.is_directory()) {
      files[rel + "/"] = "";
    } else {
      std::ifstream in(e.path(), std::ios::binary);
      files[rel] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return files;
}

// An old map with files the job must keep: its own region files, one of
// which the new map will not have, the player data and the user's notes.
void make_old_map(const std::filesystem::path& map) {
  // The files hold short plain texts instead of real map data. That is enough, as the tests
  // compare bytes or look for what a new map puts in their place.
  std::filesystem::create_directories(map / "region");
  std::filesystem::create_directories(map / "players");
  std::ofstream(map / "level.dat") << "old level";
  std::ofstream(map / "settings.txt") << "old settings";
  std::ofstream(map / "region" / "r.0.0.mcr") << "old region 0 0";
  std::ofstream(map / "region" / "r.7.7.mcr") << "old region 7 7";
  std::ofstream(map / "players" / "Steve.dat") << "player";
  std::ofstream(map / "notes.txt") << "my notes";
}

// Hands the job over through the reference, which stays null when the start fails. EXPECT_TRUE
// does not end the test, so callers check the job again with ASSERT_TRUE before they use it.
Job* start_overwrite(std::unique_ptr<Job>& job, JobRequest request, Recorder& sink) {
  request.overwrite_confirmed = true;
  std::string error;
  job = Job::start(std::move(request), sink, error);
  EXPECT_TRUE(job) << error;
  return job.get();
}

TEST(JobStopTest, StopInTheFirstRegionLeavesNothingBehind) {
  const auto dir = testing::fresh_temp_folder("job-stop");
  for (int threads : {1, 2}) {
    // The map folder and the folder above it are made by the job.
    const auto map = dir / ("made" + std::to_string(threads)) / "S";
    Recorder sink;
    // Declared before the job so that it is destroyed after it: the worker keeps a pointer to this
    // variable for as long as it runs.
    std::atomic<Job*> raw{nullptr};
    std::unique_ptr<Job> job;
    start_overwrite(job, request_for(map, 64, threads, std::make_unique<Stopper>(&raw)), sink);
    ASSERT_TRUE(job);
    // Must come before wait(). The worker spins until the pointer is set, so the other order would
    // leave both sides waiting for each other.
    raw.store(job.get());
    const JobResult result = job->wait();
    EXPECT_EQ(result.status, JobStatus::Aborted);
    // Checks the parent and not just the map, since the job made both folders and has to take both
    // away again.
    EXPECT_FALSE(std::filesystem::exists(map.parent_path()));
    EXPECT_EQ(sink.messages().back(), (Message{kMsgThreadDone, 1, 0}));
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir));  // not made by a job
  std::filesystem::remove_all(dir);
}

// Crosses the two ways a job can end early with one and two threads, each on a freshly made old
// map under its own name, such as M1stop or M2fail.
TEST(JobOverwriteTest, StoppedOrFailedOverwriteLeavesTheOldMapByteIdentical) {
  const auto dir = testing::fresh_temp_folder("job-keep-old");
  for (int threads : {1, 2}) {
    for (bool stop : {true, false}) {
      const auto map = dir / ("M" + std::to_string(threads) + (stop ? "stop" : "fail"));
      make_old_map(map);
      // Taken before the job starts, so anything staged or temporary that remains afterwards shows
      // up as a difference as well.
      const auto before = snapshot(map);
      Recorder sink;
      std::atomic<Job*> raw{nullptr};
      std::unique_ptr<WorldWorker> worker;
      if (stop) {
        worker = std::make_unique<Stopper>(&raw);
      } else {
        worker = std::make_unique<BlockedWriter>();
      }
      std::unique_ptr<Job> job;
      start_overwrite(job, request_for(map, stop ? 64 : 6, threads, std::move(worker)), sink);
      ASSERT_TRUE(job);
      raw.store(job.get());
      const JobResult result = job->wait();
      EXPECT_EQ(result.status, stop ? JobStatus::Aborted : JobStatus::Failed) << result.error;
      if (!stop) {
        // The message has to name the file that could not be written, not merely say that the job
        // failed.
        EXPECT_NE(result.error.find("r.-1.0.mcr"), std::string::npos) << result.error;
      }
      EXPECT_EQ(snapshot(map), before) << map;
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(JobOverwriteTest, CompleteOverwriteReplacesTheMapAndKeepsForeignFiles) {
  const auto dir = testing::fresh_temp_folder("job-replace");
  const auto map = dir / "M";
  make_old_map(map);
  Recorder sink;
  std::unique_ptr<Job> job;
  start_overwrite(job, request_for(map, 6, 2, std::make_unique<StandInWorker>()), sink);
  ASSERT_TRUE(job);
  const JobResult result = job->wait();
  ASSERT_EQ(result.status, JobStatus::Complete) << result.error;
  std::set<std::string> regions;
  for (const auto& e : std::filesystem::directory_iterator(map / "region")) regions.insert(e.path().filename());
  // The set is compared as a whole, so the old r.7.7.mcr must be gone and not just the four new
  // files present.
  EXPECT_EQ(regions, (std::set<std::string>{"r.-1.-1.mcr", "r.-1.0.mcr", "r.0.-1.mcr", "r.0.0.mcr"}));
  // Not const because operator[] is used below. A missing file then reads as an empty string and
  // fails its comparison instead of throwing.
  auto now = snapshot(map);
  EXPECT_EQ(now["settings.txt"], "report\r\n");
  // 1F 8B are the first two bytes of a gzip stream; the old file began with plain text.
  EXPECT_EQ(now["level.dat"].substr(0, 2), "\x1F\x8B");
  // More than the header alone, so at least one chunk record was written in place of the old text.
  EXPECT_GT(now["region/r.0.0.mcr"].size(), 8192u);
  EXPECT_EQ(now["players/Steve.dat"], "player");
  EXPECT_EQ(now["notes.txt"], "my notes");
  EXPECT_FALSE(std::filesystem::exists(map / kStagingFolderName));
  std::filesystem::remove_all(dir);
}

// One part is enough to count as a map: level.dat, the settings report or a region file, even one
// outside the area that the new map would cover.
TEST(JobOverwriteTest, AFolderHoldingAnyPartOfAMapIsRefusedWithoutConfirmation) {
  const auto dir = testing::fresh_temp_folder("job-exists");
  const char* parts[] = {"level.dat", "settings.txt", "region/r.3.-2.mcr"};
  for (const char* part : parts) {
    const auto map = dir / "M";
    // Clears the folder between rounds, so that exactly one part is present and is the reason for
    // the refusal.
    std::filesystem::remove_all(map);
    std::filesystem::create_directories(map / "region");
    std::ofstream(map / part) << "part of another map";
    const auto before = snapshot(map);
    Recorder sink;
    std::string error;
    auto job = Job::start(request_for(map, 6, 1, std::make_unique<StandInWorker>()), sink, error);
    EXPECT_FALSE(job) << part;
    EXPECT_EQ(error, "Map already exists: " + map.string());
    EXPECT_EQ(snapshot(map), before) << part;
  }
  // Files that are no part of a map do not make one.
  const auto map = dir / "Free";
  // An existing region folder with a foreign file in it must not count either; what matters is a
  // region file by its name.
  std::filesystem::create_directories(map / "region");
  std::ofstream(map / "notes.txt") << "notes";
  std::ofstream(map / "region" / "readme.txt") << "readme";
  JobRun run = run_job(request_for(map, 6, 1, std::make_unique<StandInWorker>()));
  EXPECT_EQ(run.result.status, JobStatus::Complete) << run.result.error;
  EXPECT_TRUE(std::filesystem::exists(map / "notes.txt"));
  std::filesystem::remove_all(dir);
}

// Unlike the overwrite test, there is no old map here, so cleaning up means that the map folder
// itself disappears.
TEST(JobFailureTest, UnwritableRegionFileFailsTheJobAndCleansUp) {
  const auto dir = testing::fresh_temp_folder("job-fail");
  for (int threads : {1, 2}) {
    const auto map = dir / ("F" + std::to_string(threads));
    JobRun run = run_job(request_for(map, 6, threads, std::make_unique<BlockedWriter>()));
    EXPECT_EQ(run.result.status, JobStatus::Failed);
    EXPECT_NE(run.result.error.find("r.-1.0.mcr"), std::string::npos) << run.result.error;
    // The diagnostic may come anywhere among the messages, so all of them are searched, not just
    // the last.
    bool diagnostic = false;
    for (const auto& m : run.messages)
      diagnostic |= m == Message{kMsgDiagnostic, kDiagRegionFileFailed, kDiagRegionFileFailedValue};
    EXPECT_TRUE(diagnostic);
    EXPECT_FALSE(std::filesystem::exists(map));  // made by the job, removed again
  }
  std::filesystem::remove_all(dir);
}

TEST(JobFailureTest, UnwritableSettingsReportStartsNothing) {
  const auto dir = testing::fresh_temp_folder("job-report");
  const auto map = dir / "R";
  // A file where the staging folder must go.
  std::filesystem::create_directories(map);
  // A folder cannot be created where a file of that name exists, so the job cannot stage anything
  // and Job::start has to report it instead of a running job failing later.
  std::ofstream(map / kStagingFolderName) << "in the way";
  Recorder sink;
  std::string error;
  auto job = Job::start(request_for(map, 6, 1, std::make_unique<StandInWorker>()), sink, error);
  EXPECT_FALSE(job);
  EXPECT_NE(error.find(kStagingFolderName), std::string::npos) << error;
  std::filesystem::remove_all(dir);
}

// What would stop the swap at the end is found before the job starts: the
// map folder's region folder, a region file or level.dat as a link.
TEST(JobOverwriteTest, ALinkInTheOldMapIsRefusedBeforeTheJobStarts) {
  const auto dir = testing::fresh_temp_folder("job-links");
  const auto outside = dir / "outside";
  std::filesystem::create_directories(outside / "region");
  std::ofstream(outside / "level.dat") << "outside level";
  std::ofstream(outside / "region" / "r.0.0.mcr") << "outside region";
  const struct {
    const char* name;
    std::filesystem::path target;
  } links[] = {{"region", outside / "region"},
               {"region/r.0.0.mcr", outside / "region" / "r.0.0.mcr"},
               {"level.dat", outside / "level.dat"}};
  // Each round swaps one real part of the old map for a link to its counterpart outside. The
  // refusal must come even though overwriting is confirmed.
  for (const auto& link : links) {
    const auto map = dir / "M";
    // Removes the link of the round before without following it, so the files outside survive from
    // round to round.
    std::filesystem::remove_all(map);
    make_old_map(map);
    // The real file or folder has to go first, because create_symlink fails when the name is
    // already taken.
    std::filesystem::remove_all(map / link.name);
    std::filesystem::create_symlink(link.target, map / link.name);
    const auto before = snapshot(map);
    const auto outside_before = snapshot(outside);
    Recorder sink;
    auto request = request_for(map, 6, 1, std::make_unique<StandInWorker>());
    request.overwrite_confirmed = true;
    std::string error;
    EXPECT_FALSE(Job::start(std::move(request), sink, error)) << link.name;
    EXPECT_NE(error.find((map / link.name).string()), std::string::npos) << error;
    EXPECT_EQ(snapshot(map), before) << link.name;
    // Writing through the link would change files that do not belong to the map, so the folder
    // outside is compared too.
    EXPECT_EQ(snapshot(outside), outside_before) << link.name;
  }
  std::filesystem::remove_all(dir);
}

// Holds the job in its first chunk until released.
struct Gate : StandInWorker {
  // Both flags belong to the test, which waits on the first and sets the second. They are declared
  // ahead of the job there and so outlive the worker.
  std::atomic<bool>* entered;
  std::atomic<bool>* open;
  Gate(std::atomic<bool>* e, std::atomic<bool>* o) : entered(e), open(o) {}
  // Once open is set it stays set, so the first chunk is held back and later ones pass straight
  // through.
  void generate_chunk(JobContext& ctx, RegionBuffer& buf, int rx, int rz, int i, int j, bool r) override {
    entered->store(true);
    while (!open->load()) {
      // Keeps the job stoppable while it is held, so that a test which ends early does not have to
      // open the gate for the worker to notice a stop.
      ctx.check_stop();
      std::this_thread::yield();
    }
    StandInWorker::generate_chunk(ctx, buf, rx, rz, i, j, r);
  }
};

TEST(JobLockTest, ASecondJobOnTheSameMapIsRefusedAtOnce) {
  const auto dir = testing::fresh_temp_folder("job-lock");
  const auto map = dir / "M";
  std::atomic<bool> entered{false}, open{false};
  Recorder sink_a;
  std::string error;
  auto first = Job::start(request_for(map, 6, 1, std::make_unique<Gate>(&entered, &open)), sink_a, error);
  ASSERT_TRUE(first) << error;
  while (!entered.load()) std::this_thread::yield();
  // The worker is known to be held in its first chunk, so the folder does not change under the
  // snapshot and later differences come from the second job.
  const auto staged = snapshot(map);

  // Confirming an overwrite covers an old map, not one that is being written; the answer must be
  // the same with and without it.
  for (bool confirmed : {false, true}) {
    Recorder sink_b;
    auto request = request_for(map, 6, 1, std::make_unique<StandInWorker>());
    request.overwrite_confirmed = confirmed;
    auto second = Job::start(std::move(request), sink_b, error);
    EXPECT_FALSE(second);
    EXPECT_EQ(error, "Another job is writing the map " + map.string() + " now; wait until it has ended");
    EXPECT_EQ(snapshot(map), staged);  // the first job's files are untouched
  }

  // Without this the wait below would not return, as the gate holds the worker until it is opened
  // or stopped.
  open.store(true);
  EXPECT_EQ(first->wait().status, JobStatus::Complete);
  // Released with the end of the job: the map can be rewritten now.
  auto request = request_for(map, 6, 1, std::make_unique<StandInWorker>());
  // Needed now because the first job has left a complete map behind, which would be refused
  // without confirmation.
  request.overwrite_confirmed = true;
  // The first Job object still exists at this point, so the lock must be released when the job
  // ends and not when its object is destroyed.
  EXPECT_EQ(run_job(std::move(request)).result.status, JobStatus::Complete);
  std::filesystem::remove_all(dir);
}

// The swap checks everything again before its first change: a link planted
// while the job ran stops it with the old map whole.
TEST(JobOverwriteTest, ALinkPlantedDuringTheJobStopsTheSwapBeforeItsFirstChange) {
  const auto dir = testing::fresh_temp_folder("job-late-link");
  const auto map = dir / "M";
  make_old_map(map);
  std::ofstream(dir / "elsewhere") << "elsewhere";
  std::atomic<bool> entered{false}, open{false};
  Recorder sink;
  std::unique_ptr<Job> job;
  start_overwrite(job, request_for(map, 6, 1, std::make_unique<Gate>(&entered, &open)), sink);
  ASSERT_TRUE(job);
  while (!entered.load()) std::this_thread::yield();
  // Swapped only after the worker has entered its first chunk. By then the check at the start has
  // passed, so the refusal has to come from the check before the swap.
  std::filesystem::remove(map / "level.dat");
  std::filesystem::create_symlink(dir / "elsewhere", map / "level.dat");
  // Taken after the link is planted, so the link counts as part of the state that the failed job
  // must leave alone.
  const auto before = snapshot(map);
  open.store(true);
  const JobResult result = job->wait();
  EXPECT_EQ(result.status, JobStatus::Failed);
  EXPECT_NE(result.error.find("level.dat is a link, folder or special file"), std::string::npos) << result.error;
  auto expected = before;
  for (auto it = expected.begin(); it != expected.end();) {
    // The snapshot was taken in mid-job and includes the staging folder, which the job removes
    // when it fails. Matching by prefix drops the folder and all entries below it; erase returns
    // the next entry, so the loop stays valid.
    it = it->first.starts_with(kStagingFolderName) ? expected.erase(it) : std::next(it);
  }
  EXPECT_EQ(snapshot(map), expected);
  std::filesystem::remove_all(dir);
}

// Leftovers are cleared even though the job that made them never got to its own clean-up, and a
// user's file that merely looks similar has to stay.
TEST(JobLeftoversTest, TheNextJobRemovesWhatAKilledJobLeft) {
  const auto dir = testing::fresh_temp_folder("job-leftovers");
  const auto map = dir / "M";
  make_old_map(map);
  // A killed job's staging folder and hidden temporary files.
  std::filesystem::create_directories(map / kStagingFolderName / "region");
  std::ofstream(map / kStagingFolderName / "region" / "r.0.0.mcr") << "half";
  // The temporary names are a dot, the name of the target file, two numbers joined by a hyphen and
  // .tmp. The hidden notes below have the dot and the ending but no numbers, which is what tells
  // them apart.
  std::ofstream(map / ".level.dat.123456-7.tmp") << "half";
  std::ofstream(map / "region" / ".r.0.0.mcr.99-0.tmp") << "half";
  std::ofstream(map / ".hidden-notes.tmp") << "the user's";
  Recorder sink;
  std::unique_ptr<Job> job;
  start_overwrite(job, request_for(map, 6, 1, std::make_unique<StandInWorker>()), sink);
  ASSERT_TRUE(job);
  ASSERT_EQ(job->wait().status, JobStatus::Complete);
  EXPECT_FALSE(std::filesystem::exists(map / kStagingFolderName));
  EXPECT_FALSE(std::filesystem::exists(map / ".level.dat.123456-7.tmp"));
  EXPECT_FALSE(std::filesystem::exists(map / "region" / ".r.0.0.mcr.99-0.tmp"));
  EXPECT_TRUE(std::filesystem::exists(map / ".hidden-notes.tmp"));  // not of our naming
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ardoven

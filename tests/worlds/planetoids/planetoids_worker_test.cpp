/*
 * Runs whole Planetoids jobs into temporary folders and checks what comes out: the bytes of the
 * region files and the sequence of posted messages. run_job sets up the context, runs the worker,
 * reads the files into memory and removes the folder, so tests compare plain maps of file name to
 * content. The stop test builds its own context, because it needs the flag set beforehand and the
 * folder still there afterwards.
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

#include "job/thread_pool.h"
#include "worlds/planetoids/planetoids.h"
#include "worlds/planetoids/planetoids_layout.h"

namespace ardoven {
namespace {

struct Posted {
  int number;
  std::int32_t w, l;
  bool operator==(const Posted&) const = default;
};

// The lock allows posts from several threads. Tests read the list without it, so they may do so
// only once the job has returned.
class RecordingSink : public MessageSink {
 public:
  void post(int number, std::int32_t w, std::int32_t l) override {
    std::lock_guard lock(mutex_);
    posted.push_back({number, w, l});
  }
  std::vector<Posted> posted;

 private:
  std::mutex mutex_;
};

// The process id keeps test processes running side by side apart. Within one process the name must
// be unique, since an existing folder of that name is wiped first.
std::filesystem::path temp_folder(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("ardoven-planetoids-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

using Files = std::map<std::string, std::string>;

// The mutex in the sink makes this type impossible to copy or move, which is why run_job fills one
// passed by reference.
struct JobRun {
  RecordingSink sink;
  Files files;
};

// Runs a whole Planetoids job on a width x length map into a fresh folder
// and reads back its region files.
void run_job(JobRun& run, const PlanetoidsSettings& s, const BorderSettings& border, std::int64_t seed, int threads,
             const std::string& name) {
  const auto folder = temp_folder(name);
  std::atomic<bool> stop{false};
  // A single thread means no pool at all, so the context gets a null pointer. The context holds
  // only a raw pointer, so the pool must be declared first to outlive it.
  std::unique_ptr<ThreadPool> pool = threads > 1 ? std::make_unique<ThreadPool>(threads) : nullptr;
  JobContext ctx(run.sink, stop, pool.get());
  ctx.rect = ChunkRect::centred(s.map_width, s.map_length);
  ctx.seed = seed;
  // Keeps the low 32 bits of the seed as a signed number: 2^32 + 5 gives 5, and 2^32 - 1 gives -1.
  ctx.seed_low = static_cast<std::int32_t>(static_cast<std::uint32_t>(seed));
  ctx.widening = border.widening();
  JobOutput out(folder);
  auto worker = make_planetoids_worker(s, border);
  worker->run(ctx, out);
  // The JobOutput still exists here, so the files must be complete when run returns and not only
  // once it is destroyed.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    run.files[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::remove_all(folder);
}

// 20 x 20 chunks around the centre touch four regions, which keeps jobs short while still crossing
// region borders.
PlanetoidsSettings small_map(std::uint8_t type, std::uint8_t sea) {
  PlanetoidsSettings s;
  s.map_width = 20;
  s.map_length = 20;
  s.planet_type = type;
  s.map_type = sea;
  s.ground_level = sea == kOpenSky ? 0 : 10;
  s.density = 60;
  return s;
}

TEST(PlanetoidsJob, SameSeedSameBytesWhateverTheThreads) {
  const PlanetoidsSettings s = small_map(kPlanetSphere, kWaterBelow);
  const BorderSettings border;
  JobRun one, again, threaded;
  run_job(one, s, border, 123456789, 1, "one");
  run_job(again, s, border, 123456789, 1, "again");
  run_job(threaded, s, border, 123456789, 3, "threaded");
  ASSERT_EQ(one.files.size(), 4u);
  EXPECT_TRUE(one.files == again.files);
  EXPECT_TRUE(one.files == threaded.files);
  JobRun other;
  // A different seed must change the bytes; otherwise the equalities above would also hold for
  // output that ignores the seed.
  run_job(other, s, border, 987654321, 1, "other");
  EXPECT_FALSE(one.files == other.files);
}

TEST(PlanetoidsJob, MessagesInTheWorkersOrder) {
  PlanetoidsSettings s = small_map(kPlanetCube, kOpenSky);
  BorderSettings border;
  border.border_kind = 2;  // Void 10: widened only after the planets are placed
  border.void_width = 10;
  JobRun run;
  run_job(run, s, border, 42, 1, "messages");
  const std::vector<Posted>& m = run.sink.posted;
  ASSERT_GE(m.size(), 4u);
  EXPECT_EQ(m[0], (Posted{kMsgGeneratingPlanets, 0, 0}));
  EXPECT_EQ(m[1], (Posted{kMsgGeneratingPlanets, 0, 0}));
  EXPECT_EQ(m[2], (Posted{kMsgProgressMax, 4, 0}));  // the regions of the 20 x 20 map
  std::size_t spawn = 0;
  while (spawn < m.size() && m[spawn].number != kMsgSpawn) ++spawn;
  // Also covers a missing spawn message: the search then stops at m.size(), and this check fails
  // before any access beyond the end.
  ASSERT_LE(spawn + 6, m.size());
  EXPECT_EQ(m[spawn].w, 1);
  EXPECT_EQ(m[spawn + 1].w, 2);
  EXPECT_EQ(m[spawn + 2].w, 3);
  EXPECT_EQ(m[spawn + 3], (Posted{kMsgProgressMax, 0, 0}));
  // The void adds 10 chunks on each side, so 20 + 2 * 10 = 40 per axis, although the planet phase
  // announced only the regions of the unwidened map.
  EXPECT_EQ(m[spawn + 4], (Posted{kMsgChunkCount, 1, 40 * 40}));
  EXPECT_EQ(m[spawn + 5], (Posted{kMsgBusy, 1, 0}));
  for (std::size_t i = 3; i < spawn; ++i) {
    EXPECT_TRUE(m[i].number == kMsgDiagnostic || m[i].number == kMsgProgressPos) << i;
  }
  // The pre-pass saw the 20 x 20 map only: no planet beyond it.
  // (Its 1328 (400, n) is the last word on the planet count.)
  EXPECT_EQ(run.files.size(), 4u);  // 40 x 40 chunks still fit regions -1 and 0
}

TEST(PlanetoidsJob, MapWithoutPlanetsSpawnsAboveTheSeaFloorAtTheCentre) {
  // A 6 x 6 map at density 10 asks for no planet in any region.
  PlanetoidsSettings s = small_map(kPlanetSphere, kLavaBelow);
  s.map_width = 6;
  s.map_length = 6;
  s.density = 10;
  s.ground_level = 20;
  JobRun run;
  run_job(run, s, BorderSettings{}, 3, 1, "empty");
  std::vector<Posted> spawn;
  for (const Posted& p : run.sink.posted)
    if (p.number == kMsgSpawn) spawn.push_back(p);
  // The first value selects the coordinate: 1 for x, 2 for y, 3 for z. With the ground level at 20
  // the height is 24, and x and z stay at the centre.
  EXPECT_EQ(spawn, (std::vector<Posted>{{kMsgSpawn, 1, 0}, {kMsgSpawn, 2, 24}, {kMsgSpawn, 3, 0}}));
  // Region files are written even when there is not a single planet.
  EXPECT_EQ(run.files.size(), 4u);
}

TEST(PlanetoidsJob, StopEndsTheJobWithoutFinishingARegion) {
  const PlanetoidsSettings s = small_map(kPlanetSphere, kOpenSky);
  const BorderSettings border;
  const auto folder = temp_folder("stop");
  RecordingSink sink;
  // Set before the job starts, so run has to throw JobStopped and leave no file behind, not even a
  // partial one.
  std::atomic<bool> stop{true};
  JobContext ctx(sink, stop, nullptr);
  ctx.rect = ChunkRect::centred(s.map_width, s.map_length);
  JobOutput out(folder);
  auto worker = make_planetoids_worker(s, border);
  EXPECT_THROW(worker->run(ctx, out), JobStopped);
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace ardoven

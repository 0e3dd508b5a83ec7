#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/thread_pool.h"
#include "worlds/biospheres/biospheres.h"

namespace ardoven {
namespace {

struct Posted {
  int number;
  std::int32_t w, l;
  bool operator==(const Posted&) const = default;
};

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

using Files = std::map<std::string, std::string>;

struct JobRun {
  RecordingSink sink;
  Files files;
  std::vector<Posted> spawns() const {
    std::vector<Posted> out;
    for (const Posted& p : sink.posted) {
      if (p.number == kMsgSpawn) out.push_back(p);
    }
    return out;
  }
};

void run_job(JobRun& run, const BiospheresSettings& s, const BorderSettings& border, std::int64_t seed, int threads,
             const std::string& name) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("ardoven-biospheres-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::atomic<bool> stop{false};
  std::unique_ptr<ThreadPool> pool = threads > 1 ? std::make_unique<ThreadPool>(threads) : nullptr;
  JobContext ctx(run.sink, stop, pool.get());
  ctx.rect = ChunkRect::centred(s.map_width, s.map_length);
  ctx.seed = seed;
  ctx.seed_low = static_cast<std::int32_t>(static_cast<std::uint32_t>(seed));
  ctx.widening = border.widening();
  JobOutput out(folder);
  try {
    make_biospheres_worker(s, border)->run(ctx, out);
  } catch (...) {
    std::filesystem::remove_all(folder);
    throw;
  }
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    run.files[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::remove_all(folder);
}

BiospheresSettings small_map() {
  BiospheresSettings s;
  s.map_width = 50;
  s.map_length = 50;
  s.min_distance = 40;
  return s;
}

TEST(BiospheresWorker, SameSeedSameBytesOnAnyThreadCount) {
  BiospheresSettings s = small_map();
  s.underwater = 1;
  s.skyholes = 1;
  s.ellipsoids = 1;
  JobRun a, b, c;
  run_job(a, s, BorderSettings{}, 4242, 1, "a");
  run_job(b, s, BorderSettings{}, 4242, 3, "b");
  ASSERT_EQ(a.files.size(), 4u);
  EXPECT_EQ(a.files, b.files);
  EXPECT_EQ(a.spawns(), b.spawns());
  run_job(c, s, BorderSettings{}, 4243, 1, "c");
  EXPECT_NE(a.files, c.files);
}

TEST(BiospheresWorker, NoSurvivingSphereStillFinishesWithASpawn) {
  BiospheresSettings s = small_map();
  s.min_distance = 300;
  BorderSettings wall;
  wall.border_kind = 1;
  JobRun run;
  run_job(run, s, wall, 39, 1, "empty");
  EXPECT_EQ(run.files.size(), 4u);
  const auto spawns = run.spawns();
  ASSERT_EQ(spawns.size(), 3u);
  EXPECT_EQ(spawns[0].w, 1);
  EXPECT_EQ(spawns[2].w, 3);
}

TEST(BiospheresWorker, WithoutAnyBiomeTheJobFailsAtOnce) {
  BiospheresSettings s = small_map();
  s.forest = s.rainforest = s.desert = s.plains = s.taiga = s.ice_desert = s.tundra = s.nether = 0;
  JobRun run;
  EXPECT_THROW(run_job(run, s, BorderSettings{}, 1, 1, "nobiome"), JobFailed);
  EXPECT_TRUE(run.files.empty());
}

}  // namespace
}  // namespace ardoven

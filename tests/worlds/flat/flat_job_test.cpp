// A whole flat map job through the worker: messages in order, and the same
// region files whether chunks are generated on one thread or several.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

#include "job/job_context.h"
#include "job/region_pipeline.h"
#include "job/thread_pool.h"
#include "worlds/flat/flat.h"
#include "worlds/flat/structures_library.h"

namespace ardoven {
namespace {

namespace fs = std::filesystem;

// The lock lets several threads post at once. posted is public and read without the lock, so read
// it only when the job has finished.
class LockedSink : public MessageSink {
 public:
  void post(int number, std::int32_t w, std::int32_t l) override {
    std::lock_guard<std::mutex> lock(mutex_);
    posted.push_back({number, w, l});
  }
  std::vector<std::array<std::int32_t, 3>> posted;

 private:
  std::mutex mutex_;
};

// A folder that exists as long as its object. The process id and a counter make the path unique,
// so two jobs in one test do not mix their files.
class TempFolder {
 public:
  TempFolder() {
    path_ = fs::temp_directory_path() / ("ardoven_flat_job_" + std::to_string(getpid()) + "_" + std::to_string(next_++));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempFolder() {
    // The overload with an error code reports a failed delete there instead of throwing out of the
    // destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  static inline int next_ = 0;
  fs::path path_;
};

// Keyed by bare file name, so that jobs run in different folders can be compared with ==.
std::map<std::string, std::string> read_files(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

struct JobRun {
  std::vector<std::array<std::int32_t, 3>> posted;
  std::map<std::string, std::string> files;
};

// A null library means a map without structures, and a null pool means no worker threads. Both are
// borrowed and must outlive the call.
JobRun run_flat_job(const StructuresLibrary* library, ThreadPool* pool) {
  FlatmapSettings settings;
  BorderSettings border;
  border.border_kind = 2;  // a void strip of 2 chunks: widens 20 x 20 to 24 x 24
  border.void_width = 2;
  LockedSink sink;
  std::atomic<bool> stop{false};
  JobContext ctx(sink, stop, pool);
  ctx.rect = ChunkRect::centred(20, 20);
  ctx.seed = 1234567;
  ctx.seed_low = 1234567;
  ctx.widening = border.widening();
  // Has to agree with the library pointer given to the worker below.
  ctx.structures_library = library != nullptr;
  TempFolder folder;
  JobOutput out(folder.path());
  auto worker = make_flat_worker(settings, border, library);
  worker->run(ctx, out);
  // The files are read while the return value is built, before the destructor of folder deletes
  // them.
  return {sink.posted, read_files(folder.path())};
}

// May return null when loading fails, so each caller asserts on it before use.
std::unique_ptr<StructuresLibrary> example_library() {
  return StructuresLibrary::load_from(fs::path(ARDOVEN_BINARY_DIR) / "examples/structures" /
                                      StructuresLibrary::kFileName);
}

TEST(FlatJob, AnnouncesTheLibraryThenCountsThenStructures) {
  auto library = example_library();
  ASSERT_NE(library, nullptr);
  const JobRun run = run_flat_job(library.get(), nullptr);
  ASSERT_GE(run.posted.size(), 4u);
  EXPECT_EQ(run.posted[0], (std::array<std::int32_t, 3>{kMsgDiagnostic, 9999, 9999}));
  EXPECT_EQ(run.posted[1], (std::array<std::int32_t, 3>{kMsgChunkCount, 1, 24 * 24}));
  EXPECT_EQ(run.posted[2][0], kMsgDiagnostic);
  EXPECT_EQ(run.posted[2][1], 9000);
  // How many structures are proposed is up to the library, so only a positive count is required.
  EXPECT_GT(run.posted[2][2], 0);
  EXPECT_EQ(run.posted[3], (std::array<std::int32_t, 3>{kMsgBusy, 1, 0}));
  // 24 chunks centred on the origin run from -12 to 11, which touches regions -1 and 0 on both
  // axes.
  EXPECT_EQ(run.files.size(), 4u);

  const JobRun plain = run_flat_job(nullptr, nullptr);
  // Without a library the chunk count moves up to first place, since no announcement precedes it.
  EXPECT_EQ(plain.posted[0], (std::array<std::int32_t, 3>{kMsgChunkCount, 1, 24 * 24}));
  for (const auto& p : plain.posted) EXPECT_NE(p[0], kMsgDiagnostic);
  EXPECT_NE(plain.files, run.files) << "the huts are in the region files";
}

TEST(FlatJob, SameFilesWithOneThreadOrSeveral) {
  auto library = example_library();
  ASSERT_NE(library, nullptr);
  ThreadPool pool(3);
  const JobRun alone = run_flat_job(library.get(), nullptr);
  // Seed, settings and library are the same as in the first job, so only the scheduling of the
  // chunks can make a difference.
  const JobRun shared = run_flat_job(library.get(), &pool);
  ASSERT_EQ(alone.files.size(), 4u);
  EXPECT_TRUE(alone.files == shared.files);
}

}  // namespace
}  // namespace ardoven

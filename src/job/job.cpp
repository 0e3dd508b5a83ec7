#include "job/job.h"

#include <chrono>
#include <system_error>

#include "format/file_io.h"
#include "format/level_file.h"
#include "job/map_folder.h"
#include "job/thread_pool.h"
#include "job/time_text.h"

namespace ardoven {

namespace {
std::int64_t steady_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The folders create_directories(folder) would make, deepest first.
std::vector<std::filesystem::path> missing_folders(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> missing;
  std::error_code ec;
  for (std::filesystem::path p = folder; !p.empty() && !std::filesystem::exists(p, ec); p = p.parent_path()) {
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  return missing;
}
}  // namespace

void Job::TrackingSink::post(int number, std::int32_t w, std::int32_t l) {
  {
    std::lock_guard lock(mutex_);
    if (number == kMsgSpawn) {
      if (w == 1) level_.spawn_x = l;
      if (w == 2) level_.spawn_y = static_cast<std::int64_t>(l) - 1;
      if (w == 3) level_.spawn_z = l;
    } else if (number == kMsgFileSize) {
      level_.size_on_disk += l;
    }
  }
  next_.post(number, w, l);
}

Job::Job(JobRequest request, MessageSink& sink)
    : request_(std::move(request)),
      level_(request_.level),
      sink_(sink, level_),
      output_(request_.map_folder / kStagingFolderName / "region"),
      staging_(request_.map_folder / kStagingFolderName) {}

Job::~Job() {
  if (worker_.joinable()) {
    stop_.store(true);
    worker_.join();
  }
  if (!finished_) cleanup();
}

std::unique_ptr<Job> Job::start(JobRequest request, MessageSink& sink, std::string& error) {
  std::unique_ptr<Job> job(new Job(std::move(request), sink));
  job->start_ms_ = steady_ms();
  if (job->request_.post_writing_region_first) sink.post(kMsgWritingRegion, 0, 0);
  sink.post(kMsgBusy, 0, 0);

  const std::filesystem::path& map = job->request_.map_folder;
  std::error_code ec;
  job->created_folders_ = missing_folders(map);
  std::filesystem::create_directories(map, ec);
  if (ec) {
    error = "Cannot create the folder " + map.string() + ": " + ec.message();
    job->cleanup();
    return nullptr;
  }
  error = job->lock_.acquire(map);
  if (!error.empty()) {
    job->cleanup();
    return nullptr;
  }
  // Under the lock, what is left of our own naming is a killed job's.
  remove_leftovers(map);
  if (!job->request_.overwrite_confirmed && map_exists(map)) {
    error = "Map already exists: " + map.string();
    job->cleanup();
    return nullptr;
  }
  std::filesystem::create_directories(job->output_.region_folder(), ec);
  if (ec) {
    error = "Cannot create the folder " + job->output_.region_folder().string() + ": " + ec.message();
    job->cleanup();
    return nullptr;
  }
  // The report is the first file of the new map; like every other file it
  // stays in the staging folder until the map is complete.
  const auto& text = job->request_.settings_report;
  error = write_file_atomically(
      job->staging_ / "settings.txt",
      {std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())});
  if (!error.empty()) {
    error = "Cannot write " + (map / "settings.txt").string() + ": " + error;
    job->cleanup();
    return nullptr;
  }
  if (job->request_.threads > 1) job->pool_ = std::make_unique<ThreadPool>(job->request_.threads);
  job->worker_ = std::thread([raw = job.get()] { raw->worker_main(); });
  return job;
}

void Job::worker_main() {
  JobContext ctx(sink_, stop_, pool_.get());
  ctx.rect = request_.rect;
  ctx.widening = request_.widening;
  ctx.seed = request_.seed;
  ctx.seed_low = static_cast<std::int32_t>(static_cast<std::uint64_t>(request_.seed) & 0xFFFFFFFFu);
  ctx.populate = request_.populate;
  ctx.structures_library = request_.structures_library;
  try {
    request_.worker->run(ctx, output_);
  } catch (const JobStopped&) {
    worker_stopped_ = true;
  } catch (const std::exception& e) {
    worker_error_ = e.what();
    if (worker_error_.empty()) worker_error_ = "generation failed";
  }
  notices_ = std::move(ctx.notices);
  // The worker owns its generator objects; release them before the end.
  request_.worker.reset();
  sink_.post(kMsgThreadDone, JobContext::kThreadNumber, 0);
}

void Job::cleanup() {
  // Only what this job made: the staging folder with the new map's files, and
  // the folders it created when they are then empty. An old map and files of
  // others in the map folder are never touched.
  std::error_code ec;
  // Without the lock the staging folder may be another job's.
  if (lock_.held() && std::filesystem::is_directory(std::filesystem::symlink_status(staging_, ec))) {
    std::filesystem::remove_all(staging_, ec);
  }
  for (const auto& folder : created_folders_) std::filesystem::remove(folder, ec);  // fails unless empty
}

JobResult Job::wait() {
  if (worker_.joinable()) worker_.join();
  JobResult result;
  if (stop_.load() || worker_stopped_) {
    result.status = JobStatus::Aborted;
  } else if (!worker_error_.empty()) {
    result.status = JobStatus::Failed;
    result.error = worker_error_;
  } else {
    // Every message the worker posted has passed the tracking sink by now,
    // so the spawn point and the size on disk are final.
    result.status = JobStatus::Failed;
    if (std::string err = write_level_file(level_, staging_); !err.empty()) {
      result.error = "Cannot write " + (request_.map_folder / "level.dat").string() + ": " + err;
    } else if (err = install_staged_map(staging_, request_.map_folder); !err.empty()) {
      result.error = "Cannot put the new map in place: " + err;
    } else {
      result.status = JobStatus::Complete;
    }
  }
  if (result.status != JobStatus::Complete) cleanup();
  finished_ = true;
  lock_.release();
  pool_.reset();
  result.seconds = round_ms_to_seconds(steady_ms() - start_ms_);
  result.time_text = "Time, spend on generation: " + duration_text(result.seconds);
  result.level = level_;
  result.notices = notices_;
  return result;
}

}  // namespace ardoven

#include "job/job.h"

#include <chrono>
#include <system_error>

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
  // Under the lock, a staging folder is an earlier job's: a swap to
  // complete, or an unfinished job's files to remove.
  const Folder& folder = job->lock_.folder();
  const RecoveryResult recovered = recover_map(folder);
  if (recovered.outcome == Recovery::Failed) {
    error = recovered.message;
    job->cleanup();
    return nullptr;
  }
  if (recovered.outcome == Recovery::Completed) job->notice_ = recovered.message;
  remove_temporary_files(folder);
  if (!job->request_.overwrite_confirmed && map_exists(map)) {
    error = "Map already exists: " + map.string();
    job->cleanup();
    return nullptr;
  }
  // What would stop the swap at the end is found now, before any work.
  error = check_map_replaceable(folder);
  if (error.empty()) error = job->make_staging_folder();
  if (!error.empty()) {
    job->cleanup();
    return nullptr;
  }
  // The report is the first file of the new map; like every other file it
  // stays in the staging folder until the map is complete.
  const auto& text = job->request_.settings_report;
  const std::span<const std::uint8_t> report(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  error = job->staging_folder_.write_file("settings.txt", {&report, 1});
  if (!error.empty()) {
    error = "Cannot write " + (map / "settings.txt").string() + ": " + error;
    job->cleanup();
    return nullptr;
  }
  if (job->request_.threads > 1) job->pool_ = std::make_unique<ThreadPool>(job->request_.threads);
  job->worker_ = std::thread([raw = job.get()] { raw->worker_main(); });
  return job;
}

std::string Job::make_staging_folder() {
  // A folder this job makes itself and holds open: nothing planted in its
  // place, before or during the job, can take the job's files elsewhere.
  const Folder& map = lock_.folder();
  if (const int err = map.make_child(kStagingFolderName); err != 0) {
    return "Cannot create the folder " + staging_.string() + ": " + reason_of(err);
  }
  staging_made_ = true;
  Folder region;
  int err = map.open_child(kStagingFolderName, staging_folder_);
  if (err == 0) err = staging_folder_.make_child("region");
  if (err == 0) err = staging_folder_.open_child("region", region);
  if (err != 0) return "Cannot create the folder " + output_.region_folder().string() + ": " + reason_of(err);
  output_.use_folder(std::move(region));
  return "";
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
  // others in the map folder are never touched; a swap that began keeps its
  // journal for the next look at the map.
  if (journal_kept_) return;
  if (lock_.held() && staging_made_) lock_.folder().remove_tree(kStagingFolderName);
  std::error_code ec;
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
    if (std::string err = write_level_file(level_, staging_folder_); !err.empty()) {
      result.error = "Cannot write " + (request_.map_folder / "level.dat").string() + ": " + err;
    } else if (const SwapResult swap = install_staged_map(lock_.folder(), staging_folder_); !swap.error.empty()) {
      result.error = "Cannot put the new map in place: " + swap.error;
      journal_kept_ = swap.journal_kept;
    } else {
      result.status = JobStatus::Complete;
    }
  }
  if (result.status != JobStatus::Complete) cleanup();
  finished_ = true;
  staging_folder_ = Folder();
  lock_.release();
  pool_.reset();
  result.seconds = round_ms_to_seconds(steady_ms() - start_ms_);
  result.time_text = "Time, spend on generation: " + duration_text(result.seconds);
  result.level = level_;
  result.notices = notices_;
  return result;
}

}  // namespace ardoven

/*
 * Runs one generation job on its own thread and settles what stays on disk. start() creates the
 * folders and the settings report, then launches worker_main(), whose messages pass through the
 * tracking sink; that sink folds the spawn point and file sizes into level_ before forwarding
 * them. wait() joins the thread, writes level.dat after a successful run, and otherwise removes
 * the job's files.
 */
#include "core/job.h"

#include <chrono>
#include <system_error>

#include "core/file_io.h"
#include "core/level_file.h"
#include "core/thread_pool.h"
#include "core/time_text.h"

namespace ardoven {

namespace {
std::int64_t steady_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

void Job::TrackingSink::post(int number, std::int32_t w, std::int32_t l) {
  {
    std::lock_guard lock(mutex_);
    // Here w selects the axis and l carries the value; the height arrives one too high, so l = 65
    // stores spawn_y 64.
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

// The parameter is moved from at once, so the other members read from request_, which must
// therefore be initialised first.
Job::Job(JobRequest request, MessageSink& sink)
    : request_(std::move(request)),
      level_(request_.level),
      sink_(sink, level_),
      output_(request_.map_folder / "region") {}

Job::~Job() {
  // Still joinable means wait() has not run; destroying a joinable std::thread would terminate the
  // program.
  if (worker_.joinable()) {
    stop_.store(true);
    worker_.join();
  }
}

std::unique_ptr<Job> Job::start(JobRequest request, MessageSink& sink, std::string& error) {
  std::unique_ptr<Job> job(new Job(std::move(request), sink));
  job->start_ms_ = steady_ms();
  if (job->request_.post_writing_region_first) sink.post(kMsgWritingRegion, 0, 0);
  sink.post(kMsgBusy, 0, 0);

  std::error_code ec;
  std::filesystem::create_directories(job->output_.region_folder(), ec);
  if (ec) {
    error = "Cannot create the folder " + job->output_.region_folder().string() + ": " + ec.message();
    return nullptr;
  }
  const auto report_path = job->request_.map_folder / "settings.txt";
  const auto& text = job->request_.settings_report;
  error = write_file_atomically(
      report_path, {std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())});
  if (!error.empty()) {
    error = "Cannot write " + report_path.string() + ": " + error;
    job->cleanup();
    return nullptr;
  }
  // Set only after the write succeeded, so cleanup() leaves alone a settings.txt that this job did
  // not write.
  job->settings_written_ = true;
  // The pool has to exist before the thread starts, because worker_main() reads the pointer
  // without a lock; it stays null for one thread.
  if (job->request_.threads > 1) job->pool_ = std::make_unique<ThreadPool>(job->request_.threads);
  job->worker_ = std::thread([raw = job.get()] { raw->worker_main(); });
  return job;
}

void Job::worker_main() {
  JobContext ctx(sink_, stop_, pool_.get());
  ctx.rect = request_.rect;
  ctx.widening = request_.widening;
  ctx.seed = request_.seed;
  // Keeps the low 32 bits: seed 4294967301 (2^32 + 5) gives 5, and -1 stays -1.
  ctx.seed_low = static_cast<std::int32_t>(static_cast<std::uint64_t>(request_.seed) & 0xFFFFFFFFu);
  ctx.populate = request_.populate;
  ctx.structures_library = request_.structures_library;
  try {
    request_.worker->run(ctx, output_);
  } catch (const JobStopped&) {
    worker_stopped_ = true;
  } catch (const std::exception& e) {
    worker_error_ = e.what();
    // wait() takes an empty text for success, so an exception without a message needs a
    // substitute.
    if (worker_error_.empty()) worker_error_ = "generation failed";
  }
  // The worker owns its generator objects; release them before the end.
  request_.worker.reset();
  sink_.post(kMsgThreadDone, JobContext::kThreadNumber, 0);
}

void Job::cleanup() {
  // Only what this job wrote: its region files, its settings report and the
  // two folders when they are then empty.
  std::error_code ec;
  for (const auto& p : output_.written()) std::filesystem::remove(p, ec);
  if (settings_written_) std::filesystem::remove(request_.map_folder / "settings.txt", ec);
  // The inner folder goes first, since the map folder cannot be empty while it exists.
  std::filesystem::remove(output_.region_folder(), ec);  // fails unless empty
  std::filesystem::remove(request_.map_folder, ec);
}

JobResult Job::wait() {
  if (worker_.joinable()) worker_.join();
  JobResult result;
  // A stop request outranks an error, and also discards a run that finished before the request was
  // noticed.
  if (stop_.load() || worker_stopped_) {
    result.status = JobStatus::Aborted;
  } else if (!worker_error_.empty()) {
    result.status = JobStatus::Failed;
    result.error = worker_error_;
  } else {
    // Every message the worker posted has passed the tracking sink by now,
    // so the spawn point and the size on disk are final.
    const std::string err = write_level_file(level_, request_.map_folder);
    if (err.empty()) {
      result.status = JobStatus::Complete;
    } else {
      result.status = JobStatus::Failed;
      result.error = "Cannot write " + (request_.map_folder / "level.dat").string() + ": " + err;
    }
  }
  if (result.status != JobStatus::Complete) cleanup();
  pool_.reset();
  result.seconds = round_ms_to_seconds(steady_ms() - start_ms_);
  result.time_text = "Time, spend on generation: " + duration_text(result.seconds);
  // Copied last, so it includes the changes write_level_file() makes to level_ in place.
  result.level = level_;
  return result;
}

}  // namespace ardoven

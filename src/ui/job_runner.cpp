/*
 * Runs one generation job at a time and carries its end back to this object's thread. start()
 * prepares a request, starts the job and leaves a waiter thread blocked in wait(); the waiter
 * queues on_waited(), which joins it, drops the job and emits finished(). Throughout that time
 * job_ is set, which is what makes a second start() refuse.
 */
#include "ui/job_runner.h"

#include <QMetaObject>

#include "worlds/flat/structures_library.h"
#include "worlds/generate.h"

namespace ardoven::ui {

JobRunner::JobRunner(MessageSink& sink, QObject* parent)
    : QObject(parent), sink_(sink), structures_(StructuresLibrary::load_beside_program()) {}

JobRunner::~JobRunner() {
  // The waiter holds a plain pointer to the job, so it is joined here before the members are
  // destroyed; asking for the stop first keeps that join from waiting for the whole map.
  if (job_) job_->request_stop();
  if (waiter_.joinable()) waiter_.join();
}

std::filesystem::path JobRunner::map_folder(const std::filesystem::path& folder, const std::string& map_name) {
  return map_folder_of(folder, map_name);
}

bool JobRunner::map_exists(const std::filesystem::path& folder, const std::string& map_name) {
  return ardoven::map_exists(map_folder_of(folder, map_name));
}

bool JobRunner::has_region_folder(const std::filesystem::path& folder, const std::string& map_name) {
  std::error_code ec;
  return std::filesystem::is_directory(map_folder_of(folder, map_name) / "region", ec);
}

RecoveryResult JobRunner::recover(const std::filesystem::path& folder, const std::string& map_name) {
  return recover_map_folder(map_folder_of(folder, map_name));
}

std::string JobRunner::start(AllSettings& settings, const std::filesystem::path& folder, bool overwrite_confirmed) {
  if (job_) return "A map is being generated already";
  start_notice_.clear();
  std::string error;
  const unsigned cores = std::thread::hardware_concurrency();
  // hardware_concurrency() may return 0 when the number is unknown; one core is assumed then.
  auto request = prepare_job(settings, folder, cores == 0 ? 1 : static_cast<int>(cores), structures_.get(), error);
  if (!request) return error;
  request->overwrite_confirmed = overwrite_confirmed;
  job_ = Job::start(std::move(*request), sink_, error);
  if (!job_) return error.empty() ? std::string("The job could not start") : error;
  start_notice_ = job_->notice();
  waiter_ = std::thread([this, job = job_.get()] {
    JobResult result = job->wait();
    // The end of the job is the window's business: hand it to its thread.
    QMetaObject::invokeMethod(
        this, [this, result] { on_waited(result); }, Qt::QueuedConnection);
  });
  return "";
}

void JobRunner::stop() {
  if (job_) job_->request_stop();
}

void JobRunner::on_waited(JobResult result) {
  // The join comes before the reset because the waiter uses the job, and it leaves waiter_ free
  // for the next start(): assigning to a thread that is still joinable ends the program.
  if (waiter_.joinable()) waiter_.join();
  job_.reset();
  Q_EMIT finished(result);
}

}  // namespace ardoven::ui

#pragma once
// The window's one door to the generator library for files and jobs: whether
// a map exists, clearing an old map before a confirmed rewrite, preparing and
// starting a job, stopping it, and the level waiter that hands the job's end
// back to the window's thread.
#include <QObject>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "job/job.h"
#include "job/map_folder.h"
#include "settings/records.h"

namespace ardoven {
class StructuresLibrary;
}

namespace ardoven::ui {

class JobRunner : public QObject {
  Q_OBJECT
 public:
  explicit JobRunner(MessageSink& sink, QObject* parent = nullptr);
  ~JobRunner() override;

  static std::filesystem::path map_folder(const std::filesystem::path& folder, const std::string& map_name);
  static bool map_exists(const std::filesystem::path& folder, const std::string& map_name);
  // Whether the map there has a region folder (the window logs it before a
  // confirmed rewrite).
  static bool has_region_folder(const std::filesystem::path& folder, const std::string& map_name);
  // The first look at a map: completes a swap that an interrupted job left
  // half-done (see core/map_folder.h).
  static RecoveryResult recover(const std::filesystem::path& folder, const std::string& map_name);

  // Fills the records from the general settings and starts the job; an
  // existing map is rewritten only when `overwrite_confirmed` (the library
  // keeps it whole until the new map is complete). Returns "" when the job
  // runs; otherwise why it could not start (nothing runs).
  std::string start(AllSettings& settings, const std::filesystem::path& folder, bool overwrite_confirmed);
  void stop();
  bool running() const { return job_ != nullptr; }
  // What the last start() said besides starting (a completed swap), or "".
  const std::string& start_notice() const { return start_notice_; }
  bool structures_library() const { return structures_ != nullptr; }

 Q_SIGNALS:
  // On the window's thread, once per started job, after the worker ended and
  // the level file was written (or the job's files removed).
  void finished(const ardoven::JobResult& result);

 private:
  void on_waited(JobResult result);
  MessageSink& sink_;
  std::unique_ptr<StructuresLibrary> structures_;
  std::unique_ptr<Job> job_;
  std::thread waiter_;
  std::string start_notice_;
};

}  // namespace ardoven::ui

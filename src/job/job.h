#pragma once
// A generation job: the starter (folders, settings report, worker thread)
// and the waiter (level file, swap into place, clean-up, elapsed time). Front ends create a
// job, pass its messages on to their display, and call wait().
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "format/folder.h"
#include "format/level_settings.h"
#include "job/map_lock.h"
#include "job/messages.h"
#include "job/region_pipeline.h"
#include "job/worker.h"

namespace ardoven {

class ThreadPool;

struct JobRequest {
  std::filesystem::path map_folder;  // folder + map name
  LevelSettings level;               // as filled at Generate; the job keeps its own copy
  std::unique_ptr<WorldWorker> worker;
  ChunkRect rect;  // the map's chunk rectangle before widening
  int widening = 0;
  std::int64_t seed = 0;
  bool populate = false;
  bool structures_library = false;
  bool post_writing_region_first = false;  // starters that post 1330 (0, 0) before 1324 (0, 0)
  int threads = 1;
  std::string settings_report;  // the bytes of settings.txt
  // The user confirmed rewriting the map at map_folder (map_exists() was
  // true). Without it a job refuses a folder that holds a map. The old map
  // stays whole until the new one is complete.
  bool overwrite_confirmed = false;
};

enum class JobStatus { Complete, Aborted, Failed };

struct JobResult {
  JobStatus status = JobStatus::Failed;
  std::int64_t seconds = 0;
  std::string time_text;  // "Time, spend on generation: ..."
  std::string error;      // why a failed job failed
  std::vector<std::string> notices;  // for the user, whatever the status (JobContext::notices)
  LevelSettings level;    // with the final spawn and size on disk
};

class Job {
 public:
  // Job start: posts the busy-state messages, makes the map folder and locks
  // it for the whole job (a second job on the same map is refused at once),
  // completes a swap that an interrupted job left half-done (see
  // map_folder.h; notice() then says so), refuses an existing map unless the
  // overwrite was confirmed, checks that the map's files can be replaced,
  // makes the hidden staging folder, writes settings.txt into it and starts
  // the worker thread, which writes its region files there too. On failure
  // nothing is started, `error` says why, and the caller leaves its busy
  // state itself.
  static std::unique_ptr<Job> start(JobRequest request, MessageSink& sink, std::string& error);
  ~Job();

  // kSwapCompletedNotice when the start completed an interrupted swap.
  const std::string& notice() const { return notice_; }

  // Stop generation: the worker stops at its next check.
  void request_stop() { stop_.store(true); }
  bool stop_requested() const { return stop_.load(); }

  // The level waiter: waits for the worker; for a complete job writes
  // level.dat and then replaces the old map's files with the new ones, all
  // of it on the disk before it returns Complete; after a stop or failure
  // removes what the job wrote, leaving an old map exactly as it was (a swap
  // that failed half-way keeps its journal, and the next look at the map
  // completes it). Call once.
  JobResult wait();

 private:
  Job(JobRequest request, MessageSink& sink);
  void worker_main();
  void cleanup();
  // Makes the staging folder and its region folder; "" or why not.
  std::string make_staging_folder();

  // Forwards messages to the front end and keeps the spawn point and the
  // size on disk for the level file.
  class TrackingSink : public MessageSink {
   public:
    TrackingSink(MessageSink& next, LevelSettings& level) : next_(next), level_(level) {}
    void post(int number, std::int32_t w, std::int32_t l) override;

   private:
    MessageSink& next_;
    LevelSettings& level_;
    std::mutex mutex_;
  };

  JobRequest request_;
  LevelSettings level_;
  TrackingSink sink_;
  JobOutput output_;
  std::atomic<bool> stop_{false};
  std::unique_ptr<ThreadPool> pool_;
  std::thread worker_;
  std::string worker_error_;
  std::vector<std::string> notices_;  // the worker's, handed over at its end
  bool worker_stopped_ = false;
  bool finished_ = false;          // wait() has run
  MapLock lock_;                   // held from start to the end of wait()
  std::filesystem::path staging_;  // where the new map is written
  Folder staging_folder_;          // the staging folder, made by this job
  bool staging_made_ = false;
  bool journal_kept_ = false;  // a swap began and stopped half-way
  std::string notice_;
  std::vector<std::filesystem::path> created_folders_;  // made by this job, deepest first
  std::int64_t start_ms_ = 0;
};

}  // namespace ardoven

#pragma once
// What a worker needs while it runs: the message sink, the stop flag, the
// job's system random generator, the chunk rectangle and the thread budget.
#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "format/map_write_error.h"
#include "job/messages.h"
#include "random/system_random.h"

namespace ardoven {

// Thrown by check_stop(); the worker unwinds, releasing what it owns.
struct JobStopped {};

// Thrown when the job cannot go on (a file could not be written); the job
// then ends as failed and removes what it wrote. The same type as the error
// the format library's writers throw, so that theirs end a job alike.
using JobFailed = MapWriteError;

struct ChunkRect {
  int x_min = 0, z_min = 0, x_max = -1, z_max = -1;
  int width() const { return x_max - x_min + 1; }
  int length() const { return z_max - z_min + 1; }
  bool contains(int cx, int cz) const { return cx >= x_min && cx <= x_max && cz >= z_min && cz <= z_max; }
  ChunkRect widened(int by) const { return {x_min - by, z_min - by, x_max + by, z_max + by}; }
  // The centred rectangle of a map of width x length chunks.
  static ChunkRect centred(int width, int length) {
    return {-(width / 2), -(length / 2), width / 2 - 1, length / 2 - 1};
  }
};

class ThreadPool;

struct JobContext {
  JobContext(MessageSink& s, const std::atomic<bool>& stop, ThreadPool* p) : sink(s), stop_flag(stop), pool(p) {}

  MessageSink& sink;
  const std::atomic<bool>& stop_flag;
  ThreadPool* pool;  // may be null: everything runs on the worker thread

  SystemRandom sysrand;   // one sequence per job, seeded with seed_low
  ChunkRect rect;         // the map rectangle; widened by the worker (step 4)
  std::int32_t seed_low = 0;
  std::int64_t seed = 0;
  int widening = 0;        // chunks added on every side by the border
  bool populate = false;   // chunks are written with TerrainPopulated = 0
  bool structures_library = false;
  // Said to the user when the job ends, by every front end: what was asked
  // for and could not be made on this map. Added by the worker thread only.
  std::vector<std::string> notices;

  static constexpr int kThreadNumber = 1;  // progress slot of the worker

  void post(int number, std::int32_t w, std::int32_t l) const { sink.post(number, w, l); }
  void check_stop() const {
    if (stop_flag.load(std::memory_order_relaxed)) throw JobStopped{};
  }
};

}  // namespace ardoven

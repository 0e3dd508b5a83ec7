#pragma once
// A small fixed pool of threads for data-parallel loops whose iterations are
// independent. Several threads may run loops on the same pool at once (the
// region generator and the region finisher do); each caller also works on
// its own loop. Results never depend on the number of threads.
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace ardoven {

class ThreadPool {
 public:
  // threads: the number of threads that work on a loop, the caller included;
  // 1 means no extra threads.
  explicit ThreadPool(int threads);
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  int size() const { return static_cast<int>(workers_.size()) + 1; }

  // Calls fn(k) for k = 0..n-1, spread over the pool and the calling thread,
  // and returns when all calls are done. The first exception thrown by a call
  // is rethrown here; calls not yet started are then skipped.
  void parallel_for(std::size_t n, const std::function<void(std::size_t)>& fn);

 private:
  struct Batch {
    const std::function<void(std::size_t)>* fn = nullptr;
    std::size_t n = 0;
    std::size_t next = 0;
    std::size_t finished = 0;
    std::exception_ptr error;
  };
  // Runs one item of `b`; `lock` is held on entry and on return.
  void run_one(Batch& b, std::unique_lock<std::mutex>& lock);
  void worker_loop();

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::list<Batch*> open_;  // batches with items not yet started
  bool quit_ = false;
};

}  // namespace ardoven

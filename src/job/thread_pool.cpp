/*
 * Runs loop items on worker threads and on the calling thread, claiming them one by one under a
 * single mutex that is released while an item runs. Each batch lives on its caller's stack, which
 * is sound because parallel_for waits for the last item to finish before returning.
 */
#include "job/thread_pool.h"

#include <algorithm>

namespace ardoven {

ThreadPool::ThreadPool(int threads) {
  for (int i = 1; i < threads; ++i) workers_.emplace_back([this] { worker_loop(); });
}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  for (auto& t : workers_) t.join();
}

void ThreadPool::run_one(Batch& b, std::unique_lock<std::mutex>& lock) {
  const std::size_t k = b.next++;
  // Unlisted once its last item is claimed, so no worker can claim index n.
  if (b.next == b.n) open_.remove(&b);
  // Skipped items still count as finished; otherwise parallel_for would wait for ever.
  const bool skip = static_cast<bool>(b.error);
  lock.unlock();
  std::exception_ptr err;
  if (!skip) {
    try {
      (*b.fn)(k);
    } catch (...) {
      err = std::current_exception();
    }
  }
  lock.lock();
  if (err && !b.error) b.error = err;
  if (++b.finished == b.n) done_.notify_all();
}

void ThreadPool::worker_loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return quit_ || !open_.empty(); });
    if (quit_) return;
    run_one(*open_.front(), lock);
  }
}

void ThreadPool::parallel_for(std::size_t n, const std::function<void(std::size_t)>& fn) {
  if (n == 0) return;
  if (workers_.empty() || n == 1) {
    for (std::size_t k = 0; k < n; ++k) fn(k);
    return;
  }
  Batch b;
  b.fn = &fn;
  b.n = n;
  std::unique_lock lock(mutex_);
  open_.push_back(&b);
  wake_.notify_all();
  while (b.next < b.n) run_one(b, lock);
  done_.wait(lock, [&] { return b.finished == b.n; });
  if (b.error) std::rethrow_exception(b.error);
}

}  // namespace ardoven

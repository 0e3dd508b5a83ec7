/*
 * Hands messages from posting threads to a draining one through a vector behind a mutex, with a
 * condition variable to sleep on. Posting fills the vector, draining swaps it out whole, and a
 * wake flag ends either kind of wait without a message. The recording sink keeps its messages and
 * returns copies.
 */
#include "job/message_queue.h"

#include <utility>

namespace ardoven {

void MessageQueue::post(int number, std::int32_t w, std::int32_t l) {
  bool was_empty = false;
  {
    std::lock_guard lock(mutex_);
    if (number == kMsgProgressPos && !pending_.empty() && pending_.back().number == kMsgProgressPos) {
      // Positions 5, 6 and 7 in a row leave one entry, 7. The queue was not empty before, so no
      // waiter needs a notify.
      pending_.back() = Message{number, w, l};
      return;
    }
    was_empty = pending_.empty();
    pending_.push_back(Message{number, w, l});
  }
  // A waiter waits only while nothing is pending.
  if (was_empty) posted_.notify_all();
}

std::vector<Message> MessageQueue::drain() {
  std::vector<Message> out;
  std::lock_guard lock(mutex_);
  out.swap(pending_);
  return out;
}

bool MessageQueue::wait_for(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  posted_.wait_for(lock, timeout, [this] { return woken_ || !pending_.empty(); });
  // Spends the wake-up. pause leaves the flag set, so a wake during a pause still ends the next
  // wait_for.
  woken_ = false;
  return !pending_.empty();
}

void MessageQueue::pause(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  posted_.wait_for(lock, timeout, [this] { return woken_; });
}

void MessageQueue::wake() {
  {
    // Set under the mutex, or a waiter could test the flag, miss the notify and then sleep.
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  posted_.notify_all();
}

void RecordingSink::post(int number, std::int32_t w, std::int32_t l) {
  std::lock_guard lock(mutex_);
  messages_.push_back(Message{number, w, l});
}

std::vector<Message> RecordingSink::messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

std::vector<Message> RecordingSink::messages(int number) const {
  std::lock_guard lock(mutex_);
  std::vector<Message> out;
  for (const Message& m : messages_)
    if (m.number == number) out.push_back(m);
  return out;
}

std::size_t RecordingSink::size() const {
  std::lock_guard lock(mutex_);
  return messages_.size();
}

void RecordingSink::clear() {
  std::lock_guard lock(mutex_);
  messages_.clear();
}

}  // namespace ardoven

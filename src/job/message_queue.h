#pragma once
// Message sinks that hand worker messages to another thread: a queue that a
// front end drains on its own thread, in posting order, and a recorder for
// tests.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "job/messages.h"

namespace ardoven {

struct Message {
  int number = 0;
  std::int32_t w = 0;
  std::int32_t l = 0;
  bool operator==(const Message&) const = default;
};

// Workers post from any thread; the front end drains on its own.
//
// A progress position (1341) posted while the previous message waiting is
// also one replaces it: a front end keeps only the latest position anyway,
// and tunnel planning posts one for every try, millions a second on a large
// map, far faster than any front end takes them. Every other message is
// kept, in posting order.
class MessageQueue : public MessageSink {
 public:
  void post(int number, std::int32_t w, std::int32_t l) override;

  // Every message posted since the last drain, oldest first.
  std::vector<Message> drain();

  // Blocks until a message is waiting or the timeout has passed; true when
  // a message is waiting. Does not take the messages.
  bool wait_for(std::chrono::milliseconds timeout);

  // Ends the current and the next wait_for at once, without a message (the
  // job's waiter calls it when it is done).
  void wake();

  // Blocks until wake() or the timeout, whatever is posted meanwhile: a
  // front end that has just drained lets messages gather for a while
  // rather than taking them one by one as they come.
  void pause(std::chrono::milliseconds timeout);

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::vector<Message> pending_;
  bool woken_ = false;
};

// Records every message in posting order (tests).
class RecordingSink : public MessageSink {
 public:
  void post(int number, std::int32_t w, std::int32_t l) override;

  std::vector<Message> messages() const;
  // The recorded messages with the given number, in order.
  std::vector<Message> messages(int number) const;
  std::size_t size() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Message> messages_;
};

}  // namespace ardoven

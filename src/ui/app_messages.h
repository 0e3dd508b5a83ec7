#pragma once
// Worker messages as posted Qt events, and AppMes: the application-wide event
// filter that sees each of them before normal dispatch and marks every
// number from 1324 to 1424 handled.
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "job/message_queue.h"
#include "job/messages.h"

namespace ardoven::ui {

// One progress message. Each message number has its own event type.
class ProgressEvent : public QEvent {
 public:
  ProgressEvent(int number, std::int32_t w, std::int32_t l);
  static QEvent::Type type_of(int number) { return static_cast<QEvent::Type>(QEvent::User + number); }
  // The message number of an event type, or 0 when it is not a message.
  static int number_of(QEvent::Type type);
  int number;
  std::int32_t w;
  std::int32_t l;
};

// Messages a sink gathered for a window, and whether an event that will
// take them is on its way.
struct Mailbox {
  MessageQueue queue;
  std::atomic<bool> event_pending{false};
};

// The messages waiting in a mailbox: the window takes them all when the
// event arrives.
class MessagesWaitingEvent : public QEvent {
 public:
  explicit MessagesWaitingEvent(std::shared_ptr<Mailbox> mailbox);
  static QEvent::Type event_type();
  // The messages posted since the last take, oldest first.
  std::vector<Message> take();

 private:
  std::shared_ptr<Mailbox> mailbox_;
};

// The library's message sink for a window: posting is thread-safe and never
// waits. Messages go to `target`, in posting order. They gather in a mailbox
// and one event at a time tells the window to take them, so that a worker
// posting far faster than the window can handle events (tunnel planning
// posts a progress position for every try) neither floods the window's
// event queue nor fills memory with it; consecutive progress positions
// collapse into the latest (see MessageQueue).
class WindowSink final : public MessageSink {
 public:
  explicit WindowSink(QObject* target) : target_(target), mailbox_(std::make_shared<Mailbox>()) {}
  void post(int number, std::int32_t w, std::int32_t l) override;

 private:
  QObject* target_;
  std::shared_ptr<Mailbox> mailbox_;
};

// The application's message hook: sees each message, single or taken from
// a mailbox, in posting order.
class AppMes : public QObject {
  Q_OBJECT
 public:
  using Handler = std::function<void(int number, std::int32_t w, std::int32_t l)>;
  explicit AppMes(Handler handler, QObject* parent = nullptr) : QObject(parent), handler_(std::move(handler)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Handler handler_;
};

}  // namespace ardoven::ui

#pragma once
// Worker messages as posted Qt events, and AppMes: the application-wide event
// filter that sees each of them before normal dispatch and marks every
// number from 1324 to 1424 handled.
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>

#include "core/messages.h"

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

// The library's message sink for a window: posting is thread-safe and never
// waits. Messages go to `target`, in posting order.
class WindowSink final : public MessageSink {
 public:
  explicit WindowSink(QObject* target) : target_(target) {}
  void post(int number, std::int32_t w, std::int32_t l) override;

 private:
  QObject* target_;
};

// The application's message hook.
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

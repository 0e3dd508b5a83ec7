/*
 * Carries numbered messages from worker threads to one handler through Qt's event queue. Numbers
 * in the handled range gather in a shared mailbox, and a waking event is posted only when none is
 * pending; other numbers travel as single events. The filter unpacks the mailbox or the single
 * event and calls the handler.
 */
#include "ui/app_messages.h"

#include <QCoreApplication>
#include <utility>

namespace ardoven::ui {

ProgressEvent::ProgressEvent(int n, std::int32_t w_, std::int32_t l_) : QEvent(type_of(n)), number(n), w(w_), l(l_) {}

int ProgressEvent::number_of(QEvent::Type type) {
  // Undoes type_of(): number 1324 has the type User + 1324, and the subtraction gives 1324 back.
  const int n = static_cast<int>(type) - static_cast<int>(QEvent::User);
  return n >= kMsgFirst && n <= kMsgLastHandled ? n : 0;
}

MessagesWaitingEvent::MessagesWaitingEvent(std::shared_ptr<Mailbox> mailbox)
    : QEvent(event_type()), mailbox_(std::move(mailbox)) {}

QEvent::Type MessagesWaitingEvent::event_type() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

std::vector<Message> MessagesWaitingEvent::take() {
  // Cleared before the take: a message posted after it brings a new event.
  mailbox_->event_pending.store(false);
  return mailbox_->queue.drain();
}

void WindowSink::post(int number, std::int32_t w, std::int32_t l) {
  if (number < kMsgFirst || number > kMsgLastHandled) {
    // Not a message of the hook: passed on to normal processing, alone.
    QCoreApplication::postEvent(target_, new ProgressEvent(number, w, l));
    return;
  }
  mailbox_->queue.post(number, w, l);
  // exchange() returns the old value, so only the thread that turns false into true posts the
  // event. The message must be queued first: otherwise the window could drain an empty queue and
  // leave the message waiting with no event on its way.
  if (!mailbox_->event_pending.exchange(true)) {
    QCoreApplication::postEvent(target_, new MessagesWaitingEvent(mailbox_));
  }
}

bool AppMes::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == MessagesWaitingEvent::event_type()) {
    for (const Message& m : static_cast<MessagesWaitingEvent*>(event)->take()) {
      if (handler_) handler_(m.number, m.w, m.l);
    }
    return true;
  }
  if (ProgressEvent::number_of(event->type()) == 0) return QObject::eventFilter(watched, event);
  const auto* m = static_cast<const ProgressEvent*>(event);
  if (handler_) handler_(m->number, m->w, m->l);
  return true;
}

}  // namespace ardoven::ui

#include "ui/app_messages.h"

#include <QCoreApplication>

namespace ardoven::ui {

ProgressEvent::ProgressEvent(int n, std::int32_t w_, std::int32_t l_) : QEvent(type_of(n)), number(n), w(w_), l(l_) {}

int ProgressEvent::number_of(QEvent::Type type) {
  const int n = static_cast<int>(type) - static_cast<int>(QEvent::User);
  return n >= kMsgFirst && n <= kMsgLastHandled ? n : 0;
}

void WindowSink::post(int number, std::int32_t w, std::int32_t l) {
  QCoreApplication::postEvent(target_, new ProgressEvent(number, w, l));
}

bool AppMes::eventFilter(QObject* watched, QEvent* event) {
  if (ProgressEvent::number_of(event->type()) == 0) return QObject::eventFilter(watched, event);
  const auto* m = static_cast<const ProgressEvent*>(event);
  if (handler_) handler_(m->number, m->w, m->l);
  return true;
}

}  // namespace ardoven::ui

/*
 * Carries quit signals into Qt's event loop: the handler writes the signal number to a socket
 * pair, and a notifier on the other end calls on_readable, which emits received. Handler and
 * object share the descriptors through globals.
 */
#include "ui/quit_signals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>

namespace ardoven::ui {

namespace {

constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSignalCount = sizeof kQuitSignals / sizeof kQuitSignals[0];

// A signal handler may only write to a descriptor: the window's thread reads
// the other end.
int g_pipe[2] = {-1, -1};
// Entry k holds the earlier action of kQuitSignals[k].
struct sigaction g_previous[kSignalCount];

extern "C" void on_quit_signal(int number) {
  const auto byte = static_cast<unsigned char>(number);
  [[maybe_unused]] const auto written = ::write(g_pipe[0], &byte, 1);
}

}  // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
  // On failure no handler is installed and notifier_ stays null, which tells the destructor to do
  // nothing.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0) return;
  notifier_ = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::on_readable);
  struct sigaction action {};
  action.sa_handler = on_quit_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int k = 0; k < kSignalCount; ++k) sigaction(kQuitSignals[k], &action, &g_previous[k]);
}

QuitSignals::~QuitSignals() {
  if (notifier_ == nullptr) return;
  // Handlers go back first, so that a late signal cannot write to a closed descriptor.
  for (int k = 0; k < kSignalCount; ++k) sigaction(kQuitSignals[k], &g_previous[k], nullptr);
  delete notifier_;
  ::close(g_pipe[0]);
  ::close(g_pipe[1]);
  g_pipe[0] = g_pipe[1] = -1;
}

void QuitSignals::on_readable() {
  unsigned char byte = 0;
  if (::read(g_pipe[1], &byte, 1) == 1) Q_EMIT received(byte);
}

}  // namespace ardoven::ui

/*
 * Catches the stop signals while a StopSignals object lives and keeps the first one in a
 * process-wide atomic that received() reads. The constructor saves the previous handlers in a
 * shared table, and the destructor restores them from it.
 */
#include "cli/stop_signals.h"

#include <atomic>
#include <csignal>

namespace ardoven::cli {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Lock-free, so the handler may store into it.
std::atomic<int> g_received{0};
static_assert(std::atomic<int>::is_always_lock_free);

struct sigaction g_previous[sizeof kStopSignals / sizeof kStopSignals[0]];

extern "C" void on_stop_signal(int number) {
  int none = 0;
  // The exchange succeeds only while the value is 0, so SIGINT followed by SIGTERM still reads as
  // SIGINT.
  g_received.compare_exchange_strong(none, number);
}

}  // namespace

StopSignals::StopSignals() {
  g_received.store(0);
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  int k = 0;
  for (int number : kStopSignals) sigaction(number, &action, &g_previous[k++]);
}

StopSignals::~StopSignals() {
  int k = 0;
  for (int number : kStopSignals) sigaction(number, &g_previous[k++], nullptr);
}

int StopSignals::received() const { return g_received.load(); }

}  // namespace ardoven::cli

/*
 * Draws progress on one stderr line that is rewritten in place. update() has render() turn the
 * model into text and prints it only when it differs from last_, the text now on the terminal.
 * note() and finish() empty last_ once the line is gone, so a later update() draws even unchanged
 * text.
 */
#include "cli/progress_display.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace ardoven::cli {

namespace {

int terminal_columns() {
  winsize ws{};
  // A failed query or a width of 20 or less falls back to 100 columns.
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 20) return ws.ws_col;
  return 100;
}

std::string clock_text(double seconds) {
  // Rounds to the nearest second: 59.6 gives 1:00.
  const long s = static_cast<long>(seconds + 0.5);
  char buf[32];
  if (s >= 3600)
    std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
  return buf;
}

}  // namespace

ProgressDisplay::ProgressDisplay(const ProgressModel& model, bool enabled)
    : model_(model), enabled_(enabled), started_(std::chrono::steady_clock::now()) {}

std::string ProgressDisplay::render(const ProgressModel& m, double elapsed, int columns) {
  std::string counter = m.label5.text;
  for (const std::string* part : {&m.label6.text, &m.label7.text}) {
    if (part->empty()) continue;
    if (!counter.empty()) counter += ' ';
    counter += *part;
  }
  std::string line = m.label9.text;
  if (!counter.empty()) {
    if (!line.empty()) line += " | ";
    line += counter;
  }

  if (m.progress_max > 0) {
    const double fraction =
        std::min(1.0, static_cast<double>(m.progress_position) / static_cast<double>(m.progress_max));
    std::string tail = " ";
    tail += std::to_string(static_cast<int>(fraction * 100));
    tail += '%';
    // Assumes a steady pace: 30 s at fraction 0.25 leaves 30 * 0.75 / 0.25 = 90 s, shown as 1:30.
    if (fraction > 0.02 && fraction < 1.0) tail += " left " + clock_text(elapsed * (1.0 - fraction) / fraction);
    // Sets aside the last column, and 3 cells for the bar's leading space and brackets. With fewer
    // than 10 cells left the bar is dropped, but the percentage stays.
    const int room = columns - 1 - static_cast<int>(line.size()) - static_cast<int>(tail.size()) - 3;
    const int bar = std::min(30, room);
    if (bar >= 10) {
      const int filled = static_cast<int>(fraction * bar);
      line += " [" + std::string(static_cast<std::size_t>(filled), '#') +
              std::string(static_cast<std::size_t>(bar - filled), '.') + "]";
    }
    line += tail;
  }
  // A wrapped line could not be erased, since \r returns only to the start of the current row.
  if (static_cast<int>(line.size()) > columns - 1) line.resize(static_cast<std::size_t>(columns - 1));
  return line;
}

void ProgressDisplay::update() {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - last_draw_ < std::chrono::milliseconds(100)) return;
  const double elapsed = std::chrono::duration<double>(now - started_).count();
  const std::string line = render(model_, elapsed, terminal_columns());
  if (line == last_) return;
  last_draw_ = now;
  std::fprintf(stderr, "\r\033[K%s", line.c_str());
  std::fflush(stderr);
  last_ = line;
}

void ProgressDisplay::note(const std::string& text) {
  if (enabled_) {
    std::fprintf(stderr, "\r\033[K%s\n", text.c_str());
    last_.clear();
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
  std::fflush(stderr);
}

void ProgressDisplay::finish() {
  if (enabled_ && !last_.empty()) std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
  last_.clear();
}

}  // namespace ardoven::cli

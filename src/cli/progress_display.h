#pragma once
// The job's progress on one terminal line: the region phase, the chunk
// counter, a bar and an estimate of the time left.
#include <chrono>
#include <string>

#include "job/progress_model.h"

namespace ardoven::cli {

class ProgressDisplay {
 public:
  // enabled = false draws nothing (not a terminal, or --quiet).
  ProgressDisplay(const ProgressModel& model, bool enabled);
  // Redraws the line when it changed, at most ten times a second.
  void update();
  // Prints a line of its own above the progress line.
  void note(const std::string& text);
  // Clears the progress line.
  void finish();

  // The line for the given state; public for tests.
  static std::string render(const ProgressModel& model, double elapsed_seconds, int columns);

 private:
  const ProgressModel& model_;
  bool enabled_;
  std::string last_;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point last_draw_{};
};

}  // namespace ardoven::cli

#pragma once
// The signals that ask a running job to stop: Ctrl-C (SIGINT), a kill or
// `timeout` (SIGTERM) and a closed terminal (SIGHUP) all act as Stop
// generation, so the job removes what it wrote before the program ends.
namespace ardoven::cli {

class StopSignals {
 public:
  // Installs the handlers; the previous ones come back on destruction.
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The first stop signal received, or 0.
  int received() const;
  // The conventional exit code of a program ended by that signal.
  static int exit_code_for(int signal_number) { return 128 + signal_number; }
};

}  // namespace ardoven::cli

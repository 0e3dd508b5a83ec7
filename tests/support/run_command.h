#pragma once
// Helpers for tests that run the command-line program and the map checker.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace ardoven::testing {

struct CommandResult {
  int exit_code = -1;
  std::string output;  // stdout and stderr together
};

inline std::string shell_quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

inline CommandResult run_command(const std::string& command) {
  CommandResult r;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  const int status = pclose(p);
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

inline std::filesystem::path cli_path() { return std::filesystem::path(ARDOVEN_BINARY_DIR) / "ardoven-cli"; }

// The independent map checker, when the shared tools sit beside the
// repository and Node.js is installed; empty otherwise.
inline std::filesystem::path mapcheck_script() {
  const auto script = std::filesystem::path(ARDOVEN_SOURCE_DIR).parent_path() / "shared/tools/mapcheck/mapcheck.js";
  if (!std::filesystem::exists(script)) return {};
  if (run_command("node --version").exit_code != 0) return {};
  return script;
}

// Runs ardoven-cli with the given (already quoted) arguments.
inline CommandResult cli(const std::string& args) { return run_command(shell_quote(cli_path().string()) + " " + args); }

// Runs the map checker on a map folder; call only when mapcheck_script() is set.
inline CommandResult mapcheck(const std::filesystem::path& map, const std::string& extra = "") {
  return run_command("node " + shell_quote(mapcheck_script().string()) + " " + shell_quote(map.string()) + " " + extra);
}

// A fresh empty folder under the system's temporary folder.
inline std::filesystem::path fresh_temp_folder(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("ardoven-test-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace ardoven::testing

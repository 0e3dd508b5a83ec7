#pragma once
// Runs a program as a child process that a test can signal while it runs.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace ardoven::testing {

class ChildProcess {
 public:
  // Starts `program` with `args` and this process's environment plus
  // `extra_env` ("NAME=value"); stdout and stderr go to `log`.
  ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
               const std::filesystem::path& log, const std::vector<std::string>& extra_env = {})
      : log_(log), program_(program.string()), args_(args) {
    // Everything the child needs is ready before the fork: after it, the
    // child only calls what is safe there.
    std::vector<char*> argv;
    argv.push_back(program_.data());
    for (auto& a : args_) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (char** e = environ; *e != nullptr; ++e) env_.emplace_back(*e);
    env_.insert(env_.end(), extra_env.begin(), extra_env.end());
    std::vector<char*> envp;
    for (auto& e : env_) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string log_name = log.string();
    pid_ = ::fork();
    if (pid_ == 0) {
      const int fd = ::open(log_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) {
        ::dup2(fd, 1);
        ::dup2(fd, 2);
      }
      // The default dispositions, whatever the test runner set.
      ::signal(SIGINT, SIG_DFL);
      ::signal(SIGTERM, SIG_DFL);
      ::signal(SIGHUP, SIG_DFL);
      ::signal(SIGPIPE, SIG_DFL);
      ::execve(program_.c_str(), argv.data(), envp.data());
      ::_exit(127);
    }
  }
  ~ChildProcess() {
    if (pid_ > 0 && !waited_) {
      ::kill(pid_, SIGKILL);
      wait();
    }
  }

  void signal(int sig) const { ::kill(pid_, sig); }

  // The exit code, or 128 + the signal that ended it.
  int wait() {
    if (waited_) return code_;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    waited_ = true;
    code_ = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    return code_;
  }

  std::string output() const {
    std::ifstream in(log_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

 private:
  std::filesystem::path log_;
  std::string program_;
  std::vector<std::string> args_;
  std::vector<std::string> env_;
  pid_t pid_ = -1;
  bool waited_ = false;
  int code_ = -1;
};

// Polls until `ready` holds or about 60 seconds have passed.
inline bool wait_until(const std::function<bool()>& ready) {
  for (int i = 0; i < 600; ++i) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// Whether `folder` holds a file whose name ends with `suffix`.
inline bool holds_file_ending(const std::filesystem::path& folder, const std::string& suffix) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace ardoven::testing

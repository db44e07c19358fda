#pragma once
// Child processes for tests that run the programs: the analytics collector (its
// first output line names its port) and the game itself, killed or waited for.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "support/LoopbackProgram.h"

extern char** environ;

namespace testing_support {

// Starts `args` (the program first) with standard output and error to `logPath`; returns the pid or -1.
inline pid_t Spawn(const std::vector<std::string>& args, const std::string& logPath = "/dev/null") {
  std::vector<char*> argv;
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits for the child (at most `seconds`, then kills it); its exit code, or -1.
inline int WaitExit(pid_t pid, double seconds = 120) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The development analytics collector writing to `outDir`, on `port` (0: a free one).
class CollectorProcess : public LoopbackProgram {
 public:
  CollectorProcess(const std::string& outDir, int port = 0)
      : LoopbackProgram({RG_COLLECTOR_EXE, "--out", outDir, "--port", std::to_string(port)}) {
    // "analytics collector listening on http://127.0.0.1:<port>/"
    if (!url().empty()) port_ = std::stoi(url().substr(url().rfind(':') + 1));
  }
  int port() const { return port_; }

 private:
  int port_ = 0;
};

}  // namespace testing_support

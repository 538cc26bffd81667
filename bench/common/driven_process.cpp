/*
 * Starts the programs a benchmark drives, reads their /proc status and stops them. SpawnWithOutput
 * returns the pid the other calls take, StatusField, StatusMb and Running read that process's
 * status lines, and StopChild ends and reaps it, so it comes last.
 */
#include "driven_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

extern char** environ;

namespace orvanta::bench {

// Standard output goes to `output`, truncated, and standard error is duplicated onto it; argv[0]
// must be a path, since no search is made. Returns −1 when spawning fails.
pid_t SpawnWithOutput(std::vector<std::string> args, const std::filesystem::path& output) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

std::string StatusField(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    // The text after "Field:", with its leading whitespace; empty when the field or the process is
    // missing.
    if (line.rfind(field + ":", 0) == 0) return line.substr(field.size() + 1);
  }
  return {};
}

double StatusMb(pid_t pid, const std::string& field) {
  return std::atof(StatusField(pid, field).c_str()) / 1024.0;  // the kernel counts in kB
}

bool Running(pid_t pid) {
  const std::string state = StatusField(pid, "State");
  // A zombie counts as not running.
  return !state.empty() && state.find('Z') == std::string::npos;
}

// SIGINT, then up to 100 checks 50 ms apart (about 5 s) for the child's exit, then SIGKILL and a
// blocking wait.
void StopChild(pid_t child) {
  ::kill(child, SIGINT);
  for (int i = 0; i < 100; ++i) {
    if (::waitpid(child, nullptr, WNOHANG) == child) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

}  // namespace orvanta::bench

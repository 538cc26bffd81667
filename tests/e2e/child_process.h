#pragma once
// A program started by a test: its own process group (so whatever it starts in turn can be ended
// with it), standard output and error into a file, extra environment variables. If the test
// process dies, the child gets `deathSignal`; a test that ends normally always ends it (Stop).
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvanta::e2e {

struct ChildOptions {
  std::vector<std::string> argv;           // argv[0] is the program's path
  std::map<std::string, std::string> env;  // set on top of this process's environment
  std::filesystem::path output;            // receives standard output and error
  int deathSignal = 0;                     // sent to the child when this process dies; 0: none
};

class ChildProcess {
 public:
  // Starts the program; throws std::runtime_error when it cannot.
  explicit ChildProcess(ChildOptions options);
  // Ends the whole process group when it is still there.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return pid_; }
  // True while the program has not ended.
  bool Running();
  // Waits up to `timeout` for the program to end by itself; true when it did.
  bool WaitFor(std::chrono::milliseconds timeout);
  // Sends a signal to the program (not its group).
  void Signal(int signal);
  // Kills what is left of the process group and collects the program's status. Returns the exit
  // code, or nullopt when it did not exit normally (killed by a signal).
  std::optional<int> Finish();
  // What the program (and everything of its group that shares its output) wrote so far.
  std::string Output() const;

 private:
  ChildOptions options_;
  pid_t pid_ = -1;
  bool reaped_ = false;
  std::optional<int> exitCode_;
};

struct RunResult {
  std::optional<int> exitCode;  // nullopt: did not end in time (killed) or ended by a signal
  std::string output;
};

// Runs a program to its end, at most `timeout`.
RunResult RunProgram(ChildOptions options, std::chrono::milliseconds timeout);

}  // namespace orvanta::e2e

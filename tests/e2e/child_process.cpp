/*
 * Starts a test's program with fork and execve in its own process group, with output and error
 * appended to one file and standard input from /dev/null. Everything the child uses is built
 * before fork. Running and WaitFor poll without reaping, so the group id stays taken. Finish kills
 * the whole group and reaps once, after which Signal does nothing and Finish returns the stored
 * code. RunProgram keeps the exit code only when the program ended within its timeout.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "platform/files.h"

extern char** environ;

namespace orvanta::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Names set in extra replace the inherited ones, so each name appears once; an entry without '='
// is compared by its whole text.
std::vector<std::string> Environment(const std::map<std::string, std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (!extra.count(name)) env.push_back(entry);
  }
  for (const auto& [name, value] : extra) env.push_back(name + "=" + value);
  return env;
}

// The pointers point into the strings, which must outlive the array and stay unchanged; the
// trailing null ends it as execve expects.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (std::string& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

}  // namespace

ChildProcess::ChildProcess(ChildOptions options) : options_(std::move(options)) {
  if (options_.argv.empty()) throw std::runtime_error("no program to start");
  std::vector<std::string> args = options_.argv;
  std::vector<std::string> env = Environment(options_.env);
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(env);
  const std::string output = options_.output.string();
  const pid_t parent = ::getpid();

  // Everything the child needs is prepared above: after fork it only makes system calls.
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid_ == 0) {
    ::setpgid(0, 0);
    if (options_.deathSignal != 0) {
      ::prctl(PR_SET_PDEATHSIG, options_.deathSignal);
      // If the parent died before prctl took effect, no signal would ever come, so the child
      // quits.
      if (::getppid() != parent) ::_exit(126);
    }
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const int in = ::open("/dev/null", O_RDONLY);
    if (out < 0 || in < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    // Sockets of the test (listeners, device connections) stay with the test.
    ::close_range(3, ~0U, 0);
    ::execve(argv[0], argv.data(), envp.data());
    // Reached only when execve fails; 127 tells this apart from the setup failures above, which
    // exit 126.
    static const char failed[] = "exec failed\n";
    [[maybe_unused]] ssize_t w = ::write(2, failed, sizeof failed - 1);
    ::_exit(127);
  }
  ::setpgid(pid_, pid_);  // also here, so the group exists before the parent signals it
}

ChildProcess::~ChildProcess() { Finish(); }

bool ChildProcess::Running() {
  if (reaped_) return false;
  siginfo_t info{};
  // WNOWAIT leaves the ended program as it is, so its process group stays reserved until Finish.
  if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    return false;
  }
  // With WNOHANG, si_pid stays 0 while the child has not ended.
  return info.si_pid == 0;
}

bool ChildProcess::WaitFor(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Running()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

void ChildProcess::Signal(int signal) {
  // After reaping, the pid may belong to another process, so nothing is sent.
  if (!reaped_) ::kill(pid_, signal);
}

std::optional<int> ChildProcess::Finish() {
  if (reaped_) return exitCode_;
  // Whatever the program started and left behind goes with it.
  ::kill(-pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  // A program ended by a signal, including this SIGKILL, leaves exitCode_ empty.
  if (WIFEXITED(status)) exitCode_ = WEXITSTATUS(status);
  return exitCode_;
}

std::string ChildProcess::Output() const {
  return platform::ReadFile(options_.output).value_or("");
}

RunResult RunProgram(ChildOptions options, std::chrono::milliseconds timeout) {
  ChildProcess child(std::move(options));
  const bool ended = child.WaitFor(timeout);
  RunResult result;
  // Called even after a timeout, which kills the group; the code is then dropped.
  const std::optional<int> code = child.Finish();
  if (ended) result.exitCode = code;
  result.output = child.Output();
  return result;
}

}  // namespace orvanta::e2e

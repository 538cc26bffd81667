/*
 * Starts dbserver-sim with --port 0 as a child process whose output goes to a file, polls that
 * output every 20 ms for "listening on PORT", and keeps the port for clients. IsolateFreeTds
 * clears the FreeTDS settings a machine could impose.
 */
#include "sim_process.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace dbserver_sim::testing {

SimProcess::SimProcess(const std::vector<std::string>& args, const std::filesystem::path& output) {
  std::vector<std::string> argv{std::string(ORVANTA_BIN) + "/dbserver-sim", "--port", "0"};
  argv.insert(argv.end(), args.begin(), args.end());
  child_ = std::make_unique<orvanta::e2e::ChildProcess>(
      orvanta::e2e::ChildOptions{argv, {}, output, SIGKILL});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string text = child_->Output();
    const std::size_t at = text.find("listening on ");
    // 13 is the length of "listening on ". A line that has not reached its newline yet is waited
    // for instead of parsed half-written.
    const std::size_t end = at == std::string::npos ? at : text.find('\n', at);
    if (end != std::string::npos) {
      port_ = std::stoi(text.substr(at + 13, end - at - 13));
      return;
    }
    // A server that exits before listening fails at once, with its output as the message.
    if (!child_->Running()) throw std::runtime_error("dbserver-sim ended: " + text);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  throw std::runtime_error("dbserver-sim did not listen: " + child_->Output());
}

void IsolateFreeTds() {
  setenv("FREETDSCONF", "/dev/null", 1);
  unsetenv("TDSVER");
  unsetenv("TDSPORT");
  unsetenv("TDSHOST");
}

}  // namespace dbserver_sim::testing

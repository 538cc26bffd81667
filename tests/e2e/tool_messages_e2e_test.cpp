// What the stand-ins say when they are started wrongly: each message begins with the tool's name
// and says what was wrong (the option, the missing folder or file), and the tool ends with a
// non-zero exit code instead of waiting or going on.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "loopback.h"

namespace orvanta::e2e {
namespace {

using namespace std::chrono_literals;

struct Case {
  std::vector<std::string> argv;  // the tool's name, then its arguments
  std::string says;               // a part of the tool's message after "<tool>: "
};

std::filesystem::path Scratch() { return std::filesystem::path(::testing::TempDir()) / "tool-run"; }

RunResult RunTool(const std::vector<std::string>& argv) {
  const std::filesystem::path scratch = Scratch();
  std::filesystem::create_directories(scratch);
  ChildOptions child;
  child.argv = argv;
  child.argv[0] = std::string(ORVANTA_BIN) + "/" + argv[0];
  child.env = {{"ORVANTA_BUS", (scratch / "bus").string()}};
  child.output = scratch / "output.txt";
  std::filesystem::remove(child.output);
  return RunProgram(child, 5s);
}

// True when a line of `output` begins with "<tool>: " and holds `says`.
bool SaysWithName(const std::string& output, const std::string& tool, const std::string& says) {
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(tool + ": ") && line.find(says) != std::string::npos) return true;
  }
  return false;
}

TEST(ToolMessages, NameTheToolAndWhatWasWrong) {
  const std::string missing = (Scratch() / "missing-folder").string();
  std::filesystem::remove_all(missing);
  const std::vector<Case> cases = {
      {{"devclient", "--port", "abc", "check"},
       "--port takes a number from 1 to 65535, not \"abc\""},
      {{"devclient", "--timeout", "-3", "check"}, "--timeout takes a number"},
      {{"devclient"}, "no request given"},
      {{"devclient", "--bogus", "check"}, "unknown option --bogus"},
      {{"devclient", "--port"}, "--port needs a value"},
      {{"devclient", "--script", missing + "/session.txt"}, "cannot read " + missing},
      {{"frontdesk-sim"}, "--home DIR is required"},
      {{"frontdesk-sim", "--home", missing}, "no program folder " + missing},
      {{"frontdesk-sim", "--home"}, "--home needs a value"},
      {{"frontdesk-sim", "--bogus"}, "unknown argument --bogus"},
      {{"handset-sim", "--handsets", "x"}, "--handsets takes numbers"},
      {{"handset-sim", "--home", missing}, "no program folder " + missing},
      {{"handset-sim", "--script", missing + "/shift.txt"}, "cannot read " + missing},
      {{"handset-sim", "notice", "desk"}, "notice needs a sender and a text"},
      {{"handset-sim", "--bogus"}, "unknown argument --bogus"},
      {{"platform-sim", "--port", "abc"}, "--port takes a number from 0 to 65535, not \"abc\""},
      {{"platform-sim", "--pay-port", "99999"}, "--pay-port takes a number from 0 to 65535"},
      {{"platform-sim", "--port"}, "--port needs a value"},
      {{"platform-sim", "--bogus"}, "unknown argument --bogus"},
      {{"platform-sim", "--port", "0", "--orders", missing + "/orders.json"},
       "cannot read " + missing},
  };
  for (const Case& c : cases) {
    std::string command;
    for (const std::string& word : c.argv) command += word + " ";
    SCOPED_TRACE(command);
    const RunResult run = RunTool(c.argv);
    if (!run.exitCode) {
      ADD_FAILURE() << "did not end:\n" << run.output;
      continue;
    }
    EXPECT_NE(*run.exitCode, 0) << run.output;
    EXPECT_TRUE(SaysWithName(run.output, c.argv[0], c.says)) << run.output;
  }
}

TEST(ToolMessages, DevclientSaysAtOnceThatTheConnectionWasRefused) {
  const int port = FreeTcpAndUdpPort();
  const TcpPortHolder closed(port);  // bound, not listening: connections are refused
  const std::string refused =
      "cannot connect to 127.0.0.1:" + std::to_string(port) + ": the connection was refused";
  for (const std::vector<std::string>& argv :
       {std::vector<std::string>{"devclient", "--port", std::to_string(port), "check"},
        std::vector<std::string>{"devclient", "--port", std::to_string(port), "--fetch",
                                 ::testing::TempDir() + "/refused-fetch"}}) {
    const RunResult run = RunTool(argv);  // ends within its bound, long before a 10 s retry
    ASSERT_TRUE(run.exitCode.has_value()) << "still waiting:\n" << run.output;
    EXPECT_EQ(*run.exitCode, 1);
    EXPECT_NE(run.output.find(refused), std::string::npos) << run.output;
  }
}

}  // namespace
}  // namespace orvanta::e2e

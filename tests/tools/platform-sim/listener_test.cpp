// A port serves one stand-in at a time: a second platform-sim on a port in use is refused, as a
// server and as a program.
#include "listener.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "e2e/child_process.h"
#include "platform_server.h"
#include "support/temp_folder.h"

namespace platform_sim {
namespace {

TEST(ListenerTest, APortInUseIsRefused) {
  PlatformServer first({"127.0.0.1", 0, "S1", "K", false});
  const int port = first.Start();
  PlatformServer second({"127.0.0.1", port, "S1", "K", false});
  try {
    second.Start();
    ADD_FAILURE() << "two servers listen on port " << port;
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "cannot listen on 127.0.0.1:" + std::to_string(port) +
                                         ": Address already in use (another program serves that "
                                         "port)");
  }

  orvanta::testing::TempFolder folder;
  const orvanta::e2e::RunResult run = orvanta::e2e::RunProgram(
      {{std::string(ORVANTA_BIN) + "/platform-sim", "--port", std::to_string(port), "--quiet"},
       {},
       folder / "second.out",
       SIGKILL},
      std::chrono::seconds(10));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("platform-sim: cannot listen on 127.0.0.1:" + std::to_string(port)),
            std::string::npos)
      << run.output;
}

}  // namespace
}  // namespace platform_sim

// waiterhub and shoplink with their windows on a virtual X display end on WM_CLOSE from the bus,
// on SIGTERM and on SIGINT, whether the desktop has a notification area (where their tray icons
// sit) or not: the front desk takes a program that stays for a gateway that is still there.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

#include "child_process.h"
#include "loopback.h"
#include "platform/message_bus.h"
#include "support/temp_folder.h"
#include "virtual_display.h"

namespace orvanta::e2e {
namespace {

using namespace std::chrono_literals;

const std::filesystem::path kBin = ORVANTA_BIN;

// Bounds a passing test never reaches; they only keep a broken one from hanging.
constexpr std::chrono::milliseconds kStartBound = 20s;
constexpr std::chrono::milliseconds kEndBound = 15s;

enum class Ending { kWmClose, kSigterm, kSigint };

struct DesktopCase {
  const char* name;
  const char* program;  // "waiterhub" or "shoplink"
  bool tray;
  Ending ending;
};

void PrintTo(const DesktopCase& c, std::ostream* out) { *out << c.name; }

class DesktopShutdownTest : public ::testing::TestWithParam<DesktopCase> {
 protected:
  void SetUp() override {
    if (auto missing = VirtualDisplay::Missing(GetParam().tray)) {
      GTEST_SKIP() << "not installed: " << *missing;
    }
    display_ = std::make_unique<VirtualDisplay>(scratch_.Path(), GetParam().tray);
    bus_ = scratch_ / "bus";
    home_ = scratch_ / "home";
    std::filesystem::create_directories(bus_);
    std::filesystem::permissions(bus_, std::filesystem::perms::owner_all);
    std::filesystem::create_directories(home_);
  }

  // Starts the program with its windows on the display, and waits until its window is on the
  // bus (and, for waiterhub, its device port open: the event loop runs).
  std::unique_ptr<ChildProcess> Start(const std::string& program) {
    const int port = FreeTcpAndUdpPort();
    std::ofstream(home_ / "radaru.ini", std::ios::binary)
        << "[REVUDAD]\r\nPORT=" << port << "\r\nDISCOVERYPORT=" << FreeTcpAndUdpPort() << "\r\n";
    ChildOptions options;
    options.argv = {(kBin / program).string(), "--home", home_.string()};
    options.env = {{"ORVANTA_BUS", bus_.string()}, {"ORVANTA_HOME", home_.string()}};
    display_->AddClientEnvironment(options.env);
    options.output = scratch_ / (program + ".out");
    options.deathSignal = SIGKILL;
    auto child = std::make_unique<ChildProcess>(options);
    const auto deadline = std::chrono::steady_clock::now() + kStartBound;
    while (!platform::IsBusHandleAlive(child->Pid(), bus_) ||
           (program == "waiterhub" && !AcceptsConnections(port))) {
      if (!child->Running() || std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << program << " did not come up: " << child->Output();
        return nullptr;
      }
      std::this_thread::sleep_for(50ms);
    }
    return child;
  }

  orvanta::testing::TempFolder scratch_;
  std::unique_ptr<VirtualDisplay> display_;
  std::filesystem::path bus_;
  std::filesystem::path home_;
};

TEST_P(DesktopShutdownTest, TheProgramEnds) {
  const DesktopCase& c = GetParam();
  std::unique_ptr<ChildProcess> program = Start(c.program);
  ASSERT_TRUE(program);
  ASSERT_EQ(display_->HasTray(), c.tray) << "the desktop is not what the case asks for";
  switch (c.ending) {
    case Ending::kWmClose:
      ASSERT_TRUE(platform::PostBusMessage(program->Pid(), {platform::kMsgClose, 0, 0}, bus_));
      break;
    case Ending::kSigterm:
      program->Signal(SIGTERM);
      break;
    case Ending::kSigint:
      program->Signal(SIGINT);
      break;
  }
  EXPECT_TRUE(program->WaitFor(kEndBound)) << c.program << " is still running";
  EXPECT_EQ(program->Finish(), 0) << program->Output();
  EXPECT_FALSE(platform::IsBusHandleAlive(program->Pid(), bus_))
      << "its window is still on the bus";
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, DesktopShutdownTest,
    ::testing::Values(
        DesktopCase{"WaiterhubWithTrayOnWmClose", "waiterhub", true, Ending::kWmClose},
        DesktopCase{"WaiterhubWithTrayOnSigterm", "waiterhub", true, Ending::kSigterm},
        DesktopCase{"WaiterhubWithTrayOnSigint", "waiterhub", true, Ending::kSigint},
        DesktopCase{"WaiterhubWithoutTrayOnWmClose", "waiterhub", false, Ending::kWmClose},
        DesktopCase{"WaiterhubWithoutTrayOnSigterm", "waiterhub", false, Ending::kSigterm},
        DesktopCase{"ShoplinkWithTrayOnWmClose", "shoplink", true, Ending::kWmClose},
        DesktopCase{"ShoplinkWithTrayOnSigterm", "shoplink", true, Ending::kSigterm},
        DesktopCase{"ShoplinkWithTrayOnSigint", "shoplink", true, Ending::kSigint},
        DesktopCase{"ShoplinkWithoutTrayOnWmClose", "shoplink", false, Ending::kWmClose},
        DesktopCase{"ShoplinkWithoutTrayOnSigterm", "shoplink", false, Ending::kSigterm}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvanta::e2e

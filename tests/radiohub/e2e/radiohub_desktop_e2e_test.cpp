// radiohub with its windows on a real X display (Xvfb), with and without a notification area, as
// a real process beside a front desk that is this test on the message bus: it ends on WM_CLOSE and
// on SIGTERM, tells the front desk with WM_CLOSE that it is gone, and clears Del*.MB at start-up.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "child_process.h"
#include "demo_home.h"
#include "platform/message_bus.h"
#include "support/temp_folder.h"
#include "virtual_display.h"
#include "wait_until.h"

namespace orvanta::e2e {
namespace {

using namespace std::chrono_literals;

class RadiohubDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    const DemoHome demo = MakeDemoHome(scratch_.Path());
    home_ = demo.home;
    bus_ = demo.bus;
    desk_ = std::make_unique<platform::BusEndpoint>(::getpid(), bus_);
  }

  // The next message of `msg` to the front desk within `bound`; others are passed over.
  std::optional<platform::BusMessage> Await(std::int64_t msg, std::chrono::milliseconds bound) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < end) {
      const auto m = desk_->Receive(100ms);
      if (m && m->msg == msg) return m;
    }
    return std::nullopt;
  }

  enum class Stop { kWmClose, kSigterm };

  // Starts radiohub on `display` (empty: Qt's minimal platform), checks what it found on the
  // desktop and that Del*.MB went, then ends it the given way.
  // `display` null: Qt's minimal platform stands for a desktop without a notification area.
  void RunAndStop(const VirtualDisplay* display, bool notificationArea, Stop stop) {
    SCOPED_TRACE(stop == Stop::kWmClose ? "WM_CLOSE" : "SIGTERM");
    scratch_.Write("home/Del1.MB", "left over");
    scratch_.Write("home/dEL2.mb", "left over");
    scratch_.Write("home/Delete.txt", "not a leftover");
    std::map<std::string, std::string> env = {{"ORVANTA_BUS", bus_.string()}};
    if (display) {
      display->AddClientEnvironment(env);
    } else {
      env["QT_QPA_PLATFORM"] = "minimal";
    }
    const auto log = scratch_ / "radiohub.log";
    std::filesystem::remove(log);
    ChildProcess radiohub(
        ChildOptions{{std::string(ORVANTA_BIN) + "/radiohub", std::to_string(desk_->Handle()),
                      "--home", home_.string(), "--notice-port", "off"},
                     env,
                     log,
                     SIGKILL});
    const auto notice = Await(platform::kMsgExchange, 15s);
    ASSERT_TRUE(notice) << radiohub.Output();
    EXPECT_EQ(notice->wParam, radiohub.Pid());
    const std::string found =
        notificationArea ? "radiohub waits in the notification area" : "no notification area";
    ASSERT_TRUE(
        WaitUntil([&] { return radiohub.Output().find("windows: ") != std::string::npos; }, 10s))
        << radiohub.Output();
    EXPECT_NE(radiohub.Output().find(found), std::string::npos) << radiohub.Output();
    EXPECT_FALSE(std::filesystem::exists(home_ / "Del1.MB"));
    EXPECT_FALSE(std::filesystem::exists(home_ / "dEL2.mb"));
    EXPECT_TRUE(std::filesystem::exists(home_ / "Delete.txt"));

    if (stop == Stop::kWmClose) {
      ASSERT_TRUE(platform::PostBusMessage(radiohub.Pid(), {platform::kMsgClose, 0, 0}, bus_));
    } else {
      radiohub.Signal(SIGTERM);
    }
    EXPECT_TRUE(radiohub.WaitFor(10s)) << "radiohub did not end\n" << radiohub.Output();
    EXPECT_EQ(radiohub.Finish(), 0) << radiohub.Output();
    // Its last word to the front desk.
    const auto goodbye = Await(platform::kMsgClose, 5s);
    ASSERT_TRUE(goodbye) << radiohub.Output();
    EXPECT_EQ(*goodbye, (platform::BusMessage{platform::kMsgClose, 0, 0}));
  }

  orvanta::testing::TempFolder scratch_;
  std::filesystem::path home_, bus_;
  std::unique_ptr<platform::BusEndpoint> desk_;
};

TEST_F(RadiohubDesktop, EndsOnWmCloseAndOnSigtermWithoutANotificationArea) {
  std::unique_ptr<VirtualDisplay> desktop;
  if (!VirtualDisplay::Missing(false))
    desktop = std::make_unique<VirtualDisplay>(scratch_.Path(), false);
  for (Stop stop : {Stop::kWmClose, Stop::kSigterm}) RunAndStop(desktop.get(), false, stop);
}

TEST_F(RadiohubDesktop, EndsOnWmCloseAndOnSigtermWithANotificationArea) {
  if (const auto missing = VirtualDisplay::Missing(true)) GTEST_SKIP() << *missing;
  VirtualDisplay desktop(scratch_.Path(), true);
  for (Stop stop : {Stop::kWmClose, Stop::kSigterm}) RunAndStop(&desktop, true, stop);
}

}  // namespace
}  // namespace orvanta::e2e

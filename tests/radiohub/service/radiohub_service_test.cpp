/*
 * Drives RadioHubService end to end in a temporary program folder. SetUp writes the text files and
 * a ports.ini that point station Com1 at a pseudo-terminal, where a handset-sim BaseStation
 * answers whatever the service writes. Each test creates and opens the service, then reads the
 * front desk's bus endpoint for the notices it is sent. Serve interleaves three jobs: reading the
 * terminal, writing the simulated station's replies back, and calling TakeBusMessages whenever the
 * service's bus descriptor is readable. Status lines from the service's hook are gathered under a
 * mutex, so the test can read them while the service runs.
 */
#include "radiohub/service/radiohub_service.h"

#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base_station.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/message_bus.h"
#include "pseudo_terminal.h"
#include "radiohub/translate/front_desk_messages.h"
#include "support/gbk.h"
#include "support/temp_folder.h"

namespace orvanta::radiohub::service {
namespace {

using namespace std::chrono_literals;
using testing::G;

// radiohub's service in a program folder with station Com1 (handsets 201, 202) on a
// pseudo-terminal played by handset-sim's station, and a front desk: an endpoint on a message bus
// of the test's own. Nothing runs an event loop: the test takes the bus messages itself.
class RadioHubServiceTest : public ::testing::Test {
 protected:
  // Bus handles for the front desk and for the service. The service registers under kOwn, which
  // FindBusWindow is later expected to return.
  static constexpr std::int64_t kFrontDesk = 4100001;
  static constexpr std::int64_t kOwn = 4100002;

  // ORVANTA_BUS is set before any endpoint is made, so the desk and the service share the bus
  // folder under bus_.
  void SetUp() override {
    ::setenv("ORVANTA_BUS", (bus_ / "bus").c_str(), 1);
    desk_ = std::make_unique<platform::BusEndpoint>(kFrontDesk);
    // The hotel name is stored as GBK with CRLF line ends. The next two files give station 1 on
    // Com1 and its two handsets, which the first test counts through Stations().
    home_.Write("txt/酒店名称.Txt", G("悦和轩") + "\r\n");
    home_.Write("txt/基站.Txt", "1 Com1\r\n");
    home_.Write("txt/点菜机.Txt", "201 1\r\n202 1\r\n");
    line_ = std::make_unique<handsetsim::PseudoTerminal>();
    // ports.ini maps the name Com1 to this test's pseudo-terminal device.
    platform::IniFile(home_ / "ports.ini").WriteString("ports", "Com1", line_->DevicePath());
    // The simulator plays handsets 201 and 202, and its log callback discards every line.
    station_ = std::make_unique<handsetsim::BaseStation>(
        std::vector<int>{201, 202}, platform::LocalNow, [](const std::string&) {});
    options_.programFolder = home_.Path();
    options_.frontDesk = kFrontDesk;
    options_.noticePort.reset();
    // Each status line is appended with a newline under mutex_, because Status() reads the same
    // string.
    hooks_.status = [this](const std::string& line) {
      std::lock_guard lock(mutex_);
      status_ += line + "\n";
    };
  }
  // The service is destroyed before the desk endpoint it was told about.
  void TearDown() override {
    service_.reset();
    desk_.reset();
    ::unsetenv("ORVANTA_BUS");
  }

  // Creation is kept out of SetUp, so a test can change options_ or hooks_ first.
  void Create() { service_ = std::make_unique<RadioHubService>(options_, kOwn, hooks_); }
  std::string Status() {
    std::lock_guard lock(mutex_);
    return status_;
  }
  // The next message the front desk receives, waiting up to 5 s.
  std::optional<platform::BusMessage> DeskReceives() { return desk_->Receive(5000ms); }

  // Plays the handsets on the line and takes the service's bus messages until `done` holds;
  // false after `bound`.
  bool Serve(const std::function<bool()>& done, std::chrono::milliseconds bound = 10s) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      // Both descriptors are polled with a 20 ms timeout. On a timeout the loop only re-checks
      // `done` and the deadline.
      pollfd p[2] = {{line_->Fd(), POLLIN, 0}, {service_->BusFd(), POLLIN, 0}};
      if (::poll(p, 2, 20) <= 0) continue;
      if (p[0].revents & POLLIN) {
        char buffer[4096];
        const ssize_t n = ::read(line_->Fd(), buffer, sizeof buffer);
        // The service's bytes go to the simulated station, and its reply is written back on the
        // same line.
        if (n > 0) line_->Write(station_->Receive(std::string_view(buffer, std::size_t(n))));
      }
      // Bus messages are handled only here, since no event loop runs.
      if (p[1].revents & POLLIN) service_->TakeBusMessages();
    }
    // One last check, so a condition met during the final poll still counts.
    return done();
  }

  orvanta::testing::TempFolder bus_;
  orvanta::testing::TempFolder home_;
  std::unique_ptr<platform::BusEndpoint> desk_;
  std::unique_ptr<handsetsim::PseudoTerminal> line_;
  std::unique_ptr<handsetsim::BaseStation> station_;
  ServiceOptions options_;
  ServiceHooks hooks_;
  std::mutex mutex_;
  std::string status_;
  // Declared last, so the service is also the first member destroyed if TearDown is skipped.
  std::unique_ptr<RadioHubService> service_;
};

TEST_F(RadioHubServiceTest, StartsTellsTheFrontDeskAndSaysGoodbyeWhenStopped) {
  // Open is expected to delete DelOld.mb and leave keep.mb in place.
  home_.Write("DelOld.mb", "x");
  home_.Write("keep.mb", "x");
  Create();
  ASSERT_TRUE(service_->Open());
  // The running notice: 1280 with radiohub's own handle in both parameters.
  const auto running = DeskReceives();
  ASSERT_TRUE(running);
  EXPECT_EQ(*running, (platform::BusMessage{platform::kMsgExchange, kOwn, kOwn}));
  EXPECT_EQ(platform::FindBusWindow(kProgramTitle), kOwn);
  EXPECT_FALSE(std::filesystem::exists(home_ / "DelOld.mb"));
  EXPECT_TRUE(std::filesystem::exists(home_ / "keep.mb"));
  ASSERT_EQ(service_->Stations().size(), 1u);
  EXPECT_EQ(service_->Stations()[0].Handsets.size(), 2u);

  // No radiohub.dat exists in the folder, so the no-answer interval reported is the 60 ms default.
  service_->StartWorker();
  ASSERT_NE(service_->Worker(), nullptr);
  EXPECT_NE(Status().find("1 stations, no-answer interval 60 ms"), std::string::npos) << Status();
  // Stop sends the desk kMsgClose with both parameters zero.
  service_->Stop();
  const auto goodbye = DeskReceives();
  ASSERT_TRUE(goodbye);
  EXPECT_EQ(*goodbye, (platform::BusMessage{platform::kMsgClose, 0, 0}));
  EXPECT_NE(Status().find("stopped"), std::string::npos);
  // Only the first stop speaks.
  service_->Stop();
  EXPECT_FALSE(desk_->Receive(100ms));
}

TEST_F(RadioHubServiceTest, AHandsetRequestGoesToTheFrontDeskAndItsAnswerBack) {
  Create();
  ASSERT_TRUE(service_->Open());
  ASSERT_TRUE(DeskReceives());  // the running notice
  service_->StartWorker();
  std::string error;
  // Presses query on handset 202 with the data 0101.
  ASSERT_TRUE(station_->Key(202, {"query", "0101"}, &error)) << error;
  // The station's T-file is announced with 1280 (0, 1); the front desk answers in R1.Txt and
  // with 1280 (0, 1) on radiohub's bus window.
  std::optional<platform::BusMessage> announced;
  // TryReceive does not block, so Serve keeps pumping the line while it waits for the
  // announcement.
  ASSERT_TRUE(Serve([&] {
    if (auto m = desk_->TryReceive()) announced = m;
    return announced.has_value();
  })) << Status();
  EXPECT_EQ(*announced, (platform::BusMessage{platform::kMsgExchange, 0, 1}));
  const std::string tfile = platform::ReadFile(home_ / "txt/T1.Txt").value_or("");
  // 0101 is padded to seven characters, the width the command table gives ZDCX.
  EXPECT_EQ(tfile, "ZDCX 202\r\n0101   \r\n");
  // The answer file must be in place before the message that points to it is posted.
  platform::WriteFileAtomically(home_ / "txt/R1.Txt", "ZDCX 202\r\n" + G("账单 合计:78") + "\r\n");
  ASSERT_TRUE(platform::PostBusMessage(kOwn, {platform::kMsgExchange, 0, 1}));
  EXPECT_TRUE(Serve([&] {
    return station_->ShownSinceKeyed(202).find("账单 合计:78") != std::string::npos;
  })) << Status();
}

TEST_F(RadioHubServiceTest, FrontDeskMessagesReachTheShellOrTheStatusLog) {
  int closes = 0;
  // Counts closeRequested calls, so the test can check that one close message gives exactly one
  // call.
  hooks_.closeRequested = [&] { ++closes; };
  Create();
  ASSERT_TRUE(service_->Open());
  ASSERT_TRUE(DeskReceives());

  // A login approval without a login window is only logged.
  ASSERT_TRUE(platform::PostBusMessage(kOwn, {platform::kMsgExchange, 0, 10}));
  EXPECT_TRUE(
      Serve([&] { return Status().find("no login window is open") != std::string::npos; }, 5s));

  // A second radiohub start hands a new front desk over; it gets the running notice.
  platform::BusEndpoint otherDesk(kFrontDesk + 10);
  // HandOverToRunning returns the running instance's handle, which is kOwn.
  EXPECT_EQ(HandOverToRunning(kFrontDesk + 10), kOwn);
  // The service picks up the new desk only while it takes bus messages, hence Serve.
  EXPECT_TRUE(Serve([&] { return service_->FrontDesk() == kFrontDesk + 10; }, 5s));
  const auto running = otherDesk.Receive(5000ms);
  ASSERT_TRUE(running);
  EXPECT_EQ(*running, (platform::BusMessage{platform::kMsgExchange, kOwn, kOwn}));

  ASSERT_TRUE(platform::PostBusMessage(kOwn, {platform::kMsgClose, 0, 0}));
  EXPECT_TRUE(Serve([&] { return closes == 1; }, 5s));
  EXPECT_NE(Status().find("WM_CLOSE received"), std::string::npos);
}

TEST_F(RadioHubServiceTest, AProgramFolderWithoutRoomForTxtCannotRun) {
  orvanta::testing::TempFolder other;
  // A plain file named txt blocks creating the txt folder. Open fails, and its reason also reaches
  // the status log.
  other.Write("txt", "a file where the folder belongs");
  options_.programFolder = other.Path();
  Create();
  const platform::Loaded<> opened = service_->Open();
  EXPECT_FALSE(opened);
  EXPECT_NE(opened.Reason().find("Cannot create"), std::string::npos) << opened.Reason();
  EXPECT_NE(Status().find("Cannot create"), std::string::npos);
}

TEST_F(RadioHubServiceTest, MissingStationFilesAreReportedAndNothingIsServed) {
  // Without this file Open still succeeds, but the station table stays empty.
  std::filesystem::remove(home_ / "txt/点菜机.Txt");
  Create();
  ASSERT_TRUE(service_->Open());
  EXPECT_TRUE(service_->Stations().empty());
  EXPECT_NE(Status().find("cannot read 点菜机.Txt: no station is served"), std::string::npos)
      << Status();
}

}  // namespace
}  // namespace orvanta::radiohub::service

/*
 * Runs StationWorker against a simulated base station on a pseudo-terminal, beside a second
 * station whose device path does not exist. The worker gets the station table, an announce
 * callback and a status callback. The announce callback stands in for the front desk: it reads
 * T1.Txt, writes R1.Txt from answer_, and posts the answer message into the worker's inbox with
 * the same lParam. Serve copies the worker's bytes to the simulated station and the replies back,
 * counting bytesIn_. Status and frame lines from the callbacks and observers are kept under mutex_
 * for the test to read.
 */
#include "radiohub/service/station_worker.h"

#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <thread>

#include "base_station.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "pseudo_terminal.h"
#include "radiohub/service/serial_port.h"
#include "support/gbk.h"
#include "support/temp_folder.h"

namespace orvanta::radiohub::service {
namespace {

using namespace std::chrono_literals;
using testing::G;

// radiohub's worker serving station Com1 (handsets 201, 202) on a pseudo-terminal played by
// handset-sim's station, and station Com2 whose device does not exist. The front desk answers
// inside the worker's announcement: it writes R1.Txt from `answer_` and posts the answer message.
class StationWorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_.Write("txt/酒店名称.Txt", G("悦和轩") + "\r\n");
    line_ = std::make_unique<handsetsim::PseudoTerminal>();
    SetPort("Com1", line_->DevicePath());
    SetPort("Com2", (home_ / "no-such-tty").string());
    station_ = std::make_unique<handsetsim::BaseStation>(
        std::vector<int>{201, 202}, platform::LocalNow, [](const std::string&) {});

    // Com1 carries handsets 201 and 202, and Com2 carries 203 alone.
    std::vector<link::TMComDcj> stations(2);
    stations[0].PortName = "Com1";
    stations[1].PortName = "Com2";
    for (const char* n : {"201", "202"}) {
      link::TDcjXx h;
      h.MachineNo = n;
      stations[0].Handsets.push_back(h);
    }
    link::TDcjXx other;
    other.MachineNo = "203";
    stations[1].Handsets.push_back(other);

    WorkerOptions options;
    options.programFolder = home_.Path();
    // A short reopen interval, so the reconnection test's bounds of a few seconds are enough.
    options.reopenInterval = 100ms;
    worker_ = std::make_unique<StationWorker>(
        options, std::move(stations),
        [this](std::int64_t lParam) {
          const auto tfile = platform::ReadFile(home_ / "txt/T1.Txt");
          if (tfile && answer_) {
            platform::WriteFileAtomically(home_ / "txt/R1.Txt", answer_(*tfile));
            // worker_ is reached through `this`, and it is already set by then because Start runs
            // only after construction.
            worker_->Inbox().Post({platform::kMsgExchange, 0, lParam});
          }
          return true;
        },
        [this](const std::string& line) {
          std::lock_guard lock(mutex_);
          status_ += line + "\n";
        });
    StationWorker::Observers observers;
    observers.frameLine = [this](const std::string& line) {
      std::lock_guard lock(mutex_);
      frames_.push_back(line);
    };
    worker_->SetObservers(std::move(observers));
    // Observers are set before Start, so no frame line comes before the monitor is attached.
    worker_->Start();
  }
  void TearDown() override {
    // Stop comes before the worker is destroyed.
    worker_->Stop();
    worker_.reset();
  }

  void SetPort(const std::string& name, const std::string& device) {
    platform::IniFile(home_ / "ports.ini").WriteString("ports", name, device);
  }
  std::string Status() {
    std::lock_guard lock(mutex_);
    return status_;
  }
  std::vector<std::string> Frames() {
    std::lock_guard lock(mutex_);
    return frames_;
  }
  // Plays the handsets for `span`, whatever comes.
  void ServeFor(std::chrono::milliseconds span) {
    Serve([] { return false; }, span);
  }
  // Plays the handsets on the line until `done` holds; false after `bound`.
  bool Serve(const std::function<bool()>& done, std::chrono::milliseconds bound = 10s) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      // While line_ is empty (the gap while the port is unplugged), Serve only sleeps and
      // re-checks.
      if (!line_) {
        std::this_thread::sleep_for(20ms);
        continue;
      }
      pollfd p{line_->Fd(), POLLIN, 0};
      if (::poll(&p, 1, 20) > 0 && (p.revents & POLLIN)) {
        char buffer[4096];
        const ssize_t n = ::read(line_->Fd(), buffer, sizeof buffer);
        // Counts every byte radiohub sent, and the pause test compares it.
        if (n > 0) bytesIn_ += std::size_t(n);
        if (n > 0) line_->Write(station_->Receive(std::string_view(buffer, std::size_t(n))));
      }
    }
    return done();
  }
  void Key(int handset, std::vector<std::string> words) {
    std::string error;
    // ASSERT_TRUE in a void helper returns only from the helper, so the test goes on after a
    // failed key.
    ASSERT_TRUE(station_->Key(handset, words, &error)) << error;
  }
  bool Shows(int handset, const std::string& text) {
    return station_->ShownSinceKeyed(handset).find(text) != std::string::npos;
  }

  orvanta::testing::TempFolder home_;
  std::unique_ptr<handsetsim::PseudoTerminal> line_;
  std::unique_ptr<handsetsim::BaseStation> station_;
  std::function<std::string(const std::string&)> answer_;
  std::mutex mutex_;
  std::string status_;
  std::vector<std::string> frames_;
  std::size_t bytesIn_ = 0;  // what the station received from radiohub
  std::unique_ptr<StationWorker> worker_;
};

TEST_F(StationWorkerTest, ServesHandsetsOverAPseudoTerminalBesideAMissingPort) {
  answer_ = [](const std::string& tfile) {
    return tfile.substr(0, tfile.find("\r\n")) + "\r\n" + G("账单 合计:78") + "\r\n";
  };
  Key(202, {"query", "0101"});
  EXPECT_TRUE(Serve([&] { return Shows(202, "账单 合计:78"); }));
  EXPECT_EQ(platform::ReadFile(home_ / "txt/T1.Txt").value_or(""), "ZDCX 202\r\n0101   \r\n");
  // Com2's open error is logged while Com1 keeps serving.
  EXPECT_NE(Status().find("打开通信端口(Com2)错误!"), std::string::npos);
  Key(201, {"power"});
  // The power key shows the hotel name written by SetUp.
  EXPECT_TRUE(Serve([&] { return Shows(201, "悦和轩"); }));
}

TEST_F(StationWorkerTest, APortThatGoesAwayIsOpenedAgainWhenItComesBack) {
  answer_ = [](const std::string& tfile) {
    return tfile.substr(0, tfile.find("\r\n")) + "\r\nok\r\n";
  };
  Key(201, {"query", "0101"});
  ASSERT_TRUE(Serve([&] { return Shows(201, "ok"); }));

  // The adapter is pulled: its device node goes away, and the one that comes back has another
  // name. (A freed pseudo-terminal number soon belongs to another test running beside this one.)
  SetPort("Com1", (home_ / "unplugged").string());
  line_.reset();
  // The worker has to notice the line is gone and log it before a new terminal appears.
  ASSERT_TRUE(Serve([&] { return Status().find("station Com1 lost") != std::string::npos; }, 5s))
      << Status();
  line_ = std::make_unique<handsetsim::PseudoTerminal>();
  SetPort("Com1", line_->DevicePath());
  // A fresh simulated station plays the handsets on the new line.
  station_ = std::make_unique<handsetsim::BaseStation>(
      std::vector<int>{201, 202}, platform::LocalNow, [](const std::string&) {});
  Key(201, {"query", "0102"});
  EXPECT_TRUE(Serve([&] { return Shows(201, "ok"); })) << Status();
  // The new query in T1.Txt shows that traffic ran over the reopened port.
  EXPECT_EQ(platform::ReadFile(home_ / "txt/T1.Txt").value_or(""), "ZDCX 201\r\n0102   \r\n");
}

TEST_F(StationWorkerTest, NoiseAndDamagedFramesAreSurvived) {
  answer_ = [](const std::string& tfile) {
    return tfile.substr(0, tfile.find("\r\n")) + "\r\nfine\r\n";
  };
  for (auto fault : {handsetsim::Fault::kNoise, handsetsim::Fault::kBadChecksum,
                     handsetsim::Fault::kDropByte, handsetsim::Fault::kSilent}) {
    // Each fault is added for handset 201 with a count of 2. The wait below allows 20 s for the
    // retries.
    station_->AddFault(201, fault, 2);
  }
  Key(201, {"order", "0101", "02001", "02002", "02003"});
  EXPECT_TRUE(Serve([&] { return Shows(201, "fine"); }, 20s)) << Status();
  const std::string tfile = platform::ReadFile(home_ / "txt/T1.Txt").value_or("");
  // The order still arrives whole: T1.Txt has exactly four lines despite the faults.
  EXPECT_EQ(std::count(tfile.begin(), tfile.end(), '\n'), 4) << tfile;
}

TEST_F(StationWorkerTest, APausedWorkerLeavesTheLineSilentUntilResumed) {
  answer_ = [](const std::string& tfile) {
    return tfile.substr(0, tfile.find("\r\n")) + "\r\nok\r\n";
  };
  // Waits for the first polled byte, so the pause below interrupts traffic that is really running.
  ASSERT_TRUE(Serve([&] { return bytesIn_ > 0; }));  // polling runs
  worker_->Pause();
  ASSERT_TRUE(Serve([&] { return Status().find("serial traffic paused") != std::string::npos; }))
      << Status();
  // Drains what was already on the line before bytesIn_ is taken as the baseline.
  ServeFor(100ms);  // what was on its way before the pause
  const std::size_t before = bytesIn_;
  // Polling two handsets every 60 ms would send a dozen frames meanwhile.
  Key(201, {"query", "0101"});
  ServeFor(700ms);
  EXPECT_EQ(bytesIn_, before);
  EXPECT_TRUE(worker_->Paused());
  // The key was never read while paused, so no command file was written.
  EXPECT_FALSE(platform::ReadFile(home_ / "txt/T1.Txt").has_value());

  worker_->Resume();
  EXPECT_TRUE(Serve([&] { return Shows(201, "ok"); })) << Status();
  EXPECT_GT(bytesIn_, before);
  EXPECT_NE(Status().find("serial traffic resumed"), std::string::npos);
}

TEST_F(StationWorkerTest, FrameLinesReachTheMonitorOnlyWhileSwitchedOn) {
  // Frame lines are off by default.
  ServeFor(300ms);
  EXPECT_TRUE(Frames().empty());
  worker_->SetFrameLog(true);
  // A line is hex pairs with no spaces, one space, Tx or Rx, and then the port name.
  const std::regex form("([0-9A-F]{2})+ (Tx|Rx)Com1");
  auto seen = [&](const char* what) {
    for (const std::string& line : Frames()) {
      if (std::regex_match(line, form) && line.find(what) != std::string::npos) return true;
    }
    return false;
  };
  // The poll of handset 201 (start byte, address, its complement) and the handsets' replies.
  EXPECT_TRUE(Serve([&] { return seen("00C936") && seen(" RxCom1"); })) << Frames().size();
  worker_->SetFrameLog(false);
  // Lets lines already on their way arrive before counting.
  ServeFor(100ms);
  const std::size_t count = Frames().size();
  ServeFor(400ms);
  EXPECT_EQ(Frames().size(), count);
  // Without --frames they stay out of the status log.
  EXPECT_EQ(Status().find("TxCom1"), std::string::npos);
}

TEST(SerialPort, NamesResolveThroughPortsIni) {
  orvanta::testing::TempFolder home;
  home.Write("ports.ini", "[ports]\r\nCom1=/dev/ttyUSB0\r\ncom3=ttyLocal\r\n");
  // Names match in any letter case. A value that is not absolute is taken relative to the program
  // folder. An unlisted Com2 falls back to /dev/ttyS1, and a name that is not ComN gives "".
  EXPECT_EQ(ResolvePortPath(home.Path(), "COM1"), "/dev/ttyUSB0");
  EXPECT_EQ(ResolvePortPath(home.Path(), "Com3"), home.Path() / "ttyLocal");
  EXPECT_EQ(ResolvePortPath(home.Path(), "Com2"), "/dev/ttyS1");
  EXPECT_EQ(ResolvePortPath(home.Path(), "Bluetooth"), "");
  // ports.ini is a plain file, so opening it as a serial port fails with a reason.
  const platform::Loaded<int> fd = OpenSerialPort(home / "ports.ini");  // not a terminal
  EXPECT_FALSE(fd);
  EXPECT_FALSE(fd.Reason().empty());
}

}  // namespace
}  // namespace orvanta::radiohub::service

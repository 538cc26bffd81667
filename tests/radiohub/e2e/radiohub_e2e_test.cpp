// radiohub serving handsets end to end: handset-sim plays a base station on a pseudo-terminal and
// runs a script of waiter actions; frontdesk-sim starts radiohub and answers its T-files.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "child_process.h"
#include "demo_home.h"
#include "loopback.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "support/gbk.h"
#include "support/temp_folder.h"
#include "text/codec.h"
#include "wait_until.h"

namespace orvanta::e2e {
namespace {

using namespace std::chrono_literals;
using testing::G;

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Sends `lines` notices to the listener on `port`, `perConnection` on each connection one after
// the other, reading the answers as they come; returns how many were answered OK.
int SendNotices(int port, int lines, int perConnection) {
  int ok = 0;
  for (int sent = 0; sent < lines; sent += perConnection) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(std::uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
      std::string batch;
      for (int i = 0; i < perConnection && sent + i < lines; ++i) batch += "flood\t201 x\n";
      [[maybe_unused]] ssize_t n = ::send(fd, batch.data(), batch.size(), MSG_NOSIGNAL);
      std::string got;
      while (Count(got, "\n") < perConnection) {
        pollfd p{fd, POLLIN, 0};
        char buffer[4096];
        if (::poll(&p, 1, 5000) <= 0) break;
        const ssize_t r = ::recv(fd, buffer, sizeof buffer, 0);
        if (r <= 0) break;
        got.append(buffer, std::size_t(r));
      }
      ok += Count(got, "OK\r\n");
    }
    ::close(fd);
  }
  return ok;
}

class RadiohubEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    const DemoHome demo = MakeDemoHome(scratch_.Path());
    home_ = demo.home;
    bus_ = demo.bus;
  }
  void TearDown() override { StopRadiohub(); }

  std::map<std::string, std::string> Env() const {
    return {{"ORVANTA_BUS", bus_.string()}, {"QT_QPA_PLATFORM", "offscreen"}};
  }
  std::string Bin(const char* name) const { return std::string(ORVANTA_BIN) + "/" + name; }

  // handset-sim with a script, its device linked at home/ttyRadio1 and written into ports.ini.
  std::unique_ptr<ChildProcess> StartHandsets(const std::string& script, const std::string& name,
                                              const std::string& handsets = "201,202") {
    const auto scriptFile = scratch_.Write(name + ".txt", script);
    auto child = std::make_unique<ChildProcess>(ChildOptions{
        {Bin("handset-sim"), "--home", home_.string(), "--handsets", handsets, "--link",
         (home_ / "ttyRadio1").string(), "--script", scriptFile.string(), "--timeout", "20"},
        Env(),
        scratch_ / (name + ".log"),
        SIGKILL});
    // The link first, then ports.ini: a test that adds ports of its own waits for both.
    EXPECT_TRUE(WaitUntil(
        [&] {
          return std::filesystem::exists(home_ / "ttyRadio1") &&
                 child->Output().find("into " + (home_ / "ports.ini").string()) !=
                     std::string::npos;
        },
        10s))
        << child->Output();
    return child;
  }

  // `extra` goes to radiohub.
  void StartRadiohub(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> argv = {Bin("frontdesk-sim"), "--home",        home_.string(),
                                     "--gateway",          Bin("radiohub"), "--"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    frontDesk_ = std::make_unique<ChildProcess>(
        ChildOptions{argv, Env(), scratch_ / "frontdesk.log", SIGKILL});
    ASSERT_TRUE(
        WaitUntil([&] { return Output().find("station Com1 on") != std::string::npos; }, 15s))
        << Output();
  }
  void StopRadiohub() {
    if (!frontDesk_) return;
    frontDesk_->Signal(SIGINT);  // it closes radiohub with WM_CLOSE
    frontDesk_->WaitFor(10s);
    frontDesk_->Finish();
    frontDesk_.reset();
  }
  // frontdesk-sim's and radiohub's standard output (shared), UTF-8.
  std::string Output() const { return platform::ReadFile(scratch_ / "frontdesk.log").value_or(""); }
  // Waits for handset-sim to end its script; its exit code (1: an expect was not met).
  std::optional<int> Finish(ChildProcess& handsets) {
    if (!handsets.WaitFor(60s)) ADD_FAILURE() << "handset-sim did not finish";
    return handsets.Finish();
  }

  orvanta::testing::TempFolder scratch_;
  std::filesystem::path home_, bus_;
  std::unique_ptr<ChildProcess> frontDesk_;
};

TEST_F(RadiohubEndToEnd, AWaitersShiftBesideAStationThatCannotBeOpened) {
  // A second station whose port does not exist: logged, and station 1 is served all the same.
  scratch_.Write("home/txt/基站.Txt", "1 Com1\r\n2 Com7\r\n");
  scratch_.Write("home/txt/点菜机.Txt", "201 1\r\n202 1\r\n209 2\r\n");
  const std::string script = platform::ReadFile(std::filesystem::path(ORVANTA_SOURCE) /
                                                "examples/demo/handset-session.txt")
                                 .value();
  auto handsets = StartHandsets(script, "shift");
  // Com7 resolves to a device that is not there.
  platform::IniFile(home_ / "ports.ini").WriteString("ports", "Com7", (home_ / "no-tty").string());
  StartRadiohub();
  EXPECT_EQ(Finish(*handsets), 0) << handsets->Output() << Output();
  const std::string out = Output();
  EXPECT_NE(out.find("打开通信端口(Com7)错误!"), std::string::npos) << out;
  EXPECT_NE(out.find("Com1 201 logged in: 001 张伟"), std::string::npos) << out;
  EXPECT_EQ(Count(out, "answered DC"), 1) << out;
  // The order's T-file as the front desk read it: two records with their time.
  EXPECT_NE(out.find("| 0101    02001 2    少辣         00 0 "), std::string::npos) << out;
  const std::string shown = handsets->Output();
  EXPECT_NE(shown.find("|宫保鸡丁    x2 76   |"), std::string::npos) << shown;
  EXPECT_NE(shown.find("message from 202: A01加水"), std::string::npos) << shown;
  // The password never reaches a log.
  EXPECT_EQ(out.find("1111"), std::string::npos);
}

TEST_F(RadiohubEndToEnd, FaultsOnTheRadioAreRetriedAndALostAnswerIsNotOrderedTwice) {
  auto handsets = StartHandsets(
      "201 fault noise 2\n"
      "201 fault checksum 2\n"
      "201 fault drop 1\n"
      "201 fault silent 2\n"
      "201 login 002 2222\n"
      "201 expect login accepted: 王芳\n"
      "201 open 0102 2\n"
      "201 expect 开台成功\n"
      "201 fault duplicate\n"
      "201 order 0102 03001 03002*2\n"
      "201 expect 点菜成功\n"
      "201 login 002 9999\n"
      "201 expect login refused\n",
      "faults");
  StartRadiohub();
  EXPECT_EQ(Finish(*handsets), 0) << handsets->Output() << Output();
  const std::string out = Output();
  EXPECT_EQ(Count(out, "answered DC"), 1) << out;
  EXPECT_NE(out.find("repeated request answered again without the front desk"), std::string::npos)
      << out;
  EXPECT_NE(handsets->Output().find("answer to \"order 0102 03001 03002*2\" lost"),
            std::string::npos);
  EXPECT_NE(out.find("Com1 201 login refused"), std::string::npos) << out;
}

TEST_F(RadiohubEndToEnd, AStationThatGoesAwayIsServedAgainWhenItComesBack) {
  auto first = StartHandsets("201 power\n201 expect 悦和轩中餐厅\n", "first");
  StartRadiohub({"--frames"});
  EXPECT_EQ(Finish(*first), 0) << first->Output() << Output();
  // handset-sim has ended: its pseudo-terminal is gone.
  EXPECT_TRUE(
      WaitUntil([&] { return Output().find("station Com1 lost") != std::string::npos; }, 10s))
      << Output();
  auto second = StartHandsets("201 open 0105 3 003\n201 expect 开台成功\n", "second");
  EXPECT_EQ(Finish(*second), 0) << second->Output() << Output();
  EXPECT_GE(Count(Output(), "station Com1 on"), 2) << Output();
  // The frame log: polls of 201 and 201's power-on request (code 5) as hex lines.
  EXPECT_NE(Output().find("radiohub: 00C936FF TxCom1"), std::string::npos) << Output();
  EXPECT_NE(Output().find("radiohub: 00C93605FAFF RxCom1"), std::string::npos) << Output();
}

TEST_F(RadiohubEndToEnd, ASecondStartHandsTheFrontDeskHandleToTheRunningOne) {
  auto handsets = StartHandsets("wait 60000\n", "idle");  // ended with the test
  StartRadiohub();
  const std::string deskHandle = std::to_string(frontDesk_->Pid());
  RunResult second =
      RunProgram(ChildOptions{{Bin("radiohub"), deskHandle, "--home", home_.string(), "--headless"},
                              Env(),
                              scratch_ / "second.log",
                              SIGKILL},
                 10s);
  EXPECT_EQ(second.exitCode, 0) << second.output;
  EXPECT_NE(second.output.find("already running"), std::string::npos) << second.output;
  // The running radiohub takes the handle and tells that window it runs.
  EXPECT_TRUE(WaitUntil(
      [&] { return Count(Output(), "frontdesk-sim: radiohub announced handle") == 2; }, 10s))
      << Output();
  EXPECT_NE(Output().find("front desk handed over: " + deskHandle), std::string::npos);
  // Without a handle radiohub does not start.
  RunResult none = RunProgram(
      ChildOptions{
          {Bin("radiohub"), "--home", home_.string()}, Env(), scratch_ / "none.log", SIGKILL},
      10s);
  EXPECT_EQ(none.exitCode, 2) << none.output;
}

// The demo's lookup tables go to two handsets over the station; one handset misses records and
// one refuses one, each is sent again; afterwards the handsets are polled as before.
TEST_F(RadiohubEndToEnd, TheDemoMenuIsDownloadedToTwoHandsetsAndPollingResumes) {
  const std::string dishes =
      platform::ReadFile(std::filesystem::path(ORVANTA_SOURCE) / "examples/demo/txt/菜品表.TXT")
          .value();
  const int dishCount = Count(dishes, "\n");
  auto handsets = StartHandsets(
      "202 fault miss 2\n"
      "201 fault refuse 1\n"
      "201 expect download complete\n"
      "202 expect download complete\n"
      "201 holds 菜品\n"
      "201 expect 0100101拍黄瓜\n"
      "202 holds 短信息\n"
      "202 expect 01加水\n"
      "201 power\n"
      "201 expect 悦和轩中餐厅\n",
      "download");
  StartRadiohub({"--download", "Com1:201,202", "--download-pauses", "0"});
  EXPECT_EQ(Finish(*handsets), 0) << handsets->Output() << Output();
  const std::string out = Output();
  EXPECT_NE(out.find("frontdesk-sim: download asked; tables exported"), std::string::npos) << out;
  EXPECT_EQ(Count(out, "下载成功!"), 2) << out;
  EXPECT_NE(out.find("(2 repeated)"), std::string::npos) << out;
  // How far the menu got, at its first tenth, between its first and last record.
  const int tenth = (dishCount + 9) / 10;
  EXPECT_NE(out.find("菜品数据  " + std::to_string(tenth) + "/" + std::to_string(dishCount)),
            std::string::npos)
      << out;
  // Polling resumed: the power-on went to the front desk (its line may follow the handset's
  // screen).
  EXPECT_TRUE(WaitUntil([&] { return Output().find("answered KJ") != std::string::npos; }, 10s))
      << Output();
  const std::string shown = handsets->Output();
  EXPECT_NE(shown.find("[201] holds 菜品: " + std::to_string(dishCount) + " records"),
            std::string::npos)
      << shown;
  // A record is the line of the table file, padded to 100 bytes.
  EXPECT_NE(shown.find("[202] download complete"), std::string::npos) << shown;
}

// A notice over TCP (sent by handset-sim's notice command) makes radiohub poll that handset with
// code 3: messages wait for it.
TEST_F(RadiohubEndToEnd, AMessageNoticeIsAnnouncedAtTheHandsetsNextPoll) {
  const int port = FreeTcpAndUdpPort();
  auto handsets = StartHandsets("wait 30000\n", "notice");
  StartRadiohub({"--frames", "--notice-port", std::to_string(port)});
  ASSERT_TRUE(WaitUntil(
      [&] { return Output().find("message notices on TCP port") != std::string::npos; }, 10s))
      << Output();
  auto send = [&](const std::string& text, const std::string& name) {
    ChildProcess sender(ChildOptions{
        {Bin("handset-sim"), "notice", "--port", std::to_string(port), "kitchen", text},
        Env(),
        scratch_ / (name + ".log"),
        SIGKILL});
    EXPECT_TRUE(sender.WaitFor(10s));
    const auto code = sender.Finish();
    return std::make_pair(code, sender.Output());
  };
  const auto [code, said] = send("202 call the kitchen", "notice-202");
  EXPECT_EQ(code, 0) << said;
  EXPECT_NE(said.find("radiohub answered: OK"), std::string::npos) << said;
  // The poll with code 3 to 202, as the frame log shows it.
  EXPECT_TRUE(
      WaitUntil([&] { return Output().find("00CA3503FCFF TxCom1") != std::string::npos; }, 10s))
      << Output();
  EXPECT_NE(Output().find("notice from kitchen: 202 call the kitchen"), std::string::npos);
  // Not a handset of this restaurant: taken, and logged.
  EXPECT_EQ(send("250 hello", "notice-250").first, 0);
  EXPECT_TRUE(WaitUntil(
      [&] { return Output().find("notice for handset 250: no such handset") != std::string::npos; },
      10s))
      << Output();
}

// A flood of notices while radiohub waits for a front desk that is slow (stopped): the front
// desk's answer that comes after them still reaches the handset, which shows the table opened,
// and the status log holds a few lines about the flood, not one per notice.
TEST_F(RadiohubEndToEnd, AFloodOfNoticesCostsNoFrontDeskAnswer) {
  const int port = FreeTcpAndUdpPort();
  auto handsets = StartHandsets("201 open 0101 4\n201 expect 开台成功\n", "flood");
  frontDesk_ = std::make_unique<ChildProcess>(
      ChildOptions{{Bin("frontdesk-sim"), "--home", home_.string(), "--gateway", Bin("radiohub"),
                    "--", "--notice-port", std::to_string(port)},
                   Env(),
                   scratch_ / "frontdesk.log",
                   SIGKILL});
  // The front desk stops as soon as radiohub runs, before the handset can ask anything.
  const auto end = std::chrono::steady_clock::now() + 15s;
  while (Output().find("frontdesk-sim: started gateway") == std::string::npos &&
         std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(1ms);
  }
  frontDesk_->Signal(SIGSTOP);
  struct Resume {
    ChildProcess* desk;
    ~Resume() { desk->Signal(SIGCONT); }
  } resume{frontDesk_.get()};
  ASSERT_TRUE(WaitUntil([&] { return Output().find(" request 13 ") != std::string::npos; }, 15s))
      << Output();
  ASSERT_NE(Output().find("message notices on TCP port"), std::string::npos) << Output();
  const int taken = SendNotices(port, 6000, 100);
  frontDesk_->Signal(SIGCONT);
  EXPECT_EQ(Finish(*handsets), 0) << handsets->Output() << Output();
  const std::string out = Output();
  EXPECT_EQ(Count(out, "no answer from the front desk"), 0) << out;
  EXPECT_EQ(Count(out, "answered KT"), 1) << out;
  EXPECT_GT(taken, 0);
  EXPECT_LE(Count(out, "radiohub: notice"), 20) << "taken " << taken;
}

// The station test headless: three cycles over 201 and 202, 202 silent twice; the grid is
// printed, saved as the day's test record, and radiohub ends.
TEST_F(RadiohubEndToEnd, AStationTestCountsEchoesAndSilenceAndKeepsTheRecord) {
  // 201 does not answer the first poll, so that no poll reply meets the first test frame.
  auto handsets = StartHandsets("201 fault silent 1\n202 fault silent 2\nwait 30000\n", "test");
  StartRadiohub({"--station-test", "Com1:201,202", "--test-cycles", "3", "--exit-after-test",
                 "--notice-port", "off"});
  ASSERT_TRUE(frontDesk_->WaitFor(20s)) << Output();
  const std::string out = Output();
  EXPECT_NE(out.find("station test | 201     3       0       0%      3       0       0       0%"),
            std::string::npos)
      << out;
  EXPECT_NE(
      out.find("station test | 202     3       0       0%      3       0       2       66.66%"),
      std::string::npos)
      << out;
  bool saved = false;
  for (const auto& entry : std::filesystem::directory_iterator(home_ / "测试数据")) {
    saved = saved || entry.path().filename().string().find("第01.html") != std::string::npos;
  }
  EXPECT_TRUE(saved);
}

// With a display (here Qt's minimal platform) and without --headless radiohub runs with its
// windows: it serves the handsets as before and ends in order on a signal.
TEST_F(RadiohubEndToEnd, WithWindowsTheHandsetsAreServedAsWithout) {
  auto handsets = StartHandsets("201 power\n201 expect 悦和轩中餐厅\n", "windows");
  frontDesk_ =
      std::make_unique<ChildProcess>(ChildOptions{{Bin("frontdesk-sim"), "--home", home_.string()},
                                                  Env(),
                                                  scratch_ / "frontdesk.log",
                                                  SIGKILL});
  std::string handle;
  ASSERT_TRUE(WaitUntil(
      [&] {
        const std::string out = Output();
        const auto at = out.find("frontdesk-sim: handle ");
        if (at == std::string::npos) return false;
        handle = out.substr(at + 22, out.find(',', at) - at - 22);
        return true;
      },
      10s))
      << Output();
  auto env = Env();
  env["QT_QPA_PLATFORM"] = "minimal";
  ChildProcess radiohub(
      ChildOptions{{Bin("radiohub"), handle, "--home", home_.string(), "--notice-port", "off"},
                   env,
                   scratch_ / "radiohub.log",
                   SIGKILL});
  EXPECT_EQ(Finish(*handsets), 0) << handsets->Output() << radiohub.Output();
  EXPECT_NE(radiohub.Output().find("windows: no notification area"), std::string::npos)
      << radiohub.Output();
  radiohub.Signal(SIGTERM);
  EXPECT_TRUE(radiohub.WaitFor(10s));
  EXPECT_EQ(radiohub.Finish(), 0);
  EXPECT_NE(radiohub.Output().find("radiohub: stopped"), std::string::npos);
}

}  // namespace
}  // namespace orvanta::e2e

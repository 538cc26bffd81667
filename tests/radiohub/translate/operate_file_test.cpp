#include "radiohub/translate/operate_file.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/gbk.h"
#include "support/temp_folder.h"
#include "text/codec.h"

namespace orvanta::radiohub::translate {
namespace {

using namespace std::chrono_literals;
using testing::G;

TEST(WorkerInbox, AWaitTakesLowNumbersAndLeavesTheRest) {
  WorkerInbox inbox;
  int woken = 0;
  inbox.SetWakeHook([&] { ++woken; });
  inbox.Post({kThreadShortMessage, 0, 0});
  inbox.Post({platform::kMsgExchange, 0, 2});
  const auto m = inbox.WaitFor(platform::kMsgExchange, std::chrono::steady_clock::now() + 1s);
  ASSERT_TRUE(m);
  EXPECT_EQ(*m, (ThreadMessage{platform::kMsgExchange, 0, 2}));
  EXPECT_FALSE(inbox.WaitFor(platform::kMsgExchange, std::chrono::steady_clock::now() + 10ms));
  EXPECT_EQ(inbox.TakeAll(), (std::vector<ThreadMessage>{{kThreadShortMessage, 0, 0}}));
  EXPECT_EQ(woken, 2);
}

TEST(WorkerInbox, AQuitEndsEveryWait) {
  WorkerInbox inbox;
  std::thread poster([&] {
    std::this_thread::sleep_for(20ms);
    inbox.Post({kThreadQuit, 0, 0});
  });
  const auto m = inbox.WaitFor(platform::kMsgExchange, std::chrono::steady_clock::now() + 10s);
  poster.join();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->msg, kThreadQuit);
  EXPECT_TRUE(inbox.QuitPosted());
  EXPECT_EQ(inbox.WaitFor(platform::kMsgExchange, std::chrono::steady_clock::now())->msg,
            kThreadQuit);
}

// A flood of notices while the worker waits for the front desk: they are counted per handset,
// and the front desk's answer that comes after them is still taken.
TEST(WorkerInbox, AnswersAreKeptPastAnyNumberOfNotices) {
  WorkerInbox inbox;
  int woken = 0;
  inbox.SetWakeHook([&] { ++woken; });
  for (int i = 0; i < 20000; ++i) inbox.Post({kThreadNotice, 201 + i % 2, 0});
  inbox.Post({kThreadNotice, 250, 0});
  inbox.Post({kThreadNotice, 100000, 0});  // not a handset's number
  inbox.Post({platform::kMsgExchange, 0, 1});
  const auto m = inbox.WaitFor(platform::kMsgExchange, std::chrono::steady_clock::now() + 1s);
  ASSERT_TRUE(m);
  EXPECT_EQ(*m, (ThreadMessage{platform::kMsgExchange, 0, 1}));
  EXPECT_EQ(inbox.TakeNotices(),
            (std::vector<NoticeCount>{{0, 1}, {201, 10000}, {202, 10000}, {250, 1}}));
  EXPECT_TRUE(inbox.TakeNotices().empty());
  EXPECT_EQ(woken, 2);  // the first notice and the answer
}

// Nothing the front desk posts is dropped however much waits; the same answer notice waiting
// twice is taken once (the file is read when it is taken).
TEST(WorkerInbox, WindowMessagesAreNeverDropped) {
  WorkerInbox inbox;
  for (int i = 0; i < 6000; ++i) inbox.Post({platform::kMsgExchange, i, 1});
  inbox.Post({platform::kMsgExchange, 0, 1});
  inbox.Post({kThreadShortMessage, 0, 0});
  inbox.Post({kThreadShortMessage, 0, 0});
  inbox.Post({kThreadDownloadStart, 0, 0});
  inbox.Post({kThreadDownloadStart, 0, 0});  // the operator's: each one counts
  const std::vector<ThreadMessage> all = inbox.TakeAll();
  ASSERT_EQ(all.size(), 6003u);
  EXPECT_EQ(all[5999], (ThreadMessage{platform::kMsgExchange, 5999, 1}));
  EXPECT_EQ(all[6000], (ThreadMessage{kThreadShortMessage, 0, 0}));
  EXPECT_EQ(all[6002], (ThreadMessage{kThreadDownloadStart, 0, 0}));
}

TEST(AnswerFile, ReadsGbkAndUtf16WithMark) {
  orvanta::testing::TempFolder home;
  const auto gbk = home.Write("R1.Txt", "KT   201\r\n" + G("开台成功") + "\r\n");
  EXPECT_EQ(ReadAnswerFile(gbk).value(), (std::vector<std::string>{"KT   201", G("开台成功")}));
  const auto utf16 =
      home.Write("R2.Txt", "\xFF\xFE" + text::Utf8ToUtf16Le("KT   201\r\n开台成功\r\n"));
  EXPECT_EQ(ReadAnswerFile(utf16).value(), (std::vector<std::string>{"KT   201", G("开台成功")}));
  EXPECT_FALSE(ReadAnswerFile(home / "missing.Txt"));
  const auto huge = home.Write("R3.Txt", std::string(kMaxAnswerFileBytes + 1, 'x'));
  EXPECT_FALSE(ReadAnswerFile(huge));
}

TEST(OperateFile, WaitsForTheAnswerThatMatchesTheHeader) {
  orvanta::testing::TempFolder home;
  WorkerInbox inbox;
  TOperateFile waiter(inbox, 2s);
  const auto answer = home / "R1.Txt";
  std::thread desk([&] {
    home.Write("R1.Txt", "DL   202\r\nstale\r\n");  // an answer for another handset
    inbox.Post({platform::kMsgExchange, 0, 1});
    inbox.Post({platform::kMsgExchange, 0, 0});  // not an R-file notice
    std::this_thread::sleep_for(20ms);
    home.Write("R1.Txt", "dl   201  \r\n1 name\r\n");
    inbox.Post({platform::kMsgExchange, 0, 1});
  });
  const auto lines = waiter.WaitAnswer("DL   201", answer);
  desk.join();
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->at(1), "1 name");
}

TEST(OperateFile, GivesUpAfterItsBound) {
  orvanta::testing::TempFolder home;
  WorkerInbox inbox;
  TOperateFile waiter(inbox, 50ms);
  home.Write("R1.Txt", "DL   201\r\n");         // ready, but never announced
  inbox.Post({platform::kMsgExchange, 0, 11});  // download consent: no R-file
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(waiter.WaitAnswer("DL   201", home / "R1.Txt"));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
}

}  // namespace
}  // namespace orvanta::radiohub::translate

/*
 * Checks the station test, which sends numbered test frames to handsets and sorts their replies.
 * BuildTestFrame and ClassifyTestReply make and judge single frames, and TestGrid tallies the
 * results per handset and formats error rates. SaveTestRecord writes a grid as an HTML page
 * numbered per day. StationTestRunner drives the cycles through injected write, clock and result
 * hooks, so the test plays both the handsets and the clock without a serial port.
 */
#include "radiohub/service/station_test.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "radiohub/support/hex_bytes.h"
#include "support/temp_folder.h"
#include "text/codec.h"

namespace orvanta::radiohub::service {
namespace {

using testing::Hex;
using testing::ToHex;

TEST(StationTest, TheTestFrameCarriesTheCounterAndTheBytesOneToFiftyTwo) {
  const std::string frame = BuildTestFrame(201, 7);
  // The frame is 61 bytes long. Byte 58 ends the run 1 to 52, and two more bytes follow it.
  ASSERT_EQ(frame.size(), 61u);
  EXPECT_EQ(ToHex(frame.substr(0, 9)), "00 C9 36 55 AA 35 07 01 02");
  EXPECT_EQ(std::uint8_t(frame[58]), 52);
  // (7 + 1 + ... + 52 = 1385) mod 128 + 1 = 106.
  EXPECT_EQ(ToHex(frame.substr(59)), "6A FF");
  // NextTestCounter goes up by one, and after 254 it starts again at 1.
  EXPECT_EQ(NextTestCounter(1), 2);
  EXPECT_EQ(NextTestCounter(254), 1);
}

TEST(StationTest, RepliesAreClassified) {
  const std::string echo = BuildTestFrame(201, 7);
  std::string damaged = echo;
  // Flipping the low bit of one byte in the middle of the frame must make the echo fail.
  damaged[20] ^= 1;
  struct Case {
    const char* name;
    std::string reply;
    std::uint8_t counter;
    TestResult result;
  } cases[] = {
      {"echo", echo, 7, TestResult::kEcho},
      {"echo of another counter's frame", echo, 8, TestResult::kReceiveError},
      {"byte damaged", damaged, 7, TestResult::kReceiveError},
      {"another handset's echo", BuildTestFrame(202, 7), 7, TestResult::kReceiveError},
      {"nothing", "", 7, TestResult::kMissing},
      {"a short frame from the handset", Hex("00 C9 36 02 FD FF"), 7, TestResult::kSendError},
      {"five bytes of nothing sensible", Hex("00 C9 36 01 FF"), 7, TestResult::kBothErrors},
  };
  // Every case is judged for handset 201, so only the reply and the expected counter vary.
  for (const Case& c : cases)
    EXPECT_EQ(ClassifyTestReply(201, c.counter, c.reply), c.result) << c.name;
}

// RateText cuts rather than rounds. 1 of 3 gives 33.33%, 1 of 20000 (0.005%) gives 0%, and 0 of 0
// gives 0% instead of dividing by zero.
TEST(StationTest, RatesAreCutToHundredths) {
  struct Case {
    long long errors, total;
    const char* text;
  } cases[] = {{0, 3, "0%"},      {1, 3, "33.33%"}, {1, 8, "12.5%"}, {3, 3, "100%"},
               {1, 1000, "0.1%"}, {1, 20000, "0%"}, {0, 0, "0%"}};
  for (const Case& c : cases) EXPECT_EQ(RateText(c.errors, c.total), c.text);
}

TEST(StationTest, TheGridCountsEachResultInItsColumns) {
  TestGrid grid({"201", "202"});
  // There are two heading rows plus one row per handset, so two handsets give 4 rows and none
  // gives 3.
  ASSERT_EQ(grid.RowCount(), 4);
  EXPECT_EQ(grid.Cell(0, 0), "机号");
  EXPECT_EQ(grid.Cell(0, 1), "已发送");
  EXPECT_EQ(grid.Cell(1, 6), "超时");
  // Handset 201 gets two echoes and one missing reply, which is a 1 of 3 rate of 33.33%.
  for (TestResult r : {TestResult::kEcho, TestResult::kEcho, TestResult::kMissing})
    grid.Record(201, r);
  // Handset 202's both-errors result counts on both sides. The send side gets 2 (send error plus
  // both), the receive side gets 2 (both plus receive error), and 2 of 3 is cut to 66.66%.
  for (TestResult r :
       {TestResult::kSendError, TestResult::kBothErrors, TestResult::kReceiveError}) {
    grid.Record(202, r);
  }
  auto row = [&](int r) {
    std::vector<std::string> cells;
    for (int c = 0; c < TestGrid::kColumns; ++c) cells.push_back(grid.Cell(r, c));
    return cells;
  };
  EXPECT_EQ(row(2), (std::vector<std::string>{"201", "3", "0", "0%", "3", "0", "1", "33.33%"}));
  EXPECT_EQ(row(3), (std::vector<std::string>{"202", "3", "2", "66.66%", "3", "2", "0", "66.66%"}));
  // Record refuses a handset that is not in the grid.
  EXPECT_FALSE(grid.Record(203, TestResult::kEcho));
  std::string refusal;
  // While the test is running, ClearCounts refuses, gives the refusal text and keeps the counts.
  // Passing false zeroes every count.
  EXPECT_FALSE(grid.ClearCounts(true, &refusal));
  EXPECT_EQ(refusal, "请先停止测试");
  EXPECT_EQ(grid.Cell(2, 1), "3");
  EXPECT_TRUE(grid.ClearCounts(false, &refusal));
  EXPECT_EQ(row(3), (std::vector<std::string>{"202", "0", "0", "0%", "0", "0", "0", "0%"}));
  EXPECT_EQ(TestGrid(std::vector<std::string>{}).RowCount(), 3);
  // TColor 14872060 (0xE2EDFC, blue first) and 15269364 (0xE8FDF4) as red-green-blue.
  EXPECT_EQ(TestGrid::RowColour(0), 0xFCEDE2u);
  EXPECT_EQ(TestGrid::RowColour(1), 0xF4FDE8u);
  EXPECT_EQ(TestGrid::RowColour(2), 0xFCEDE2u);
}

TEST(StationTest, RecordsAreNumberedPerDay) {
  orvanta::testing::TempFolder home;
  TestGrid grid({"201"});
  grid.Record(201, TestResult::kMissing);
  // Records go into the 测试数据 subfolder under the given folder.
  const auto first = SaveTestRecord(home.Path(), "2026-03-15", grid);
  EXPECT_EQ(first.filename().string(), "测试记录2026-03-15第01.html");
  EXPECT_EQ(SaveTestRecord(home.Path(), "2026-03-15", grid).filename().string(),
            "测试记录2026-03-15第02.html");
  EXPECT_EQ(SaveTestRecord(home.Path(), "2026-03-16", grid).filename().string(),
            "测试记录2026-03-16第01.html");
  // Another letter case of the extension counts too.
  platform::WriteFileAtomically(home / "测试数据" / "测试记录2026-03-15第07.HTML", "x");
  // The number is one past the highest on that day, not the first free one: 07 exists, so 08
  // follows even though 03 to 06 are free.
  EXPECT_EQ(SaveTestRecord(home.Path(), "2026-03-15", grid).filename().string(),
            "测试记录2026-03-15第08.html");
  // The page is stored as GBK and converted here so it can be compared.
  const std::string page = text::GbkToUtf8(platform::ReadFile(first).value());
  EXPECT_EQ(page.substr(0, page.find("\r\n")),
            "<h3 align=\"center\"><font COLOR=\"#AOAO99\">测试记录</font></h3><h5 align=\"center\">"
            "<font COLOR=\"#AOAO99\">2026-03-15第01</font></h5>");
  EXPECT_NE(page.find("<th align=\"center\">机号</th>"), std::string::npos);
  // 201's only result was a missing reply, so its rate is 100%.
  EXPECT_NE(page.find("<td align=\"center\">100%</td>"), std::string::npos);
  platform::WriteFileAtomically(home / "测试数据" / "测试记录2026-03-15第99.html", "x");
  // After 99 there is no two-digit number left, so the save throws.
  EXPECT_THROW(SaveTestRecord(home.Path(), "2026-03-15", grid), std::runtime_error);
  // A file where the folder should be.
  orvanta::testing::TempFolder other;
  platform::WriteFileAtomically(other / "测试数据", "x");
  EXPECT_THROW(SaveTestRecord(other.Path(), "2026-03-15", grid), std::runtime_error);
}

TEST(StationTest, TheRunnerTestsEachHandsetInTurnCycleAfterCycle) {
  double now = 0;
  std::vector<std::string> sent;
  std::vector<std::pair<int, TestResult>> results;
  StationTestRunner::Hooks hooks;
  hooks.write = [&](std::string_view f) { sent.emplace_back(f); };
  hooks.clock = [&] { return now; };
  hooks.result = [&](int h, TestResult r) { results.emplace_back(h, r); };
  StationTestRunner runner({201, 202, 203}, 60, 2, hooks);
  runner.Start();
  // 201 echoes, 202 is silent, 203 says the frame was damaged; the echo comes in two reads.
  for (int step = 0; step < 100 && !runner.Finished(); ++step) {
    // Each step answers the most recent frame, and byte 1 of that frame is read as the handset
    // number.
    const std::string frame = sent.back();
    const int h = std::uint8_t(frame[1]);
    now += 1;
    if (h == 201) {
      // Two noise bytes come first and the echo is split after 30 bytes, so the runner has to skip
      // the noise and join the two reads.
      runner.Receive("\x01\x02" + frame.substr(0, 30));  // line noise first
      runner.Receive(frame.substr(30));
    } else if (h == 203) {
      runner.Receive(Hex("00 CB 34 02 FD FF"));
    } else {
      // For silence, the clock jumps past the runner's deadline, and Tick makes it give up and
      // record a missing reply.
      now = runner.NextDeadline() + 0.5;
      runner.Tick();
    }
  }
  ASSERT_TRUE(runner.Finished());
  EXPECT_EQ(runner.CyclesDone(), 2);
  const std::vector<std::pair<int, TestResult>> expected = {
      {201, TestResult::kEcho}, {202, TestResult::kMissing}, {203, TestResult::kSendError},
      {201, TestResult::kEcho}, {202, TestResult::kMissing}, {203, TestResult::kSendError}};
  EXPECT_EQ(results, expected);
  ASSERT_EQ(sent.size(), 6u);
  // The counters run 1 to 6 across both cycles. They do not restart with each cycle.
  for (std::size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(std::uint8_t(sent[i][6]), i + 1);
}

}  // namespace
}  // namespace orvanta::radiohub::service

/*
 * Tests the session scripts: ParseSessionLine reads keyed commands, expectations, faults, waits
 * and blank or comment lines, BuildRequest refuses requests it cannot encode, and SessionRunner
 * steps commands against a BaseStation with a bound on how long an expectation may wait.
 */
#include "session.h"

#include <gtest/gtest.h>

#include "air_frames.h"
#include "handset_requests.h"

namespace orvanta::handsetsim {
namespace {

TEST(Session, ReadsEveryKindOfLine) {
  std::string error;
  auto c = ParseSessionLine("201 order 0101 02001*2", &error);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->kind, SessionCommand::Kind::kKey);
  EXPECT_EQ(c->handset, 201);
  EXPECT_EQ(c->words, (std::vector<std::string>{"order", "0101", "02001*2"}));
  // The text after expect is kept whole, inner space included.
  c = ParseSessionLine("201 expect 开台 成功", &error);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->text, "开台 成功");
  c = ParseSessionLine("202 fault noise 3", &error);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->fault, Fault::kNoise);
  EXPECT_EQ(c->count, 3);
  EXPECT_EQ(ParseSessionLine("wait 250", &error)->pause.count(), 250);
  EXPECT_EQ(ParseSessionLine("# note", &error)->kind, SessionCommand::Kind::kNothing);
  EXPECT_EQ(ParseSessionLine("", &error)->kind, SessionCommand::Kind::kNothing);
  // The refused lines include a handset with no command, an unknown fault, a wait that is not a
  // number and an expect with no text.
  for (const char* bad : {"hello", "999 power", "201", "201 fault storm", "wait x", "201 expect"}) {
    EXPECT_FALSE(ParseSessionLine(bad, &error)) << bad;
  }
}

TEST(Session, RequestsRefuseWhatTheyCannotSend) {
  std::string error;
  const platform::LocalTime now{};
  EXPECT_FALSE(BuildRequest({"login", "001"}, 201, "", now, &error));
  EXPECT_FALSE(BuildRequest({"send", "0"}, 201, "", now, &error));
  EXPECT_FALSE(BuildRequest({"fly"}, 201, "", now, &error));
  // The third argument, 001, goes into the open packet after table 0101 and count 4.
  auto open = BuildRequest({"open", "0101", "4"}, 201, "001", now, &error);
  ASSERT_TRUE(open);
  EXPECT_EQ(open->packets, std::vector<std::string>{"01014 001  "});
  auto raw = BuildRequest({"send", "14", "0101   0102"}, 201, "", now, &error);
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->code, 14);
  EXPECT_EQ(raw->packets, std::vector<std::string>{"0101   0102"});
}

TEST(Session, ExpectWaitsForTheScreenAndFailsAfterItsBound) {
  BaseStation station({201}, platform::FixedClock({}), {});
  std::vector<std::string> said;
  // Expectations may wait 100 ms before the runner fails.
  SessionRunner runner(
      station, [&](const std::string& s) { said.push_back(s); }, std::chrono::milliseconds(100));
  std::string error;
  for (const char* line : {"201 query 0101", "201 expect bill", "201 expect never"}) {
    runner.Add(*ParseSessionLine(line, &error));
  }
  const auto t0 = SessionRunner::Clock::now();
  EXPECT_EQ(runner.Advance(t0), SessionRunner::State::kWaiting);
  station.Receive(EmptyFrame(201));  // polled: the query goes out
  station.Receive(DataFrame(201, 26, 1, 1, "bill"));
  // The bill screen met the first expectation, so the runner now waits on the second.
  EXPECT_EQ(runner.Advance(t0), SessionRunner::State::kWaiting);  // now on "expect never"
  // 150 ms after the start is past the 100 ms bound, so the run fails.
  EXPECT_EQ(runner.Advance(t0 + std::chrono::milliseconds(150)), SessionRunner::State::kFailed);
  EXPECT_EQ(said.size(), 1u);
}

}  // namespace
}  // namespace orvanta::handsetsim

/*
 * Tests T0Relay, which picks up an order file in the program folder's txt folder, hands it to the
 * front desk as a command file, posts on the channel and keeps the answer as R0.TXT. Each test
 * takes its options from the fixture's temporary folder, with a 60 s relay bound and a 100 ms
 * auto-read bound. The logger from Logger records every header and text pair in order. The cases
 * are a full relay against a fake front desk, an empty folder, a wait ended by the auto-read
 * bound, a missing answer, and a command file that cannot be written.
 */
#include "exchange/t0_relay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/command_files.h"
#include "platform/files.h"
#include "support/fake_front_desk.h"
#include "support/gbk.h"
#include "support/temp_folder.h"

namespace orvanta::exchange {
namespace {

using namespace std::chrono_literals;
using orvanta::testing::FakeFrontDesk;
using orvanta::testing::G;
using orvanta::testing::TempFolder;

// One call of the logger, with both views copied into strings so they outlive the call.
struct LoggedFile {
  std::string header;
  std::string text;
};

class T0RelayTest : public ::testing::Test {
 protected:
  ExchangeOptions Options(bool debug) {
    ExchangeOptions o;
    o.programFolder = home.Path();
    o.debug = debug;
    o.bounds.relay = 60s;
    // The third test relies on this bound to end its wait when nothing answers.
    o.bounds.relayAutoRead = 100ms;
    return o;
  }
  FileTextLogger Logger() {
    // The lambda captures this, so a relay holding the logger must not outlive the fixture; each
    // call appends one entry, which lets tests check both count and order.
    return [this](std::string_view h, std::string_view t) {
      logged.push_back({std::string(h), std::string(t)});
    };
  }

  TempFolder home;
  // The same signal is handed to the fake front desk and to the channel in each test that builds
  // both.
  AnswerSignal signal;
  std::vector<LoggedFile> logged;
};

TEST_F(T0RelayTest, RelaysTheOrderFileAndKeepsTheAnswerAsR0) {
  // The last line ends with a bare LF, so the command file checked below shows the line ends
  // rewritten.
  home.Write("txt/T0.txt", "DC   01\r\n" + G("A01     红烧肉") + "\n");
  // Every command file gets the same success text; returning nullopt instead leaves it unanswered,
  // as the fourth test does.
  FakeFrontDesk desk(home.Path(), signal, [](const std::string&) -> std::optional<std::string> {
    return "DC   \r\n" + G("点菜成功") + "\r\n";
  });
  FrontDeskChannel channel(FakeFrontDesk::kHandle, desk.Poster(), signal);
  T0Relay relay(Options(true), channel, Logger());
  // Pending is true before Run only because the order file is there.
  ASSERT_TRUE(relay.Pending());

  const std::optional<RelayResult> r = relay.Run();

  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(r->answered);
  // Well under the 60 s bound: an answered relay does not wait the bound out.
  EXPECT_LT(r->elapsed, 30s);
  EXPECT_FALSE(relay.Pending());
  // The order file is removed once it is relayed, which is why Pending has turned false.
  EXPECT_FALSE(std::filesystem::exists(home / "txt/T0.txt"));
  // The line ends are the command file's CR LF whatever the order file used.
  EXPECT_EQ(desk.CommandFilesSeen(),
            (std::vector<std::string>{"DC   01\r\n" + G("A01     红烧肉") + "\r\n"}));
  EXPECT_EQ(desk.PostedMessages().at(0).message, (platform::BusMessage{1280, 0, 1}));
  const std::string answer = "DC   \r\n" + G("点菜成功") + "\r\n";
  EXPECT_EQ(platform::ReadFile(home / "txt/R0.TXT"), answer);
  EXPECT_EQ(r->answerText, answer);
  // Two entries: the order as sent, then the answer, with the elapsed milliseconds and a trailing
  // space in its header.
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[0].header, "----- T0.txt --------");
  EXPECT_EQ(logged[1].header, std::to_string(r->elapsed.count()) + "ms ----- R0.txt -------- ");
  EXPECT_EQ(logged[1].text, answer);
}

TEST_F(T0RelayTest, NothingToRelayPostsNothing) {
  int posts = 0;
  FrontDeskChannel channel(
      7, [&](std::int64_t, const platform::BusMessage&) { return ++posts, true; }, signal);
  T0Relay relay(Options(false), channel);
  EXPECT_FALSE(relay.Pending());
  // With no order file, Run gives no result at all rather than an unanswered one.
  EXPECT_FALSE(relay.Run().has_value());
  EXPECT_EQ(posts, 0);
}

TEST_F(T0RelayTest, WithoutAnAnswerTheAutoReadBoundEndsTheWait) {
  // The lower-case t0.txt is still taken as the order file.
  home.Write("txt/t0.txt", "DC   01\r\n");
  home.Write("txt/R1.TXT", "KT   \r\nold\r\n");
  // Handle 0 and an empty poster: nothing can answer, so only the auto-read bound ends the wait.
  FrontDeskChannel channel(0, {}, signal);
  ExchangeOptions options = Options(false);
  options.autoReadR1 = true;
  T0Relay relay(options, channel);
  const std::optional<RelayResult> r = relay.Run();
  ASSERT_TRUE(r.has_value());
  EXPECT_FALSE(r->answered);
  EXPECT_GE(r->elapsed, 100ms);
  // With autoReadR1 set and no answer, the earlier R1.TXT text is what ends up in R0.TXT.
  EXPECT_EQ(platform::ReadFile(home / "txt/R0.TXT"), "KT   \r\nold\r\n");
}

TEST_F(T0RelayTest, AMissingAnswerIsAnErrorButTheOrderHasReachedTheFrontDesk) {
  home.Write("txt/t0.txt", "DC   01\r\n");
  FakeFrontDesk desk(home.Path(), signal,
                     [](const std::string&) -> std::optional<std::string> { return std::nullopt; });
  FrontDeskChannel channel(FakeFrontDesk::kHandle, desk.Poster(), signal);
  T0Relay relay(Options(false), channel);
  // No answer at all is an ExchangeError, yet the command file was delivered and the order file
  // consumed.
  EXPECT_THROW(relay.Run(), ExchangeError);
  EXPECT_EQ(desk.CommandFilesSeen(), (std::vector<std::string>{"DC   01\r\n"}));
  EXPECT_FALSE(relay.Pending());
}

TEST_F(T0RelayTest, AnOrderThatCannotBeWrittenStaysForTheNextTick) {
  home.Write("txt/t0.txt", "DC   01\r\n");
  std::filesystem::create_directories(home / "txt/T1.TXT");  // a folder blocks the command file
  int posts = 0;
  FrontDeskChannel channel(
      7, [&](std::int64_t, const platform::BusMessage&) { return ++posts, true; }, signal);
  T0Relay relay(Options(false), channel);
  // The write fails before anything is posted, and the order file stays, so a later Run tries it
  // again.
  EXPECT_THROW(relay.Run(), ExchangeError);
  EXPECT_TRUE(relay.Pending());
  EXPECT_EQ(posts, 0);
}

}  // namespace
}  // namespace orvanta::exchange

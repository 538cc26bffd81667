/*
 * Tests CommandExchange against a temporary program folder. It writes the command as T1, posts to
 * the front desk through FrontDeskChannel, waits on the shared AnswerSignal, and reads the R1
 * answer into lines. FakeFrontDesk plays the front desk: it answers each T-file through the given
 * function and wakes the signal. Tests without it rely on the short auto-read bound or on an
 * exception. Names are spelled "TXT" and "txt" in different cases, and the expectations require
 * the exchange to find the files that are there.
 */
#include "exchange/command_exchange.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/command_files.h"
#include "platform/files.h"
#include "support/fake_front_desk.h"
#include "support/gbk.h"
#include "support/temp_folder.h"
#include "text/codec.h"

namespace orvanta::exchange {
namespace {

using namespace std::chrono_literals;
using orvanta::testing::FakeFrontDesk;
using orvanta::testing::G;
using orvanta::testing::TempFolder;

// One call of the FileTextLogger: its header and its text.
struct LoggedFile {
  std::string header;
  std::string text;
};

class CommandExchangeTest : public ::testing::Test {
 protected:
  // Bounds far beyond any answer time: a test that reaches one has not been woken.
  ExchangeOptions Options(bool debug = false, bool autoRead = false) {
    ExchangeOptions o;
    o.programFolder = home.Path();
    o.debug = debug;
    o.autoReadR1 = autoRead;
    o.bounds.device = 60s;
    o.bounds.deviceAutoRead = 100ms;
    return o;
  }
  FileTextLogger Logger() {
    return [this](std::string_view h, std::string_view t) {
      logged.push_back({std::string(h), std::string(t)});
    };
  }
  // The front desk answers a T-file with its code and a status line.
  static std::optional<std::string> AnswerWithCode(const std::string& tFile) {
    // Answers with the command file's first five characters, the padded code. "KT   0012\r\n..."
    // gives "KT   \r\n" followed by the GBK status line, and "TKT  7" gives "TKT  ".
    return tFile.substr(0, 5) + "\r\n" + orvanta::testing::G("开台成功") + "\r\n";
  }

  TempFolder home;
  AnswerSignal signal;
  std::vector<LoggedFile> logged;
};

TEST_F(CommandExchangeTest, WritesTheCommandPostsAndReadsTheAnswerAsSoonAsItIsSignalled) {
  // The desk is made first because the channel posts through desk.Poster().
  FakeFrontDesk desk(home.Path(), signal, AnswerWithCode);
  FrontDeskChannel channel(FakeFrontDesk::kHandle, desk.Poster(), signal);
  CommandExchange exchange(Options(), channel);

  const ExchangeResult r = exchange.Run({"KT   0012", G("A01  4  001   ")}, "opendesk");

  EXPECT_EQ(desk.CommandFilesSeen(),
            (std::vector<std::string>{"KT   0012\r\n" + G("A01  4  001   ") + "\r\n"}));
  ASSERT_EQ(desk.PostedMessages().size(), 1u);
  EXPECT_EQ(desk.PostedMessages()[0].handle, FakeFrontDesk::kHandle);
  EXPECT_EQ(desk.PostedMessages()[0].message, (platform::BusMessage{1280, 0, 1}));
  // The answer is split at CRLF, and the trailing empty line is dropped.
  EXPECT_EQ(r.lines, (std::vector<std::string>{"KT   ", G("开台成功")}));
  EXPECT_TRUE(r.answered);
  EXPECT_LT(r.elapsed, 30s);  // woken by the answer, not by the 60 s bound
  // The R-file stays where the front desk put it.
  EXPECT_TRUE(std::filesystem::exists(home / "TXT/R1.TXT"));
}

TEST_F(CommandExchangeTest, EachExchangeSeesItsOwnAnswer) {
  FakeFrontDesk desk(home.Path(), signal, AnswerWithCode);
  FrontDeskChannel channel(FakeFrontDesk::kHandle, desk.Poster(), signal);
  CommandExchange exchange(Options(), channel);
  for (const char* code : {"KT   ", "DC   ", "TKT  "}) {
    // Each answer must carry the code of its own command, which shows that no exchange reads an
    // R-file left by the previous one.
    const ExchangeResult r = exchange.Run({std::string(code) + "7"}, "x");
    ASSERT_FALSE(r.lines.empty());
    EXPECT_EQ(r.lines[0], code);
    EXPECT_TRUE(r.answered);
  }
}

TEST_F(CommandExchangeTest, WithoutAnAnswerTheAutoReadBoundEndsTheWaitAndTheOldAnswerIsRead) {
  home.Write("txt/r1.txt", "DC   \r\nold\r\n");
  int posts = 0;
  // Handle 0 means no front-desk window is known. The comma expression counts the call and returns
  // true, so any post would show up in posts.
  FrontDeskChannel channel(
      0, [&](std::int64_t, const platform::BusMessage&) { return ++posts, true; }, signal);
  CommandExchange exchange(Options(false, true), channel);

  const ExchangeResult r = exchange.Run({"KT   0012"}, "opendesk");

  EXPECT_EQ(posts, 0);  // no front-desk window known: nothing is posted
  EXPECT_FALSE(r.answered);
  EXPECT_GE(r.elapsed, 100ms);
  EXPECT_EQ(r.lines, (std::vector<std::string>{"DC   ", "old"}));
  EXPECT_EQ(platform::ReadFile(home / "txt/T1.TXT"), "KT   0012\r\n");
  // Reading the old answer neither removes nor changes it.
  EXPECT_EQ(platform::ReadFile(home / "txt/r1.txt"), "DC   \r\nold\r\n");
}

TEST_F(CommandExchangeTest, APostThatFindsNoWindowStillWaitsAndReads) {
  home.Write("TXT/R1.TXT", "KT   \r\n");
  // A nonzero handle whose post fails does not end the exchange. It still waits out the auto-read
  // bound, reads R1, and reports answered as false.
  FrontDeskChannel channel(
      99, [](std::int64_t, const platform::BusMessage&) { return false; }, signal);
  CommandExchange exchange(Options(false, true), channel);
  const ExchangeResult r = exchange.Run({"KT   0012"}, "opendesk");
  EXPECT_FALSE(r.answered);
  EXPECT_EQ(r.lines, (std::vector<std::string>{"KT   "}));
}

TEST_F(CommandExchangeTest, DebugLogsBothFilesAndPrefersTheCannedAnswer) {
  // A canned answer is named after the command word plus "_r1.TXT" in the txt folder. "opendesk"
  // finds "OpenDesk_r1.TXT", and in debug mode it is used in place of the front desk's real
  // answer.
  home.Write("txt/OpenDesk_r1.TXT", "KT   \r\ncanned\r\n");
  FakeFrontDesk desk(home.Path(), signal, AnswerWithCode);
  FrontDeskChannel channel(FakeFrontDesk::kHandle, desk.Poster(), signal);
  CommandExchange exchange(Options(true), channel, Logger());

  const ExchangeResult r = exchange.Run({"KT   0012"}, "opendesk");

  EXPECT_EQ(r.lines, (std::vector<std::string>{"KT   ", "canned"}));
  EXPECT_EQ(r.answerFile, home / "txt/OpenDesk_r1.TXT");
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[0].header, "----- T1.txt --------");
  EXPECT_EQ(logged[0].text, "KT   0012\r\n");
  // The second header starts with the elapsed milliseconds and ends with a space.
  EXPECT_EQ(logged[1].header, std::to_string(r.elapsed.count()) + "ms ----- R1.txt -------- ");
  EXPECT_EQ(logged[1].text, "KT   \r\ncanned\r\n");
}

TEST_F(CommandExchangeTest, CannedAnswersNeedDebugAndAPlainCommandWord) {
  // Without debug this canned file is ignored. In debug mode, command words containing either path
  // separator are refused, so evil_R1.TXT outside txt is never read and the real R1 is used
  // instead.
  home.Write("txt/opendesk_R1.TXT", "canned\r\n");
  home.Write("evil_R1.TXT", "outside txt\r\n");
  home.Write("txt/R1.TXT", "real\r\n");
  // No poster at all, with handle 0: nothing is posted, and only the auto-read bound ends the
  // wait.
  FrontDeskChannel channel(0, {}, signal);
  {
    CommandExchange exchange(Options(false, true), channel, Logger());
    EXPECT_EQ(exchange.Run({"KT"}, "opendesk").lines, (std::vector<std::string>{"real"}));
    // A logger is given here, but with debug off it is never called.
    EXPECT_TRUE(logged.empty());  // nothing is logged without DEBUG
  }
  CommandExchange debugExchange(Options(true, true), channel);
  EXPECT_EQ(debugExchange.Run({"KT"}, "..\\evil").lines, (std::vector<std::string>{"real"}));
  EXPECT_EQ(debugExchange.Run({"KT"}, "../evil").lines, (std::vector<std::string>{"real"}));
}

TEST_F(CommandExchangeTest, Utf16AnswerWithByteOrderMarkIsReadAsGbk) {
  FakeFrontDesk desk(home.Path(), signal, [](const std::string&) -> std::optional<std::string> {
    // A byte order mark FF FE followed by UTF-16LE text; the exchange turns it into GBK lines,
    // which G() produces for the comparison.
    return "\xFF\xFE" + text::Utf8ToUtf16Le("ZDCX\r\n红烧肉  1份\r\n");
  });
  FrontDeskChannel channel(FakeFrontDesk::kHandle, desk.Poster(), signal);
  CommandExchange exchange(Options(), channel);
  EXPECT_EQ(exchange.Run({"ZDCX A01"}, "deskdetail").lines,
            (std::vector<std::string>{"ZDCX", G("红烧肉  1份")}));
}

TEST_F(CommandExchangeTest, MissingOrOversizedAnswerIsAnError) {
  FrontDeskChannel channel(0, {}, signal);
  CommandExchange exchange(Options(false, true), channel);
  // Nothing answers and no R1 exists, so once the bound passes the exchange throws.
  EXPECT_THROW(exchange.Run({"KT   0012"}, "opendesk"), ExchangeError);
  // The command was still written for the front desk.
  EXPECT_EQ(platform::ReadFile(home / "TXT/T1.TXT"), "KT   0012\r\n");

  // An R1 one byte over kMaxCommandFileBytes is rejected just as a missing one is.
  home.Write("TXT/R1.TXT", std::string(kMaxCommandFileBytes + 1, 'x'));
  EXPECT_THROW(exchange.Run({"KT   0012"}, "opendesk"), ExchangeError);
}

TEST_F(CommandExchangeTest, UnwritableCommandFileIsAnError) {
  // A plain file named TXT keeps the folder from being created, so writing T1 fails with
  // ExchangeError.
  home.Write("TXT", "a file where the folder should be");
  FrontDeskChannel channel(0, {}, signal);
  CommandExchange exchange(Options(false, true), channel);
  EXPECT_THROW(exchange.Run({"KT   0012"}, "opendesk"), ExchangeError);
}

}  // namespace
}  // namespace orvanta::exchange

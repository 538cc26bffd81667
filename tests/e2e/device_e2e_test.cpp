// Devices on the real gateway: the check request, framing of the byte stream, UTF-16 requests,
// the size cap and the connection options dnt and disconnect.
#include <regex>
#include <thread>

#include "gateway_fixture.h"
#include "platform/files.h"
#include "text/codec.h"

namespace orvanta::e2e {
namespace {

using devclient::BuildRequest;
using devclient::Encoding;

using DeviceTest = GatewayTest;

// Counts every start position of part in text, resuming one byte after each hit so overlapping
// hits count too: "aaa" holds "aa" twice, at 0 and at 1.
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Runs the devclient program itself rather than an in-process connection, so this covers its --uid
// option, its exit code and the "--> " and "<-- " lines it prints for each request and answer.
TEST_F(DeviceTest, DevclientProgramGetsTheCheckAnswer) {
  StartGateway();
  const RunResult run = RunDevclient({"--uid", "E2E0000007", "check"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("--> check"), std::string::npos) << run.output;
  // In ECMAScript regex syntax [^] matches any character, newlines included, so the time element
  // may sit on a later line than the "<-- " marker.
  EXPECT_TRUE(std::regex_search(
      run.output, std::regex(R"(<-- [^]*<time year="\d{4}" mon="\d\d" day="\d\d" hour="\d\d")")))
      << run.output;
  // The daily log is stored in GBK, so the expected UTF-8 text is converted to GBK before
  // searching, and it must be followed directly by the uid given with --uid.
  EXPECT_NE(DailyLog().find(text::Utf8ToGbk("初始化...") + "E2E0000007"), std::string::npos);
}

TEST_F(DeviceTest, DevclientScriptSendsEachLineAsARequest) {
  StartGateway();
  const std::filesystem::path script = Home() / "requests.txt";
  platform::WriteFileAtomically(script,
                                "# a device's first requests\ncheck\nnosuch A01 \"two words\"\n");
  const RunResult run = RunDevclient({"--script", script.string()});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // The script has three lines but only two answers are expected: the line starting with '#' sends
  // nothing.
  EXPECT_EQ(Count(run.output, "<-- "), 2) << run.output;
  // The quoted "two words" reaches the request as one field, which devclient prints without its
  // quotes.
  EXPECT_NE(run.output.find("--> nosuch A01 two words"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("不支持的指令：nosuch"), std::string::npos) << run.output;
  const std::string log = text::GbkToUtf8(DailyLog());
  // The log is converted to UTF-8 first; the check's log text must come before the nosuch error,
  // so script lines are sent in file order.
  EXPECT_LT(log.find("初始化..."), log.find("不支持的指令：nosuch")) << log;
}

TEST_F(DeviceTest, CheckIsAnsweredOnAConnection) {
  StartGateway();
  auto connection = Connect();
  const DeviceAnswer answer = Ask(*connection, Request("check"));
  EXPECT_STREQ(answer.Root().name(), "orvanta");
  EXPECT_STREQ(answer.Root().attribute("cmd").value(), "check");
  EXPECT_FALSE(answer.IsError());
  EXPECT_TRUE(answer.Data().child("time").attribute("year"));
  EXPECT_TRUE(answer.Data().child("opt"));
  // Text answers end with CR LF; the declaration has the blank devices expect before "?>".
  EXPECT_EQ(answer.bytes.substr(answer.bytes.size() - 2), "\r\n");
  EXPECT_NE(answer.text.find("encoding=\"GBK\" ?>"), std::string::npos) << answer.text;
}

TEST_F(DeviceTest, RequestSplitIntoManySmallSegmentsIsAnsweredOnce) {
  StartGateway();
  auto connection = Connect();
  // The uid SPLIT00001 marks this request so that the log count further down can find it and
  // nothing else.
  const std::string request = BuildRequest(Request("check", {}, "SPLIT00001"), Encoding::Gbk);
  // devclient's connection sends without delay (TCP_NODELAY): each piece is its own segment.
  for (std::size_t at = 0; at < request.size(); at += 3) {
    ASSERT_TRUE(connection->Send(request.substr(at, 3)));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const std::optional<DeviceAnswer> answer = ReadAnswer(*connection, false);
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->Data().child("time"));

  // Answered once: the next answer on the connection belongs to the next request.
  const DeviceAnswer next = Ask(*connection, Request("nosuch"));
  // nosuch is an unknown command whose error answer carries ackcommand "nosuch"; had the split
  // request been answered twice, this read would get a second time answer instead.
  EXPECT_EQ(next.Field("ackcommand"), "nosuch");
  EXPECT_EQ(Count(DailyLog(), "SPLIT00001"), 1);
}

TEST_F(DeviceTest, RequestsInOneSegmentAreAnsweredInOrder) {
  StartGateway();
  auto connection = Connect();
  // Three requests in one Send, the middle one in UTF-8 and the others in GBK, so the gateway must
  // find each request's end and decode each one by its own declaration.
  const std::string bytes = BuildRequest(Request("first"), Encoding::Gbk) +
                            BuildRequest(Request("check"), Encoding::Utf8) +
                            BuildRequest(Request("third"), Encoding::Gbk);
  ASSERT_TRUE(connection->Send(bytes));

  std::vector<std::string> answers;
  for (int i = 0; i < 3; ++i) {
    std::optional<DeviceAnswer> answer = ReadAnswer(*connection, false);
    ASSERT_TRUE(answer) << "answer " << i + 1;
    // A check answer is recorded as "time" and any other as its ackcommand, giving the list that
    // is compared with the order of sending.
    answers.push_back(answer->Data().child("time") ? "time" : answer->Field("ackcommand"));
    if (answer->IsError()) {
      // Every error answer here is for an unknown command, whose describe is the fixed text
      // followed by the command name.
      EXPECT_EQ(answer->Field("describe"), "不支持的指令：" + answers.back());
    }
  }
  EXPECT_EQ(answers, (std::vector<std::string>{"first", "time", "third"}));
}

TEST_F(DeviceTest, Utf16RequestIsAnsweredInUtf16WithTwoZeroBytesAndCrLf) {
  StartGateway();
  auto connection = Connect();
  const DeviceAnswer check = Ask(*connection, Request("check", {}, "UTF16DEV01"), Encoding::Utf16);
  ASSERT_GE(check.bytes.size(), 4u);
  // A UTF-16 answer ends in two zero bytes and then CR LF, four bytes in all, and its length stays
  // even.
  EXPECT_EQ(check.bytes.substr(check.bytes.size() - 4), std::string("\0\0\r\n", 4));
  EXPECT_EQ(check.bytes.size() % 2, 0u);
  EXPECT_TRUE(check.Data().child("time")) << check.text;

  // Chinese text survives the way back.
  const DeviceAnswer unknown = Ask(*connection, Request("nosuch"), Encoding::Utf16);
  // The Chinese describe text is compared after the UTF-16 answer has been decoded back to UTF-8,
  // so a fault in either direction fails here.
  EXPECT_EQ(unknown.Field("describe"), "不支持的指令：nosuch") << unknown.text;

  // ",U" + twice the characters, for both requests.
  EXPECT_EQ(Count(DailyLog(), ",127.0.0.1 ,U"), 2) << text::GbkToUtf8(DailyLog());
}

TEST_F(DeviceTest, OversizedRequestClosesItsConnectionWhileOthersAreServed) {
  StartGateway();
  // The keeper connection is opened and answered before the flood so that it can show an existing
  // connection keeps working afterwards.
  auto keeper = Connect();
  Ask(*keeper, Request("check"));

  auto flooder = Connect();
  // More than the 4 MiB a request may take, without its end: the gateway cuts the connection,
  // possibly while this is still sending.
  const std::string flood = "<?xml version=\"1.0\"?><orvanta cmd=\"check\"><data>" +
                            std::string((4u << 20) + (64u << 10), 'x');
  // The result of Send is not checked, because the gateway may close the connection before all
  // 4,259,840 bytes of filler have gone out.
  flooder->Send(flood);
  bool closed = false;
  EXPECT_FALSE(ReadAnswer(*flooder, false, &closed));
  EXPECT_TRUE(closed);

  EXPECT_TRUE(Ask(*keeper, Request("check")).Data().child("time"));
  auto fresh = Connect();
  EXPECT_TRUE(Ask(*fresh, Request("check")).Data().child("time"));
  // The close message reaches the frontdesk-sim output and the daily log some time after the
  // close, so both are polled until they show it or kAnswerBound runs out.
  EXPECT_TRUE(WaitUntil(
      [this] {
        return ProcessOutput().find("仍未结束，连接已关闭") != std::string::npos &&
               text::GbkToUtf8(DailyLog()).find("仍未结束，连接已关闭") != std::string::npos;
      },
      kAnswerBound))
      << ProcessOutput();
}

TEST_F(DeviceTest, RequestsBeforeAnOversizedOneAreAnsweredBeforeTheClose) {
  StartGateway();
  auto connection = Connect();
  // One complete UTF-8 check goes ahead of the flood in the same Send, so the gateway must answer
  // what it has already framed before it cuts the connection.
  const std::string flood = BuildRequest(Request("check"), Encoding::Utf8) +
                            "<?xml version=\"1.0\"?><orvanta cmd=\"check\"><data>" +
                            std::string((4u << 20) + (64u << 10), 'x');
  connection->Send(flood);
  bool closed = false;
  auto first = ReadAnswer(*connection, false, &closed);
  ASSERT_TRUE(first.has_value()) << "the complete request before the flood is answered";
  EXPECT_TRUE(first->Data().child("time")) << "the check answer";
  EXPECT_FALSE(ReadAnswer(*connection, false, &closed));
  EXPECT_TRUE(closed);
}

TEST_F(DeviceTest, DntClosesAfterTheAnswerAndDisconnectWithoutOne) {
  StartGateway();
  {
    auto connection = Connect();
    devclient::DeviceRequest request = Request("check");
    // With dnt set, the gateway sends the answer and then closes, which the next read sees as a
    // close with no answer.
    request.dnt = true;
    EXPECT_TRUE(Ask(*connection, request).Data().child("time"));
    bool closed = false;
    EXPECT_FALSE(ReadAnswer(*connection, false, &closed));
    EXPECT_TRUE(closed);
  }
  {
    auto connection = Connect();
    ASSERT_TRUE(connection->Send(BuildRequest(Request("disconnect"), Encoding::Gbk)));
    bool closed = false;
    const std::optional<DeviceAnswer> answer = ReadAnswer(*connection, false, &closed);
    // answer->text is streamed only when the expectation fails, that is when an answer did arrive,
    // so the dereference never meets an empty optional.
    EXPECT_FALSE(answer) << answer->text;
    EXPECT_TRUE(closed);
  }
  // Only the check made a request line.
  EXPECT_EQ(Count(DailyLog(), ",127.0.0.1 ,A"), 1) << text::GbkToUtf8(DailyLog());
}

}  // namespace
}  // namespace orvanta::e2e

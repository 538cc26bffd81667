/*
 * Drives GatewayCore end to end. Each test starts a core in a temporary home folder, with a fake
 * front desk on its own thread, a fixed clock and a collector of status lines, then feeds it
 * requests framed by gateway::RequestFramer. A request that needs the front desk makes its handler
 * write a T-file; the desk answers, its callback calls OnFrontDeskMessage, and the handler runs
 * again with the answer. Results are read from the RequestOutcome, the daily log, files in the
 * home folder and what the desk saw. The route carrying the desk's answers must be dropped before
 * the core it points to.
 */
#include "waiterhub/service/gateway_core.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <regex>
#include <thread>

#include "platform/file_names.h"
#include "platform/files.h"
#include "support/fake_front_desk.h"
#include "support/gbk.h"
#include "support/temp_folder.h"
#include "text/base64.h"
#include "text/codec.h"
#include "text/lines.h"
#include "waiterhub/gateway/gateway_limits.h"
#include "waiterhub/gateway/log_budget.h"
#include "waiterhub/gateway/request_log_line.h"
#include "waiterhub/protocol/command_context.h"
#include "waiterhub/protocol/scrambler.h"

namespace orvanta::waiterhub::service {

using protocol::CommandContext;
using protocol::CommandSpec;
using protocol::kMaxEchoedBytes;
using settings::GatewaySettings;

namespace {

using orvanta::testing::G;
using orvanta::testing::TempFolder;

// The handle the core announces as its own: start-up posts it to the desk as the third field of
// the BusMessage, and with DEBUG the log names it.
constexpr std::int64_t kOwnHandle = 31001;
// The gateway's clock in these tests: every log line, answer and log file name reads this time.
constexpr platform::LocalTime kNow{2024, 3, 5, 10, 20, 30, 456};
// Messages the core posts are addressed to this handle. The start-up banner ends with " P:0 P:"
// and this number, or with " P:0 P:0" when no desk handle is given.
constexpr std::int64_t kDeskHandle = orvanta::testing::FakeFrontDesk::kHandle;

// The front desk on its own thread; its answer message reaches the core as OnFrontDeskMessage, as
// the bus reader of the shell delivers it.
using DeskThread = orvanta::testing::FakeFrontDesk;
// The desk's answer messages reach `core` while the returned route lives. Declare it after the
// core, so that the desk stops calling the core before the core goes.
class AnswerRoute {
 public:
  // Installs a desk callback that delivers each answer as OnFrontDeskMessage(0, 0). The raw core
  // pointer is captured, so the route must be destroyed while the core still lives.
  AnswerRoute(DeskThread& desk, GatewayCore* core) : desk_(desk) {
    desk_.SetAnswered([core] { core->OnFrontDeskMessage(0, 0); });
  }
  AnswerRoute(const AnswerRoute&) = delete;
  AnswerRoute& operator=(const AnswerRoute&) = delete;
  // An empty callback stops further calls into the core once the route goes.
  ~AnswerRoute() { desk_.SetAnswered({}); }

 private:
  DeskThread& desk_;
};
// Marked nodiscard because a discarded route is destroyed at once and clears the callback, so the
// core would receive no answer messages.
[[nodiscard]] std::unique_ptr<AnswerRoute> AnswerTo(DeskThread& desk, GatewayCore* core) {
  return std::make_unique<AnswerRoute>(desk, core);
}

// A request as it comes off the wire, through the gateway's own framing.
gateway::FramedRequest Framed(std::string_view bytes) {
  // Runs the bytes through the same framer the connections use; Feed appends each complete request
  // to `complete`.
  gateway::RequestFramer framer;
  std::vector<gateway::FramedRequest> complete;
  framer.Feed(bytes, complete);
  EXPECT_EQ(complete.size(), 1u) << "not exactly one request: " << bytes;
  // With no complete request an empty FramedRequest is returned, so the test fails on the
  // expectation above rather than on front() of an empty vector.
  return complete.empty() ? gateway::FramedRequest{} : complete.front();
}

// Builds a GBK-declared request. For example, Request(R"(UID="DEV1" cmd="check")") gives the
// declaration, CR LF, then <orvanta UID="DEV1" cmd="check"><data></data></orvanta>.
std::string Request(std::string_view rootAttributes, std::string_view data = "") {
  return "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<orvanta " + std::string(rootAttributes) +
         "><data>" + std::string(data) + "</data></orvanta>";
}

// The answer text without the CR LF the gateway writes after it.
std::string AnswerText(const std::string& bytes) {
  // Strips the two trailing bytes after checking that they are CR LF.
  EXPECT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  return bytes.substr(0, bytes.size() - 2);
}

// Parses a GBK or UTF-8 answer text.
pugi::xml_node Parse(pugi::xml_document& doc, const std::string& answerText) {
  // The declaration decides the decoding. A GBK answer is converted to UTF-8 first, and anything
  // else is read as UTF-8 as it stands, so assertions can compare against UTF-8 literals.
  const bool gbk = answerText.find("encoding=\"GBK\"") != std::string::npos;
  const std::string utf8 = gbk ? text::GbkToUtf8(answerText) : answerText;
  EXPECT_TRUE(doc.load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8))
      << answerText;
  return doc.document_element();
}

// The front desk answers every command with its header and a status line.
std::optional<std::string> AnswerSuccess(const std::string& tFile) {
  // Keeps the T-file's first line and adds the success words. "TST  0001\r\nZQE0000001\r\n" is
  // answered with "TST  0001\r\n" + G("操作成功") + "\r\n". Text without CR LF is kept whole, since
  // find gives npos.
  return tFile.substr(0, tFile.find("\r\n")) + "\r\n" + G("操作成功") + "\r\n";
}

class GatewayCoreTest : public ::testing::Test {
 protected:
  // The third handle is the watchdog's; the default 0 means none, which keeps AutoShutdownDue
  // false.
  GatewayCore& StartCore(GatewaySettings settings = {},
                         GatewayHandles handles = {kOwnHandle, kDeskHandle, 0}) {
    // The old route goes first: assigning `core` destroys the previous core, and the desk must no
    // longer hold a pointer to it by then.
    route.reset();
    // Every status line is appended to `status`, and the fixed clock makes each timestamp and the
    // daily log's name read kNow.
    core = std::make_unique<GatewayCore>(
        home.Path(), settings, handles, desk.Poster(),
        [this](const std::string& line) { status.push_back(line); }, platform::FixedClock(kNow));
    route = AnswerTo(desk, core.get());
    // The version given here appears in the banner after "版本:".
    core->Start("9.9.9");
    return *core;
  }

  // The daily log's text: the file of the clock's day.
  std::string LogText() const {
    if (core) core->Log().Flush();  // request lines are written in the background
    // The file name is built from kNow's day. ResolveName finds it whatever the folder's case,
    // which StartReusesFoldersWhateverTheirCase relies on when the folder is LOG.
    return platform::ReadFile(platform::ResolveName(home.Path(), "log\\REVUDAD20240305.log"))
        .value_or("");
  }

  // "probe": a front-desk command of the test with the code TST. Its first call writes one line
  // after the header; the second answers with the R-file's second line when it holds 成功, else
  // with that line as the error.
  void RegisterProbe() {
    core->Client().Commands().Register(CommandSpec{"probe", {"TST"}, [](CommandContext& ctx) {
                                                     if (!ctx.HasAnswer()) {
                                                       // The desk later sees this file as "TST
                                                       // 0001\r\nZQE0000001\r\n": BeginTFile puts the code
                                                       // and a number in the header line.
                                                       ctx.BeginTFile("TST");
                                                       ctx.AddLine("ZQE0000001");
                                                       // SetLog gives the text that the request log line
                                                       // shows before the front desk's half.
                                                       ctx.SetLog("probe sent");
                                                       return;
                                                     }
                                                     if (auto data =
                                                             ctx.SucceedOnWords({G("成功")}))
                                                       data->Add("result", ctx.RLine(2));
                                                   }});
  }

  // Each test gets a fresh home folder, and the core creates its folders and logs inside it.
  TempFolder home;
  std::vector<std::string> status;
  // Every command file is answered by AnswerSuccess unless a test installs its own desk.
  DeskThread desk{home.Path(), AnswerSuccess};
  // Destroyed before the desk thread it posts to, and after the desk stopped calling it.
  std::unique_ptr<GatewayCore> core;
  // Declared last, so destroyed first: the desk's callback into the core is cleared before the
  // core is destroyed.
  std::unique_ptr<AnswerRoute> route;
};

// A start creates the five working folders, posts exactly one message, writes the banner, and
// shows the interface name as the first status line.
TEST_F(GatewayCoreTest, StartCreatesTheFoldersAnnouncesItselfAndWritesTheBanner) {
  StartCore();
  for (const char* folder : {"log", "CaipPic", "Skins", "media", "txt"}) {
    EXPECT_TRUE(std::filesystem::is_directory(home / folder)) << folder;
  }
  const auto posted = desk.PostedMessages();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].handle, kDeskHandle);
  EXPECT_EQ(posted[0].message, (platform::BusMessage{1280, 0, kOwnHandle}));
  const std::string log = LogText();
  EXPECT_NE(log.find(G("  电子菜谱接口 － 版本:9.9.9 / ")), std::string::npos) << log;
  EXPECT_NE(log.find(" P:0 P:" + std::to_string(kDeskHandle) + "\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("Post my handle"), std::string::npos);  // only with DEBUG
  ASSERT_FALSE(status.empty());
  EXPECT_NE(status.front().find(G("电子菜谱接口")), std::string::npos);
}

// Folders already there in upper case are used as they are: no lower-case twin appears beside TXT
// or LOG, and the banner lands in LOG.
TEST_F(GatewayCoreTest, StartReusesFoldersWhateverTheirCase) {
  std::filesystem::create_directories(home / "TXT");
  std::filesystem::create_directories(home / "LOG");
  StartCore();
  EXPECT_FALSE(std::filesystem::exists(home / "txt"));
  EXPECT_FALSE(std::filesystem::exists(home / "log"));
  EXPECT_NE(LogText().find(G("电子菜谱接口")), std::string::npos);
}

TEST_F(GatewayCoreTest, StartWithDebugLogsThePostedHandleAndWithAutoReadShowsSelfTestMode) {
  GatewaySettings settings;
  settings.debug = true;
  // autoReadR1 puts the gateway in a self-test mode. A status line announces it and says to delete
  // radaru.ini and restart to leave it.
  settings.autoReadR1 = true;
  StartCore(settings);
  EXPECT_NE(LogText().find("Post my handle : " + std::to_string(kOwnHandle) + "\r\n"),
            std::string::npos);
  EXPECT_NE(std::find(status.begin(), status.end(),
                      G("自测试模式！！仅供数据测试，恢复请删除radaru.ini后重新启动！")),
            status.end());
}

TEST_F(GatewayCoreTest, StartShowsWhyTheMenuOrTheRegistryCouldNotBeLoadedAndRunsOn) {
  // A folder under the menu file's name makes reading the menu fail, and the registry file holds
  // no XML. Both failures reach the status lines, and the core still answers check.
  std::filesystem::create_directories(home / "txt" / "菜品表.TXT");  // a folder, not a file
  home.Write("wxlist0.dat", "not a registry");
  StartCore();
  auto shown = [this](std::string_view words) {
    return std::any_of(status.begin(), status.end(), [words](const std::string& line) {
      return line.find(words) != std::string::npos;
    });
  };
  EXPECT_TRUE(shown("cannot read menu file")) << ::testing::PrintToString(status);
  EXPECT_TRUE(shown("wxlist0.dat")) << ::testing::PrintToString(status);
  const RequestOutcome out =
      core->Process(Framed(Request(R"(UID="DEV1" cmd="check")")), "10.1.2.3");
  EXPECT_NE(out.bytes.find("<time "), std::string::npos) << out.bytes;
}

TEST_F(GatewayCoreTest, StartWithoutFrontDeskPostsNothing) {
  // With desk handle 0 the core posts nothing.
  StartCore({}, {kOwnHandle, 0, 0});
  EXPECT_TRUE(desk.PostedMessages().empty());
  EXPECT_NE(LogText().find(" P:0 P:0\r\n"), std::string::npos);
}

TEST_F(GatewayCoreTest, CheckIsAnsweredAtOnceAndLogsOneLine) {
  StartCore();
  // check sets the device's clock from the gateway's, needs no front desk and leaves the
  // connection open.
  const gateway::FramedRequest request =
      Framed(Request(R"(UID="DEV1" cmd="check" seq="7" dev="pda")"));
  const RequestOutcome out = core->Process(request, "10.1.2.3");

  const std::string answer = AnswerText(out.bytes);
  pugi::xml_document doc;
  pugi::xml_node root = Parse(doc, answer);
  EXPECT_STREQ(root.name(), "orvanta");
  EXPECT_STREQ(root.attribute("cmd").value(), "check");
  EXPECT_EQ(std::string(root.child("data").child("time").attribute("year").value()).size(), 4u);
  // The device's clock is set from the gateway's.
  EXPECT_STREQ(root.child("data").child("time").attribute("min").value(), "20");
  EXPECT_FALSE(out.closeConnection);
  EXPECT_TRUE(desk.CommandFilesSeen().empty());  // no front desk for check

  // "hh:nn:ss.zzz,<peer> ,A<length>" TAB <device> " ," <time> " ," TAB <log text> ",A<answer>"
  const std::regex form(
      R"(\d\d:\d\d:\d\d\.\d{3},10\.1\.2\.3 ,A(\d+)\t ,\d\d:\d\d:\d\d\.\d{3} ,\t(.*),A(\d+))");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(out.requestLogLine, m, form)) << out.requestLogLine;
  // receivedBytes is the count the framer took in for this request.
  EXPECT_EQ(m[1].str(), std::to_string(request.receivedBytes));
  EXPECT_EQ(m[2].str(), G("初始化...") + "DEV1");
  EXPECT_EQ(m[3].str(), std::to_string(answer.size()));
  EXPECT_NE(LogText().find(out.requestLogLine + "\r\n"), std::string::npos);
}

TEST_F(GatewayCoreTest, KnownDeviceNameAppearsInTheLogLine) {
  StartCore();
  // Registered under number 12, the device is named "0012" in the log line; GetName gives the same
  // name in the test below.
  ASSERT_GE(core->Registry().AddMobile("DEV1", "", 12), 0);
  const RequestOutcome out =
      core->Process(Framed(Request(R"(UID="DEV1" cmd="check" seq="1" dev="pda")")), "10.1.2.3");
  EXPECT_NE(out.requestLogLine.find("\t0012 ,"), std::string::npos) << out.requestLogLine;
}

// ServeAtOnce is the lane for the I/O thread. It returns an outcome only for requests that never
// need the front desk, and nullopt for the rest, which Process then carries out.
TEST_F(GatewayCoreTest, OnlyRequestsThatNeverNeedTheFrontDeskAreServedAtOnce) {
  StartCore();
  RegisterProbe();
  ASSERT_GE(core->Registry().AddMobile("DEV1", "", 12), 0);
  // The I/O thread's lane: the time, and a malformed request (no answer, its line logged).
  const std::optional<RequestOutcome> check =
      core->ServeAtOnce(Framed(Request(R"(UID="DEV1" cmd="check" seq="1" dev="pda")")), "10.1.2.3");
  ASSERT_TRUE(check);
  EXPECT_NE(check->bytes.find("<time "), std::string::npos) << check->bytes;
  EXPECT_NE(LogText().find(check->requestLogLine + "\r\n"), std::string::npos);
  const std::optional<RequestOutcome> malformed =
      core->ServeAtOnce(Framed("<orvanta UID=\"DEV1\" cmd=\"check\"><data></orvanta>"), "10.1.2.3");
  ASSERT_TRUE(malformed);
  // A malformed request still gets an outcome from ServeAtOnce, with an empty answer.
  EXPECT_TRUE(malformed->bytes.empty());
  // A front-desk command is left to the worker untouched: no T-file, no line, no answer.
  const std::string before = LogText();
  EXPECT_FALSE(core->ServeAtOnce(Framed(Request(R"(UID="DEV1" cmd="probe")")), "10.1.2.3"));
  EXPECT_EQ(LogText(), before);
  EXPECT_TRUE(desk.PostedMessages().size() == 1u);  // the start-up announcement only
  const RequestOutcome probe =
      core->Process(Framed(Request(R"(UID="DEV1" cmd="probe")")), "10.1.2.3");
  EXPECT_NE(probe.bytes.find("<result>"), std::string::npos) << probe.bytes;
}

// ServeAtOnce can run while Process waits on the front desk, and it does not change which device
// the waiting handler sees.
TEST_F(GatewayCoreTest, RequestsServedAtOnceWhileTheFrontDeskAnswersLeaveTheWorkersDeviceSelected) {
  StartCore();
  ASSERT_GE(core->Registry().AddMobile("DEV1", "", 12), 0);
  ASSERT_GE(core->Registry().AddMobile("DEV2", "", 13), 0);
  std::string selectedAtAnswer;
  core->Client().Commands().Register(CommandSpec{"probe", {"TST"}, [&](CommandContext& ctx) {
                                                   if (!ctx.HasAnswer()) {
                                                     ctx.BeginTFile("TST");
                                                     ctx.AddLine("ZQE0000001");
                                                     return;
                                                   }
                                                   selectedAtAnswer = ctx.Registry().GetName();
                                                   // On its second run the handler records which device
                                                   // the registry has selected, then answers with a
                                                   // plain result.
                                                   ctx.Answer().Add("result", "ok");
                                                 }});
  // While the worker waits for the front desk, another device's requests are served at once (a
  // handler lock held over the wait would never let them in) and select that device.
  std::optional<RequestOutcome> besideTheWait;
  // The fixture's route is dropped so the test's own callback is the only one on the desk. That
  // callback serves DEV2 at once, and only then delivers the answer message for DEV1.
  route.reset();
  desk.SetAnswered([this, &besideTheWait] {
    besideTheWait = core->ServeAtOnce(
        Framed(Request(R"(UID="DEV2" cmd="query" seq="1" dev="pda")", "<t>caipu</t>")), "10.1.2.4");
    core->OnFrontDeskMessage(0, 0);
  });
  const RequestOutcome probe =
      core->Process(Framed(Request(R"(UID="DEV1" cmd="probe")")), "10.1.2.3");
  // Cleared right after Process returns, so the desk no longer calls into this test's locals or
  // the core.
  desk.SetAnswered({});
  ASSERT_TRUE(besideTheWait);
  EXPECT_NE(besideTheWait->bytes.find("<deskid"), std::string::npos) << besideTheWait->bytes;
  EXPECT_NE(probe.bytes.find("<result>ok</result>"), std::string::npos) << probe.bytes;
  // DEV1 was registered as 12, so "0012" proves the handler still had DEV1 selected after DEV2's
  // query ran.
  EXPECT_EQ(selectedAtAnswer, "0012");
}

TEST_F(GatewayCoreTest, ADownloadIsAnsweredFromItsFileAsItWasBuiltInMemory) {
  StartCore();
  std::string picture(5000, '\0');
  // Bytes vary with position, with an extra shift every 256 bytes, so a body read from a wrong
  // offset cannot match.
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = char((i * 13 + i / 256) & 0xFF);
  platform::WriteFileAtomically(home / "CaipPic" / "01001.bmp", picture);
  const std::string ipadUid(40, 'A');  // a 40-character UID scrambles whatever its type
  ASSERT_GE(core->Registry().AddMobile("DEV1", "", 12), 0);
  ASSERT_GE(core->Registry().AddMobile(ipadUid, "", 13), 0);
  struct Case {
    std::string uid;
    std::string expected;
  };
  for (const Case& c :
       {Case{"DEV1", picture}, Case{ipadUid, protocol::Scramble(picture.substr(0, 1024), ipadUid) +
                                                 picture.substr(1024)}}) {
    SCOPED_TRACE(c.uid);
    // That device's command word is sent scrambled with its UID and base64-encoded, and the
    // gateway still recognises it as getfile.
    const std::string cmd = c.uid == "DEV1"
                                ? std::string("getfile")
                                : text::EncodeBase64(protocol::Scramble("getfile", c.uid));
    const std::optional<RequestOutcome> out =
        core->ServeAtOnce(Framed(Request("UID=\"" + c.uid + "\" cmd=\"" + cmd + "\"",
                                         "<a/><b/><c/><n>01001.bmp</n><t>bmp</t>")),
                          "10.1.2.3");
    ASSERT_TRUE(out);
    // out->file holds the open file plus the offset and length of the body that follows `bytes`.
    ASSERT_TRUE(out->file) << out->bytes;
    // The head in memory (the scrambled kilobyte, or nothing), the rest from the file.
    EXPECT_EQ(out->bytes.size(), c.uid == "DEV1" ? 0u : 1024u);
    const std::optional<std::string> body =
        out->file->file.ReadAt(out->file->bodyOffset, out->file->BodyLength());
    ASSERT_TRUE(body);
    EXPECT_TRUE(out->bytes + *body == c.expected);
    // The log counts the whole 5000-byte answer, not just the in-memory head.
    EXPECT_NE(out->requestLogLine.find(",A5000"), std::string::npos) << out->requestLogLine;
  }
}

// disconnect only closes the connection: nothing is sent, and the peer's address never reaches the
// log.
TEST_F(GatewayCoreTest, DisconnectClosesWithoutAnswerOrLogLine) {
  StartCore();
  const RequestOutcome out =
      core->Process(Framed(Request(R"(UID="DEV1" cmd="disconnect")")), "10.1.2.3");
  EXPECT_TRUE(out.bytes.empty());
  EXPECT_TRUE(out.closeConnection);
  EXPECT_TRUE(out.requestLogLine.empty());
  EXPECT_EQ(LogText().find("10.1.2.3"), std::string::npos);
}

TEST_F(GatewayCoreTest, DntClosesAfterTheAnswer) {
  StartCore();
  // Both quote styles of dnt="1" are honoured; dnt="0" below keeps the connection.
  for (const char* dnt : {R"(dnt="1")", R"(dnt='1')"}) {
    SCOPED_TRACE(dnt);
    const RequestOutcome out =
        core->Process(Framed(Request(std::string(R"(UID="DEV1" cmd="check" )") + dnt)), "10.1.2.3");
    EXPECT_FALSE(out.bytes.empty());
    EXPECT_TRUE(out.closeConnection);
  }
  const RequestOutcome keep =
      core->Process(Framed(Request(R"(UID="DEV1" cmd="check" dnt="0")")), "10.1.2.3");
  EXPECT_FALSE(keep.bytes.empty());
  EXPECT_FALSE(keep.closeConnection);
}

TEST_F(GatewayCoreTest, ResumeSendsTheRememberedAnswerOfAKnownDeviceWithoutProcessing) {
  StartCore();
  // Only a registered device's answer is remembered for resuming; NOBODY in the next test gets
  // nothing.
  ASSERT_GE(core->Registry().AddMobile("DEV1", "", 1), 0);
  const std::string first = AnswerText(
      core->Process(Framed(Request(R"(UID="DEV1" cmd="check" seq="1")")), "10.1.2.3").bytes);
  const std::string logBefore = LogText();

  const RequestOutcome resumed =
      core->Process(Framed(Request(R"(UID="DEV1" cmd="rest" rest="10")")), "10.1.2.3");
  // rest="10" resends the remembered answer from its eleventh byte, followed by CR LF; "续传" in the
  // status line means resume.
  EXPECT_EQ(resumed.bytes, first.substr(10) + "\r\n");
  EXPECT_EQ(resumed.statusLines, std::vector<std::string>{"DEV1" + G(",续传,") + "10"});
  EXPECT_EQ(LogText(), logBefore);  // the handler was not called: no request line

  const RequestOutcome whole =
      core->Process(Framed(Request(R"(UID="DEV1" cmd="rest" rest="x")")), "10.1.2.3");
  EXPECT_EQ(whole.bytes, first + "\r\n");
}

TEST_F(GatewayCoreTest, ResumeForAnUnknownDeviceWritesNothing) {
  StartCore();
  ASSERT_GE(core->Registry().AddMobile("DEV1", "", 1), 0);
  core->Process(Framed(Request(R"(UID="DEV1" cmd="check")")), "10.1.2.3");
  const RequestOutcome out =
      core->Process(Framed(Request(R"(UID="NOBODY" cmd="rest" rest="10")")), "10.1.2.3");
  EXPECT_TRUE(out.bytes.empty());
  EXPECT_FALSE(out.closeConnection);
}

TEST_F(GatewayCoreTest, ResumeWithDntClosesAfterTheRememberedAnswer) {
  StartCore();
  ASSERT_GE(core->Registry().AddMobile("DEV1", "", 1), 0);
  core->Process(Framed(Request(R"(UID="DEV1" cmd="check")")), "10.1.2.3");
  // dnt closes the connection after a resumed answer too.
  const RequestOutcome out =
      core->Process(Framed(Request(R"(UID="DEV1" cmd="rest" rest="0" dnt="1")")), "10.1.2.3");
  EXPECT_FALSE(out.bytes.empty());
  EXPECT_TRUE(out.closeConnection);
}

TEST_F(GatewayCoreTest, FailedProcessingLogsAnErrorLineAndSendsNoAnswer) {
  struct Case {
    const char* name;
    std::string request;
  };
  // Each case runs in its own folder and gateway, so no R-file or registry entry carries over
  // between cases.
  const Case cases[] = {
      {"not well-formed XML", Request(R"(UID="DEV1" cmd="check")", "<open>")},
      // The front desk writes no R-file and none is there from before.
      {"missing R-file", Request(R"(UID="DEV1" cmd="probe")")},
      // Well-formed, but its element tree would take many times its size.
      {"too many tags",
       [] {
         std::string data;
         for (std::size_t i = 0; i < gateway::kMaxRequestTags; ++i) data += "<a/>";
         return Request(R"(UID="DEV1" cmd="check")", data);
       }()},
  };
  // This desk never answers with an R-file, so the probe finds none.
  DeskThread::Answer silent = [](const std::string&) { return std::nullopt; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    std::vector<std::string> lines;
    DeskThread quietDesk(folder.Path(), silent);
    GatewayCore gateway(
        folder.Path(), {}, {kOwnHandle, kDeskHandle, 0}, quietDesk.Poster(),
        [&lines](const std::string& l) { lines.push_back(l); }, platform::FixedClock(kNow));
    // Declared after `gateway`, so the route is destroyed first.
    const auto route = AnswerTo(quietDesk, &gateway);
    gateway.Start("1");
    ASSERT_GE(gateway.Registry().AddMobile("DEV1", "", 1), 0);
    gateway.Client().Commands().Register(CommandSpec{"probe", {"TST"}, [](CommandContext& ctx) {
                                                       ctx.BeginTFile("TST");
                                                       ctx.AddLine("x");
                                                     }});

    // Process returns normally, and the failure shows only in the outcome and the log.
    const RequestOutcome out = gateway.Process(Framed(c.request), "10.1.2.3");
    EXPECT_TRUE(out.bytes.empty());
    EXPECT_FALSE(out.closeConnection);  // the connection stays for the next request
    EXPECT_TRUE(out.requestLogLine.empty());
    ASSERT_EQ(out.statusLines.size(), 1u);
    // The one status line names the peer and "数据处理错误" (data processing error), and the same line
    // is written to the daily log.
    EXPECT_NE(out.statusLines[0].find(G("10.1.2.3,数据处理错误 ,")), std::string::npos)
        << out.statusLines[0];
    gateway.Log().Flush();
    // TodayPath gives the daily log for the fixed clock's day.
    const std::string log = platform::ReadFile(gateway.Log().TodayPath()).value_or("");
    EXPECT_NE(log.find(out.statusLines[0] + "\r\n"), std::string::npos);
  }
}

TEST_F(GatewayCoreTest, FrontDeskCommandRunsTheExchangeAndLogsBothHalves) {
  StartCore();
  ASSERT_GE(core->Registry().AddMobile("DEV1", "", 1), 0);
  RegisterProbe();

  const RequestOutcome out =
      core->Process(Framed(Request(R"(UID="DEV1" cmd="probe" seq="3")")), "10.1.2.3");

  // The desk sees the T-file with its header "TST  0001" and the single line the handler added.
  EXPECT_EQ(desk.CommandFilesSeen(), std::vector<std::string>{"TST  0001\r\nZQE0000001\r\n"});
  pugi::xml_document doc;
  pugi::xml_node root = Parse(doc, AnswerText(out.bytes));
  EXPECT_STREQ(root.attribute("cmd").value(), "probe");
  // result is RLine(2), the second line of the desk's answer "TST  0001\r\n操作成功\r\n".
  EXPECT_STREQ(root.child("data").child_value("result"), "操作成功");
  // TAB <device> " ," TAB <log text> TAB ",A==>" <time> " ," <log text after the R-file>
  const std::regex form(R"(.*,A\d+\t0001 ,\tprobe sent\t,A==>\d\d:\d\d:\d\d\.\d{3} ,(.*))");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(out.requestLogLine, m, form)) << out.requestLogLine;
  EXPECT_EQ(m[1].str(), G("操作成功"));
  // The fixture gives no watchdog handle, so no shutdown is due.
  EXPECT_FALSE(core->AutoShutdownDue());
  // The front desk's own message is logged as well.
  EXPECT_NE(LogText().find(" GetMessage WParam:0 LParam:0\r\n"), std::string::npos);
}

TEST_F(GatewayCoreTest, DatabaseFailureInTheLogTextCallsForShutdownOnlyWithAWatchdog) {
  for (std::int64_t watchdog : {std::int64_t{0}, std::int64_t{31003}}) {
    SCOPED_TRACE(watchdog);
    TempFolder folder;
    DeskThread failingDesk(folder.Path(), [](const std::string& tFile) {
      // The answer keeps the header's first five characters, "TST  ", and reports a database
      // connection failure in place of success.
      return tFile.substr(0, 5) + "\r\n" + G("数据库连接异常") + "\r\n";
    });
    // No clock is passed here; the test reads only the answer and AutoShutdownDue.
    GatewayCore gateway(folder.Path(), {}, {kOwnHandle, kDeskHandle, watchdog},
                        failingDesk.Poster(), [](const std::string&) {});
    const auto route = AnswerTo(failingDesk, &gateway);
    gateway.Start("1");
    ASSERT_GE(gateway.Registry().AddMobile("D", "", 1), 0);
    gateway.Client().Commands().Register(CommandSpec{"probe", {"TST"}, [](CommandContext& ctx) {
                                                       if (!ctx.HasAnswer()) {
                                                         ctx.BeginTFile("TST");
                                                         ctx.AddLine("x");
                                                         return;
                                                       }
                                                       ctx.SucceedOnWords({G("成功")});
                                                     }});

    const RequestOutcome out =
        gateway.Process(Framed(Request(R"(UID="D" cmd="probe")")), "10.1.2.3");
    pugi::xml_document doc;
    // SucceedOnWords finds no 成功, so describe carries the desk's line.
    EXPECT_STREQ(Parse(doc, AnswerText(out.bytes)).child("data").child_value("describe"),
                 "数据库连接异常");
    // A shutdown is due only when a watchdog handle, here 31003, was given.
    EXPECT_EQ(gateway.AutoShutdownDue(), watchdog != 0);
  }
}

TEST_F(GatewayCoreTest, DatabaseFailureWordsSentByADeviceDoNotCallForShutdown) {
  // Only the front desk reports database failures; a device naming them must not restart us.
  StartCore({}, {kOwnHandle, kDeskHandle, 31003});
  // 连接异常 (connection failure) inside the UID or as the command word must not count.
  const std::string words = G("连接异常");
  const std::string requests[] = {
      Request("UID=\"" + words + "\" cmd=\"check\""),
      Request("UID=\"D\" cmd=\"" + words + "\""),
  };
  for (const std::string& request : requests) {
    SCOPED_TRACE(text::GbkToUtf8(request));
    const RequestOutcome out = core->Process(Framed(request), "10.1.2.3");
    EXPECT_FALSE(out.bytes.empty());
    EXPECT_FALSE(core->AutoShutdownDue());
  }
}

TEST_F(GatewayCoreTest, DatabasePhraseCountsOnlyWhenTheCommandDidNotCarryIt) {
  // The front desk quotes the note of a service call back in its answer, as real ones do; its own
  // failures come without the device's words.
  struct Case {
    const char* name;
    std::string note;
    std::string deskLine;  // the desk's answer line; empty: it quotes the note
    bool shutdown;
  };
  const Case cases[] = {
      {"the note quoted back", G("连接异常"), "", false},
      {"the note broken by blanks", G("连接") + "  " + G("异常"), G("连接异常"), false},
      {"the front desk's own failure", G("加水"), G("数据库连接异常"), true},
      {"another phrase than the note's", G("连接异常"), G("未指定的错误"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    DeskThread quotingDesk(folder.Path(), [&c](const std::string& tFile) {
      const std::vector<std::string> lines = text::SplitLinesCopy(tFile);
      // An empty deskLine makes the desk quote the T-file's last line, which is the note the
      // handler wrote; the answer begins with "已通知服务员：" (waiter notified).
      const std::string said = c.deskLine.empty() ? lines.back() : c.deskLine;
      return lines.front().substr(0, 5) + "\r\n" + G("已通知服务员：") + said + "\r\n";
    });
    GatewayCore gateway(folder.Path(), {}, {kOwnHandle, kDeskHandle, 31003}, quotingDesk.Poster(),
                        [](const std::string&) {});
    const auto route = AnswerTo(quotingDesk, &gateway);
    gateway.Start("1");
    ASSERT_GE(gateway.Registry().AddMobile("DEV1", "", 1), 0);
    gateway.Client().Commands().Register(CommandSpec{"note", {"TST"}, [](CommandContext& ctx) {
                                                       if (!ctx.HasAnswer()) {
                                                         ctx.BeginTFile("TST");
                                                         // The note from param1 becomes the T-file's line, so
                                                         // the desk's answer can be compared with it.
                                                         ctx.AddLine(ctx.Named("param1"));
                                                         return;
                                                       }
                                                       ctx.AnswerWithMessage();
                                                     }});
    gateway.Process(Framed(Request(R"(UID="DEV1" cmd="note")", "<param1>" + c.note + "</param1>")),
                    "10.1.2.3");
    EXPECT_EQ(quotingDesk.CommandFilesSeen().size(), 1u);
    EXPECT_EQ(gateway.AutoShutdownDue(), c.shutdown);
  }
}

TEST_F(GatewayCoreTest, DevicesOutsideTheRegistryMayOnlyAskTheTimeAndSignIn) {
  StartCore();
  RegisterProbe();
  // The refusal says the device is not registered, should be added in the interface settings, and
  // names the UID; it is compared as UTF-8.
  const std::string refusal = "设备未登记，请在接口设置中添加：NOBODY";
  auto ask = [&](const std::string& uid, const std::string& cmd) {
    const RequestOutcome out =
        core->Process(Framed(Request("UID=\"" + uid + "\" cmd=\"" + cmd + "\"")), "10.1.2.3");
    pugi::xml_document doc;
    Parse(doc, AnswerText(out.bytes));
    return std::pair{std::string(doc.document_element().child("data").child_value("describe")),
                     bool(doc.document_element().child("data").child("time"))};
  };
  // An unregistered device still gets the time, with no describe text.
  EXPECT_EQ(ask("NOBODY", "check"), (std::pair{std::string(), true}));
  EXPECT_EQ(ask("NOBODY", "login").first, refusal);  // login's own refusal
  for (const char* cmd :
       {"probe", "opendesk", "changedesk", "deskunion", "cleardesk", "deskstate", "call"}) {
    EXPECT_EQ(ask("NOBODY", cmd).first, refusal) << cmd;
  }
  // A word no command has stays unsupported.
  EXPECT_EQ(ask("NOBODY", "nosuch").first, "不支持的指令：nosuch");
  EXPECT_TRUE(desk.CommandFilesSeen().empty());
  const std::string log = text::GbkToUtf8(LogText());
  // The refusal reaches the log line as its log text, followed by ",A" and the answer's length.
  EXPECT_NE(log.find("\t" + refusal + ",A"), std::string::npos) << log;

  // A registered device needs no login first: its commands reach the front desk.
  ASSERT_GE(core->Registry().AddMobile("DEV1", "", 1), 0);
  EXPECT_EQ(ask("DEV1", "probe").first, "");
  EXPECT_EQ(desk.CommandFilesSeen().size(), 1u);
}

TEST_F(GatewayCoreTest, AnswersEchoOnlyABoundedPieceOfTheCommandWord) {
  StartCore();
  ASSERT_GE(core->Registry().AddMobile("DEV1", "", 1), 0);
  // A command word of one mebibyte.
  const std::string word(1 << 20, 'x');
  const RequestOutcome out =
      core->Process(Framed(Request("UID=\"DEV1\" cmd=\"" + word + "\"")), "10.1.2.3");
  EXPECT_LT(out.bytes.size(), 1000u);
  pugi::xml_document doc;
  pugi::xml_node data = Parse(doc, AnswerText(out.bytes)).child("data");
  // Only kMaxEchoedBytes of the word come back as ackcommand.
  EXPECT_EQ(std::string(data.child_value("ackcommand")), std::string(kMaxEchoedBytes, 'x'));
  // "不支持的指令：" is seven characters of three UTF-8 bytes each, 21 bytes, so 22 bytes end on the
  // first echoed x.
  EXPECT_EQ(std::string(data.child_value("describe")).substr(0, 22), "不支持的指令：x");
  // The bound leaves room for two logged texts of kMaxLoggedTextBytes and about 200 bytes of fixed
  // fields.
  EXPECT_LT(out.requestLogLine.size(), 2 * gateway::kMaxLoggedTextBytes + 200);
  EXPECT_LT(LogText().size(), 4000u);
}

TEST_F(GatewayCoreTest, LinesAnAddressCanRepeatWithoutEndAreWrittenWithinItsBudget) {
  StartCore();
  ASSERT_GE(core->Registry().AddMobile("DEV1", "", 1), 0);
  RegisterProbe();
  // The clock is fixed, so all 250 requests fall in one minute and the per-address budget is never
  // renewed.
  const std::size_t budget = gateway::kLoggedLinesPerAddressAndMinute;
  auto requestLines = [&](const std::string& address) {
    const std::string log = LogText();
    std::size_t n = 0;
    // Counts an address's request lines by their ",<address> ," field.
    for (std::size_t at = log.find("," + address + " ,"); at != std::string::npos;
         at = log.find("," + address + " ,", at + 1)) {
      ++n;
    }
    return n;
  };
  std::size_t shown = 0;
  for (int i = 0; i < 50; ++i) {
    // Not XML, a device outside the registry, a word no command has.
    const RequestOutcome bad =
        core->Process(Framed(Request(R"(UID="DEV1" cmd="check")", "<open>")), "10.0.0.1");
    // Status lines beyond the address's budget are not returned either, so shown adds up to
    // exactly the budget.
    shown += bad.statusLines.size();
    core->Process(Framed(Request(R"(UID="NOBODY" cmd="check")")), "10.0.0.2");
    core->Process(Framed(Request(R"(UID="DEV1" cmd="nosuch")")), "10.0.0.3");
    // A registered device at work keeps every line, also for what the front desk refused.
    core->Process(Framed(Request(R"(UID="DEV1" cmd="check")")), "10.0.0.4");
    core->Process(Framed(Request(R"(UID="DEV1" cmd="probe")")), "10.0.0.5");
  }
  EXPECT_EQ(shown, budget);
  // The budgeted error lines do reach the daily log.
  EXPECT_NE(LogText().find(G("10.0.0.1,数据处理错误 ,")), std::string::npos);
  for (const char* address : {"10.0.0.2", "10.0.0.3"}) EXPECT_EQ(requestLines(address), budget);
  EXPECT_EQ(requestLines("10.0.0.4"), 50u);
  EXPECT_EQ(requestLines("10.0.0.5"), 50u);
}

// The bytes of the daily log's lines that hold `part`.
std::size_t BytesOfLinesWith(const std::string& log, const std::string& part) {
  std::size_t bytes = 0;
  for (std::string_view line : text::SplitLines(log)) {
    // Each counted line adds two bytes for its CR LF.
    if (line.find(part) != std::string_view::npos) bytes += line.size() + 2;
  }
  return bytes;
}

TEST_F(GatewayCoreTest, ManyAddressesTogetherWriteNoMoreThanTheGatewaysBudget) {
  StartCore();
  ASSERT_GE(core->Registry().AddMobile("DEV1", "", 1), 0);
  // Devices outside the registry under long UIDs, each address within its own count of lines:
  // their lines of about a kilobyte would add up to 3 MB.
  const std::string uid = "X" + std::string(1000, 'u');
  // 150 addresses of the form 10.1.N.1, each sending its full per-address count of lines.
  for (int address = 0; address < 150; ++address) {
    for (std::size_t i = 0; i < gateway::kLoggedLinesPerAddressAndMinute; ++i) {
      core->Process(Framed(Request("UID=\"" + uid + "\" cmd=\"check\"")),
                    "10.1." + std::to_string(address) + ".1");
    }
  }
  const std::string log = LogText();
  const std::size_t written = BytesOfLinesWith(log, ",10.1.");
  // The lines fill more than half of the shared budget yet never exceed it.
  EXPECT_GT(written, gateway::kLoggedBytesOfAllAddressesPerMinute / 2);
  EXPECT_LE(written, gateway::kLoggedBytesOfAllAddressesPerMinute);
  // A registered device at work keeps its lines meanwhile.
  for (int i = 0; i < 10; ++i) {
    // A registered device still gets a request line after the shared budget is spent.
    EXPECT_FALSE(core->Process(Framed(Request(R"(UID="DEV1" cmd="check")")), "10.0.0.4")
                     .requestLogLine.empty());
  }
  EXPECT_GT(BytesOfLinesWith(LogText(), "10.0.0.4 ,"), 0u);
}

TEST_F(GatewayCoreTest, ARegisteredDeviceWritesAtMostItsShareOfTextAMinuteAndIsToldOnce) {
  StartCore();
  ASSERT_GE(core->Registry().AddMobile("DEV1", "", 1), 0);
  ASSERT_GE(core->Registry().AddMobile("DEV2", "", 2), 0);
  // 64 KiB of device text per request, carried in <txt>.
  const std::string txt(64 * 1024, 'y');
  auto check = [&](const char* uid) {
    const RequestOutcome out =
        core->Process(Framed(Request("UID=\"" + std::string(uid) + "\" cmd=\"check\"",
                                     "<param1/><pcname>pc</pcname><txt>" + txt + "</txt>")),
                      "10.0.0.7");
    EXPECT_FALSE(out.bytes.empty()) << "the device still gets its time";
  };
  for (int i = 0; i < 40; ++i) check("DEV1");
  check("DEV2");

  auto logBytes = [&](const char* name) {
    std::error_code ec;
    std::uintmax_t bytes = 0;
    // Adds the device log and its rotated copy with the suffix .1. A missing file adds nothing,
    // because file_size reports the failure through ec.
    for (const std::string suffix : {"", ".1"}) {
      const auto size = std::filesystem::file_size(home.Path() / (name + suffix), ec);
      if (!ec) bytes += size;
    }
    return bytes;
  };
  // 40 entries would be 2.6 MB written (the rotation keeps 2 MiB of it).
  EXPECT_GT(logBytes("DEV1.log"), 4 * txt.size());
  EXPECT_LE(logBytes("DEV1.log"), gateway::kDeviceTextBytesPerDeviceAndMinute);
  // Another device's text is its own.
  EXPECT_GT(logBytes("DEV2.log"), txt.size());
  // The notice says the device's log text went over the per-minute limit and the rest of this
  // minute's text was not written.
  const std::string notice = G(" 设备日志文本超出每分钟限额，本分钟内其余文本未写入");
  const std::string log = LogText();
  const std::size_t first = log.find("10.0.0.7 ,DEV1" + notice);
  ASSERT_NE(first, std::string::npos) << text::GbkToUtf8(log);
  // Searching past the first notice finds no second one, although later requests from DEV1 are
  // also cut.
  EXPECT_EQ(log.find(notice, first + 20), std::string::npos) << "said once";
}

TEST_F(GatewayCoreTest, ARegisteredDeviceWritesAtMostItsShareOfLinesAMinute) {
  StartCore();
  // A long UID makes every line of the device about a kilobyte (the log text names the UID).
  const std::string uid = "D" + std::string(900, 'd');
  ASSERT_GE(core->Registry().AddMobile(uid, "", 1), 0);
  std::size_t kept = 0;
  const int requests = 1000;
  for (int i = 0; i < requests; ++i) {
    kept += core->Process(Framed(Request("UID=\"" + uid + "\" cmd=\"check\"")), "10.0.0.8")
                    .requestLogLine.empty()
                ? 0
                : 1;
  }
  // Some lines are kept and some dropped; the kept lines' bytes are checked below against
  // kLoggedBytesPerDeviceAndMinute.
  EXPECT_GT(kept, 100u);
  EXPECT_LT(kept, std::size_t(requests));
  EXPECT_LE(BytesOfLinesWith(LogText(), "10.0.0.8 ,"), gateway::kLoggedBytesPerDeviceAndMinute);
}

TEST_F(GatewayCoreTest, ARequestHoldingARawNulIsAnsweredAsMalformed) {
  StartCore();
  ASSERT_GE(core->Registry().AddMobile("DEV1", "", 1), 0);
  const std::string nul(1, '\0');
  struct Case {
    const char* name;
    std::string request;
    bool answered;
  };
  const Case cases[] = {
      {"in the device's text", Request(R"(UID="DEV1" cmd="check")", "<txt>a" + nul + "b</txt>"),
       true},
      {"in an attribute", Request("UID=\"DE" + nul + "V1\" cmd=\"check\""), true},
      // A device that ends each request as a C string: the NUL comes first in the next one.
      {"in front of the request", nul + Request(R"(UID="DEV1" cmd="check")"), true},
      {"in a request that is no XML without it either",
       Request(R"(UID="DEV1" cmd="check")", "<open>" + nul), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every answered case gets the malformed-request answer: error "errorflag", the command
    // echoed, and describe "请求格式错误：含有空字符(NUL)" (request format error: holds a NUL).
    const RequestOutcome out = core->Serve(Framed(c.request), "10.0.0.9");
    EXPECT_EQ(!out.bytes.empty(), c.answered);
    if (!c.answered) continue;
    pugi::xml_document doc;
    pugi::xml_node data = Parse(doc, AnswerText(out.bytes)).child("data");
    EXPECT_STREQ(data.child_value("error"), "errorflag");
    EXPECT_STREQ(data.child_value("ackcommand"), "check");
    EXPECT_STREQ(data.child_value("describe"), "请求格式错误：含有空字符(NUL)");
  }
  // Not carried out: check wrote no device log.
  EXPECT_FALSE(std::filesystem::exists(home.Path() / "DEV1.log"));
}

TEST_F(GatewayCoreTest, ServeLogsWhateverAHandlerThrowsAndStillGivesAnOutcome) {
  StartCore();
  ASSERT_GE(core->Registry().AddMobile("DEV1", "", 1), 0);
  // The handler throws an int, which carries no message.
  core->Client().Commands().Register(CommandSpec{"boom", {}, [](CommandContext&) { throw 42; }});
  const RequestOutcome out = core->Serve(Framed(Request(R"(UID="DEV1" cmd="boom")")), "10.1.2.3");
  EXPECT_TRUE(out.bytes.empty());
  ASSERT_EQ(out.statusLines.size(), 1u);
  // With no message to show, the status line says "unknown failure", and the same line goes to the
  // daily log.
  EXPECT_NE(out.statusLines[0].find(G("10.1.2.3,数据处理错误 ,unknown failure")),
            std::string::npos);
  EXPECT_NE(LogText().find(out.statusLines[0]), std::string::npos);
  // The gateway goes on.
  const RequestOutcome next = core->Serve(Framed(Request(R"(UID="DEV1" cmd="check")")), "10.1.2.3");
  EXPECT_FALSE(next.bytes.empty());
}

TEST_F(GatewayCoreTest, DebugCannedAnswerFileWinsOverTheFrontDesksAnswer) {
  GatewaySettings settings;
  settings.debug = true;
  // With DEBUG, txt/probe_R1.TXT, named after the command, serves as the R-file. It carries 连接异常,
  // which with watchdog 31003 calls for a shutdown.
  home.Write("txt/probe_R1.TXT", "TST  0001\r\n" + G("连接异常") + "\r\n");
  StartCore(settings, {kOwnHandle, kDeskHandle, 31003});
  ASSERT_GE(core->Registry().AddMobile("DEV1", "", 1), 0);
  RegisterProbe();

  const RequestOutcome out =
      core->Process(Framed(Request(R"(UID="DEV1" cmd="probe")")), "10.1.2.3");

  pugi::xml_document doc;
  EXPECT_STREQ(Parse(doc, AnswerText(out.bytes)).child("data").child_value("describe"), "连接异常");
  EXPECT_TRUE(core->AutoShutdownDue());
  // The front desk still got the command; with DEBUG both files are in the daily log.
  EXPECT_EQ(desk.CommandFilesSeen().size(), 1u);
  const std::string log = LogText();
  // The T-file is dumped after a "----- T1.txt --------" line, and the R-file after a count of
  // milliseconds and "----- R1.txt -------- ".
  EXPECT_NE(log.find("\r\n----- T1.txt --------\r\nTST  0001\r\nZQE0000001\r\n"), std::string::npos)
      << log;
  EXPECT_TRUE(
      std::regex_search(log, std::regex(R"(\r\n\d+ms ----- R1\.txt -------- \r\nTST  0001\r\n)")))
      << log;
}

TEST_F(GatewayCoreTest, OrderFileIsRelayedAndTheAnswerKeptAsR0) {
  StartCore();
  EXPECT_FALSE(core->OrderFilePending());
  // An order file with the header "DC   0001" and one line.
  const std::string order = "DC   0001\r\n" + G("A01     000001") + "\r\n";
  home.Write("txt/t0.txt", order);
  // The file is pending as soon as txt/t0.txt exists.
  ASSERT_TRUE(core->OrderFilePending());

  // Sends the file to the desk, stores the desk's answer as txt/R0.TXT, removes t0.txt, and shows
  // a status line with "网上订单" (online order).
  core->RelayOrderFile();

  EXPECT_EQ(desk.CommandFilesSeen(), std::vector<std::string>{order});
  EXPECT_EQ(platform::ReadFile(home / "txt/R0.TXT"), "DC   0001\r\n" + G("操作成功") + "\r\n");
  EXPECT_FALSE(std::filesystem::exists(home / "txt/t0.txt"));
  EXPECT_FALSE(core->OrderFilePending());
  EXPECT_NE(
      std::find_if(status.begin(), status.end(),
                   [](const std::string& l) { return l.find(G("网上订单")) != std::string::npos; }),
      status.end());
}

// A UTF-16 request, with the given declaration in front of its root.
std::string Utf16Request(std::string_view declaration, std::string_view rootAttributes) {
  // Declaration and root are both encoded as UTF-16LE; with an empty declaration the text starts
  // at the root.
  return text::Utf8ToUtf16Le(std::string(declaration) + "<orvanta " + std::string(rootAttributes) +
                             "><data></data></orvanta>");
}

// The UTF-8 text of a UTF-16 answer: UTF-16LE, two zero bytes, CR LF.
std::string Utf16AnswerText(const std::string& bytes) {
  // The UTF-16LE body is followed by two zero bytes and CR LF. A result of four bytes or fewer is
  // reported and read as empty.
  EXPECT_GT(bytes.size(), 4u);
  if (bytes.size() <= 4) return {};
  EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\0\0\r\n", 4));
  const std::string body = bytes.substr(0, bytes.size() - 4);
  // An odd body length would split a UTF-16 code unit.
  EXPECT_EQ(body.size() % 2, 0u);
  return text::Utf16LeToUtf8(body);
}

TEST_F(GatewayCoreTest, Utf16RequestGetsUtf16AnswerWithTwoZeroBytesAndCrLf) {
  StartCore();
  struct Case {
    const char* declaration;
    const char* cmd;
    const char* expected;  // in the answer, UTF-8
  };
  // Devices declare UTF-16, or UTF-8, or nothing (which reads as UTF-8): the answer's Chinese
  // text must come through in every case.
  const Case cases[] = {
      {"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n", "check", "<time "},
      {"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n", "nosuch", "不支持的指令：nosuch"},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "nosuch", "不支持的指令：nosuch"},
      {"<?xml version=\"1.0\"?>", "nosuch", "不支持的指令：nosuch"},
      {"", "nosuch", "不支持的指令：nosuch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.declaration) + c.cmd);
    const std::string request =
        Utf16Request(c.declaration, std::string(R"(UID="DEV1" seq="1" cmd=")") + c.cmd + "\"");
    const gateway::FramedRequest framed = Framed(request);
    // The framer recognises UTF-16 whatever the declaration says, even when there is none.
    ASSERT_TRUE(framed.utf16);
    const RequestOutcome out = core->Process(framed, "10.1.2.3");

    const std::string utf8 = Utf16AnswerText(out.bytes);
    EXPECT_NE(utf8.find("</orvanta>"), std::string::npos) << utf8;
    EXPECT_NE(utf8.find(c.expected), std::string::npos) << utf8;
    // ",U" + twice the characters of request and answer; no device name.
    const std::string answerUnits = std::to_string(out.bytes.size() - 4);
    // Under ",U" the whole request's size in bytes is logged, followed directly by a TAB because
    // DEV1 is not registered here.
    EXPECT_NE(out.requestLogLine.find(",10.1.2.3 ,U" + std::to_string(request.size()) + "\t"),
              std::string::npos)
        << out.requestLogLine;
    EXPECT_EQ(out.requestLogLine.substr(out.requestLogLine.size() - answerUnits.size() - 2),
              ",U" + answerUnits);
  }
}

TEST_F(GatewayCoreTest, Utf16ResumeOfAUtf8DeclaredAnswerKeepsItsText) {
  StartCore();
  ASSERT_GE(core->Registry().AddMobile("DEV1", "", 1), 0);
  const std::string first = Utf16AnswerText(
      core->Process(Framed(Utf16Request("", R"(UID="DEV1" cmd="nosuch")")), "10.1.2.3").bytes);
  ASSERT_NE(first.find("不支持的指令：nosuch"), std::string::npos) << first;

  const RequestOutcome resumed =
      core->Process(Framed(Utf16Request("", R"(UID="DEV1" cmd="rest" rest="5")")), "10.1.2.3");
  // The answer starts with ASCII "<?xml", so rest="5" drops five characters, which matches
  // dropping five bytes of the UTF-8 text.
  EXPECT_EQ(Utf16AnswerText(resumed.bytes), first.substr(5));
}

}  // namespace
}  // namespace orvanta::waiterhub::service

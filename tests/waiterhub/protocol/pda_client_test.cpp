/*
 * Drives the request handler end to end. ParserXml takes a request string, decodes the command
 * word (scrambled Base64 for some devices) and dispatches it through the command table to a
 * handler. The handler either answers at once or writes a T-file and waits. The tests play the
 * other side by feeding R-file lines with SetRFileLines and calling ReturnXml, which runs the
 * handler again now that an answer is pending. Each fixture builds a fresh registry and client
 * over a temporary folder, and the tests check the answer text, its encoding, the log text and the
 * error answer format.
 */
#include "waiterhub/protocol/pda_client.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/files.h"
#include "support/gbk.h"
#include "support/temp_folder.h"
#include "text/base64.h"
#include "text/codec.h"
#include "text/gbk_width.h"
#include "waiterhub/protocol/answer_document.h"
#include "waiterhub/protocol/command_context.h"
#include "waiterhub/registry/mobile_mgr.h"

namespace orvanta::waiterhub::protocol {

using registry::TMobileMgr;
using settings::GatewaySettings;

namespace {

using testing::G;

// A UID of exactly forty characters puts a device in the scrambling group even when its dev is
// plain pda; the 39- and 41-character cases do not scramble.
const std::string kUid40 = "0123456789abcdef0123456789abcdef01234567";

// Builds a request the way a device sends it: a declaration with the given encoding name, a blank
// line, then the root element carrying the attributes and a data element wrapping the fields.
std::string Request(const std::string& attrs, const std::string& data,
                    const std::string& encoding = "UTF-8") {
  return "<?xml version=\"1.0\" encoding=\"" + encoding + "\" ?>\r\n\r\n<orvanta " + attrs +
         "><data>" + data + "</data></orvanta>";
}

class PdaClientTest : public ::testing::Test {
 protected:
  testing::TempFolder dir_;
  GatewaySettings settings_;
  std::unique_ptr<TMobileMgr> registry_;
  std::unique_ptr<TPDAClient> client_;
  pugi::xml_document answer_;

  void SetUp() override { Start(); }

  // A request handler with one command of its own: `check` answers at once with the device's UID
  // (the real commands are tested with their handlers).
  void Start() {
    // The client is dropped before the registry it was built over is replaced, so no client
    // outlives the registry passed to it; calling Start again also picks up a scramble.key written
    // into the folder.
    client_.reset();
    // Account 0, so the registry file is wxlist0.dat in the temporary folder.
    registry_ = std::make_unique<TMobileMgr>(dir_.Path(), 0, platform::FixedClock({2024, 1, 2}));
    registry_->Load();
    client_ = std::make_unique<TPDAClient>(settings_, *registry_, dir_.Path());
    // Only check gets a handler here; the other words in the table stay without handlers and get
    // the unsupported answer.
    client_->Commands().Register(
        "check", [](CommandContext& ctx) { ctx.Answer().Add("uid", ctx.DeviceUid()); });
  }

  void AddDevice(const std::string& uid, int id, const std::string& name) {
    // AddMobile returns -1 on an empty UID or a name clash, so the assertion stops the test before
    // a bad index is used.
    int index = registry_->AddMobile(uid, "", id);
    ASSERT_GE(index, 0);
    // The name holds comma-separated parts, and the first part becomes the device's padid in
    // header lines.
    registry_->SetUidAndName(index, uid, name);
  }

  // The answer text parsed (GBK answers are converted for the parser).
  pugi::xml_node Answer() { return orvanta::testing::ParseAnswer(*client_, answer_); }

  // The error answer's describe text (GBK), empty when the answer is no error answer.
  std::string ErrorDescribe() {
    pugi::xml_node data = Answer().child("data");
    if (std::string_view(data.first_child().name()) != "error") return "<no error answer>";
    // Converted back to GBK so it compares directly with the G(...) literals used by the tests.
    return text::Utf8ToGbk(data.child("describe").text().get());
  }
};

TEST_F(PdaClientTest, AnswerTextHasTheDeclarationFormAndNoIndentation) {
  // CHECK is lower-cased before lookup because this device does not scramble, so it reaches the
  // check handler.
  ASSERT_TRUE(client_->ParserXml(Request(R"(UID="PDA1" cmd="CHECK" dev="pda")", "")));
  const std::string text = client_->AnswerText();
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>", 0), 0u) << text;
  EXPECT_NE(client_->IndentedAnswer().find("   <data>"), std::string::npos)
      << client_->IndentedAnswer();
  // AnswerText is the unindented form sent to the device, yet each element still starts on its own
  // line.
  EXPECT_EQ(text.find("   <"), std::string::npos) << text;
  EXPECT_NE(text.find("\n<data>"), std::string::npos) << text;
  EXPECT_STREQ(Answer().attribute("cmd").value(), "CHECK");  // the word as received
}

struct WordCase {
  const char* name;
  std::string dev;
  std::string uid;
  std::string cmd;  // plain; scrambled for devices of the scrambling group
  std::string decoded;
  bool scrambling;
};

class CommandWordTest : public PdaClientTest, public ::testing::WithParamInterface<WordCase> {};

TEST_P(CommandWordTest, DecodesTheCommandWord) {
  const WordCase& c = GetParam();
  bool loginReached = false;
  client_->Commands().Register("login", [&](CommandContext& ctx) {
    loginReached = true;
    ctx.Answer();
  });
  // For scrambling devices, the wire word is Base64 of the word scrambled with the device's UID as
  // the key.
  const std::string cmd = c.scrambling ? text::EncodeBase64(Scramble(c.cmd, c.uid)) : c.cmd;
  ASSERT_TRUE(client_->ParserXml(
      Request("UID=\"" + c.uid + "\" cmd=\"" + cmd + "\" dev=\"" + c.dev + "\"", "")));
  EXPECT_EQ(client_->Scrambling(), c.scrambling);
  EXPECT_EQ(client_->ReceivedCommandWord(), cmd);
  // Plain words are lower-cased (Login becomes login), but scrambled words are taken as decoded,
  // so the iPad's Login stays as it is and finds no handler.
  EXPECT_EQ(client_->CommandWord(), c.decoded);
  EXPECT_EQ(loginReached, c.decoded == "login");
  if (!loginReached) {
    // Any decoded word other than login has no handler here, so it gets the unsupported-command
    // message with that word appended.
    EXPECT_EQ(ErrorDescribe(), G("不支持的指令：") + c.decoded);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandWordTest,
    ::testing::Values(WordCase{"OrdinaryLowerCased", "pda", "PDA1", "Login", "login", false},
                      WordCase{"Uid39NotScrambling", "pda", kUid40.substr(0, 39), "LOGIN", "login",
                               false},
                      WordCase{"Uid41NotScrambling", "pda", kUid40 + "8", "Login", "login", false},
                      WordCase{"Uid40Scrambling", "pda", kUid40, "login", "login", true},
                      WordCase{"IpadTakenAsDecoded", "ipad", "IPAD1", "Login", "Login", true},
                      WordCase{"Iphone", "iphone", "P2", "login", "login", true},
                      WordCase{"Ipadhd", "ipadhd", "P3", "login", "login", true},
                      WordCase{"Ipadwait", "ipadwait", "P4", "login", "login", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PdaClientTest, ScrambledWordThatIsNotBase64IsAnsweredAsUnknown) {
  // !check is not Base64, so nothing is decoded and the error names the word as received.
  ASSERT_TRUE(client_->ParserXml(Request(R"(UID="IPAD1" cmd="!check" dev="ipad")", "")));
  EXPECT_EQ(ErrorDescribe(), G("不支持的指令：!check"));
}

TEST_F(PdaClientTest, UnknownAndUnhandledWordsGetTheUnsupportedAnswer) {
  // nosuch is not in the table, while opendesk is but has no handler; both get the same answer.
  for (const std::string word : {"nosuch", "opendesk"}) {
    ASSERT_TRUE(client_->ParserXml(Request("UID=\"PDA1\" cmd=\"" + word + "\" dev=\"pda\"", "")));
    const std::string message = G("不支持的指令：") + word;
    // For this answer the log is the message itself, without the command word appended as it is
    // for handler failures.
    EXPECT_EQ(client_->LogText(), message);
    pugi::xml_node root = Answer();
    EXPECT_STREQ(root.attribute("cmd").value(), "ack");
    EXPECT_STREQ(root.attribute("ack").value(), "0");
    std::vector<std::pair<std::string, std::string>> fields;
    for (pugi::xml_node f : root.child("data").children()) {
      fields.emplace_back(f.name(), text::Utf8ToGbk(f.text().get()));
    }
    // The unsupported answer is an ack answer whose data fields come in this fixed order, with
    // successful 0 and an empty code.
    const std::vector<std::pair<std::string, std::string>> expected = {{"error", "errorflag"},
                                                                       {"ackcommand", word},
                                                                       {"successful", "0"},
                                                                       {"code", ""},
                                                                       {"describe", message}};
    EXPECT_EQ(fields, expected);
  }
}

// A tiny stand-in for the table-opening command: KT round trip.
void OpenDesk(CommandContext& ctx) {
  // First call: there is no returned text yet, so the handler either fails at once or writes the
  // T-file that ParserXml then reports as pending.
  if (!ctx.HasAnswer()) {
    // Positions count from 1: Child(2) is the second data element, <g> in the RFileTest request,
    // and its Field(1) is <t>, giving 12.
    const std::string table = ctx.Request().Child(2).Field(1);
    if (table.empty()) return ctx.Fail(G("没有台号"));
    // The header line is the code padded to five characters followed by the device's padid, giving
    // "KT   0012" for the device named 0012,5,u1.
    ctx.BeginTFile("KT");
    ctx.AddLine(text::FitWidth(table, 5));
    ctx.SetLog(G("开台") + table);
    return;
  }
  // Second call: the returned text is there, and the answer gets deskid only when one of the
  // success words is found.
  if (auto answer = ctx.SucceedOnWords({G("成功"), G("正常")})) answer->Add("deskid", "12");
}

struct RFileCase {
  const char* name;
  std::vector<std::string> rpad;
  std::string describe;  // empty: success expected
  std::string log;
};

class RFileTest : public PdaClientTest, public ::testing::WithParamInterface<RFileCase> {};

TEST_P(RFileTest, ChecksTheCodeAndDispatches) {
  const RFileCase& c = GetParam();
  AddDevice("PDA1", 12, "0012,5,u1");
  client_->Commands().Register("opendesk", OpenDesk);
  // ParserXml returns false here because the handler wrote a T-file, so the answer waits for the
  // returned file.
  ASSERT_FALSE(client_->ParserXml(
      Request(R"(UID="PDA1" cmd="opendesk" dev="pda")", "<a>w</a><g><t>12</t><n>4</n></g>")));
  // FitWidth pads the table number to five characters, so "12" becomes "12   ".
  EXPECT_EQ(client_->TFileLines(), (std::vector<std::string>{"KT   0012", "12   "}));
  EXPECT_EQ(client_->ExpectedCode(), "KT");
  client_->SetRFileLines(c.rpad);
  // ReturnXml checks the R-file's first line against the expected code and then runs the handler's
  // second branch.
  client_->ReturnXml();
  if (c.describe.empty()) {
    EXPECT_STREQ(Answer().child("data").child_value("deskid"), "12");
    EXPECT_STREQ(Answer().attribute("cmd").value(), "opendesk");
  } else {
    EXPECT_EQ(ErrorDescribe(), c.describe);
  }
  // Success logs hold the R-file lines after the code, joined with nothing between them. Error
  // logs are the describe text followed by the command word, except for an empty R-file.
  EXPECT_EQ(client_->LogText(), c.log);
}

// The code line is compared without case, so kt matches KT. A refresh line in place of the code is
// also accepted, and a different code gives an error naming both the received and the expected
// code.
INSTANTIATE_TEST_SUITE_P(
    Cases, RFileTest,
    ::testing::Values(
        RFileCase{"ExpectedCode", {"KT   0012", G("开台成功"), "x"}, "", G("开台成功") + "x"},
        RFileCase{"CodeWithoutCase", {"kt", G("正常")}, "", G("正常")},
        RFileCase{"RefreshIsAccepted", {G("刷新"), G("成功")}, "", G("成功")},
        RFileCase{"OtherCode",
                  {"DC   0012", G("成功")},
                  G("R1.txt返回指令错误：DC KT"),
                  G("R1.txt返回指令错误：DC KT") + "opendesk"},
        RFileCase{"Empty", {}, G("R1.txt没有内容"), G("R1.txt没有内容")},
        RFileCase{
            "Refused", {"KT", G("桌台已占用")}, G("桌台已占用"), G("桌台已占用") + "opendesk"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PdaClientTest, HandlerCanAnswerAtOnceInItsFirstCall) {
  client_->Commands().Register("opendesk", OpenDesk);
  // With no data fields the table number is empty, so the handler fails in its first call and
  // ParserXml reports an immediate answer with no T-file.
  ASSERT_TRUE(client_->ParserXml(Request(R"(UID="PDA1" cmd="opendesk" dev="pda")", "")));
  EXPECT_TRUE(client_->TFileLines().empty());
  EXPECT_EQ(ErrorDescribe(), G("没有台号"));
  EXPECT_EQ(client_->LogText(), G("没有台号") + "opendesk");
}

TEST_F(PdaClientTest, HandlerThatNeitherAnswersNorWritesATFileIsAFault) {
  client_->Commands().Register("call", [](CommandContext&) {});
  // A handler must either answer or start a T-file in its first call; doing neither makes
  // ParserXml throw logic_error.
  EXPECT_THROW(client_->ParserXml(Request(R"(UID="PDA1" cmd="call" dev="pda")", "")),
               std::logic_error);
}

TEST_F(PdaClientTest, ReturnedCodeOfAnotherCommandWithoutExpectation) {
  // A handler that does not name its code: the R-file's code picks the handler.
  client_->Commands().Register(CommandSpec{"probe", {"PB"}, [](CommandContext& ctx) {
                                             // AddLine without BeginTFile writes a line but sets
                                             // no expected code, so the R-file's own code chooses
                                             // which handler gets the answer.
                                             if (!ctx.HasAnswer()) return ctx.AddLine("PB");
                                             ctx.Answer().Add("probe", "1");
                                           }});
  client_->Commands().Register("opendesk", OpenDesk);
  ASSERT_FALSE(client_->ParserXml(Request(R"(UID="PDA1" cmd="probe" dev="pda")", "")));
  client_->SetRFileLines({"HT", G("成功")});
  client_->ReturnXml();
  // No registered word owns HT, so the unsupported message names the code.
  EXPECT_EQ(ErrorDescribe(), G("不支持的指令：HT"));
  client_->SetRFileLines({"KT", G("成功")});
  client_->ReturnXml();
  // KT belongs to opendesk, whose handler runs its second branch and answers with deskid 12.
  EXPECT_STREQ(Answer().child("data").child_value("deskid"), "12");
}

TEST_F(PdaClientTest, MessageAndWholeTextPatterns) {
  client_->Commands().Register("call", [](CommandContext& ctx) {
    if (!ctx.HasAnswer()) {
      ctx.BeginTFile("HJ");
      ctx.SetLog(G("服务呼叫"));
      return;
    }
    // AnswerWithMessage turns the returned message into an error answer. The describe is the first
    // line after the code, and the log appends it to the text set with SetLog.
    ctx.AnswerWithMessage();
  });
  client_->Commands().Register("cleardesk", [](CommandContext& ctx) {
    if (!ctx.HasAnswer()) return ctx.BeginTFile("TKT");
    // WholeText searches every line after the code, so the success word counts even though it is
    // on the third line.
    if (auto a = ctx.SucceedOnWords({G("成功"), G("完成")}, WordScope::WholeText)) {
      a->Add("waiterid", "w");
    }
  });
  ASSERT_FALSE(client_->ParserXml(Request(R"(UID="PDA1" cmd="call" dev="pda")", "")));
  client_->SetRFileLines({"HJ", G("已通知服务员"), "x"});
  client_->ReturnXml();
  EXPECT_EQ(ErrorDescribe(), G("已通知服务员"));
  EXPECT_EQ(client_->LogText(), G("服务呼叫已通知服务员"));

  ASSERT_FALSE(client_->ParserXml(Request(R"(UID="PDA1" cmd="cleardesk" dev="pda")", "")));
  client_->SetRFileLines({"TKT", "ok", G("清台完成")});
  client_->ReturnXml();
  EXPECT_STREQ(Answer().child("data").child_value("waiterid"), "w");
  EXPECT_EQ(client_->LogText(), "ok" + G("清台完成"));
}

TEST_F(PdaClientTest, ErrorAnswersReplaceFieldsAndCutTheDescribeText) {
  const std::string message60 = std::string(40, 'a') + std::string(20, 'b');
  client_->Commands().Register("divide", [&](CommandContext& ctx) {
    ctx.Answer().Add("field", "dropped");
    // Fail replaces the answer built so far, so the field added above is dropped.
    ctx.Fail(message60);
  });
  ASSERT_TRUE(client_->ParserXml(Request(R"(UID="PDA1" cmd="divide" dev="pda")", "")));
  // The 60-character describe is broken with a space after its 40th character, while the log keeps
  // the message unbroken.
  EXPECT_EQ(ErrorDescribe(), std::string(40, 'a') + " " + std::string(20, 'b'));
  EXPECT_FALSE(Answer().child("data").child("field"));
  EXPECT_EQ(client_->LogText(), message60 + "divide");
}

TEST_F(PdaClientTest, ErrorAnswerWithACode) {
  for (int code : {0, 7}) {
    // Registering the same word again replaces the handler from the previous loop pass.
    client_->Commands().Register("getfile",
                                 [code](CommandContext& ctx) { ctx.FailWithCode(code); });
    ASSERT_TRUE(client_->ParserXml(Request(R"(UID="PDA1" cmd="getfile" dev="pda")", "")));
    pugi::xml_node data = Answer().child("data");
    EXPECT_STREQ(data.child_value("error"), "errorflag");
    // Code 0 still produces the error element but marks the answer successful; any other code
    // marks it failed.
    EXPECT_STREQ(data.child_value("successful"), code ? "0" : "1");
    EXPECT_EQ(std::string(data.child_value("code")), std::to_string(code));
    // The describe is a fixed message whatever the code. It is compared here as parsed UTF-8,
    // while the log holds it in GBK.
    EXPECT_STREQ(data.child_value("describe"), "操作异常，请检查后重试！");
    EXPECT_EQ(client_->LogText(), G("操作异常，请检查后重试！") + "getfile");
  }
}

TEST_F(PdaClientTest, QueryAnswerToAScramblingDeviceIsScrambledUnlessAnError) {
  client_->Commands().Register("query", [](CommandContext& ctx) {
    if (ctx.Named("fail") == "1") return ctx.Fail(G("查询失败"));
    ctx.Answer().Add("row").Set("name", G("红烧鱼"));
  });
  const std::string uid = "IPAD1";
  const std::string cmd = text::EncodeBase64(Scramble("query", uid));
  const std::string attrs = "UID=\"" + uid + "\" cmd=\"" + cmd + "\" dev=\"ipad\"";

  ASSERT_TRUE(client_->ParserXml(Request(attrs, "<fail>0</fail>", "GBK")));
  // A scrambling device gets a UTF-8 answer even though the request declared GBK.
  EXPECT_EQ(client_->AnswerEncoding(), "UTF-8");
  const std::string text = client_->AnswerText();
  const std::string end = "</orvanta>";
  ASSERT_GT(text.size(), end.size());
  // The scrambled answer ends with a plain closing root tag; everything before that tag is Base64
  // of the scrambled answer XML.
  ASSERT_EQ(text.substr(text.size() - end.size()), end);
  std::optional<std::string> plain =
      client_->UnscrambleBase64(std::string_view(text).substr(0, text.size() - end.size()), uid);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>", 0), 0u) << *plain;
  EXPECT_NE(plain->find("name=\"红烧鱼\""), std::string::npos) << *plain;
  // The answer's cmd attribute repeats the word as received, still scrambled.
  EXPECT_NE(plain->find("cmd=\"" + cmd + "\""), std::string::npos) << *plain;

  ASSERT_TRUE(client_->ParserXml(Request(attrs, "<fail>1</fail>", "GBK")));
  // Error answers are sent unscrambled, so the text starts with the plain declaration.
  EXPECT_EQ(client_->AnswerText().rfind("<?xml", 0), 0u);
  EXPECT_EQ(ErrorDescribe(), G("查询失败"));
}

struct EncodingCase {
  const char* name;
  std::string request;
  std::string answerEncoding;
  bool gbkAnswer;
};

class RequestEncodingTest : public PdaClientTest,
                            public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(RequestEncodingTest, FieldsAreGbkAndTheAnswerFollowsTheRequest) {
  const EncodingCase& c = GetParam();
  std::string seen;
  client_->Commands().Register("divide", [&](CommandContext& ctx) {
    // Field(1) is GBK whatever encoding the request used, so handlers always see GBK text.
    seen = ctx.Field(1);
    ctx.Answer().Add("echo", seen);
  });
  ASSERT_TRUE(client_->ParserXml(c.request));
  EXPECT_EQ(seen, G("红烧鱼"));
  EXPECT_EQ(client_->AnswerEncoding(), c.answerEncoding);
  const std::string text = client_->AnswerText();
  // The answer declares the request's encoding name with its original spelling, so gb2312 stays
  // lower-case.
  EXPECT_NE(text.find("encoding=\"" + c.answerEncoding + "\" ?>"), std::string::npos) << text;
  const std::string echo = "<echo>" + (c.gbkAnswer ? G("红烧鱼") : "红烧鱼") + "</echo>";
  EXPECT_NE(text.find(echo), std::string::npos) << text;
}

const std::string kDivideAttrs = R"(UID="PDA1" cmd="divide" dev="pda")";

// The last case puts GBK bytes under a UTF-8 declaration; they are read as GBK, and the answer is
// then GBK as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequestEncodingTest,
    ::testing::Values(
        EncodingCase{"Utf8", Request(kDivideAttrs, "<n>红烧鱼</n>"), "UTF-8", false},
        EncodingCase{"Gbk", Request(kDivideAttrs, G("<n>红烧鱼</n>"), "GBK"), "GBK", true},
        EncodingCase{"Gb2312", Request(kDivideAttrs, G("<n>红烧鱼</n>"), "gb2312"), "gb2312", true},
        EncodingCase{"GbkUnderUtf8Declaration", Request(kDivideAttrs, G("<n>红烧鱼</n>")), "GBK",
                     true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PdaClientTest, MalformedRequestsThrowAndTheNextRequestStillWorks) {
  // The cases are: an empty string, a declaration alone, an unclosed root, a mismatched end tag,
  // an unclosed data element, text with no XML, and a request whose data alone is
  // kMaxParsedRequestBytes long, which pushes the whole request past the parse limit.
  const std::string cases[] = {
      "",
      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>",
      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><orvanta UID=\"a\"",
      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><orvanta></orvant>",
      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><orvanta><data></orvanta>",
      "plain text",
      Request(R"(cmd="check")", std::string(kMaxParsedRequestBytes, 'x')),
  };
  for (const std::string& request : cases) {
    EXPECT_THROW(client_->ParserXml(request), EBadRequestXml) << request.substr(0, 80);
  }
  // A request that threw leaves the client usable for the next one.
  EXPECT_TRUE(client_->ParserXml(Request(R"(UID="PDA1" cmd="check" dev="pda")", "")));
}

TEST_F(PdaClientTest, RequestFieldsByPositionNameAndList) {
  std::vector<std::string> seen;
  client_->Commands().Register("movecaip", [&](CommandContext& ctx) {
    // Field(9) is past the data children and gives an empty string, as does Named for an element
    // that is not there.
    seen = {ctx.Field(1),   ctx.Field(3),   ctx.Field(9), ctx.Request().Child(2).Field(2),
            ctx.Named("c"), ctx.Named("zz")};
    // Items(5) lists the children of the fifth data element, <list>; Items(4) on the empty <x/>
    // gives none.
    for (const RequestNode& item : ctx.Items(5)) seen.push_back(item.Attr("gds"));
    seen.push_back(std::to_string(ctx.Items(4).size()));
    ctx.Answer();
  });
  ASSERT_TRUE(client_->ParserXml(
      Request(R"(UID="PDA1" cmd="movecaip" dev="pda")",
              G("<a>1</a><b><t>T12</t><g>桌</g></b><c>3</c><x/>"
                "<list><item uid=\"1\" gds=\"A\"/><item uid=\"2\" gds=\"菜\"/></list>"),
              "GBK")));
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "3", "", G("桌"), "3", "", "A", G("菜"), "0"}));
}

TEST_F(PdaClientTest, PadidAndHeaderTailFromTheRegistry) {
  AddDevice("PDA1", 12, "0012,5,u1,pw");
  AddDevice("PDA2", 7, "ABCDEF");
  struct Case {
    std::string uid;
    std::string lantype;  // empty: no attribute
    std::string padid;
    std::string tail;
  };
  // padid is the first part of the registry name. With no lantype, or with -1, the tail is the
  // padid. With any other value here, the tail is the padid fitted to four characters, then three
  // spaces and 1. So ABCDEF gives "ABCD   1", and an unknown UID gives seven spaces and 1.
  const Case cases[] = {
      {"PDA1", "", "0012", "0012"},
      {"PDA1", "-1", "0012", "0012"},
      {"PDA1", "0", "0012", "0012   1"},
      {"PDA1", "2", "0012", "0012   1"},
      {"PDA2", "1", "ABCDEF", "ABCD   1"},
      {"GHOST", "1", "", "       1"},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    std::string attrs = "UID=\"" + c.uid + "\" cmd=\"check\" dev=\"pda\"";
    if (!c.lantype.empty()) attrs += " lantype=\"" + c.lantype + "\"";
    ASSERT_TRUE(client_->ParserXml(Request(attrs, "")));
    EXPECT_EQ(client_->DeviceName(), c.padid) << c.uid << c.lantype;
    EXPECT_EQ(client_->HeaderTail(), c.tail) << c.uid << c.lantype;
    // HeaderLine pads the code to five characters (DL plus three spaces) and then adds the padid.
    EXPECT_EQ(client_->HeaderLine("DL"), "DL   " + c.padid);
    EXPECT_EQ(client_->HeaderLineWithTail("ZDCX"), "ZDCX " + c.tail);
  }
  // The requesting device is the registry's selection for the handlers.
  ASSERT_TRUE(client_->ParserXml(Request(R"(UID="PDA1" cmd="check" dev="pda")", "")));
  // The desk part of 0012,5,u1,pw is 5, read through the registry's selection made by the request.
  EXPECT_EQ(registry_->GetDeskID(), "5");
}

TEST_F(PdaClientTest, ScrambleKeyFileReplacesTheTableOrIsReported) {
  ScrambleTable custom{};
  custom.fill(0x11);
  // A file holding a full table replaces the built-in one on the next Start.
  dir_.Write("scramble.key", std::string(custom.begin(), custom.end()));
  Start();
  EXPECT_TRUE(client_->ScrambleTableFromFile());
  EXPECT_EQ(client_->Scramble("abc", "k"), Scramble("abc", "k", custom));
  const std::string cmd = text::EncodeBase64(Scramble("check", kUid40, custom));
  // The device type x does not scramble by itself; the 40-character UID makes the word scrambled,
  // and it decodes with the file's table.
  ASSERT_TRUE(
      client_->ParserXml(Request("UID=\"" + kUid40 + "\" cmd=\"" + cmd + "\" dev=\"x\"", "")));
  EXPECT_EQ(client_->CommandWord(), "check");

  // A two-byte file is not a valid table, so the client keeps the built-in table and reports the
  // reason through ScrambleKeyLoaded.
  dir_.Write("scramble.key", "12");
  Start();
  EXPECT_FALSE(client_->ScrambleTableFromFile());
  EXPECT_FALSE(client_->ScrambleKeyLoaded());
  EXPECT_NE(client_->ScrambleKeyLoaded().Reason(), "");
  EXPECT_EQ(client_->Scramble("abc", "k"), Scramble("abc", "k"));
}

}  // namespace
}  // namespace orvanta::waiterhub::protocol

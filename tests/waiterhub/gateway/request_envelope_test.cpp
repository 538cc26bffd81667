/*
 * Checks what the gateway makes of one framed request before handling it. AnalyseRequest reads the
 * envelope and reports the action (process, close without answer, or resume a stored answer), the
 * address to log, any forwarder's address from a comment, whether to close after answering, the
 * UID, the resume count and the text with a declaration put in front when it lacks one.
 * ResumeAnswer drops the characters a device already holds from a remembered answer. ResumeLogText
 * builds the log text of a resume.
 */
#include "waiterhub/gateway/request_envelope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/gbk.h"
#include "waiterhub/gateway/answer_bytes.h"

namespace orvanta::waiterhub::gateway {
namespace {

using testing::G;

// The socket's own peer address: it is reported unless a well-formed address comment names
// another.
constexpr std::string_view kPeer = "192.168.1.20";

struct EnvelopeCase {
  const char* name;
  std::string request;
  bool oldVersion;
  RequestAction action;
  std::string address;
  std::string commentAddress;
  bool closeAfterAnswer;
  std::optional<std::string> uid;
  std::size_t resumeCharacters;
};

TEST(AnalyseRequest, DecidesWhatToDoWithTheRequest) {
  const std::string decl = R"(<?xml version="1.0" encoding="GBK"?>)";
  // In these cases cmd="disconnect" counts only in double quotes, while dnt is read in either
  // quote style. Attribute-like text inside a field is ignored. An address comment that holds a
  // line break or has no end falls back to the peer address. A rest count that is no number
  // resumes from 0. A rest command without a UID goes to the handler as an ordinary request.
  const std::vector<EnvelopeCase> cases = {
      {"plain request", decl + R"(<orvanta UID="U1" cmd="login"><data/></orvanta>)", false,
       RequestAction::kProcess, "192.168.1.20", "", false, "U1", 0},
      {"forwarder's address comment",
       decl + "<!--IP:10.0.0.7--><orvanta UID=\"U1\" cmd=\"login\"/>", false,
       RequestAction::kProcess, "10.0.0.7", "10.0.0.7", false, "U1", 0},
      {"comment that is no address", decl + "<!--IP:x\r\nfake line--><orvanta cmd=\"login\"/>",
       false, RequestAction::kProcess, "192.168.1.20", "", false, std::nullopt, 0},
      {"comment without its end", decl + "<!--IP:10.0.0.7<orvanta cmd=\"login\"/>", false,
       RequestAction::kProcess, "192.168.1.20", "", false, std::nullopt, 0},
      {"disconnect", decl + R"(<orvanta UID="U1" cmd="disconnect"/>)", false,
       RequestAction::kCloseWithoutAnswer, "192.168.1.20", "", false, "U1", 0},
      {"disconnect in single quotes is an ordinary command",
       decl + R"(<orvanta UID="U1" cmd='disconnect'/>)", false, RequestAction::kProcess,
       "192.168.1.20", "", false, "U1", 0},
      {"dnt double-quoted", decl + R"(<orvanta UID="U1" cmd="check" dnt="1"/>)", false,
       RequestAction::kProcess, "192.168.1.20", "", true, "U1", 0},
      {"dnt single-quoted", decl + R"(<orvanta UID="U1" cmd="check" dnt='1'/>)", false,
       RequestAction::kProcess, "192.168.1.20", "", true, "U1", 0},
      {"dnt 0 keeps the connection", decl + R"(<orvanta UID="U1" cmd="check" dnt="0"/>)", false,
       RequestAction::kProcess, "192.168.1.20", "", false, "U1", 0},
      {"dnt written in a field is text, not the attribute",
       decl +
           R"(<orvanta UID="U1" cmd="adddish"><data><memo>dnt="1" cmd="disconnect"</memo></data></orvanta>)",
       false, RequestAction::kProcess, "192.168.1.20", "", false, "U1", 0},
      {"resume", decl + R"(<orvanta UID="U1" cmd="rest" rest="10"/>)", false,
       RequestAction::kResume, "192.168.1.20", "", false, "U1", 10},
      {"resume with a count that is no number",
       decl + R"(<orvanta UID="U1" cmd="rest" rest="1x"/>)", false, RequestAction::kResume,
       "192.168.1.20", "", false, "U1", 0},
      {"resume without a UID goes to the handler", decl + R"(<orvanta cmd="rest" rest="10"/>)",
       false, RequestAction::kProcess, "192.168.1.20", "", false, std::nullopt, 0},
      {"no declaration, new framing", R"(<orvanta UID="U2" cmd="check"/>)", false,
       RequestAction::kProcess, "192.168.1.20", "", false, "U2", 0},
      {"no declaration, old framing", R"(<orvanta UID="U2" cmd="check"/>)", true,
       RequestAction::kProcess, "192.168.1.20", "", false, "U2", 0},
  };
  for (const EnvelopeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The third argument picks the old framing; in this table it leaves every decision the same
    // and changes only the text checked below.
    const RequestEnvelope e = AnalyseRequest(c.request, kPeer, c.oldVersion);
    EXPECT_EQ(e.action, c.action);
    EXPECT_EQ(e.address, c.address);
    EXPECT_EQ(e.commentAddress, c.commentAddress);
    EXPECT_EQ(e.closeAfterAnswer, c.closeAfterAnswer);
    EXPECT_EQ(e.uid, c.uid);
    EXPECT_EQ(e.resumeCharacters, c.resumeCharacters);
  }
}

TEST(AnalyseRequest, PutsTheDeclarationInFrontOfRequestsWithoutOne) {
  const std::string bare = R"(<orvanta UID="U2" cmd="check"/>)";
  // Without a declaration the new framing prepends a UTF-8 declaration and a blank line. The old
  // framing prepends a GBK declaration, a blank line and an address comment carrying the peer
  // address. A request with any declaration of its own is left untouched.
  EXPECT_EQ(AnalyseRequest(bare, kPeer, false).text,
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n\r\n" + bare);
  EXPECT_EQ(AnalyseRequest(bare, kPeer, true).text,
            "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n\r\n<!--IP:192.168.1.20-->" + bare);
  const std::string declared = "<?xml version=\"1.0\"?>" + bare;
  EXPECT_EQ(AnalyseRequest(declared, kPeer, true).text, declared);
}

struct ResumeCase {
  const char* name;
  std::string remembered;
  std::size_t characters;
  std::string expected;
};

TEST(ResumeAnswer, DropsTheCharactersTheDeviceAlreadyHas) {
  const std::string gbkDecl = R"(<?xml version="1.0" encoding="GBK"?>)";     // 36 characters
  const std::string utf8Decl = R"(<?xml version="1.0" encoding="UTF-8"?>)";  // 38 characters
  // Characters are counted in the encoding the answer declares, so a double-byte GBK character and
  // a three-byte UTF-8 character each count once. 36 + 2 skips the declaration and two of the
  // three characters, leaving the third and "x". A count past the end, or an empty remembered
  // answer, gives an empty string.
  const std::vector<ResumeCase> cases = {
      {"ASCII", "0123456789abcdef", 10, "abcdef"},
      {"nothing to skip", "abc", 0, "abc"},
      {"double-byte characters count once", gbkDecl + G("红烧肉") + "x", 36 + 2, G("肉") + "x"},
      {"UTF-8 answer counts UTF-8 characters", utf8Decl + "红烧肉x", 38 + 2, "肉x"},
      {"past the end", "abc", 10, ""},
      {"nothing remembered", "", 10, ""},
  };
  for (const ResumeCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ResumeAnswer(c.remembered, c.characters), c.expected);
  }
}

TEST(ResumeAnswer, UnknownUidWritesNothing) {
  // The registry gives no answer for an unknown UID; nothing goes on the wire.
  EXPECT_EQ(AnswerBytes(ResumeAnswer("", 10), AnswerKind::kText, false), "");
  EXPECT_EQ(AnswerBytes(ResumeAnswer("", 10), AnswerKind::kText, true), "");
}

TEST(ResumeLogText, NamesTheUidAndTheCount) {
  // The UID comes first, then a fixed marker, then the count.
  EXPECT_EQ(ResumeLogText("U1", 10), "U1" + G(",续传,") + "10");
  // CR and LF in the UID each become one space, so the log text stays on one line.
  EXPECT_EQ(ResumeLogText("U\r\n1", 0), "U  1" + G(",续传,") + "0");
}

}  // namespace
}  // namespace orvanta::waiterhub::gateway

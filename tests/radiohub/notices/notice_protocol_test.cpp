/*
 * Tests NoticeSession, which turns a stream of SENDER<TAB>TEXT lines into notices with one reply
 * per line, and NoticeHandset, which reads a handset number from a notice text. Feed takes chunks
 * that may split a line anywhere, and each call returns the replies, the accepted notices and
 * whether to close; the test adds these up across calls. A malformed line gets an ERR reply while
 * the session goes on, but bytes that are not UTF-8 text, control bytes or an overlong line end
 * the connection, and later input is ignored.
 */
#include "radiohub/notices/notice_protocol.h"

#include <gtest/gtest.h>

namespace orvanta::radiohub::notices {
namespace {

// A sender of 33 bytes is already too long, a text of only blanks counts as empty, and 600 bytes
// with no line end are refused before any newline arrives.
TEST(NoticeProtocol, EveryLineIsAnsweredAndBadBytesEndTheConnection) {
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    std::string reply;
    std::vector<std::string> texts;  // accepted notices' texts
    bool close;
  } cases[] = {
      {"one notice",
       {"kitchen\t203 call the kitchen\n"},
       "OK\r\n",
       {"203 call the kitchen"},
       false},
      {"CR LF and two lines split anyhow",
       {"a\t20", "1 x\r\nb\t", "202 y\r\n"},
       "OK\r\nOK\r\n",
       {"201 x", "202 y"},
       false},
      {"UTF-8", {"前台\t205 加水\n"}, "OK\r\n", {"205 加水"}, false},
      {"no sender", {"203 call\n"}, "ERR no sender: SENDER<TAB>TEXT\r\n", {}, false},
      {"empty text", {"desk\t  \n"}, "ERR empty text\r\n", {}, false},
      {"sender too long",
       {std::string(33, 's') + "\t201 x\n"},
       "ERR sender too long\r\n",
       {},
       false},
      {"control bytes", {std::string("desk\t201 \x01x\n", 12)}, "ERR not text\r\n", {}, true},
      {"GBK is not UTF-8", {"desk\t201 \xBC\xD3\xCB\xAE\n"}, "ERR not text\r\n", {}, true},
      {"a zero byte before the line ends",
       {std::string("desk\t2\0", 7)},
       "ERR not text\r\n",
       {},
       true},
      {"too long", {"desk\t" + std::string(600, 'x')}, "ERR line too long\r\n", {}, true},
      {"nothing after a refusal", {"desk\t\x02\n", "desk\t201 x\n"}, "ERR not text\r\n", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NoticeSession session;
    std::string reply;
    std::vector<std::string> texts;
    bool close = false;
    for (const std::string& chunk : c.chunks) {
      // Replies and notices from each Feed are appended, and close is OR-ed so a later chunk
      // cannot clear a close set earlier.
      NoticeSession::Output out = session.Feed(chunk);
      reply += out.reply;
      for (const Notice& n : out.notices) texts.push_back(n.text);
      close = close || out.close;
    }
    EXPECT_EQ(reply, c.reply);
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(close, c.close);
  }
}

// Every line keeps its own answer: the notices within the connection's share each get their OK,
// a line refused on the way its ERR, and only the notice past the share ends the connection.
TEST(NoticeProtocol, PastTheConnectionsShareEachLineIsStillAnsweredOnItsOwn) {
  // The 3 caps the notices this session accepts; admit is asked about each notice, and a non-empty
  // string it returns becomes that line's ERR text.
  NoticeSession session(3);
  int asked = 0;
  const auto admit = [&](const Notice&) -> std::string {
    return ++asked == 2 ? "too many notices from this address" : "";
  };
  // Trace: 1 is taken, 2 is refused by admit, the line without a tab is refused by parsing, 3 and
  // 4 are taken, bringing the count to 3, and 5 passes the share and closes. If refused lines used
  // up the share, 4 would be refused instead.
  const NoticeSession::Output out =
      session.Feed("a\t201 1\na\t201 2\nno tab\na\t201 3\na\t201 4\na\t201 5\n", admit);
  EXPECT_EQ(out.reply,
            "OK\r\nERR too many notices from this address\r\nERR no sender: SENDER<TAB>TEXT\r\n"
            "OK\r\nOK\r\nERR too many notices on one connection\r\n");
  ASSERT_EQ(out.notices.size(), 3u);
  EXPECT_EQ(out.notices.back().text, "201 4");
  EXPECT_TRUE(out.close);
}

// Leading digits give the number only when none of the first three characters is a non-digit, so
// "2031" gives 203 and "20" gives 20, while "20x", " 203" and "" give 0.
TEST(NoticeProtocol, TheHandsetIsTheTextsFirstThreeCharacters) {
  struct Case {
    const char* text;
    int handset;
  } cases[] = {{"203 call", 203}, {"203", 203}, {"2031", 203}, {"20", 20},
               {"abc", 0},        {"20x", 0},   {" 203", 0},   {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(NoticeHandset(c.text), c.handset) << c.text;
}

}  // namespace
}  // namespace orvanta::radiohub::notices

#include "device_connection.h"

#include <gtest/gtest.h>

#include <string>

#include "support/gbk.h"
#include "text/codec.h"

namespace orvanta::devclient {
namespace {

using orvanta::testing::G;

// What the gateway writes: the answer text (which ends with a line break of its own), then CR LF.
const std::string kAnswer =
    "<?xml version=\"1.0\" encoding=\"GBK\" ?>\n<orvanta ack=\"0\" cmd=\"check\">\n<data>\n"
    "<describe>" +
    G("操作成功") + "</describe>\n</data>\n</orvanta>\n";
const std::string kOnWire = kAnswer + "\r\n";

std::string U(std::string_view utf8) { return text::Utf8ToUtf16Le(utf8); }
const std::string kZeroCrLf("\0\0\r\n", 4);

struct LengthCase {
  const char* name;
  std::string buffer;
  bool utf16;
  std::size_t expected;
};

TEST(AnswerLength, FindsWhereTheFirstAnswerEnds) {
  const std::string inner = "<orvanta>\r\n<data/>\r\n</orvanta>";
  const std::string second = "<?xml version=\"1.0\"?><orvanta cmd=\"x\"></orvanta>\r\n";
  const std::string utf16Answer =
      U("<?xml version=\"1.0\" encoding=\"UTF-16\" ?>\n<orvanta>"
        "<describe>不支持的指令</describe></orvanta>\n");
  const LengthCase cases[] = {
      {"empty", "", false, 0},
      {"partial end tag", kOnWire.substr(0, kAnswer.find("</orvanta>") + 5), false, 0},
      {"end tag without the CR LF", kAnswer, false, 0},
      {"end tag with CR only", kAnswer + "\r", false, 0},
      {"complete", kOnWire, false, kOnWire.size()},
      {"without a line break of its own", "<orvanta></orvanta>\r\n", false, 21},
      {"two answers in one buffer", kOnWire + second, false, kOnWire.size()},
      {"the next answer partly there", kOnWire + second.substr(0, 10), false, kOnWire.size()},
      // A CR LF inside the answer, before its end tag, does not end it.
      {"line break inside", inner + "\r\n", false, inner.size() + 2},
      {"UTF-16 complete", utf16Answer + kZeroCrLf, true, utf16Answer.size() + 4},
      {"UTF-16 without the final LF", utf16Answer + kZeroCrLf.substr(0, 3), true, 0},
      {"UTF-16 end tag not yet there", utf16Answer.substr(0, utf16Answer.size() - 6), true, 0},
      {"UTF-16 two answers", utf16Answer + kZeroCrLf + utf16Answer + kZeroCrLf, true,
       utf16Answer.size() + 4},
      // Looked for as single bytes, a UTF-16 stream holds no "</orvanta>".
      {"UTF-16 read as single bytes", utf16Answer + kZeroCrLf, false, 0},
  };
  for (const LengthCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AnswerLength(c.buffer, c.utf16), c.expected);
  }
}

TEST(AnswerLength, Utf16EndTagMustStartOnAUnitBoundary) {
  // The end tag's bytes at an odd offset straddle two characters: no answer ends there.
  const std::string straddling = std::string(1, '\0') + U("</orvanta>") + "\r\n";
  ASSERT_EQ(straddling.find(U("</orvanta>")), 1u);
  EXPECT_EQ(AnswerLength(straddling, true), 0u);

  // One more byte puts a real end tag on an even offset after it.
  const std::string real = straddling + std::string(1, '\0') + U("</orvanta>") + kZeroCrLf;
  ASSERT_EQ((straddling.size() + 1) % 2, 0u);
  EXPECT_EQ(AnswerLength(real, true), real.size());
}

TEST(AnswerLength, ConsumingAnswersOneByOneLeavesNothingBehind) {
  std::string stream;
  for (int i = 0; i < 3; ++i) stream += kOnWire;
  int answers = 0;
  while (std::size_t n = AnswerLength(stream, false)) {
    EXPECT_EQ(stream.substr(0, n), kOnWire);
    stream.erase(0, n);
    ++answers;
  }
  EXPECT_EQ(answers, 3);
  EXPECT_TRUE(stream.empty());
}

TEST(AnswerForDisplay, ConvertsByWhatTheAnswerIs) {
  EXPECT_EQ(AnswerForDisplay(kOnWire, false), text::GbkToUtf8(kAnswer) + "\r\n");
  const std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><d>操作成功</d>\r\n";
  EXPECT_EQ(AnswerForDisplay(utf8, false), utf8);
  EXPECT_EQ(AnswerForDisplay(U("<d>操作成功</d>") + kZeroCrLf, true), "<d>操作成功</d>\n");
}

}  // namespace
}  // namespace orvanta::devclient

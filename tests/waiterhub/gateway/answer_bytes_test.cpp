/*
 * Checks how a prepared answer becomes the bytes written to a device and the length that gets
 * logged. Text answers arrive as GBK and gain CRLF. When the request came in UTF-16, they are
 * converted to UTF-16LE and followed by two zero bytes before the CRLF. Binary answers pass
 * through untouched, and an empty answer writes nothing at all.
 */
#include "waiterhub/gateway/answer_bytes.h"

#include <gtest/gtest.h>

#include "support/gbk.h"
#include "text/codec.h"

namespace orvanta::waiterhub::gateway {
namespace {

using testing::G;

TEST(AnswerBytes, TextAnswersEndWithALineEnd) {
  EXPECT_EQ(AnswerBytes(G("<a>成功</a>"), AnswerKind::kText, false), G("<a>成功</a>") + "\r\n");
}

TEST(AnswerBytes, Utf16RequestsGetUtf16LeThenTwoZeroBytesThenCrLf) {
  const std::string bytes = AnswerBytes(G("<a>成功</a>"), AnswerKind::kText, true);
  const std::string expected = text::Utf8ToUtf16Le("<a>成功</a>") + std::string(2, '\0') + "\r\n";
  EXPECT_EQ(bytes, expected);
  // The logged length counts only the answer text. "<a>成功</a>" is 7 ASCII characters plus 2
  // Chinese ones, giving 9 UTF-16 units (18 bytes) or 7 + 2×2 = 11 GBK bytes. The zeros and CRLF
  // are never counted.
  EXPECT_EQ(LoggedAnswerLength(G("<a>成功</a>"), AnswerKind::kText, true), 18u);
  EXPECT_EQ(LoggedAnswerLength(G("<a>成功</a>"), AnswerKind::kText, false), 11u);
}

TEST(AnswerBytes, BinaryAnswersAreWrittenAsTheyAre) {
  // Contains CR, LF and NUL bytes, so the string length is given explicitly. Neither the UTF-16
  // flag nor a line end touches it.
  const std::string file("\x89PNG\r\n\0\0\x1A", 9);
  EXPECT_EQ(AnswerBytes(file, AnswerKind::kBinary, false), file);
  EXPECT_EQ(AnswerBytes(file, AnswerKind::kBinary, true), file);
  EXPECT_EQ(LoggedAnswerLength(file, AnswerKind::kBinary, true), 9u);
}

// No CRLF or zero bytes are added to an empty answer of either kind.
TEST(AnswerBytes, EmptyAnswersWriteNothing) {
  EXPECT_EQ(AnswerBytes("", AnswerKind::kText, false), "");
  EXPECT_EQ(AnswerBytes("", AnswerKind::kText, true), "");
  EXPECT_EQ(AnswerBytes("", AnswerKind::kBinary, false), "");
}

}  // namespace
}  // namespace orvanta::waiterhub::gateway

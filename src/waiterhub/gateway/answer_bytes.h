#pragma once
// The bytes written back to a device for one answer.
#include <cstddef>
#include <string>
#include <string_view>

namespace orvanta::waiterhub::gateway {

enum class AnswerKind {
  kText,    // the handler's answer text (GBK, or the bytes its declaration names)
  kBinary,  // a file download, written as it is
};

// Text: the answer followed by CR LF; for a UTF-16 request the GBK text converted to UTF-16LE,
// then two zero bytes, then CR LF. Binary: the bytes unchanged. An empty answer writes nothing.
std::string AnswerBytes(std::string_view answer, AnswerKind kind, bool utf16Request);

// The answer length the daily log shows: bytes of the text or the download, or for a UTF-16
// request twice the characters of the converted text.
std::size_t LoggedAnswerLength(std::string_view answer, AnswerKind kind, bool utf16Request);

}  // namespace orvanta::waiterhub::gateway

/*
 * Frames one answer for the socket: downloads pass through, text gets CR LF, and a UTF-16 request
 * gets the converted text, two zero bytes, then CR LF.
 */
#include "waiterhub/gateway/answer_bytes.h"

#include "text/codec.h"

namespace orvanta::waiterhub::gateway {

std::string AnswerBytes(std::string_view answer, AnswerKind kind, bool utf16Request) {
  // An empty answer gives no bytes, not even CR LF.
  if (answer.empty()) return {};
  if (kind == AnswerKind::kBinary) return std::string(answer);
  if (!utf16Request) return std::string(answer) + "\r\n";
  std::string bytes = text::GbkToUtf16Le(answer);
  bytes.append(2, '\0');
  bytes += "\r\n";
  return bytes;
}

std::size_t LoggedAnswerLength(std::string_view answer, AnswerKind kind, bool utf16Request) {
  if (kind == AnswerKind::kText && utf16Request) return text::GbkToUtf16Le(answer).size();
  return answer.size();
}

}  // namespace orvanta::waiterhub::gateway

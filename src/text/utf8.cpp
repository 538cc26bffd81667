/*
 * Classifies and walks UTF-8 bytes: Utf8SequenceAt decodes one sequence from its lead byte and
 * checks it, and IsValidUtf8 chains it over the whole text, while the cut and count helpers only
 * test for continuation bytes and so step over malformed text without failing.
 */
#include "text/utf8.h"

namespace orvanta::text {

std::size_t Utf8LeadLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

std::size_t Utf8SequenceAt(std::string_view text, std::size_t at, Utf8Check check) {
  if (at >= text.size()) return 0;
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return 1;
  std::size_t length;
  char32_t smallest;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, smallest = 0x10000;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  // Keeps the payload bits of the lead: for a 3-byte lead 0x7F >> 3 is 0x0F, so lead E4
  // contributes 4.
  char32_t value = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const char c = text[at + k];
    if (!IsUtf8Continuation(c)) return 0;
    value = value << 6 | (static_cast<unsigned char>(c) & 0x3F);
  }
  // With kShapeOnly this is skipped, so an overlong E0 80 80 or a surrogate ED A0 80 still counts
  // as length 3.
  if (check == Utf8Check::kStrict &&
      (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))) {
    return 0;
  }
  return length;
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = Utf8SequenceAt(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::size_t Utf8CharEnd(std::string_view text, std::size_t at) {
  if (at >= text.size()) return text.size();
  ++at;
  while (at < text.size() && IsUtf8Continuation(text[at])) ++at;
  return at;
}

std::size_t Utf8CutSize(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text.size();
  std::size_t cut = maxBytes;
  while (cut > 0 && IsUtf8Continuation(text[cut])) --cut;
  return cut;
}

std::size_t Utf8PrefixSize(std::string_view text, std::size_t chars) {
  std::size_t at = 0;
  for (std::size_t n = 0; n < chars && at < text.size(); ++n) at = Utf8CharEnd(text, at);
  return at;
}

std::size_t Utf8SuffixStart(std::string_view text, std::size_t chars) {
  std::size_t at = text.size();
  std::size_t count = 0;
  while (at > 0 && count < chars) {
    // Only lead bytes are counted, so the loop stops on the first byte of the chars-th character
    // from the end.
    --at;
    if (!IsUtf8Continuation(text[at])) ++count;
  }
  return at;
}

}  // namespace orvanta::text

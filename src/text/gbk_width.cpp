/*
 * Byte-level helpers for fixed-width GBK records. They cut and pad by byte width without splitting
 * a double-byte character, and they split, trim and read 1-based columns. They also parse numbers
 * leniently and fold ASCII case while leaving double-byte characters alone.
 */
#include "text/gbk_width.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "text/gbk_char.h"

namespace orvanta::text {

// start and count are 1-based byte positions, and a start below 1 counts as 1.
std::string CopyWhole(std::string_view text, int start, int count) {
  if (start < 1) start = 1;
  if (count <= 0 || static_cast<std::size_t>(start) > text.size()) return {};
  const std::size_t first = static_cast<std::size_t>(start) - 1;
  const std::size_t last = std::min(text.size(), first + static_cast<std::size_t>(count));
  if (first == 0 && last == text.size()) return std::string(text);
  // Character boundaries are only known from the start of the text: the copy runs from the first
  // boundary at or after `first` to the last one at or before `last`.
  std::size_t at = 0;
  while (at < first) at += GbkCharLength(text, at);
  const std::size_t from = at;
  std::size_t to = at;
  // Example: "A" followed by a double-byte character, with start 2 and count 1. from is 1, and the
  // character ends at 3, which is past last (2), so the copy is empty.
  while (at < last) {
    at += GbkCharLength(text, at);
    if (at <= last) to = at;
  }
  return std::string(text.substr(from, to - from));
}

std::string FitWidth(std::string_view text, char fill, int width) {
  if (width <= 0) return {};
  const int length = static_cast<int>(text.size());
  if (length > width) {
    // The cut is at most one byte short, because a character has at most two bytes, so one fill
    // byte brings it to exactly width. For two double-byte characters at width 3, the result is
    // the first character plus one fill byte.
    std::string cut = CopyWhole(text, 1, width);
    if (static_cast<int>(cut.size()) < width) cut.push_back(fill);
    return cut;
  }
  std::string out(text);
  out.append(width - length, fill);
  return out;
}

// Text longer than width is returned whole, not cut.
std::string PadLeft(std::string_view text, char fill, int width) {
  std::string out;
  const int length = static_cast<int>(text.size());
  if (length < width) out.assign(width - length, fill);
  out.append(text);
  return out;
}

std::vector<std::string> SplitText(std::string_view text, std::string_view separator,
                                   bool keepEmpty) {
  std::vector<std::string> pieces;
  if (separator.empty()) {
    if (!text.empty() || keepEmpty) pieces.emplace_back(text);
    return pieces;
  }
  // The loop stops once the text is used up, so a trailing separator adds no empty last piece even
  // with keepEmpty: "a,," gives "a" and "".
  while (!text.empty()) {
    std::size_t at = text.find(separator);
    std::string_view piece = text.substr(0, at);
    if (!piece.empty() || keepEmpty) pieces.emplace_back(piece);
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + separator.size());
  }
  return pieces;
}

namespace {
// Every byte up to 0x20 is blank, control bytes included. GBK bytes lie above 0x7F and are never
// trimmed.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
}  // namespace

std::string_view TrimLeft(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  return text.substr(i);
}

std::string_view TrimRight(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && IsBlank(text[n - 1])) --n;
  return text.substr(0, n);
}

std::string_view Trim(std::string_view text) { return TrimRight(TrimLeft(text)); }

std::string_view RawColumn(std::string_view line, int first, int width) {
  // substr clamps a width that runs past the end to the rest of the line.
  if (first < 1 || width <= 0 || static_cast<std::size_t>(first) > line.size()) return {};
  return line.substr(first - 1, width);
}

std::string_view ColumnToEnd(std::string_view line, int first, int maxWidth) {
  return RawColumn(line, first, maxWidth);
}

double FloatDef(std::string_view text, double fallback) {
  std::string_view t = Trim(text);
  if (t.empty()) return fallback;
  // from_chars accepts no leading '+', so it is removed here. Infinities and NaN also give the
  // fallback.
  if (t.front() == '+') t.remove_prefix(1);
  double value = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(value)) return fallback;
  return value;
}

int IntDef(std::string_view text, int fallback) {
  std::string_view t = Trim(text);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  int value = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // Out-of-range values also give the fallback, through the error code of from_chars.
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return fallback;
  return value;
}

namespace {
template <typename Fold>
std::string FoldSingleBytes(std::string_view text, Fold fold) {
  std::string out(text);
  for (std::size_t at = 0; at < out.size();) {
    const std::size_t length = GbkCharLength(out, at);
    // Only single-byte characters are folded, so an ASCII-range trail byte, such as 0x41 after
    // 0x81, stays as it is.
    if (length == 1) out[at] = fold(out[at]);
    at += length;
  }
  return out;
}
}  // namespace

std::string ToLowerAscii(std::string_view text) {
  return FoldSingleBytes(text, [](char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; });
}

std::string ToUpperAscii(std::string_view text) {
  return FoldSingleBytes(text, [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; });
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ToLowerAscii(a) == ToLowerAscii(b);
}

}  // namespace orvanta::text

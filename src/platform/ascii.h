#pragma once
// ASCII letter case, as Windows folds file, section and key names. GBK text has no other letters
// with case, so folding ASCII letters is all a case-blind comparison needs here.
#include <string_view>

namespace orvanta::platform {

constexpr char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

constexpr bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace orvanta::platform

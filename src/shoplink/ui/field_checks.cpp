/*
 * Checks a typed field before it is stored: GBK-representable text, a code whose GBK width fits,
 * and an optional bounded integer. Each returns a UTF-8 message quoting the label and value, or
 * nullopt.
 */
#include "shoplink/ui/field_checks.h"

#include <charconv>

#include "text/codec.h"

namespace orvanta::shoplink::ui {

namespace {

std::string Quoted(std::string_view label, std::string_view value) {
  return std::string(label) + "“" + std::string(value) + "”";
}

// Trims only spaces and tabs, so " 12\t" becomes "12" and an all-blank value becomes empty.
std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::optional<std::string> CheckGbkText(std::string_view label, std::string_view value) {
  const std::string bad = text::FirstCharNotInGbk(value);
  if (bad.empty()) return std::nullopt;
  return Quoted(label, value) + "中的字符“" + bad +
         "”无法用GBK保存（前台系统读不到），请换用其他字符";
}

std::optional<std::string> CheckCode(std::string_view label, std::string_view value, int maxBytes) {
  if (auto problem = CheckGbkText(label, value)) return problem;
  // Width is counted in GBK bytes: with maxBytes 4, "中文" (4 bytes) passes and "中文a" (5) fails.
  if (text::Utf8ToGbk(value).size() > static_cast<std::size_t>(maxBytes)) {
    return Quoted(label, value) + "太长：导出文件中只有" + std::to_string(maxBytes) +
           "个字节（一个汉字占两个）";
  }
  return std::nullopt;
}

std::optional<std::string> CheckWholeNumber(std::string_view label, std::string_view value, int min,
                                            int max, std::optional<int>& parsed) {
  // Reset first, so any failure or empty value leaves `parsed` as nullopt.
  parsed.reset();
  const std::string_view digits = Trimmed(value);
  if (digits.empty()) return std::nullopt;
  int number = 0;
  // from_chars must consume every character: "12a" stops at 'a' and "+5" is refused at '+', so
  // both are rejected.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc() || end != digits.data() + digits.size() || number < min ||
      number > max) {
    return Quoted(label, value) + "不是" + std::to_string(min) + "到" + std::to_string(max) +
           "之间的整数";
  }
  parsed = number;
  return std::nullopt;
}

}  // namespace orvanta::shoplink::ui

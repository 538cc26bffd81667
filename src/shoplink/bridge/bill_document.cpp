#include "shoplink/bridge/bill_document.h"

#include <nlohmann/json.hpp>

#include "shoplink/bridge/gbk_fields.h"
#include "shoplink/bridge/order_lines.h"
#include "text/codec.h"
#include "text/gbk_char.h"
#include "text/gbk_width.h"

namespace orvanta::shoplink::bridge {

namespace {

// The 1-based byte position of `needle` in GBK `text`, found only where a character starts and
// at or after the 1-based position `from`; 0 when it is not there. A byte-wise search would find
// a marker's bytes across two neighbouring characters.
int FindGbk(std::string_view text, std::string_view needle, int from = 1) {
  // Stepping by GbkCharLength keeps at on character starts: after a one-byte character and then a
  // two-byte one, the positions tried are 0, 1 and 3.
  for (std::size_t at = 0; at < text.size(); at += text::GbkCharLength(text, at)) {
    // substr stops at the text's end, so a needle that runs past it never matches.
    if (static_cast<int>(at) + 1 >= from && text.substr(at, needle.size()) == needle) {
      return static_cast<int>(at) + 1;
    }
  }
  return 0;
}

bool AnyLineHas(const std::vector<std::string>& lines, std::string_view needle) {
  for (const std::string& line : lines) {
    if (FindGbk(line, needle) > 0) return true;
  }
  return false;
}

// The trimmed copy of `count` bytes from the 1-based `start`, whole characters only.
std::string Copy(std::string_view text, int start, int count) {
  return std::string(text::Trim(text::CopyWhole(text, start, count)));
}

// A count larger than any line, so Copy takes the rest of the line.
constexpr int kToEnd = 1 << 30;

}  // namespace

// Only the first 8 bytes are read. In "2.5份", '2', '.' and '5' form the quantity and the bytes of
// 份 the unit. Bytes before the first digit are dropped, and after the unit starts, digits join the
// unit.
QuantityAndUnit SplitQuantityAndUnit(std::string_view rest) {
  QuantityAndUnit split;
  for (char c : text::CopyWhole(rest, 1, 8)) {
    const bool numeric = (c >= '0' && c <= '9') || c == '.' || c == '-';
    // Digits until the unit begins; from the first other character after them, the unit.
    if (split.unit.empty() && numeric) {
      split.quantity += c;
    } else if (!split.unit.empty() || !split.quantity.empty()) {
      split.unit += c;
    }
  }
  split.unit = Copy(split.unit, 1, 4);
  return split;
}

std::string GetBillFromZdcx(const TO2Pay& pay, const std::vector<std::string>& rpad,
                            const catalogue::TProductList& menu) {
  const std::string summary = rpad.size() > 1 ? rpad[1] : std::string();
  const std::string marker = Gbk("⊙");
  const auto summaryHas = [&](std::string_view word) { return FindGbk(summary, Gbk(word)) > 0; };
  const auto answerHas = [&](std::string_view word) { return AnyLineHas(rpad, Gbk(word)); };
  if (summaryHas("错误") || summaryHas("锁定") || answerHas("失败") || answerHas("错误") ||
      summaryHas("空台") || summaryHas("未开台") || answerHas("没有开台") ||
      (!summaryHas("合计") && !AnyLineHas(rpad, marker))) {
    return {};
  }

  nlohmann::ordered_json bill = nlohmann::ordered_json::array();
  for (std::size_t i = 2; i < rpad.size(); ++i) {
    const std::string_view line = rpad[i];
    // s is the first blank's 1-based position. Capped at 21, it keeps the name to at most 20
    // bytes.
    int s = FindGbk(line, " ");
    if (s == 0) continue;
    if (s > 21) s = 21;
    const int m = FindGbk(line, marker, s);
    // With the blank at 5 and the marker at 30, s becomes 21, so the name is bytes 1–20 with its
    // inner blank kept.
    if (m >= 28 && s <= 20) s = 21;
    const std::string name = Copy(line, 1, s - 1);
    const std::string rest = Copy(line, s, kToEnd);
    QuantityAndUnit split = SplitQuantityAndUnit(rest);
    // A line without a price marker counts only when its name is on the menu. With a marker but a
    // unit under 2 bytes, fixed columns are used instead: rest bytes 1–4 are the quantity and 5–8
    // the unit.
    if (m == 0) {
      if (menu.IndexofName(name) < 0) continue;
    } else if (split.unit.size() < 2) {
      split.quantity = Copy(rest, 1, 4);
      split.unit = Copy(rest, 5, 4);
    }
    const int p = FindGbk(rest, marker);
    // The price is the 9 bytes starting 4 bytes after the marker's first byte; without a marker
    // the price is empty and the amount stays the default Currency.
    const std::string price = p > 0 ? Copy(rest, p + 4, 9) : std::string();
    const text::Currency amount = price.empty() ? text::Currency()
                                                : Times(text::Currency::ParseOr(price, {}),
                                                        text::FloatDef(split.quantity, 0));
    bill.push_back({{"qty", text::GbkToUtf8(split.quantity)},
                    {"name", text::GbkToUtf8(name)},
                    {"amt", amount.ToString()},
                    {"price", text::GbkToUtf8(price)},
                    {"desc", text::GbkToUtf8(split.unit)}});
  }
  nlohmann::ordered_json document = {{"result", 1}, {"id", pay.Fdeskid}, {"bill", bill}};
  // Unindented and without ASCII escaping; the replace handler swaps invalid UTF-8 for U+FFFD
  // instead of letting dump throw.
  return document.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace orvanta::shoplink::bridge

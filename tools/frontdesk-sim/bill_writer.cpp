#include "bill_writer.h"

#include "text/codec.h"
#include "text/gbk_width.h"

namespace orvanta::frontdesk {
namespace {

using text::Currency;
using text::FitWidth;

std::string G(std::string_view utf8) { return text::Utf8ToGbk(utf8); }

// Free text in a dish line must not look like a flag or a marker to the readers, which search
// the line for them: the flag characters become blanks and a marker becomes "o". The flag
// characters are below 0x40, so they are never the second byte of a double-byte character.
std::string Plain(std::string_view gbk) {
  static const std::string marker = G("⊙");
  std::string out;
  out.reserve(gbk.size());
  for (std::size_t i = 0; i < gbk.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(gbk[i]);
    if (c >= 0x81 && i + 1 < gbk.size()) {
      if (gbk.compare(i, 2, marker) == 0) {
        out += 'o';
      } else {
        out.append(gbk, i, 2);
      }
      ++i;
      continue;
    }
    const bool flag = c == '*' || c == '#' || c == '%' || c == '!' || c == '$';
    out += flag || c < 0x20 ? ' ' : static_cast<char>(c);
  }
  return out;
}

// The two flag bytes: the flags in order of importance, as many as fit.
std::string Flags(const std::vector<std::string>& flags) {
  std::string out;
  for (const std::string& flag : flags) {
    if (flag.empty() || out.size() + flag.size() > 2) continue;
    out += flag;
  }
  return FitWidth(out, 2);
}

// Quantity right-aligned in 4 bytes and the unit in the next 4; a quantity too long for its
// column runs into the unit's.
std::string QuantityAndUnit(Currency quantity, const std::string& unit) {
  const std::string number = quantity.ToString();
  if (number.size() <= 4) return text::PadLeft(number, ' ', 4) + FitWidth(Plain(unit), 4);
  return FitWidth(number + Plain(unit), 8);
}

struct Part {
  Currency quantity;
  std::vector<std::string> flags;
  std::string price;
};

std::string DishLine(const ConsumptionLine& line, const Part& part) {
  std::string tastes = line.tastes;
  if (line.extraCharge > Currency()) {
    tastes += (tastes.empty() ? "" : " ") + G("加价") + line.extraCharge.ToString();
  }
  const std::string user = line.waiter.empty() ? line.device : line.waiter;
  std::string out = FitWidth(Plain(line.name), 20) + QuantityAndUnit(part.quantity, line.unit) +
                    G("⊙") + Flags(part.flags) + FitWidth(part.price, 9) +
                    FitWidth(Plain(user), 10) + FitWidth(line.time, 8) +
                    FitWidth(Plain(tastes), 40) + FitWidth(line.id, 8);
  if (line.weighed && !line.weightConfirmed) out += " " + G("约");
  return out;
}

}  // namespace

std::string BillHeadLine(const BillHead& head) {
  std::string out = G("桌台") + head.table + " " + G("合计") + head.total.ToString() + " " +
                    G("人数") + std::to_string(head.guests);
  if (head.received > Currency()) out += " " + G("实收") + head.received.ToString();
  if (!head.remark.empty()) out += " " + G("备注") + head.remark;
  return out;
}

std::vector<std::string> BillDishLines(const ConsumptionLine& line) {
  const std::string set = line.setId.empty() ? "" : "%";
  const std::string served = line.served ? "*" : "";
  std::string mode;
  if (line.hastened > 0) mode = "!";
  if (line.weighed && line.weightConfirmed) mode = "$";
  std::vector<Part> parts;
  const Currency toPay = line.Remaining() - line.free;
  if (toPay > Currency()) parts.push_back({toPay, {served, set, mode}, line.price.ToString()});
  if (line.free > Currency()) parts.push_back({line.free, {served, set, "!!"}, "0"});
  if (line.cancelled > Currency()) parts.push_back({line.cancelled, {"#", set}, ""});
  std::vector<std::string> out;
  out.reserve(parts.size());
  for (const Part& part : parts) out.push_back(DishLine(line, part));
  return out;
}

std::vector<std::string> WriteBill(const BillHead& head,
                                   const std::vector<ConsumptionLine>& lines) {
  std::vector<std::string> out = {BillHeadLine(head)};
  for (const ConsumptionLine& line : lines) {
    for (std::string& text : BillDishLines(line)) out.push_back(std::move(text));
  }
  return out;
}

}  // namespace orvanta::frontdesk

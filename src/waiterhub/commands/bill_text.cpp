#include "waiterhub/commands/bill_text.h"

#include <algorithm>
#include <cstdint>

#include "catalogue/product_lookup.h"
#include "text/currency.h"
#include "text/gbk_char.h"
#include "text/gbk_width.h"
#include "text/lines.h"
#include "waiterhub/commands/gbk_text.h"

namespace orvanta::waiterhub::commands {
namespace {

// The split point of a dish line (1-based) lies between these.
constexpr std::size_t kFirstSplit = 9;
constexpr std::size_t kLastSplit = 21;
// A marker beyond this position means the name took its whole field of 20 bytes.
constexpr std::size_t kMarkerBeyond = 27;
// Quantity and unit lie in the first bytes of the rest.
constexpr int kQuantityScan = 8;
constexpr int kUnitWidth = 4;

struct Words {
  std::string marker = Gbk("⊙");
  std::string weighed = Gbk("约");
  std::string error = Gbk("错误");
  std::string locked = Gbk("锁定");
  std::string failed = Gbk("失败");
  std::string empty = Gbk("空台");
  std::string notOpened = Gbk("未开台");
  std::string neverOpened = Gbk("没有开台");
  std::string noConsumption = Gbk("没有消费");
  std::string noDishes = Gbk("没有点菜");
  std::string total = Gbk("合计");
  std::string guests = Gbk("人数");
  std::string received = Gbk("实收");
  std::string remark = Gbk("备注");
  std::string wideColon = Gbk("：");
};
const Words& W() {
  static const Words words;
  return words;
}

// Where `phrase` starts at or after byte `from` (0-based), walking character by character so that
// a match never starts on the trail byte of a double-byte character.
std::size_t FindPhrase(std::string_view text, std::string_view phrase, std::size_t from = 0) {
  if (phrase.empty()) return std::string_view::npos;
  for (std::size_t at = 0; at < text.size(); at += text::GbkCharLength(text, at)) {
    if (text[at] == phrase[0] && at >= from && text.substr(at, phrase.size()) == phrase) return at;
  }
  return std::string_view::npos;
}

bool Holds(std::string_view text, std::string_view phrase) {
  return FindPhrase(text, phrase) != std::string_view::npos;
}

bool AnyLineHolds(std::span<const std::string> lines, std::string_view phrase) {
  return std::any_of(lines.begin(), lines.end(),
                     [phrase](const std::string& line) { return Holds(line, phrase); });
}

// Whole characters of a column of `text` (1-based first byte), trimmed.
std::string WholeColumn(std::string_view text, std::size_t first, int width) {
  if (first > text.size()) return {};
  return std::string(text::Trim(text::CopyWhole(text, static_cast<int>(first), width)));
}

bool IsNumberByte(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// The head's value after `keyword`: it starts right after the keyword's two characters (a colon
// written there is passed over); nullopt without the keyword.
std::optional<std::string_view> AfterKeyword(std::string_view head, std::string_view keyword) {
  const std::size_t at = FindPhrase(head, keyword);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view value = head.substr(at + keyword.size());
  if (value.starts_with(':')) value.remove_prefix(1);
  if (value.starts_with(W().wideColon)) value.remove_prefix(W().wideColon.size());
  return value;
}

// The number that starts the head's value after `keyword`; nullopt when there is none.
std::optional<std::string> NumberAfter(std::string_view head, std::string_view keyword) {
  std::optional<std::string_view> value = AfterKeyword(head, keyword);
  if (!value) return std::nullopt;
  std::string_view rest = text::TrimLeft(*value);
  std::size_t end = 0;
  while (end < rest.size() && IsNumberByte(rest[end])) ++end;
  const std::string_view number = rest.substr(0, end);
  if (!text::Currency::Parse(number)) return std::nullopt;
  return std::string(number);
}

std::string LinesAfterFirst(std::span<const std::string> lines) {
  std::string joined;
  for (std::size_t i = 1; i < lines.size(); ++i) joined += lines[i];
  return joined;
}

// A quantity as the device reads it: the bill's number, or "0" when it is none.
std::string QuantityText(std::string_view number) {
  return text::Currency::Parse(number) ? std::string(number) : std::string("0");
}

// Quantity and unit from the first bytes of the rest: what comes before the first digit, "-" or
// "." is passed over, the number runs to the first other byte, the unit is what follows
// (trimmed, at most 4 bytes).
std::pair<std::string, std::string> QuantityAndUnit(std::string_view rest) {
  const std::string head = text::CopyWhole(rest, 1, kQuantityScan);
  std::size_t at = 0;
  while (at < head.size() && !IsNumberByte(head[at])) at += text::GbkCharLength(head, at);
  std::size_t end = at;
  while (end < head.size() && IsNumberByte(head[end])) ++end;
  std::string unit(
      text::Trim(text::CopyWhole(text::Trim(std::string_view(head).substr(end)), 1, kUnitWidth)));
  return {head.substr(at, end - at), std::move(unit)};
}

// The split point of a dish line moved off the trail byte of a double-byte character: the
// character that straddles it stays with the name.
std::size_t OnCharacter(std::string_view line, std::size_t split) {
  const std::size_t index = split - 1;  // 0-based start of the rest
  std::size_t at = 0;
  while (at < index && at < line.size()) at += text::GbkCharLength(line, at);
  return at + 1;
}

// A dish line cut at its split point, before the dish is looked up.
struct LineParts {
  std::string name;
  std::string_view rest;
  std::size_t marker = 0;  // 1-based position of the marker in the rest; 0 without one
};

std::optional<LineParts> CutLine(std::string_view line) {
  const std::size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  std::size_t split = std::clamp(blank + 1, kFirstSplit, kLastSplit);
  std::size_t marker = FindPhrase(line, W().marker, split - 1);
  if (marker != std::string_view::npos && marker + 1 > kMarkerBeyond && split <= 20) {
    split = kLastSplit;
  }
  split = OnCharacter(line, split);
  if (marker != std::string_view::npos && marker + 1 < split) {
    // The marker straddled or preceded the moved split point: it belongs to the name.
    marker = FindPhrase(line, W().marker, split - 1);
  }
  LineParts parts;
  parts.name = text::Trim(text::CopyWhole(line, 1, static_cast<int>(split - 1)));
  parts.rest = split - 1 <= line.size() ? line.substr(split - 1) : std::string_view();
  if (marker != std::string_view::npos) parts.marker = marker - (split - 1) + 1;
  return parts;
}

void ReadMarkedFields(const LineParts& parts, BillRow& row) {
  const std::string_view rest = parts.rest;
  const std::size_t m = parts.marker;
  // The flags are the two bytes between the marker and the price: a "*" or "!" in the user or
  // the tastes is no flag. Flag bytes lie below 0x40, so no trail byte is taken for one.
  const std::string_view flags = text::RawColumn(rest, static_cast<int>(m + 2), 2);
  auto has = [flags](std::string_view mark) { return flags.find(mark) != std::string_view::npos; };
  if (has("#")) {
    row.stat = "4";
    row.voided = "1";
  } else {
    row.stat = has("*") ? "3" : "1";
  }
  if (has("%")) row.exp = "1";
  if (has("!!")) {
    row.fs = "4";
  } else if (has("!")) {
    row.fs = "1";
  } else if (has("$")) {
    row.fs = "7";
  }
  const std::string price = WholeColumn(rest, m + 4, 9);
  if (text::Currency::Parse(price)) row.prc = price;
  row.usr = WholeColumn(rest, m + 13, 10);
  row.time = WholeColumn(rest, m + 23, 8);
  row.kw += WholeColumn(rest, m + 31, 40);
  const std::string lineId = WholeColumn(rest, m + 71, 8);
  if (!lineId.empty()) row.id = lineId;
}

// total / quantity rounded half away from zero to four decimals.
std::string PriceOfTotal(text::Currency total, text::Currency quantity) {
  const __int128 numerator = static_cast<__int128>(total.Units()) * text::Currency::kScale;
  const __int128 denominator = quantity.Units();
  __int128 units = numerator / denominator;
  const __int128 remainder = numerator % denominator;
  if (remainder * 2 >= denominator) ++units;  // denominator > 0 here
  if (remainder < 0 && -remainder * 2 >= denominator) --units;
  constexpr __int128 kMost = INT64_MAX;
  units = std::clamp(units, -kMost, kMost);
  return text::Currency::FromUnits(static_cast<std::int64_t>(units)).ToString();
}

void ReadRows(std::span<const std::string> lines, const catalogue::TProductList& menu,
              std::string_view customDishId, BillReading& bill) {
  std::vector<LineParts> cut;
  for (std::size_t i = 2; i < lines.size(); ++i) {
    if (std::optional<LineParts> parts = CutLine(lines[i])) cut.push_back(std::move(*parts));
  }
  std::vector<std::string_view> names;
  names.reserve(cut.size());
  for (const LineParts& parts : cut) names.push_back(parts.name);
  // One pass over the menu finds every name of the bill.
  const catalogue::ProductLookup lookup(menu, {}, names);

  for (const LineParts& parts : cut) {
    const int index = lookup.IndexofName(parts.name);
    const catalogue::TProduct* dish = index >= 0 ? &menu[index] : nullptr;
    BillRow row;
    if (parts.marker == 0) {
      if (!dish) continue;
      auto [qty, unit] = QuantityAndUnit(parts.rest);
      row.qty = QuantityText(qty);
      row.dw = std::move(unit);
      row.stat = "2";
    } else {
      if (!dish) row.kw = parts.name;
      auto [qty, unit] = QuantityAndUnit(parts.rest);
      if (unit.size() < 2) {
        qty = WholeColumn(parts.rest, 1, 4);
        unit = WholeColumn(parts.rest, 5, 4);
      }
      row.qty = QuantityText(qty);
      row.dw = std::move(unit);
      ReadMarkedFields(parts, row);
    }
    const std::string code = dish ? std::string(dish->PID()) : std::string(customDishId);
    if (row.id.empty()) row.id = code;
    row.gds = code;
    if (Holds(parts.rest, W().weighed)) row.var = "1";
    bill.rows.push_back(std::move(row));
  }

  const bool anyPrice = std::any_of(bill.rows.begin(), bill.rows.end(),
                                    [](const BillRow& row) { return !row.prc.empty(); });
  if (anyPrice || bill.rows.empty()) return;
  BillRow& last = bill.rows.back();
  const text::Currency quantity = text::Currency::ParseOr(last.qty, text::Currency());
  if (quantity > text::Currency()) {
    last.prc = PriceOfTotal(text::Currency::ParseOr(bill.total, text::Currency()), quantity);
  }
}

}  // namespace

BillReading ReadBill(std::span<const std::string> lines, const catalogue::TProductList& menu,
                     std::string_view customDishId) {
  BillReading bill;
  const std::string head = lines.size() > 1 ? lines[1] : std::string();
  const Words& w = W();
  if (Holds(head, w.error) || Holds(head, w.locked) || AnyLineHolds(lines, w.failed)) {
    bill.kind = BillKind::Refused;
    bill.message = text::Trim(head).empty() ? LinesAfterFirst(lines) : head;
    return bill;
  }
  if (Holds(head, w.empty) || Holds(head, w.notOpened) || AnyLineHolds(lines, w.neverOpened)) {
    bill.kind = BillKind::EmptyTable;
    return bill;
  }
  if (AnyLineHolds(lines, w.error)) {
    bill.kind = BillKind::FrontDeskError;
    bill.message = LinesAfterFirst(lines);
    return bill;
  }
  if (!Holds(head, w.total) && !AnyLineHolds(lines, w.marker)) {
    const bool opened = AnyLineHolds(lines, w.noConsumption) || AnyLineHolds(lines, w.noDishes);
    bill.kind = opened ? BillKind::NoConsumption : BillKind::Message;
    bill.message = head;
    return bill;
  }
  bill.kind = BillKind::Bill;
  bill.total = NumberAfter(head, w.total).value_or("");
  if (std::optional<std::string_view> guests = AfterKeyword(head, w.guests)) {
    const std::string_view value = text::TrimLeft(*guests);
    const std::string_view number = value.substr(0, value.find(' '));
    if (text::Currency::Parse(number)) bill.guests = std::string(number);
  }
  bill.received = NumberAfter(head, w.received);
  if (std::optional<std::string_view> remark = AfterKeyword(head, w.remark)) {
    bill.remark = text::Trim(*remark);
  }
  ReadRows(lines, menu, customDishId, bill);
  return bill;
}

std::vector<SellOutLine> ReadSellOutLines(std::string_view fileBytes) {
  std::vector<SellOutLine> out;
  text::ForEachLine(fileBytes, [&out](std::string_view line) {
    if (text::Trim(line).empty()) return;
    out.push_back({WholeColumn(line, 1, 5), WholeColumn(line, 6, 20), WholeColumn(line, 26, 6)});
  });
  return out;
}

}  // namespace orvanta::waiterhub::commands

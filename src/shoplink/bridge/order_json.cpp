// Reading an order from the platform's do_get_order answer.
#include <memory>
#include <vector>

#include "catalogue/utf8.h"
#include "shoplink/bridge/o2_order.h"
#include "shoplink/bridge/order_lines.h"
#include "shoplink/bridge/platform_json.h"
#include "text/codec.h"

namespace orvanta::shoplink::bridge {

namespace {

using nlohmann::json;

text::Currency AddChecked(text::Currency total, text::Currency amount) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(total.Units(), amount.Units(), &sum)) {
    throw PlatformDataError("order total is out of range");
  }
  return text::Currency::FromUnits(sum);
}

// Reads the members of an order document (one with an "id") into `read` and `lines`; throws
// PlatformDataError naming what cannot be read.
void ReadOrder(const json& doc, const catalogue::TMenuList& menu,
               const catalogue::TZuotList& tables, TO2Order& read,
               std::vector<std::unique_ptr<catalogue::TProduct>>& lines) {
  constexpr std::string_view kWhat = "order";
  read.FOrderID = TextMember(doc, "id", kWhat);
  read.FUserid = read.FUserName = TextMember(doc, "cust", kWhat);
  read.FTel = TextMember(doc, "phone", kWhat);
  read.FAddress = TextMember(doc, "addr", kWhat);
  read.FType = IntMember(doc, "type", kWhat);
  read.FtableName = TextMember(doc, "table", kWhat);
  read.FRens = IntMember(doc, "pscount", kWhat);
  read.Fdiningtime = TextMember(doc, "time", kWhat);
  read.Fwaiterid = TextMember(doc, "cfmcode", kWhat);
  read.Fwaitername = TextMember(doc, "cfmuser", kWhat);
  read.FMemo = TextMember(doc, "memo", kWhat);
  read.Fstate = IntMember(doc, "state", kWhat);

  const int table = tables.IndexOfName(text::Utf8ToGbk(read.FtableName));
  if (table >= 0) {
    read.FtableId = catalogue::Utf8(tables[table].ID);
    read.FtableName = catalogue::Utf8(tables[table].Name);
  } else {
    read.FtableId = read.FtableName;
  }

  const auto list = doc.find("list");
  if (list != doc.end() && list->is_array()) {
    if (list->size() > static_cast<std::size_t>(kMaxOrderLines)) {
      throw PlatformDataError("order has " + std::to_string(list->size()) + " lines, more than " +
                              std::to_string(kMaxOrderLines));
    }
    lines.reserve(list->size());
    constexpr std::string_view kLine = "order line";
    for (const json& item : *list) {
      if (!item.is_object()) {
        throw PlatformDataError(std::string("order line is ") + item.type_name() +
                                ", not an object");
      }
      auto line = std::make_unique<catalogue::TProduct>();
      const std::string code = TextMember(item, "refid", kLine);
      const int dish = FindMenuDish(menu, code);
      if (dish >= 0) {
        CopyMenuDish(menu[dish], *line);
      } else {
        read.UnknownDishes.push_back(code);
      }
      // The line keeps the platform's code even when the menu's dish has a longer identifier:
      // the front desk's order command and the stored line name the dish by it.
      line->SetPID(code);
      line->SetName1(TextMember(item, "name", kLine));
      line->SetPrice(text::Currency::ParseOr(TextMember(item, "price", kLine), {}));
      line->EditDetails().Size = TextMember(item, "qty", kLine);
      line->SetUnits(TextMember(item, "unit", kLine));
      line->EditDetails().Container = TextMember(item, "memo", kLine);
      read.FTotal =
          AddChecked(read.FTotal, text::Currency::ParseOr(TextMember(item, "amt", kLine), {}));
      lines.push_back(std::move(line));
    }
  }
}

}  // namespace

bool TO2Order::PaserIWX(std::string_view answer, const catalogue::TMenuList& menu,
                        const catalogue::TZuotList& tables) {
  const json doc = ParseAnswer(answer);
  if (!doc.is_object() || !doc.contains("id")) return false;

  // Everything is read into a fresh order first, so that a broken answer changes nothing.
  TO2Order read;
  std::vector<std::unique_ptr<catalogue::TProduct>> lines;
  try {
    ReadOrder(doc, menu, tables, read, lines);
  } catch (const PlatformDataError& e) {
    throw UnreadableOrderError(e.what());
  }
  Adopt(read, lines);
  Uid = 0;
  return true;
}

}  // namespace orvanta::shoplink::bridge

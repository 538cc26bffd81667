// Feeds arbitrary bytes, as the lines of an R-file, to the bill reader and the sold-out list, and
// checks what a device would receive: whole GBK characters in every value, the state and flags
// from their small sets, quantities and prices that are numbers, values within their columns.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/menu_list.h"
#include "text/currency.h"
#include "text/gbk_width.h"
#include "text/lines.h"
#include "waiterhub/commands/bill_text.h"

using namespace orvanta;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// No double-byte character is cut: the value is made of whole characters.
void CheckWhole(std::string_view value) {
  Check(text::CopyWhole(value, 1, static_cast<int>(value.size())) == value);
}

bool IsNumber(std::string_view value) { return text::Currency::Parse(value).has_value(); }

catalogue::TMenuList& Menu() {
  static catalogue::TMenuList* menu = [] {
    auto* list = new catalogue::TMenuList(catalogue::Variant::Waiterhub);
    // Names in GBK: 宫保鸡丁, 鲈鱼, 米饭.
    const char* dishes[][2] = {{"02001", "\xB9\xAC\xB1\xA3\xBC\xA6\xB6\xA1"},
                               {"03001", "\xC2\xF6\xD3\xE3"},
                               {"05001", "\xC3\xD7\xB7\xB9"}};
    for (const auto& [code, name] : dishes) {
      catalogue::TProduct& dish = list->Add();
      dish.SetPID(code);
      dish.SetGdsCode(code);
      dish.SetName1(name);
    }
    list->CustCaipID = "99999";
    return list;
  }();
  return *menu;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = text::SplitLinesCopy(bytes);
  const waiterhub::commands::BillReading bill =
      waiterhub::commands::ReadBill(lines, Menu(), Menu().CustCaipID);

  if (bill.kind != waiterhub::commands::BillKind::Bill) Check(bill.rows.empty());
  Check(IsNumber(bill.guests));
  Check(bill.total.empty() || IsNumber(bill.total));
  Check(!bill.received || IsNumber(*bill.received));
  CheckWhole(bill.remark);
  for (const waiterhub::commands::BillRow& row : bill.rows) {
    Check(!row.id.empty() && !row.gds.empty());
    Check(row.stat == "1" || row.stat == "2" || row.stat == "3" || row.stat == "4");
    Check(row.voided.empty() || (row.voided == "1" && row.stat == "4"));
    Check(row.exp.empty() || row.exp == "1");
    Check(row.fs.empty() || row.fs == "1" || row.fs == "4" || row.fs == "7");
    Check(row.var.empty() || row.var == "1");
    Check(IsNumber(row.qty));
    Check(row.prc.empty() || IsNumber(row.prc));
    Check(row.dw.size() <= 4);
    Check(row.usr.size() <= 10 && row.time.size() <= 8);
    for (const std::string* value : {&row.id, &row.dw, &row.kw, &row.usr, &row.time}) {
      CheckWhole(*value);
    }
  }

  for (const waiterhub::commands::SellOutLine& line :
       waiterhub::commands::ReadSellOutLines(bytes)) {
    Check(line.code.size() <= 5 && line.name.size() <= 20 && line.qty.size() <= 6);
    CheckWhole(line.name);
  }
  return 0;
}

#pragma once
// The front desk's answer to a bill query (ZDCX), read without any I/O: the printable bill text
// in, the device's bill rows out. The lines are the R-file's: line 1 the code, line 2 the bill's
// head (or the front desk's status), then one line per dish. Text is GBK; positions are bytes,
// 1-based, and a double-byte character is never split.
//
// A dish line: the name, then from the split point on (the "rest") quantity and unit in the
// first 8 bytes, then for a line of the bill proper the marker "⊙" at position m of the rest,
// two bytes of flags, the price at m+4 (9), the user at m+13 (10), the time at m+23 (8), the
// tastes at m+31 (40) and the line id at m+71 (8).
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/product.h"

namespace orvanta::waiterhub::commands {

// One dish line as the device shows it (the attributes of a bill row); "" where there is none.
struct BillRow {
  std::string id;      // device code, or the line id when the line has one
  std::string gds;     // device code; the free-name dish's code for a dish the menu lacks
  std::string var;     // "1": weighed (the rest holds "约")
  std::string qty;     // a decimal; "0" when the bill's text is no number
  std::string dw;      // unit
  std::string stat;    // "2" without marker, "1" marked, "3" with "*", "4" with "#"
  std::string voided;  // "1" with "#"
  std::string exp;     // "1" with "%"
  std::string fs;      // "4" with "!!", else "1" with "!", else "7" with "$"
  std::string kw;      // the name of a dish the menu lacks, then the tastes
  std::string prc;     // price; see ReadBill for a bill without prices
  std::string time;
  std::string usr;
};

enum class BillKind {
  Refused,         // the front desk cannot give the bill (错误, 锁定, 失败): error answer
  EmptyTable,      // 空台, 未开台, 没有开台: state 1
  FrontDeskError,  // 错误 in a later line: error answer
  NoConsumption,   // 没有消费, 没有点菜: an opened table without dishes
  Message,         // neither a bill nor a known status: the front desk's line for the device
  Bill,
};

struct BillReading {
  BillKind kind = BillKind::Message;
  std::string message;  // Refused, FrontDeskError: the error text; Message: line 2
  // Bill:
  std::string guests = "0";             // after 人数, "0" when absent
  std::string total;                    // after 合计, "" when absent
  std::optional<std::string> received;  // after 实收
  std::string remark;                   // after 备注, trimmed
  std::vector<BillRow> rows;
};

// Reads the R-file lines of a bill query. Dish names are looked up in `menu` (the name prefix
// rule of TProductList::IndexofName); `customDishId` is the free-name dish's code. When no row
// carries a price, the last row gets total / quantity (rounded to four decimals).
BillReading ReadBill(std::span<const std::string> lines, const catalogue::TProductList& menu,
                     std::string_view customDishId);

// One line of the sold-out list txt\沽清表.TXT: code 1-5, name 6-25, count 26-31 (trimmed).
struct SellOutLine {
  std::string code;
  std::string name;
  std::string qty;
};
std::vector<SellOutLine> ReadSellOutLines(std::string_view fileBytes);

}  // namespace orvanta::waiterhub::commands

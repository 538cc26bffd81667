#pragma once
// The bill as the front desk prints it for a bill query (ZDCX), GBK. Devices and the online
// bridge read it by keywords and byte columns, so the layout is fixed:
//
// Head line: "桌台" + table, then " 合计" + total, " 人数" + guests, " 实收" + amount received
// (only when something was received) and " 备注" + remark (only when there is one, always last);
// each value starts right after its two-character keyword and ends at the next blank.
//
// One dish line per part of a consumption line (what is left to pay, what was given free, what
// was cancelled), in byte columns counted from 1:
//    1-20  dish name, padded with blanks       21-24  quantity, right-aligned
//   25-28  unit                               29-30  the marker ⊙
//   31-32  flags: # cancelled, * served, % set meal, !! given free, ! hastened, $ weight confirmed
//   33-41  unit price (0 for what was given free, empty for what was cancelled)
//   42-51  waiter                             52-59  time ordered (hh:mm:ss)
//   60-99  tastes (and an extra charge)      100-107  line id
// and " 约" after the line id while a weighed dish's weight is not confirmed.
#include <string>
#include <vector>

#include "consumption_book.h"
#include "text/currency.h"

namespace orvanta::frontdesk {

struct BillHead {
  std::string table;  // the table's name as guests know it
  text::Currency total;
  int guests = 0;
  text::Currency received;  // shown only when above zero
  std::string remark{};     // shown only when not empty
};

std::string BillHeadLine(const BillHead& head);

// The bill lines of one consumption line (one to three).
std::vector<std::string> BillDishLines(const ConsumptionLine& line);

// The head line and the dish lines of every consumption line, in booking order.
std::vector<std::string> WriteBill(const BillHead& head, const std::vector<ConsumptionLine>& lines);

}  // namespace orvanta::frontdesk

#pragma once
// The front desk's side of dish ordering, played on the stand-in's table book and consumption
// book: DC books an order on an open table, TC cancels ordered dishes, CPCC/ZZCC hasten a dish or
// the whole table, GT ticks a dish as served, TPJS stops its timing, ZLQR confirms a weight, ZS
// gives a dish free, DJZD prints the bill and DKYD the guest's order list. What a front desk
// refuses (a table that is not open, an unknown dish or unit, a set meal without that dish,
// cancelling or giving more than was ordered) is refused with a reason and changes nothing.
//
// A dish is named by its line id (from the bill) or by its dish code or device code (the newest
// matching line then).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "consumption_book.h"
#include "front_desk.h"
#include "platform/clock.h"
#include "restaurant_menu.h"
#include "table_book.h"

namespace orvanta::frontdesk {

// Where the front desk prints slips (GBK lines).
using Printer = std::function<void(const std::vector<std::string>& lines)>;

// The printer of the stand-in: its standard output.
void PrintToStandardOutput(const std::vector<std::string>& lines);

void InstallOrderLogic(FrontDesk& desk, std::shared_ptr<TableBook> tables,
                       std::shared_ptr<ConsumptionBook> consumption, RestaurantMenu menu,
                       platform::Clock clock = platform::LocalNow,
                       Printer printer = PrintToStandardOutput);

}  // namespace orvanta::frontdesk

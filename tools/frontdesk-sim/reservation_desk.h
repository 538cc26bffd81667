#pragma once
// The front desk's reservations and query pages, played on the stand-in's table book:
//
// - YD books a table (it then shows as reserved), YDHZ searches by day and text, THYD shows the
//   reservation waiting at a table, YDDD takes the guests in (the table opens with the
//   reservation's guests).
// - CHAX fills the query pages from the tables, reservations and consumption: "overview.htm" (the
//   day in figures, one value per line for the page's placeholders), "tables" (the tables in
//   use), "takings" (what each open table has consumed so far) and "reservations" (the day's
//   reservations), each for the day of its first parameter, else today.
#include <memory>

#include "consumption_book.h"
#include "front_desk.h"
#include "platform/clock.h"
#include "reservation_book.h"
#include "table_book.h"

namespace orvanta::frontdesk {

void InstallReservationLogic(FrontDesk& desk, std::shared_ptr<TableBook> tables,
                             std::shared_ptr<ReservationBook> reservations,
                             platform::Clock clock = platform::LocalNow);

void InstallQueryPageLogic(FrontDesk& desk, std::shared_ptr<TableBook> tables,
                           std::shared_ptr<ReservationBook> reservations,
                           std::shared_ptr<const ConsumptionBook> consumption,
                           platform::Clock clock = platform::LocalNow);

}  // namespace orvanta::frontdesk

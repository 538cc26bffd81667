#pragma once
// The front desk's own behaviour for the codes it knows: sign-in, table states, the table
// commands, reservations, dish ordering (order_desk.h) and bills and payment (bill_desk.h),
// played with the restaurant's catalogue files, its member cards and the tables and their
// consumption kept in memory.
#include <memory>
#include <string>

#include "bill_desk.h"
#include "card_book.h"
#include "consumption_book.h"
#include "front_desk.h"
#include "table_book.h"

namespace orvanta::frontdesk {

// What the front desk keeps while it answers, shared by every code that reads or changes it.
struct FrontDeskBooks {
  std::shared_ptr<TableBook> tables;
  std::shared_ptr<ConsumptionBook> consumption;
  std::shared_ptr<CardBook> cards;
  std::shared_ptr<BillRecords> bills;
};

// The table is free again: its consumption and that of the tables merged into it are gone, and
// the member cards read there must be read again.
void ReleaseTable(TableBook& tables, ConsumptionBook& consumption, CardBook& cards,
                  const std::string& id);

// Installs the answers of every code the stand-in plays and returns the books they keep.
FrontDeskBooks InstallAnswerLogic(FrontDesk& desk);

}  // namespace orvanta::frontdesk

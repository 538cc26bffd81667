#pragma once
// The front desk's own behaviour for the codes it knows: sign-in, table states, the table
// commands, reservations and dish ordering (order_desk.h), played with the restaurant's catalogue
// files and the tables and their consumption kept in memory.
#include <memory>

#include "consumption_book.h"
#include "front_desk.h"
#include "table_book.h"

namespace orvanta::frontdesk {

// What the front desk keeps while it answers, shared by every code that reads or changes it.
struct FrontDeskBooks {
  std::shared_ptr<TableBook> tables;
  std::shared_ptr<ConsumptionBook> consumption;
};

// Installs the answers of every code the stand-in plays and returns the books they keep.
FrontDeskBooks InstallAnswerLogic(FrontDesk& desk);

}  // namespace orvanta::frontdesk

#pragma once
// The front desk's side of bills and payment, played on the table book and the consumption book:
// ZDCX prints a table's bill (bill_writer.h), DCJZ orders and settles in one step (a device) or
// settles with an online payment (the online bridge), ZTDK reads a member card with its password,
// DKJZ settles with cards (and cash), FENX shares a table's bill, GAME gives the table's QR-code
// pages and KHPJ records a guest's evaluation. A settled table is free again.
//
// What a front desk refuses is refused with a reason and changes nothing: a table that is unknown
// or not open, an unknown or locked card, a wrong password, a card not read at the table, too
// little on a card, too little paid or more paid by cards than is due.
#include <memory>
#include <string>
#include <vector>

#include "card_book.h"
#include "consumption_book.h"
#include "front_desk.h"
#include "table_book.h"
#include "text/currency.h"

namespace orvanta::frontdesk {

struct Settlement {
  std::string table;
  text::Currency total;  // what the table consumed
  text::Currency paid;   // all payments, change not deducted
  std::string how;       // GBK: how it was paid, for the console
};

struct Evaluation {
  std::string table;
  int overall = 0, taste = 0, service = 0, ambience = 0;
  std::string suggestion{};  // GBK
};

// What the bill codes keep besides the tables and their consumption (the last 1000 of each).
struct BillRecords {
  std::vector<Settlement> settled;
  std::vector<Evaluation> evaluations;
  std::vector<std::string> shares;  // GBK: table, what was shared
};

// The table's QR-code pages as "address,name" (or just an address); "{table}" in an address
// stands for the table's id.
using QrPages = std::vector<std::string>;

// Reads txt/桌台二维码.TXT (one page a line, at most 64 KiB); a missing file gives none.
QrPages LoadQrPages(const std::filesystem::path& programFolder);

// Installs ZDCX, DCJZ, ZTDK, DKJZ, FENX, GAME and KHPJ. DCJZ books its dishes through the DC
// logic already installed on `desk`.
std::shared_ptr<BillRecords> InstallBillLogic(FrontDesk& desk, std::shared_ptr<TableBook> tables,
                                              std::shared_ptr<ConsumptionBook> consumption,
                                              std::shared_ptr<CardBook> cards, QrPages qrPages);

}  // namespace orvanta::frontdesk

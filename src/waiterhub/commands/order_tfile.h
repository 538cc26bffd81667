#pragma once
// The lines of the ordering commands' T-files (DC, TC), field by field. Every value is cut or
// padded to its byte width, so a device's text never reaches into the next field; callers add the
// lines with AddTFileLine, which keeps a device's line breaks out of the file.
#include <string>
#include <string_view>

#include "text/currency.h"
#include "waiterhub/commands/dish_lines.h"

namespace orvanta::waiterhub::commands {

// Line 2 of DC: table (8), device UID (6), 23 blanks, order stamp of the first item (9).
std::string OrderHeadLine(std::string_view table, std::string_view uid, std::string_view stamp);

// A dish line of DC: table (8), dish code (6), quantity (5), taste text (13), set mark (3),
// cooking method (2), order stamp (9), price (9), unit (8), then extra charge (6) and second
// quantity (3) with the NewAddDish layout, else extra charge (9). A taste text longer than its
// field follows whole after one blank.
std::string DishLineText(std::string_view table, const DishLine& line, std::string_view stamp,
                         bool newAddDish);

// The values of one cancelled line (an item of deldish).
struct CancelLine {
  std::string line;      // item field 1: the ordered line as the bill names it
  std::string quantity;  // negated, as the front desk books it ("-1.5")
  std::string reason;    // item field 6
  std::string stamp;     // order stamp of the item's order number
};

// A TC line: table (8), item field 1 (11), negated quantity (9), 5 blanks, item field 6 (11),
// device UID (8), order stamp (8).
std::string CancelLineText(std::string_view table, const CancelLine& line, std::string_view uid);

}  // namespace orvanta::waiterhub::commands

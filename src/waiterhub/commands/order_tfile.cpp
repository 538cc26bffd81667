/*
 * Builds the fixed-width front-desk T-file lines for an order's head, its dish lines and cancelled
 * lines, each field padded or cut to its width by FitWidth.
 */
#include "waiterhub/commands/order_tfile.h"

#include "text/gbk_width.h"

namespace orvanta::waiterhub::commands {

using text::FitWidth;

std::string OrderHeadLine(std::string_view table, std::string_view uid, std::string_view stamp) {
  // Table 8, uid 6, 23 spaces and stamp 9: 46 columns.
  return FitWidth(table, 8) + FitWidth(uid, 6) + std::string(23, ' ') + FitWidth(stamp, 9);
}

std::string DishLineText(std::string_view table, const DishLine& line, std::string_view stamp,
                         bool newAddDish) {
  // The common part is 8+6+5+13+3+2+9+9+8 = 63 columns; both endings below add 9 more (6+3 or 9),
  // so either layout reaches 72.
  std::string text = FitWidth(table, 8) + FitWidth(line.code, 6) + FitWidth(line.quantity, 5) +
                     FitWidth(line.tastes, 13) + FitWidth(line.setMark, 3) +
                     FitWidth(line.method, 2) + FitWidth(stamp, 9) + FitWidth(line.price, 9) +
                     FitWidth(line.unit, 8);
  if (newAddDish) {
    text += FitWidth(line.extraCharge, 6) + FitWidth(line.secondQuantity, 3);
  } else {
    text += FitWidth(line.extraCharge, 9);
  }
  // Tastes longer than the 13-column field are also appended whole after a space, so the fixed
  // columns before them keep their place.
  if (line.tastes.size() >= 14) text += " " + line.tastes;
  return text;
}

std::string CancelLineText(std::string_view table, const CancelLine& line, std::string_view uid) {
  return FitWidth(table, 8) + FitWidth(line.line, 11) + FitWidth(line.quantity, 9) +
         std::string(5, ' ') + FitWidth(line.reason, 11) + FitWidth(uid, 8) +
         FitWidth(line.stamp, 8);
}

}  // namespace orvanta::waiterhub::commands

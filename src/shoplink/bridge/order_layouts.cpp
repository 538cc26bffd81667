// TO2Order's text layouts: the kitchen ticket and the front desk's order commands. Widths are
// GBK bytes; a Chinese character takes two.
#include <string>

#include "platform/local_time.h"
#include "shoplink/bridge/gbk_fields.h"
#include "shoplink/bridge/o2_order.h"
#include "shoplink/bridge/order_lines.h"
#include "shoplink/store/shop_log.h"
#include "text/gbk_width.h"
#include "text/lines.h"

namespace orvanta::shoplink::bridge {

namespace {

// Every ticket line ends with CR LF. PreDCText does not use it; it joins its lines through
// JoinLines instead.
constexpr std::string_view kCrLf = "\r\n";

// The field of a value from outside, fitted to `width` bytes.
std::string Fit(std::string_view utf8, int width) { return text::FitWidth(GbkField(utf8), width); }

}  // namespace

// Builds the kitchen ticket as GBK bytes. The header differs for dine-in (table and guest count)
// and takeaway (customer, phone, address). It is followed by the order number and operator, one
// row per dish, the total and the memo. The time printed is `now`, not the order's dining time.
std::string TO2Order::PrePrintText(std::string_view /*txt*/, const platform::LocalTime& now) const {
  const std::string rule(32, '-');
  std::string ticket;
  if (!IsTakeaway()) {
    ticket += Gbk("         堂食 ");
    ticket += kCrLf;
    ticket += kCrLf;
    ticket += Gbk("时间：") + platform::DateTimeText(now) + std::string(kCrLf);
    ticket += Gbk("台号：") + Fit(FtableName, 8) + Gbk("   人数：") + std::to_string(FRens);
    ticket += kCrLf;
  } else {
    ticket += Gbk("          外卖");
    ticket += kCrLf;
    ticket += kCrLf;
    ticket += Gbk("时间：") + platform::DateTimeText(now) + std::string(kCrLf);
    ticket += Gbk("客人：") + GbkField(FUserName) + Gbk("    电话：") + GbkField(FTel);
    ticket += kCrLf;
    ticket += Gbk("地址：") + GbkField(FAddress) + std::string(kCrLf);
  }
  ticket += Gbk("订单号：") + Fit(FOrderID, 8) + Gbk("  操作员：") + GbkField(Fwaiterid);
  ticket += kCrLf;
  ticket += rule + std::string(kCrLf);
  // Each row has a 16-byte field for name and memo, then quantity with unit and the amount padded
  // to 7 and 8 bytes. The amount is price times quantity, and a quantity that does not read as a
  // number counts as 1. Example: price 12.5 with qty "2" shows 25元.
  for (const auto& line : SellItems) {
    const std::string& quantity = line->Details().Size;
    const std::string amount =
        Times(line->Price(), text::FloatDef(quantity, 1)).ToString() + Gbk("元");
    ticket += Fit(std::string(line->Name1()) + line->Details().Container, 16);
    ticket += text::PadLeft(GbkField(quantity + std::string(line->Units())), ' ', 7);
    ticket += text::PadLeft(amount, ' ', 8);
    ticket += kCrLf;
  }
  ticket += rule + std::string(kCrLf);
  ticket += Gbk("合计：") + text::FitWidth(FTotal.ToString() + Gbk("元"), 16);
  ticket += kCrLf;
  ticket += kCrLf;
  ticket += Gbk("备注：") + GbkField(FMemo);
  for (int i = 0; i < 6 + 4; ++i) ticket += kCrLf;
  return ticket;
}

// Fills tPad with the DC command and returns the same lines joined. The first line is a marker,
// with " 1" added for takeaway, followed by one header of fixed-width fields and then one
// fixed-width line per dish. Each dish line begins with FtableId and the platform's dish code, and
// every line carries the same stamp derived from FOrderID.
std::string TO2Order::PreDCText(std::vector<std::string>& tPad) const {
  const std::string stamp = OrderStamp(FOrderID);
  tPad.clear();
  tPad.push_back(IsTakeaway() ? "DC   0000 1" : "DC   0000");
  std::string header = Fit(FOrderID, 8) + Fit(Fwaiterid, 6) + text::FitWidth(" ", 5) +
                       Fit(FMemo, 13) + text::FitWidth(std::to_string(FRens), 5) + Fit(stamp, 9);
  if (IsTakeaway()) header += Fit(FUserName, 10) + Fit(FTel, 13) + GbkField(FAddress);
  tPad.push_back(std::move(header));
  for (const auto& line : SellItems) {
    tPad.push_back(Fit(FtableId, 8) + Fit(line->PID(), 6) + Fit(line->Details().Size, 5) +
                   Fit(line->Details().Container, 13) + text::FitWidth(" ", 3) +
                   text::FitWidth("0", 2) + Fit(stamp, 9) +
                   text::FitWidth(line->Price().ToString(), 9) + Fit(line->Units(), 8));
  }
  return text::JoinLines(tPad);
}

// The KT command is two lines: the marker, then the table id, guest count and operator in 5, 2 and
// 6 bytes.
std::vector<std::string> TO2Order::PreKTLines() const {
  return {"KT   0000",
          Fit(FtableId, 5) + text::FitWidth(std::to_string(FRens), 2) + Fit(Fwaiterid, 6)};
}

}  // namespace orvanta::shoplink::bridge

#pragma once
// One online order: as the platform sends it, as the store keeps it, as the kitchen ticket prints
// it and as the front desk's order command carries it. Texts are UTF-8; the ticket and the
// command are GBK, made at that edge.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/menu_list.h"
#include "catalogue/product.h"
#include "catalogue/zuot.h"
#include "platform/clock.h"
#include "shoplink/bridge/platform_json.h"
#include "shoplink/store/local_store.h"
#include "text/currency.h"

namespace orvanta::shoplink::bridge {

// An answer that holds an order (it has an "id") that cannot be read: a member missing or of a
// type that cannot be read, too many lines, a total out of range. Unlike a broken answer it is
// the platform's document of the order, and reads the same at every fetch.
class UnreadableOrderError : public PlatformDataError {
 public:
  using PlatformDataError::PlatformDataError;
};

// An order longer than this is refused as broken: real orders have a few dozen lines.
inline constexpr int kMaxOrderLines = 1000;

class TO2Order {
 public:
  std::string FOrderID;   // the platform's order id
  std::string FUserid;    // customer key (from "cust")
  std::string FUserName;  // customer name (from "cust")
  std::string FTel;
  std::string FAddress;
  int FType = 0;         // 0: dine-in (堂食); anything else: takeaway (外卖)
  std::string FtableId;  // the table's id, or the platform's table text when no table has that name
  std::string FtableName;
  int FRens = 0;            // guests
  std::string Fdiningtime;  // the platform's time text
  std::string Fwaiterid;    // the platform user who confirmed the order; stored as the operator
  std::string Fwaitername;
  std::string FMemo;
  int Fstate = 0;  // the platform's order state
  text::Currency FTotal;
  // The lines, as dishes: PID the platform's dish code, Name1 name as ordered, Price unit price,
  // Size quantity text (Details), Units unit, Container remark (Details). Texts are UTF-8, also
  // those copied from a menu dish.
  catalogue::TProductList SellItems;

  // The store's row (ORDERFORM.UID) once the order was saved or loaded; 0 before.
  std::int64_t Uid = 0;
  // Line codes of the last answer read that the menu did not know (the lines are kept).
  std::vector<std::string> UnknownDishes;

  bool IsTakeaway() const { return FType != 0; }

  // Fills the order from a do_get_order answer. Without a member "id": false, and the
  // order stays as it was. Throws PlatformDataError when the answer is not JSON, too big or too
  // deep, and UnreadableOrderError (a PlatformDataError) when it has an id but lacks a member,
  // has one of a type that cannot be read or has more than kMaxOrderLines lines; the order then
  // stays as it was too. `tables` names the table, `menu` fills lines.
  bool PaserIWX(std::string_view json, const catalogue::TMenuList& menu,
                const catalogue::TZuotList& tables);

  // Inserts the order (with the next operator serial) or, when the store has its
  // id already, updates it and replaces its lines; then inserts the lines. One unit of work: on
  // an error nothing of it stays, "save order:" and the reason go to the log, and the answer is
  // false.
  bool SaveOrderToDB(store::LocalStore& store);

  // Fills the order from the row with that uid and its lines; false (and the order
  // unchanged) when there is no such row. Throws DatabaseError.
  bool LoadFromDB(store::LocalStore& store, std::int64_t uid, const catalogue::TMenuList& menu,
                  const catalogue::TZuotList& tables);

  // The kitchen ticket, GBK bytes for the printer. `txt` is not used; `now` is
  // printed as the ticket's time.
  std::string PrePrintText(std::string_view txt, const platform::LocalTime& now) const;

  // Sets tPad to the lines of the front desk's order command (DC), GBK, and returns
  // them joined with CR LF after each.
  std::string PreDCText(std::vector<std::string>& tPad) const;

  // The table-opening command (KT) sent before the order when the bridge is set to: two GBK
  // lines.
  std::vector<std::string> PreKTLines() const;

 private:
  // Takes every field of `read` but the lines, then `lines` as the order's lines.
  void Adopt(TO2Order& read, std::vector<std::unique_ptr<catalogue::TProduct>>& lines);
};

// The order id's time stamp on the order command: its last 6 characters with ":" put before the
// 5th and then before the 3rd (123456 gives 12:34:56; past the end a colon is appended).
std::string OrderStamp(std::string_view orderId);

}  // namespace orvanta::shoplink::bridge

/*
 * Two helpers for TO2Order. Adopt moves a fully read order into this one, and OrderStamp turns an
 * order id into the command's time stamp.
 */
#include "shoplink/bridge/o2_order.h"

#include <algorithm>
#include <vector>

#include "text/utf8.h"

namespace orvanta::shoplink::bridge {

// Strings are moved and numbers copied, leaving `read` moved-from. SellItems is emptied, then
// refilled from `lines`, which ends up empty.
void TO2Order::Adopt(TO2Order& read, std::vector<std::unique_ptr<catalogue::TProduct>>& lines) {
  FOrderID = std::move(read.FOrderID);
  FUserid = std::move(read.FUserid);
  FUserName = std::move(read.FUserName);
  FTel = std::move(read.FTel);
  FAddress = std::move(read.FAddress);
  FType = read.FType;
  FtableId = std::move(read.FtableId);
  FtableName = std::move(read.FtableName);
  FRens = read.FRens;
  Fdiningtime = std::move(read.Fdiningtime);
  Fwaiterid = std::move(read.Fwaiterid);
  Fwaitername = std::move(read.Fwaitername);
  FMemo = std::move(read.FMemo);
  Fstate = read.Fstate;
  FTotal = read.FTotal;
  UnknownDishes = std::move(read.UnknownDishes);
  SellItems.Clear();
  SellItems.Reserve(static_cast<int>(lines.size()));
  for (auto& line : lines) SellItems.Add(std::move(line));
  lines.clear();
}
std::string OrderStamp(std::string_view orderId) {
  // Characters, not bytes: an id is UTF-8 text.
  std::vector<std::string_view> characters;
  for (std::size_t at = 0; at < orderId.size();) {
    const std::size_t end = text::Utf8CharEnd(orderId, at);
    characters.push_back(orderId.substr(at, end - at));
    at = end;
  }
  // Keeps the last six characters: "ORD987654321" gives "654321".
  if (characters.size() > 6) characters.erase(characters.begin(), characters.end() - 6);
  // A colon before the 1-based position, or at the end when the position lies past it.
  auto insertBefore = [&](std::size_t position) {
    const std::size_t at = std::min(position - 1, characters.size());
    characters.insert(characters.begin() + static_cast<std::ptrdiff_t>(at), ":");
  };
  // The later position goes first so its colon does not shift the 3rd. "654321" gives "65:43:21";
  // "1234" gives "12:34:"; an empty id gives "::".
  insertBefore(5);
  insertBefore(3);
  std::string stamp;
  for (std::string_view c : characters) stamp += c;
  return stamp;
}

}  // namespace orvanta::shoplink::bridge

/*
 * Builds the review model of one fetched online order. The constructor turns the order's fields
 * into display properties and each sell item into a line, and it turns approval off when a line's
 * product code is in the sold-out set. Choosing a table writes that table's id and name back into
 * the referenced order and refreshes "台号". Approve and Refuse put the operator on the order and
 * return a Decision for the caller to act on. The order and the table list are held by reference,
 * so both must outlive the presenter.
 */
#include "shoplink/ui/order_detail_presenter.h"

#include "catalogue/utf8.h"
#include "shoplink/service/screen_text.h"
#include "text/codec.h"

namespace orvanta::shoplink::ui {

using service::ScreenText;

OrderDetailPresenter::OrderDetailPresenter(bridge::TO2Order& order,
                                           const catalogue::TZuotList& tables,
                                           const std::set<std::string>& soldOut)
    : order_(order), tables_(tables) {
  // The table shows as "[id]", with the table's name in front when the list knows the id. For
  // example, id "A3" with name "Hall 3" gives "Hall 3[A3]". IndexOf takes GBK, so the UTF-8 id is
  // converted first.
  std::string table = "[" + order_.FtableId + "]";
  const int known = tables_.IndexOf(text::Utf8ToGbk(order_.FtableId));
  if (known >= 0) table = catalogue::Utf8(tables_[known].Name) + table;
  // SetProperty finds entries by these names, so ChooseTable's update of "台号" depends on this
  // exact name.
  properties_ = {
      {"订单号", ScreenText(order_.FOrderID)},    {"时间", ScreenText(order_.Fdiningtime)},
      {"人数", std::to_string(order_.FRens)},     {"顾客昵称", ScreenText(order_.FUserName)},
      {"电话", ScreenText(order_.FTel)},          {"台号", ScreenText(table)},
      {"备注", ScreenText(order_.FMemo, 1000)},   {"订单总价", order_.FTotal.ToString()},
      {"地址", ScreenText(order_.FAddress, 1000)}};
  for (const auto& item : order_.SellItems) {
    ReviewLine line;
    line.dish = ScreenText(item->Name1());
    // A single sold-out line disables approval for the whole order (see the soldOut check below).
    line.soldOut = soldOut.contains(std::string(item->PID()));
    line.quantity = line.soldOut ? std::string(kSoldOutMark)
                                 : ScreenText(item->Details().Size + std::string(item->Units()));
    line.price = item->Price().ToString();
    if (line.soldOut) approveEnabled_ = false;
    lines_.push_back(std::move(line));
  }
}

std::vector<std::string> OrderDetailPresenter::TableNames() const {
  std::vector<std::string> names;
  for (int i = 0; i < tables_.Count(); ++i) names.push_back(catalogue::Utf8(tables_[i].Name));
  return names;
}

// The constructor gives every entry a distinct name, so at most one entry matches. An unknown name
// changes nothing.
void OrderDetailPresenter::SetProperty(std::string_view name, std::string value) {
  for (OrderProperty& property : properties_) {
    if (property.name == name) property.value = std::move(value);
  }
}

void OrderDetailPresenter::ChooseTable(int index) {
  if (index < 0 || index >= tables_.Count()) return;
  order_.FtableId = catalogue::Utf8(tables_[index].ID);
  order_.FtableName = catalogue::Utf8(tables_[index].Name);
  // After a choice, "台号" shows only the bare id, without the name prefix the constructor builds.
  SetProperty("台号", ScreenText(order_.FtableId));
}

bool OrderDetailPresenter::ChooseTableById(std::string_view id) {
  const int index = tables_.IndexOf(text::Utf8ToGbk(id));
  if (index < 0) return false;
  ChooseTable(index);
  return true;
}

Decision OrderDetailPresenter::Approve(std::string_view op) {
  // The sold-out check comes first, so an order that is both sold out and missing a table reports
  // kSoldOut. Takeaway orders skip the table rule. The operator is written only when approval
  // succeeds.
  if (!approveEnabled_) return Decision::kSoldOut;
  if (!order_.IsTakeaway() && order_.FtableId.empty()) return Decision::kNeedTable;
  order_.Fwaiterid = std::string(op);
  return Decision::kApproved;
}

// Refusal never needs a table and always succeeds.
Decision OrderDetailPresenter::Refuse(std::string_view op) {
  order_.Fwaiterid = std::string(op);
  return Decision::kRefused;
}

}  // namespace orvanta::shoplink::ui

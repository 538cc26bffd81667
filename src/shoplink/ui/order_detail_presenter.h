#pragma once
// The order detail dialog "订单明细", without a screen: one new online order under review, its
// properties and lines (a sold-out dish shows "已沽清" and stops the approval), the table choice,
// the operator box, and the decision: approve (a dine-in order needs a table) or refuse.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/zuot.h"
#include "shoplink/bridge/o2_order.h"

namespace orvanta::shoplink::ui {

inline constexpr char kDetailCaption[] = "订单明细";
inline constexpr char kTableChoice[] = "选择桌台";
inline constexpr char kOperatorBox[] = "操作员";
inline constexpr char kApproveButton[] = "审核通过";
inline constexpr char kRefuseButton[] = "拒绝订单";
inline constexpr char kSoldOutMark[] = "已沽清";
inline constexpr char kChooseTable[] = "请选择桌台！";
inline constexpr char kSoldOutRefusal[] = "订单中有已沽清的菜品，不能审核通过";

struct OrderProperty {
  std::string name;
  std::string value;
};

struct ReviewLine {
  std::string dish;      // 菜品
  std::string quantity;  // 数量: Size and Units, or "已沽清"
  std::string price;     // 单价
  bool soldOut = false;
};

enum class Decision {
  kApproved,   // close with the approve result
  kRefused,    // close with the refuse result
  kNeedTable,  // "请选择桌台！": a dine-in order without a table; the dialog stays open
  kSoldOut,    // approval is off: a dish is sold out; the dialog stays open
};

class OrderDetailPresenter {
 public:
  // `order` is under review and not owned; its table and operator change with the choices.
  // `tables` is the table list as loaded for this review, `soldOut` the codes sold out now.
  OrderDetailPresenter(bridge::TO2Order& order, const catalogue::TZuotList& tables,
                       const std::set<std::string>& soldOut);

  // "订单号", "时间", "人数", "顾客昵称", "电话", "台号", "备注", "订单总价", "地址", in this
  // order.
  const std::vector<OrderProperty>& Properties() const { return properties_; }
  const std::vector<ReviewLine>& Lines() const { return lines_; }
  // "审核通过" is on unless a dish is sold out.
  bool ApproveEnabled() const { return approveEnabled_; }
  // Every table's name, in the list's order, for "选择桌台".
  std::vector<std::string> TableNames() const;
  // What the operator box starts with: the platform user who took the order.
  const std::string& InitialOperator() const { return order_.Fwaiterid; }

  // A table chosen by its place in TableNames(): "台号" shows its id and the order takes it.
  void ChooseTable(int index);
  // The same by the table's id; false when no table has it.
  bool ChooseTableById(std::string_view id);

  // "审核通过" with the operator box's text.
  Decision Approve(std::string_view op);
  // "拒绝订单" with the operator box's text.
  Decision Refuse(std::string_view op);

  const bridge::TO2Order& Order() const { return order_; }

 private:
  void SetProperty(std::string_view name, std::string value);

  bridge::TO2Order& order_;
  const catalogue::TZuotList& tables_;
  std::vector<OrderProperty> properties_;
  std::vector<ReviewLine> lines_;
  bool approveEnabled_ = true;
};

}  // namespace orvanta::shoplink::ui

#pragma once
// The platform's list of new online orders that wait for the restaurant's decision (the answer to
// do_get_new), as the order manager's new-order grid shows it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::shoplink::service {

inline constexpr char kTypeDineIn[] = "堂吃";
inline constexpr char kTypeTakeaway[] = "外卖";

// A list longer than this is cut: a restaurant decides on a handful of orders at a time.
inline constexpr std::size_t kMaxNewOrders = 500;

// One waiting order; every text is fit for a cell (ScreenText).
struct NewOrderRow {
  std::string id;        // 订单编号
  std::string customer;  // 客人
  std::string phone;     // 电话
  std::string type;      // 类型: "堂吃" for 0, "外卖" for 1, any other value as it stands
  std::string address;   // 地址
  std::string time;      // 时间
  std::string guests;    // 台号: the platform's pscount
  std::string memo;      // 备注
};

struct NewOrderList {
  std::vector<NewOrderRow> rows;
  std::size_t leftOut = 0;  // elements past kMaxNewOrders, or without an order id
};

// The type text of the new-order grid.
std::string NewOrderTypeText(std::string_view type);

// Reads a do_get_new answer. nullopt when it is not a JSON object with a status whose whole number
// is not 0 and an array "list": the grid then keeps the rows it has. Members of another type
// than text or number read as empty; elements that are not objects or have no id are left out.
std::optional<NewOrderList> ReadNewOrderList(std::string_view answer);

}  // namespace orvanta::shoplink::service

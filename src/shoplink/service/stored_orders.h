#pragma once
// The orders the store keeps, as the order manager lists, searches and shows them: the stored-order
// grid (by order date and a phone fragment), an order's lines, its contacts and its remark. Every
// value reaches SQLite as a bound parameter.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shoplink/store/sqlite_database.h"

namespace orvanta::shoplink::service {

// The stored-order grid lists at most this many orders, the newest first: a store collects
// hundreds of thousands over the years, and a search narrows them.
inline constexpr int kMaxListedOrders = 5000;
// An order's lines are listed up to this many.
inline constexpr int kMaxListedLines = 10000;

// A contact of this company is the restaurant's own salesman.
inline constexpr char kSalesCompany[] = "qpmv";

struct OrderSearch {
  std::string date;   // the order date "yyyy-mm-dd"; empty: any day
  std::string phone;  // a part of the phone number, matched as typed; empty: any
};

// One row of the stored-order grid (texts fit for a cell).
struct StoredOrderRow {
  std::int64_t uid = 0;
  std::string orderId;    // 订单号
  std::string orderTime;  // 订单时间 and 就餐时间: ODATE
  std::string customer;   // 客人
  std::string phone;      // 电话
  std::string type;       // 类型: "堂吃" for 0, "外卖" for 1, empty otherwise
  std::string table;      // 台号
  std::string guests;     // 人数
  std::string total;      // 总价
};

// One row of the line grid.
struct OrderLineRow {
  int number = 0;           // 行号: 1, 2, ...
  std::string code;         // 编码
  std::string name;         // 品名: the dish's name in the store's menu
  std::string quantity;     // 数量
  std::string price;        // 单价
  std::string unit;         // 单位: the line's, else the dish's
  std::string requirement;  // 其他要求: REQ followed by ReqInput
};

// True for a date written "yyyy-mm-dd" that the calendar has.
bool IsDateText(std::string_view date);
// The day after a date written "yyyy-mm-dd" (IsDateText), in the same form.
std::string NextDay(std::string_view date);
// The LIKE pattern that finds `fragment` anywhere, "%" and "_" in it matching themselves (escaped
// with "\", the pattern's ESCAPE character).
std::string LikeContaining(std::string_view fragment);

// The statement a search runs: the conditions that have a value, joined with AND.
std::string SearchSql(const OrderSearch& search);

// The contact memo's line for one contact.
std::string ContactLine(std::string_view name, std::string_view company, std::string_view tel,
                        std::string_view email, std::string_view address);

class StoredOrders {
 public:
  explicit StoredOrders(store::Database& db) : db_(db) {}

  // The orders of that date whose phone holds the fragment, newest first, at most `limit`.
  // Throws DatabaseError (a date that is not IsDateText: std::invalid_argument).
  std::vector<StoredOrderRow> Search(const OrderSearch& search, int limit = kMaxListedOrders);
  std::vector<OrderLineRow> Lines(std::int64_t uid);
  std::vector<std::string> Contacts(std::int64_t uid);
  // ORDERMEMO, its line breaks kept.
  std::string Memo(std::int64_t uid);

 private:
  store::Database& db_;
};

}  // namespace orvanta::shoplink::service

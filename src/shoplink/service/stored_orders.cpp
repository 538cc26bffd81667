/*
 * Builds and runs the order manager's SQLite queries over ORDERFORM, ORDERITEMS and ORDERCONTACTS.
 * Search checks the date with IsDateText and builds its statement with SearchSql. It then binds
 * the day range from NextDay and the phone pattern from LikeContaining. Each text column is fitted
 * for a cell before it goes into a row. Lines, Contacts and Memo each read one order by its UID.
 */
#include "shoplink/service/stored_orders.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "shoplink/bridge/order_lines.h"
#include "shoplink/service/new_order_list.h"
#include "shoplink/service/screen_text.h"

namespace orvanta::shoplink::service {
namespace {

std::chrono::year_month_day CalendarDay(std::string_view date) {
  int y = 0;
  unsigned m = 0, d = 0;
  char extra = 0;
  const std::string text(date);
  // The length, both dashes and exactly three converted fields are all required. On any failure
  // the default year_month_day comes back, which is not ok(), so IsDateText rejects it.
  if (date.size() != 10 || date[4] != '-' || date[7] != '-' ||
      std::sscanf(text.c_str(), "%4d-%2u-%2u%c", &y, &m, &d, &extra) != 3) {
    return {};
  }
  return std::chrono::year{y} / std::chrono::month{m} / std::chrono::day{d};
}

std::string StoredTypeText(std::int64_t type) {
  if (type == 0) return kTypeDineIn;
  if (type == 1) return kTypeTakeaway;
  return {};
}

}  // namespace

bool IsDateText(std::string_view date) {
  for (std::size_t i = 0; i < date.size(); ++i) {
    const bool dash = i == 4 || i == 7;
    // Every character is checked here first, so blanks or signs that sscanf would accept ("2024-
    // 5-01") fail. ok() then rejects a day the calendar lacks, such as "2023-02-29".
    if (dash != (date[i] == '-') || (!dash && (date[i] < '0' || date[i] > '9'))) return false;
  }
  return date.size() == 10 && CalendarDay(date).ok();
}

std::string NextDay(std::string_view date) {
  // Needs an IsDateText date. The day is stepped through sys_days, so "2024-12-31" gives
  // "2025-01-01" and "2024-02-28" gives "2024-02-29".
  const std::chrono::year_month_day next{std::chrono::sys_days{CalendarDay(date)} +
                                         std::chrono::days{1}};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(next.year()) % 10000,
                static_cast<unsigned>(next.month()), static_cast<unsigned>(next.day()));
  return text;
}

std::string LikeContaining(std::string_view fragment) {
  std::string pattern = "%";
  for (char c : fragment) {
    // "50%" becomes "%50\%%". The backslash is escaped too, so a typed one matches itself.
    if (c == '%' || c == '_' || c == '\\') pattern += '\\';
    pattern += c;
  }
  pattern += '%';
  return pattern;
}

std::string SearchSql(const OrderSearch& search) {
  std::string sql =
      "SELECT UID,ORDERID,ODATE,CUSTOMER,TEL,TYPE,DESKID,PEOPLES,TOTALPRICE FROM ORDERFORM";
  std::string where;
  // The day as a range of ODATE's text ("yyyy-mm-dd hh:nn:ss"), so that the index on ODATE
  // finds it instead of Date() being worked out for every row.
  if (!search.date.empty()) where = "ODATE>=@RIQ AND ODATE<@NEXTDAY";
  if (!search.phone.empty()) {
    if (!where.empty()) where += " AND ";
    where += "TEL LIKE @PHONE ESCAPE '\\'";
  }
  // With neither condition there is no WHERE, and the newest orders are listed up to the limit.
  if (!where.empty()) sql += " WHERE " + where;
  sql += " ORDER BY UID DESC LIMIT @LIMIT";
  return sql;
}

std::string ContactLine(std::string_view name, std::string_view company, std::string_view tel,
                        std::string_view email, std::string_view address) {
  std::string line;
  // A contact of kSalesCompany gets the short salesman line; any other contact gets the customer
  // line with company, phone and address.
  if (company == kSalesCompany) {
    line = "业务员:" + std::string(name) + "email:" + std::string(email);
  } else {
    line = "客户:" + std::string(name) + "  " + std::string(company) + " tel:" + std::string(tel) +
           " addr:" + std::string(address) + " email:" + std::string(email);
  }
  return ScreenText(line, 1000);
}

std::vector<StoredOrderRow> StoredOrders::Search(const OrderSearch& search, int limit) {
  // Checked before anything is prepared, so a bad date throws invalid_argument and never reaches
  // SQLite.
  if (!search.date.empty() && !IsDateText(search.date)) {
    throw std::invalid_argument("not a date (yyyy-mm-dd): " + ScreenText(search.date, 40));
  }
  store::Query query = db_.Prepare(SearchSql(search));
  if (!search.date.empty()) {
    query.Bind("@RIQ", search.date).Bind("@NEXTDAY", NextDay(search.date));
  }
  if (!search.phone.empty()) query.Bind("@PHONE", LikeContaining(search.phone));
  query.Bind("@LIMIT", limit);
  std::vector<StoredOrderRow> rows;
  // The reservation is clamped to 0..256, so a large or negative limit reserves no more than that;
  // the vector still grows past 256 as rows come.
  rows.reserve(static_cast<std::size_t>(std::clamp(limit, 0, 256)));
  while (query.Step()) {
    StoredOrderRow& row = rows.emplace_back();
    row.uid = query.Int(0);
    const auto cell = [&query](std::string& field, int column) {
      field = query.Text(column);
      // Each text is fitted to MakeScreenText's default of 200 bytes.
      MakeScreenText(field);
    };
    cell(row.orderId, 1);
    cell(row.orderTime, 2);
    cell(row.customer, 3);
    cell(row.phone, 4);
    // A NULL TYPE leaves type empty, and so does any value other than 0 or 1.
    if (!query.IsNull(5)) row.type = StoredTypeText(query.Int(5));
    cell(row.table, 6);
    if (!query.IsNull(7)) row.guests = std::to_string(query.Int(7));
    row.total = bridge::MoneyText(query.Real(8));
  }
  return rows;
}

std::vector<OrderLineRow> StoredOrders::Lines(std::int64_t uid) {
  store::Query query = db_.Prepare(
      "SELECT GDSID,NAME,QTY,A.PRICE,A.UNIT, Caip.unit cUnit,REQ, ReqInput FROM ORDERITEMS A "
      "LEFT OUTER JOIN CAIP ON CAIP.ID=GDSID WHERE ORDERID=@UID ORDER BY A.ID LIMIT @LIMIT");
  query.Bind("@UID", uid).Bind("@LIMIT", kMaxListedLines);
  std::vector<OrderLineRow> rows;
  while (query.Step()) {
    OrderLineRow row;
    // Numbers count from 1 in the order of A.ID.
    row.number = static_cast<int>(rows.size()) + 1;
    row.code = ScreenText(query.Text(0));
    row.name = ScreenText(query.Text(1));
    row.quantity = bridge::MoneyText(query.Real(2));
    row.price = bridge::MoneyText(query.Real(3));
    const std::string unit = query.Text(4);
    // An empty line unit falls back to the dish's unit in CAIP (cUnit).
    row.unit = ScreenText(unit.empty() ? query.Text(5) : unit);
    row.requirement = ScreenText(query.Text(6) + query.Text(7));
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<std::string> StoredOrders::Contacts(std::int64_t uid) {
  store::Query query = db_.Prepare(
      "SELECT NAME,COMPANY,TEL,EMAIL,ADDR FROM ORDERCONTACTS WHERE ORDERID=@UID ORDER BY ID "
      "LIMIT @LIMIT");
  query.Bind("@UID", uid).Bind("@LIMIT", kMaxListedLines);
  std::vector<std::string> lines;
  while (query.Step()) {
    lines.push_back(
        ContactLine(query.Text(0), query.Text(1), query.Text(2), query.Text(3), query.Text(4)));
  }
  return lines;
}

std::string StoredOrders::Memo(std::int64_t uid) {
  store::Query query = db_.Prepare("SELECT ORDERMEMO FROM ORDERFORM WHERE UID=@UID");
  query.Bind("@UID", uid);
  // No row for that UID gives an empty memo. The text skips ScreenText, so its line breaks stay.
  return query.Step() ? query.Text(0) : std::string();
}

}  // namespace orvanta::shoplink::service

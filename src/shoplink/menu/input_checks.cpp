/*
 * Checks typed prices against ±kMaxPrice and turns a refused store write into the text a window
 * shows.
 */
#include "shoplink/menu/input_checks.h"

#include <sqlite3.h>

#include "shoplink/store/sqlite_database.h"

namespace orvanta::shoplink::menu {

std::optional<text::Currency> ParsePrice(std::string_view typed) {
  const auto price = text::Currency::Parse(typed);
  // A parse failure or a value past either bound gives nullopt; exactly kMaxPrice passes.
  if (!price || *price > kMaxPrice || *price < -kMaxPrice) return std::nullopt;
  return price;
}

std::string StoreFailureText(const std::exception& failure) {
  const auto* error = dynamic_cast<const store::DatabaseError*>(&failure);
  // Only a store::DatabaseError carries a SQLite code; any other exception gives just its what().
  if (error && (error->PrimaryCode() == SQLITE_BUSY || error->PrimaryCode() == SQLITE_LOCKED)) {
    return std::string("数据库正被其他程序使用（网上餐厅在写入），请稍后再保存。(") +
           failure.what() + ")";
  }
  if (error && error->PrimaryCode() == SQLITE_FULL) {
    return std::string("磁盘已满，未能保存。(") + failure.what() + ")";
  }
  return failure.what();
}

}  // namespace orvanta::shoplink::menu

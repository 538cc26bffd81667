#include "shoplink/menu/input_checks.h"

#include <sqlite3.h>

#include "shoplink/store/sqlite_database.h"
#include "text/codec.h"
#include "text/utf8.h"

namespace orvanta::shoplink::menu {

std::optional<std::string> FirstCharacterOutsideGbk(std::string_view utf8) {
  for (std::size_t at = 0; at < utf8.size();) {
    const std::size_t end = text::Utf8CharEnd(utf8, at);
    const std::string_view character = utf8.substr(at, end - at);
    // ASCII is GBK as it stands; anything else that converts to the replacement '?' is not.
    if (character.size() > 1 || static_cast<unsigned char>(character[0]) >= 0x80) {
      if (text::Utf8ToGbk(character) == "?") return std::string(character);
    }
    at = end;
  }
  return std::nullopt;
}

std::size_t GbkWidth(std::string_view utf8) { return text::Utf8ToGbk(utf8).size(); }

std::optional<text::Currency> ParsePrice(std::string_view typed) {
  const auto price = text::Currency::Parse(typed);
  if (!price || *price > kMaxPrice || *price < -kMaxPrice) return std::nullopt;
  return price;
}

std::string StoreFailureText(const std::exception& failure) {
  const auto* error = dynamic_cast<const store::DatabaseError*>(&failure);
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

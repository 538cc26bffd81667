/*
 * Turns a do_get_new answer into the new-order grid's rows. The answer is parsed and must carry a
 * nonzero status and a "list" array. Each element then becomes one NewOrderRow, its members read
 * through NewOrderMember, which turns a read error into an empty text.
 */
#include "shoplink/service/new_order_list.h"

#include "shoplink/bridge/platform_json.h"
#include "shoplink/service/screen_text.h"

namespace orvanta::shoplink::service {
namespace {

std::string NewOrderMember(const nlohmann::json& element, const char* key) {
  try {
    return ScreenText(bridge::OptionalTextMember(element, key, "new order"));
  } catch (const bridge::PlatformDataError&) {
    return {};  // an object or an array where a text belongs: nothing to show
  }
}

}  // namespace

std::string NewOrderTypeText(std::string_view type) {
  if (type == "0") return kTypeDineIn;
  if (type == "1") return kTypeTakeaway;
  return std::string(type);
}

std::optional<NewOrderList> ReadNewOrderList(std::string_view answer) {
  nlohmann::json parsed;
  try {
    parsed = bridge::ParseAnswer(answer);
  } catch (const bridge::PlatformDataError&) {
    return std::nullopt;
  }
  // A missing, unreadable or zero status gives nullopt, so the grid keeps the rows it has.
  if (!parsed.is_object() || !parsed.contains("status")) return std::nullopt;
  try {
    if (bridge::IntMember(parsed, "status", "new orders") == 0) return std::nullopt;
  } catch (const bridge::PlatformDataError&) {
    return std::nullopt;
  }
  auto list = parsed.find("list");
  if (list == parsed.end() || !list->is_array()) return std::nullopt;

  NewOrderList result;
  for (const nlohmann::json& element : *list) {
    // Once 500 rows are kept, every later element is only counted: 503 elements with ids give 500
    // rows and leftOut 3.
    if (result.rows.size() >= kMaxNewOrders || !element.is_object()) {
      ++result.leftOut;
      continue;
    }
    NewOrderRow row{
        NewOrderMember(element, "id"),      NewOrderMember(element, "cust"),
        NewOrderMember(element, "phone"),   NewOrderTypeText(NewOrderMember(element, "type")),
        NewOrderMember(element, "addr"),    NewOrderMember(element, "time"),
        NewOrderMember(element, "pscount"), NewOrderMember(element, "memo")};
    if (row.id.empty()) {
      ++result.leftOut;
      continue;
    }
    result.rows.push_back(std::move(row));
  }
  // An empty array gives a list with no rows, not nullopt.
  return result;
}

}  // namespace orvanta::shoplink::service

/*
 * Keeps the items in one vector, searched front to back by exact, case-sensitive name. Set changes
 * a value where it stands, so items keep the order in which they were first set, and Sort is the
 * only call that reorders them.
 */
#include "shoplink/client/name_value_list.h"

#include <algorithm>

#include "platform/ascii.h"

namespace orvanta::shoplink::client {

void NameValueList::Set(std::string_view name, std::string_view value) {
  auto found = std::find_if(items_.begin(), items_.end(),
                            [&](const Item& item) { return item.first == name; });
  // An empty value is never stored, so an empty Value() means the name is absent. Setting an
  // absent name to empty does nothing.
  if (value.empty()) {
    if (found != items_.end()) items_.erase(found);
    return;
  }
  // Only the first match is updated, and Set itself never adds a second item with the same name.
  if (found != items_.end()) {
    found->second = std::string(value);
  } else {
    items_.emplace_back(std::string(name), std::string(value));
  }
}

std::string NameValueList::Value(std::string_view name) const {
  for (const auto& item : items_) {
    if (item.first == name) return item.second;
  }
  return {};
}

bool NameValueList::Has(std::string_view name) const {
  return std::any_of(items_.begin(), items_.end(),
                     [&](const Item& item) { return item.first == name; });
}

void NameValueList::Sort() {
  // The comparison is over the joined text. For "a=2" against "ab=1", '=' (0x3D) is below 'b', so
  // the "a" item comes first.
  auto text = [](const Item& item) { return item.first + "=" + item.second; };
  std::stable_sort(items_.begin(), items_.end(), [&](const Item& a, const Item& b) {
    const std::string left = text(a);
    const std::string right = text(b);
    return std::lexicographical_compare(
        left.begin(), left.end(), right.begin(), right.end(), [](char x, char y) {
          // Letters are lowered first, then bytes are compared unsigned, so bytes from 0x80 up
          // sort after all ASCII.
          return static_cast<unsigned char>(platform::AsciiLower(x)) <
                 static_cast<unsigned char>(platform::AsciiLower(y));
        });
  });
}

}  // namespace orvanta::shoplink::client

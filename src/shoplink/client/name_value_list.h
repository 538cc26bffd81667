#pragma once
// An ordered list of name=value items, as the platform's requests are built from: setting a name
// replaces its value where it stands or appends it at the end; an empty value removes the name, so
// a parameter without a value is never sent.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvanta::shoplink::client {

class NameValueList {
 public:
  using Item = std::pair<std::string, std::string>;

  void Set(std::string_view name, std::string_view value);
  // The value of `name`, empty when it is not there.
  std::string Value(std::string_view name) const;
  bool Has(std::string_view name) const;
  void Clear() { items_.clear(); }
  bool Empty() const { return items_.empty(); }
  const std::vector<Item>& Items() const { return items_; }
  // Orders the items by their whole text (name, "=", value), ignoring the case of ASCII letters;
  // items that compare equal keep their order.
  void Sort();
  // Replaces every value by what `change` makes of it, keeping the order.
  template <typename Change>
  void TransformValues(Change change) {
    for (auto& item : items_) item.second = change(item.second);
  }

 private:
  std::vector<Item> items_;
};

}  // namespace orvanta::shoplink::client

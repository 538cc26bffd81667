#include "catalogue/product_lookup.h"

#include <algorithm>

namespace orvanta::catalogue {

ProductLookup::ProductLookup(const TProductList& list) : list_(list) {
  const int count = list.Count();
  byPid_.reserve(static_cast<std::size_t>(count));
  byCode_.reserve(static_cast<std::size_t>(count));
  byName_.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    Take(i);
    byName_.emplace_back(list.Items(i).Name1, i);
  }
  std::sort(byName_.begin(), byName_.end());
  taken_ = sortedCount_ = count;
}

void ProductLookup::Take(int index) {
  const TProduct& product = list_.Items(index);
  byPid_.try_emplace(product.PID, index);  // the first dish keeps the key
  byCode_.try_emplace(product.GdsCode, index);
}

void ProductLookup::Appended() {
  for (; taken_ < list_.Count(); ++taken_) Take(taken_);
}

int ProductLookup::IndexOfMenuId(std::string_view text) const {
  return text.size() < 6 ? IndexofCode(text) : IndexOfPid(text);
}

int ProductLookup::IndexOfPid(std::string_view productId) const {
  auto it = byPid_.find(productId);
  return it == byPid_.end() ? -1 : it->second;
}

int ProductLookup::IndexofCode(std::string_view code) const {
  auto it = byCode_.find(code);
  return it == byCode_.end() ? -1 : it->second;
}

int ProductLookup::IndexofName(std::string_view name) const {
  if (name.empty()) return -1;
  // Among the sorted dishes, names that begin with `name` form one run, the exact ones first and
  // in list order.
  int firstExact = -1;
  int lastMatch = -1;
  auto it = std::lower_bound(byName_.begin(), byName_.end(), std::make_pair(name, -1));
  for (; it != byName_.end() && it->first.starts_with(name); ++it) {
    if (firstExact < 0 && it->first.size() == name.size()) firstExact = it->second;
    lastMatch = std::max(lastMatch, it->second);
  }
  if (firstExact >= 0) return firstExact;
  // Dishes appended later come after every sorted one.
  for (int i = sortedCount_; i < taken_; ++i) {
    const std::string& name1 = list_.Items(i).Name1;
    if (!name1.starts_with(name)) continue;
    if (name1.size() == name.size()) return i;
    lastMatch = i;
  }
  return lastMatch;
}

}  // namespace orvanta::catalogue

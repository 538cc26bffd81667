#pragma once
// Index over a dish list for loaders that look dishes up once per line: the same answers as the
// list's own linear searches (first match by identifier or code; the name prefix rule), without
// scanning the whole menu each time. It refers to the dishes' own texts, so it is valid only while
// their PID, GdsCode and Name1 stay unchanged and no dish is removed; dishes appended to the list
// are taken in with Appended().
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "catalogue/product.h"

namespace orvanta::catalogue {

class ProductLookup {
 public:
  explicit ProductLookup(const TProductList& list);

  // The menu's rule: a text shorter than 6 bytes is a dish code, a longer one an identifier.
  int IndexOfMenuId(std::string_view text) const;
  int IndexOfPid(std::string_view productId) const;
  int IndexofCode(std::string_view code) const;
  int IndexofName(std::string_view name) const;

  // Takes in the dishes appended to the list since the lookup was built or last told.
  void Appended();

 private:
  void Take(int index);

  const TProductList& list_;
  int taken_ = 0;
  int sortedCount_ = 0;  // dishes [0, sortedCount_) are in byName_
  std::unordered_map<std::string_view, int> byPid_;
  std::unordered_map<std::string_view, int> byCode_;
  std::vector<std::pair<std::string_view, int>> byName_;  // sorted by name, then index
};

}  // namespace orvanta::catalogue

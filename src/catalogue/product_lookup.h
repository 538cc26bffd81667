#pragma once
// Dish lookups for a loader that knows its texts in advance: the set loader looks up a few
// hundred identifiers, codes and names in a menu of tens of thousands of dishes. One pass over the
// list finds the answers for every announced text, with the same results as the list's own
// linear searches (first match by identifier or code; the name prefix rule). Dishes appended to
// the list afterwards are searched one by one; a text that was not announced is searched
// linearly. The answers stay valid while the dishes' PID, GdsCode and Name1 stay unchanged and no
// dish is removed.
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "catalogue/product.h"
#include "catalogue/text_filter.h"

namespace orvanta::catalogue {

class ProductLookup {
 public:
  // `menuIds` will be looked up by IndexOfMenuId, `names` by IndexofName.
  ProductLookup(const TProductList& list, std::span<const std::string_view> menuIds,
                std::span<const std::string_view> names);

  // The menu's rule (IsDishCode): a dish code by GdsCode, anything else by PID.
  int IndexOfMenuId(std::string_view text) const;
  int IndexOfPid(std::string_view productId) const;
  int IndexofCode(std::string_view code) const;
  int IndexofName(std::string_view name) const;

 private:
  // Where an announced text was found among the dishes the pass covered; -1: nowhere.
  enum Kind : unsigned { kPid = 1, kCode = 2, kName = 4 };
  struct Found {
    unsigned kinds = 0;  // the searches announced for this text
    int pid = -1;        // first dish with this PID
    int code = -1;       // first dish with this GdsCode
    int name = -1;       // first dish with this Name1
    int nameStart = -1;  // last dish whose Name1 begins with it
  };
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>()(text);
    }
  };
  void Announce(std::string_view text, Kind kind);
  void Scan();
  // The answers for an announced text and kind, else null.
  const Found* Answers(std::string_view text, Kind kind) const;
  // The first dish at or after the covered ones whose text equals `text`, else -1.
  int FirstAppended(DishText field, std::string_view text) const;

  const TProductList& list_;
  int covered_ = 0;  // the dishes the pass looked at: [0, covered_)
  std::unordered_map<std::string, Found, Hash, std::equal_to<>> found_;
  TextFilter pids_, codes_;
  TextFilter nameStarts_;     // the first two bytes of the announced names
  bool oneByteName_ = false;  // a name of one byte was announced: its start is that byte
  std::vector<std::size_t> nameLengths_;  // of the announced names, ascending
};

}  // namespace orvanta::catalogue

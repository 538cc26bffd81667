#pragma once
// Index over a dish list for loaders that look dishes up once per line: the same answers as the
// list's own linear searches (first match by identifier or code; the name prefix rule), without
// scanning the whole menu each time. Each index is a sorted copy of one text field, made on its
// first use; dishes appended to the list later are searched one by one until there are enough of
// them to sort again. The index refers to the dishes' own texts, so it is valid only while their
// PID, GdsCode and Name1 stay unchanged and no dish is removed.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/product.h"

namespace orvanta::catalogue {

class ProductLookup {
 public:
  explicit ProductLookup(const TProductList& list) : list_(list) {}

  // The menu's rule: a text shorter than 6 bytes is a dish code, a longer one an identifier.
  int IndexOfMenuId(std::string_view text) const;
  int IndexOfPid(std::string_view productId) const;
  int IndexofCode(std::string_view code) const;
  int IndexofName(std::string_view name) const;

 private:
  struct Entry {
    // The text's first 16 bytes as two big-endian words (zero-padded): they order as the bytes
    // do, so most comparisons never touch the text itself.
    std::uint64_t head[2];
    std::string_view text;
    int index;
  };
  struct SortedField {
    std::string TProduct::*field;
    std::vector<Entry> entries;  // by text, then list position
    int covered = -1;            // dishes [0, covered) are in entries; -1 before the first use
  };

  const SortedField& Ready(SortedField& sorted) const;
  int FirstEqual(SortedField& sorted, std::string_view key) const;

  const TProductList& list_;
  mutable SortedField pids_{&TProduct::PID, {}};
  mutable SortedField codes_{&TProduct::GdsCode, {}};
  mutable SortedField names_{&TProduct::Name1, {}};
};

}  // namespace orvanta::catalogue

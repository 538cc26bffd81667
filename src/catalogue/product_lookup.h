#pragma once
// Index over a dish list for loaders that look dishes up once per line: the same answers as the
// list's own linear searches (first match by identifier or code; the name prefix rule), without
// scanning the whole menu each time. Each index is a hash table over one text field, made on its
// first use; dishes appended to the list later are searched one by one until there are enough of
// them to build again. The index refers to the dishes' own texts, so it is valid only while their
// PID, GdsCode and Name1 stay unchanged and no dish is removed.
#include <cstddef>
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
  // Open addressing: a slot holds a key's hash and a list position, -1 when free.
  struct Slot {
    std::size_t hash;
    int index;
  };
  // The dishes [0, covered) by their whole text (the first dish of each), or by the first
  // `prefix` bytes of it (the last dish of each; shorter texts are left out).
  struct Table {
    std::size_t prefix = std::string_view::npos;
    std::vector<Slot> slots;
  };
  struct Field {
    explicit Field(std::string TProduct::*member) : field(member) {}
    std::string TProduct::*field;
    int covered = -1;  // -1 before the first use
    Table whole;
    std::vector<Table> prefixes;  // made as name searches need them
  };

  std::string_view TextOf(const Field& field, int index) const;
  // Builds the field's whole-text table again when it is missing or too many dishes were
  // appended since.
  const Field& Ready(Field& field) const;
  void Fill(const Field& field, Table& table) const;
  int Find(const Field& field, const Table& table, std::string_view key) const;
  const Table& PrefixTable(Field& field, std::size_t length) const;
  int FirstEqual(Field& field, std::string_view key) const;

  const TProductList& list_;
  mutable Field pids_{&TProduct::PID};
  mutable Field codes_{&TProduct::GdsCode};
  mutable Field names_{&TProduct::Name1};
};

}  // namespace orvanta::catalogue

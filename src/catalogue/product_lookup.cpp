#include "catalogue/product_lookup.h"

#include <algorithm>
#include <bit>
#include <functional>

namespace orvanta::catalogue {
namespace {

// Appended dishes are searched one by one until they are this many, then the index is built
// again: lookups stay near constant however many dishes a loader adds.
bool TooManyUnindexed(int unindexed, int indexed) {
  return unindexed > std::max(64, indexed / 4);
}

std::size_t HashOf(std::string_view key) { return std::hash<std::string_view>()(key); }

std::string_view KeyOf(std::string_view text, std::size_t prefix) {
  return prefix == std::string_view::npos ? text : text.substr(0, prefix);
}

}  // namespace

std::string_view ProductLookup::TextOf(const Field& field, int index) const {
  return list_.Items(index).*field.field;
}

void ProductLookup::Fill(const Field& field, Table& table) const {
  // At most half full, so probe runs stay short.
  const std::size_t size = std::bit_ceil(std::max<std::size_t>(16, 2 * field.covered));
  const std::size_t mask = size - 1;
  table.slots.assign(size, Slot{0, -1});
  const bool keepFirst = table.prefix == std::string_view::npos;
  int index = 0;
  for (const auto& product : list_) {
    if (index == field.covered) break;
    const std::string_view text = (*product).*field.field;
    if (!keepFirst && text.size() < table.prefix) {
      ++index;
      continue;
    }
    const std::string_view key = KeyOf(text, table.prefix);
    const std::size_t hash = HashOf(key);
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      Slot& slot = table.slots[at];
      if (slot.index < 0) {
        slot = {hash, index};
        break;
      }
      if (slot.hash == hash && KeyOf(TextOf(field, slot.index), table.prefix) == key) {
        if (!keepFirst) slot.index = index;  // positions grow: the last one wins
        break;
      }
    }
    ++index;
  }
}

int ProductLookup::Find(const Field& field, const Table& table, std::string_view key) const {
  const std::size_t hash = HashOf(key);
  const std::size_t mask = table.slots.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& slot = table.slots[at];
    if (slot.index < 0) return -1;
    if (slot.hash == hash && KeyOf(TextOf(field, slot.index), table.prefix) == key) {
      return slot.index;
    }
  }
}

const ProductLookup::Field& ProductLookup::Ready(Field& field) const {
  const int count = list_.Count();
  if (field.covered >= 0 && !TooManyUnindexed(count - field.covered, field.covered)) return field;
  field.covered = count;
  field.prefixes.clear();
  Fill(field, field.whole);
  return field;
}

const ProductLookup::Table& ProductLookup::PrefixTable(Field& field, std::size_t length) const {
  for (const Table& table : field.prefixes) {
    if (table.prefix == length) return table;
  }
  Table& table = field.prefixes.emplace_back();
  table.prefix = length;
  Fill(field, table);
  return table;
}

int ProductLookup::FirstEqual(Field& field, std::string_view key) const {
  Ready(field);
  const int found = Find(field, field.whole, key);
  if (found >= 0) return found;
  for (int i = field.covered; i < list_.Count(); ++i) {
    if (TextOf(field, i) == key) return i;
  }
  return -1;
}

int ProductLookup::IndexOfMenuId(std::string_view text) const {
  return text.size() < 6 ? IndexofCode(text) : IndexOfPid(text);
}

int ProductLookup::IndexOfPid(std::string_view productId) const {
  return FirstEqual(pids_, productId);
}

int ProductLookup::IndexofCode(std::string_view code) const { return FirstEqual(codes_, code); }

int ProductLookup::IndexofName(std::string_view name) const {
  if (name.empty()) return -1;
  // The first dish named exactly so; indexed dishes come before appended ones.
  const int exact = FirstEqual(names_, name);
  if (exact >= 0) return exact;
  // Else the last dish whose name begins with it: an appended one, else an indexed one.
  for (int i = list_.Count() - 1; i >= names_.covered; --i) {
    if (TextOf(names_, i).starts_with(name)) return i;
  }
  return Find(names_, PrefixTable(names_, name.size()), name);
}

}  // namespace orvanta::catalogue

#include "catalogue/product_lookup.h"

#include <algorithm>

namespace orvanta::catalogue {
namespace {

std::uint64_t Word(std::string_view text, std::size_t from) {
  std::uint64_t word = 0;
  for (std::size_t i = from; i < from + 8; ++i) {
    word = (word << 8) | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
  }
  return word;
}

struct Before {
  template <typename Entry>
  bool operator()(const Entry& a, const Entry& b) const {
    if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
    if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
    return a.text < b.text;
  }
};

// Appended dishes are searched one by one until they are this many, then everything is sorted
// again: lookups stay near logarithmic however many dishes a loader adds.
bool TooManyUnsorted(int unsorted, int sorted) { return unsorted > std::max(64, sorted / 4); }

}  // namespace

const ProductLookup::SortedField& ProductLookup::Ready(SortedField& sorted) const {
  const int count = list_.Count();
  if (sorted.covered >= 0 && !TooManyUnsorted(count - sorted.covered, sorted.covered)) {
    return sorted;
  }
  sorted.entries.clear();
  sorted.entries.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const std::string& text = list_.Items(i).*sorted.field;
    sorted.entries.push_back({{Word(text, 0), Word(text, 8)}, text, i});
  }
  // Entries are made in list order and the sort is stable: equal texts stay in list order. Codes
  // and identifiers usually come sorted already.
  if (!std::is_sorted(sorted.entries.begin(), sorted.entries.end(), Before())) {
    std::stable_sort(sorted.entries.begin(), sorted.entries.end(), Before());
  }
  sorted.covered = count;
  return sorted;
}

int ProductLookup::FirstEqual(SortedField& sorted, std::string_view key) const {
  Ready(sorted);
  const Entry probe{{Word(key, 0), Word(key, 8)}, key, -1};
  auto it = std::lower_bound(sorted.entries.begin(), sorted.entries.end(), probe, Before());
  if (it != sorted.entries.end() && it->text == key) return it->index;
  for (int i = sorted.covered; i < list_.Count(); ++i) {
    if (list_.Items(i).*sorted.field == key) return i;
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
  const SortedField& sorted = Ready(names_);
  // Among the sorted dishes, names that begin with `name` form one run, the exact ones first and
  // in list order.
  const Entry probe{{Word(name, 0), Word(name, 8)}, name, -1};
  auto it = std::lower_bound(sorted.entries.begin(), sorted.entries.end(), probe, Before());
  int firstExact = -1;
  int lastMatch = -1;
  for (; it != sorted.entries.end() && it->text.starts_with(name); ++it) {
    if (firstExact < 0 && it->text.size() == name.size()) firstExact = it->index;
    lastMatch = std::max(lastMatch, it->index);
  }
  if (firstExact >= 0) return firstExact;
  // Dishes appended after the sort come after every sorted one.
  for (int i = sorted.covered; i < list_.Count(); ++i) {
    const std::string& name1 = list_.Items(i).Name1;
    if (!name1.starts_with(name)) continue;
    if (name1.size() == name.size()) return i;
    lastMatch = i;
  }
  return lastMatch;
}

}  // namespace orvanta::catalogue

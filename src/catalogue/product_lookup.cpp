/*
 * Answers many dish lookups with one pass over the list. The constructor records each menu id (as
 * PID or code by IsDishCode) and each non-empty name in found_. PIDs, codes and the first two
 * bytes of names are also fed into TextFilters, and then Scan runs once over the dishes present. A
 * query returns the scanned answer, then checks the dishes appended after the pass, and hands
 * texts never announced to the list's own linear search.
 */
#include "catalogue/product_lookup.h"

#include <algorithm>

namespace orvanta::catalogue {

ProductLookup::ProductLookup(const TProductList& list, std::span<const std::string_view> menuIds,
                             std::span<const std::string_view> names)
    : list_(list) {
  for (std::string_view id : menuIds) Announce(id, IsDishCode(id) ? kCode : kPid);
  for (std::string_view name : names) {
    if (name.empty()) continue;  // never found
    Announce(name, kName);
    if (name.size() == 1) oneByteName_ = true;
    nameLengths_.push_back(name.size());
  }
  std::sort(nameLengths_.begin(), nameLengths_.end());
  // Sorted and deduplicated, so Scan tries each prefix length once per dish and can stop at the
  // first one longer than the name.
  nameLengths_.erase(std::unique(nameLengths_.begin(), nameLengths_.end()), nameLengths_.end());
  Scan();
}

void ProductLookup::Announce(std::string_view text, Kind kind) {
  auto at = found_.find(text);
  // The lookup by view builds a string only for a new text. A text announced under several kinds
  // collects them all in kinds.
  if (at == found_.end()) at = found_.try_emplace(std::string(text)).first;
  at->second.kinds |= kind;
  if (kind == kPid) pids_.Add(text);
  if (kind == kCode) codes_.Add(text);
  if (kind == kName) nameStarts_.Add(text.substr(0, 2));
}

void ProductLookup::Scan() {
  // covered_ is set even when nothing was announced; every query then falls back to the list.
  covered_ = list_.Count();
  if (found_.empty()) return;
  for (int i = 0; i < covered_; ++i) {
    const TProduct& dish = list_.Items(i);
    const std::string_view pid = dish.PID();
    if (pids_.MayContain(pid)) {
      auto at = found_.find(pid);
      // Only the first match is kept, as in the list's own searches.
      if (at != found_.end() && at->second.pid < 0) at->second.pid = i;
    }
    const std::string_view code = dish.GdsCode();
    if (codes_.MayContain(code)) {
      auto at = found_.find(code);
      if (at != found_.end() && at->second.code < 0) at->second.code = i;
    }
    const std::string_view name = dish.Name1();
    if (name.empty()) continue;
    // A dish name is checked only when its first two bytes, or its first byte if a one-byte name
    // was announced, might start an announced name.
    if (!nameStarts_.MayContain(name.substr(0, 2)) &&
        !(oneByteName_ && nameStarts_.MayContain(name.substr(0, 1)))) {
      continue;
    }
    for (std::size_t length : nameLengths_) {
      if (length > name.size()) break;
      auto at = found_.find(name.substr(0, length));
      if (at == found_.end()) continue;
      // The exact match is kept only once, while nameStart is overwritten at every match, so it
      // ends up at the last dish.
      if (length == name.size() && at->second.name < 0) at->second.name = i;
      at->second.nameStart = i;  // positions grow: the last one wins
    }
  }
}

const ProductLookup::Found* ProductLookup::Answers(std::string_view text, Kind kind) const {
  auto at = found_.find(text);
  return at != found_.end() && (at->second.kinds & kind) ? &at->second : nullptr;
}

int ProductLookup::FirstAppended(DishText field, std::string_view text) const {
  for (int i = covered_; i < list_.Count(); ++i) {
    if (list_.Items(i).Text(field) == text) return i;
  }
  return -1;
}

int ProductLookup::IndexOfMenuId(std::string_view text) const {
  return IsDishCode(text) ? IndexofCode(text) : IndexOfPid(text);
}

int ProductLookup::IndexOfPid(std::string_view productId) const {
  const Found* found = Answers(productId, kPid);
  // The base-class search is called directly, so that TMenuList's override cannot send codes to
  // GdsCode.
  if (!found) return list_.TProductList::IndexOf(productId);
  // Covered dishes come before appended ones, so a match from the pass is always the first one.
  return found->pid >= 0 ? found->pid : FirstAppended(DishText::PID, productId);
}

int ProductLookup::IndexofCode(std::string_view code) const {
  const Found* found = Answers(code, kCode);
  if (!found) return list_.IndexofCode(code);
  return found->code >= 0 ? found->code : FirstAppended(DishText::GdsCode, code);
}

int ProductLookup::IndexofName(std::string_view name) const {
  if (name.empty()) return -1;
  const Found* found = Answers(name, kName);
  if (!found) return list_.IndexofName(name);
  // The first dish named exactly so: covered dishes come before appended ones.
  if (found->name >= 0) return found->name;
  const int appended = FirstAppended(DishText::Name1, name);
  if (appended >= 0) return appended;
  // Else the last dish whose name begins with it: an appended one, else a covered one.
  for (int i = list_.Count() - 1; i >= covered_; --i) {
    if (list_.Items(i).Name1().starts_with(name)) return i;
  }
  return found->nameStart;
}

}  // namespace orvanta::catalogue

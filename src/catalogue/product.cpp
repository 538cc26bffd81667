/*
 * Stores each dish's texts back to back in one char block with 32-bit end offsets, so Text(field)
 * is the slice between the previous field's end and its own. The block is either the dish's own
 * new[] allocation (SetTexts) or a share of its TProductList's TextArena (Add(const DishTexts&)),
 * and ownsTexts_ tells FreeTexts which. Writing any text rebuilds the whole block as an owned one.
 * A dish released from the list is converted to owned so it outlives the arena. The list's lookups
 * are linear scans over one text field.
 */
#include "catalogue/product.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace orvanta::catalogue {
namespace {

std::size_t TotalSize(const DishTexts& texts) {
  std::size_t total = 0;
  for (std::string_view text : texts.values) total += text.size();
  // The ends are kept in 32 bits.
  if (total > std::numeric_limits<std::uint32_t>::max()) {
    throw std::length_error("dish texts over 4 GiB");
  }
  return total;
}

// `size` bytes, sizeof(Word) <= size <= 2 * sizeof(Word), as two overlapping words.
template <typename Word>
void CopyHeadAndTail(char* to, const char* from, std::size_t size) {
  Word head, tail;
  std::memcpy(&head, from, sizeof(Word));
  // Size 11 with 8-byte words copies bytes 0-7 and 3-10. The overlap 3-7 is written twice with the
  // same values.
  std::memcpy(&tail, from + size - sizeof(Word), sizeof(Word));
  std::memcpy(to, &head, sizeof(Word));
  std::memcpy(to + size - sizeof(Word), &tail, sizeof(Word));
}

// Dish texts are mostly a few bytes long: fixed-size moves are much cheaper than a call to
// memcpy.
void CopyText(char* to, std::string_view text) {
  const char* from = text.data();
  const std::size_t size = text.size();
  if (size > 16) {
    std::memcpy(to, from, size);
  } else if (size >= 8) {
    CopyHeadAndTail<std::uint64_t>(to, from, size);
  } else if (size >= 4) {
    CopyHeadAndTail<std::uint32_t>(to, from, size);
  } else if (size > 0) {
    // These three indexes cover every size from 1 to 3: size 3 writes 0, 1, 2; size 2 writes 0, 1,
    // 1; size 1 writes 0 three times.
    to[0] = from[0];
    to[size / 2] = from[size / 2];
    to[size - 1] = from[size - 1];
  }
}

}  // namespace

void TProduct::Assign(const TProduct& source) {
  // Without this guard, a self-assignment would still copy its own details and fields needlessly.
  if (&source == this) return;
  SetTexts(source.Texts());
  AssignAllButTexts(source);
}

void TProduct::AssignAllButTexts(const TProduct& source) {
  price_ = source.price_;
  // A deep copy, so the two dishes never share details; a source without details leaves none.
  details_ = source.details_ ? std::make_unique<TProductDetails>(*source.details_) : nullptr;
  Cost = source.Cost;
  VariantPrice = source.VariantPrice;
  Custom = source.Custom;
  MultiZuof = source.MultiZuof;
  LocalPrint = source.LocalPrint;
  IsSet = source.IsSet;
  IsVarQty = source.IsVarQty;
  InStock = source.InStock;
  IsTime = source.IsTime;
  MaxRebate = source.MaxRebate;
}

DishTexts TProduct::Texts() const {
  DishTexts texts;
  for (std::size_t i = 0; i < kDishTextCount; ++i) texts.values[i] = Text(static_cast<DishText>(i));
  return texts;
}

void TProduct::SetText(DishText field, std::string_view value) {
  // Changing one text rebuilds the whole block, so the cost grows with the size of all texts.
  DishTexts texts = Texts();
  texts[field] = value;
  SetTexts(texts);
}

void TProduct::SetTexts(const DishTexts& texts) {
  // The new texts may be views of the old block: it is freed only after they are copied.
  char* old = ownsTexts_ ? texts_ : nullptr;
  const std::size_t total = TotalSize(texts);
  if (total == 0) {
    PlaceTexts(texts, nullptr, false);
  } else {
    // If new throws, PlaceTexts never runs and the dish keeps its old texts and block.
    PlaceTexts(texts, new char[total], true);
  }
  // delete[] on null does nothing, so a dish that had no owned block frees nothing here.
  delete[] old;
}

void TProduct::PlaceTexts(const DishTexts& texts, char* block, bool owned) {
  std::uint32_t end = 0;
  for (std::size_t i = 0; i < kDishTextCount; ++i) {
    CopyText(block + end, texts.values[i]);
    end += static_cast<std::uint32_t>(texts.values[i].size());
    // The ends are cumulative. Units "kg", an empty Name2 and Name1 "Soup" give ends 2, 2, 6, so
    // Name1 is bytes 2 to 6.
    ends_[i] = end;
  }
  texts_ = block;
  ownsTexts_ = owned;
}

void TProduct::OwnTexts() {
  if (!ownsTexts_) SetTexts(Texts());
}

void TProduct::FreeTexts() {
  // Texts in the list's arena are left alone: the arena frees them.
  if (ownsTexts_) delete[] texts_;
  texts_ = nullptr;
  ownsTexts_ = false;
}

const TProductDetails& TProduct::Details() const {
  // One shared empty instance, so reading never allocates.
  static const TProductDetails kNone;
  return details_ ? *details_ : kNone;
}

TProductDetails& TProduct::EditDetails() {
  if (!details_) details_ = std::make_unique<TProductDetails>();
  return *details_;
}

TProduct& TProductList::Add() {
  auto product = std::make_unique<TProduct>();
  TProduct& added = *product;
  Add(std::move(product));
  return added;
}

TProduct& TProductList::Add(const DishTexts& texts) {
  // Every member has its initialiser: value-initialising would zero the whole dish first.
  auto product = std::make_unique_for_overwrite<TProduct>();
  const std::size_t total = TotalSize(texts);
  // The block belongs to the arena (owned false), so the dish never deletes it.
  product->PlaceTexts(texts, total == 0 ? nullptr : texts_.Allocate(total), false);
  TProduct& added = *product;
  Add(std::move(product));
  return added;
}

void TProductList::Clear() {
  TObjectList<TProduct>::Clear();
  // The arena is emptied only after the dishes that point into it are gone.
  texts_.Clear();
}

void TProductList::Assign(const TProductList& source) {
  if (&source == this) return;
  Clear();
  Reserve(source.Count());
  // Texts are copied into this list's own arena rather than sharing the source's.
  for (const auto& product : source) Add(product->Texts()).AssignAllButTexts(*product);
}

int TProductList::FirstWithText(DishText field, std::string_view value) const {
  for (int i = 0; i < Count(); ++i) {
    if (Items(i).Text(field) == value) return i;
  }
  return -1;
}

int TProductList::IndexOf(std::string_view productId) const {
  return FirstWithText(DishText::PID, productId);
}

int TProductList::IndexofCode(std::string_view productCode) const {
  return FirstWithText(DishText::GdsCode, productCode);
}

int TProductList::IndexofName(std::string_view name) const {
  // An empty name would be a prefix of every name.
  if (name.empty()) return -1;
  int lastMatch = -1;
  for (int i = 0; i < Count(); ++i) {
    const std::string_view name1 = Items(i).Name1();
    if (!name1.starts_with(name)) continue;
    // Among "Tea", "Tea set" and "Teapot", "Tea" gives 0 (exact) and "Te" gives 2 (last prefix
    // match).
    if (name1.size() == name.size()) return i;
    lastMatch = i;
  }
  return lastMatch;
}

}  // namespace orvanta::catalogue

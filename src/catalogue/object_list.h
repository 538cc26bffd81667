#pragma once
// The owning list every catalogue list derives from: it frees its items when they are deleted,
// when the list is cleared and when it is destroyed. Indexes are ints, as callers count with them.
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvanta::catalogue {

template <typename T>
class TObjectList {
 public:
  using Item = T;

  TObjectList() = default;
  virtual ~TObjectList() { Clear(); }
  TObjectList(const TObjectList&) = delete;
  TObjectList& operator=(const TObjectList&) = delete;
  TObjectList(TObjectList&&) noexcept = default;
  TObjectList& operator=(TObjectList&&) noexcept = default;

  // Appends and returns the index; the list takes ownership.
  virtual int Add(std::unique_ptr<T> item) {
    items_.push_back(std::move(item));
    return Count() - 1;
  }

  // Frees every item, last first, then empties the list.
  virtual void Clear() {
    while (!items_.empty()) items_.pop_back();
  }

  virtual void Delete(int index) {
    Check(index);
    items_.erase(items_.begin() + index);
  }

  // The position of that very object, -1 when it is not in the list.
  int IndexOf(const T* item) const {
    for (int i = 0; i < Count(); ++i) {
      if (items_[i].get() == item) return i;
    }
    return -1;
  }
  // Lookup by identifier text; lists that have identifiers override it.
  virtual int IndexOf(std::string_view /*id*/) const { return -1; }

  virtual void Move(int currentIndex, int newIndex) {
    Check(currentIndex);
    Check(newIndex);
    const auto from = items_.begin() + currentIndex;
    const auto to = items_.begin() + newIndex;
    if (currentIndex < newIndex) {
      std::rotate(from, from + 1, to + 1);
    } else {
      std::rotate(to, from, from + 1);
    }
  }

  virtual void Exchange(int index1, int index2) {
    Check(index1);
    Check(index2);
    std::swap(items_[index1], items_[index2]);
  }

  // Inserts before `index`; `index` == Count() appends.
  void Insert(int index, std::unique_ptr<T> item) {
    if (index < 0 || index > Count()) throw std::out_of_range("list index out of bounds");
    items_.insert(items_.begin() + index, std::move(item));
  }

  // Orders the items by `compare(a, b)`, which answers below, at or above zero as a sorts before,
  // with or after b. Items that compare equal keep their order.
  template <typename Compare>
  void Sort(Compare compare) {
    std::stable_sort(items_.begin(), items_.end(),
                     [&](const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) {
                       return compare(static_cast<const T&>(*a), static_cast<const T&>(*b)) < 0;
                     });
  }

  // Removes an item without freeing it: ownership passes to the caller.
  std::unique_ptr<T> Release(int index) {
    Check(index);
    std::unique_ptr<T> item = std::move(items_[index]);
    items_.erase(items_.begin() + index);
    Releasing(*item);
    return item;
  }

  int Count() const { return static_cast<int>(items_.size()); }
  bool Empty() const { return items_.empty(); }

  T& operator[](int index) { return Items(index); }
  const T& operator[](int index) const { return Items(index); }
  T& Items(int index) {
    Check(index);
    return *items_[index];
  }
  const T& Items(int index) const {
    Check(index);
    return *items_[index];
  }
  T& Last() { return Items(Count() - 1); }
  const T& Last() const { return Items(Count() - 1); }

  // Iteration over the owned pointers: for (const auto& item : list) item->Name ...
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

  void Reserve(int count) { items_.reserve(static_cast<std::size_t>(std::max(count, 0))); }

 protected:
  // Called with an item that Release() hands out, before the caller gets it.
  virtual void Releasing(T& /*item*/) {}

  // The first item whose text field equals `value` exactly, else -1.
  int FirstWith(std::string T::*field, std::string_view value) const {
    for (int i = 0; i < Count(); ++i) {
      if ((*items_[i]).*field == value) return i;
    }
    return -1;
  }

 private:
  void Check(int index) const {
    if (index < 0 || index >= Count()) throw std::out_of_range("list index out of bounds");
  }

  std::vector<std::unique_ptr<T>> items_;
};

}  // namespace orvanta::catalogue

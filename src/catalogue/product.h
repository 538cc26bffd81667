#pragma once
// One dish and the plain dish list.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "catalogue/object_list.h"
#include "catalogue/text_arena.h"
#include "text/currency.h"

namespace orvanta::catalogue {

// Dish fields that no loader fills. They are kept apart, and only allocated once something is
// written to them, because a menu holds tens of thousands of dishes.
struct TProductDetails {
  std::string Size;  // size or portion
  std::string Name4;
  std::string ParentCategory;
  std::string Factory;
  std::string Container;
  std::string Category2;
  std::string Category3;
  std::string ManuDept;
  text::Currency Conv;
  std::string TimeUnit;
  int Digits = 0;
  text::Currency MemberPrice;
  std::string Units2;
  std::string Units3;
  std::string Units4;

  bool operator==(const TProductDetails&) const = default;
};

// The texts the loaders fill, in the order a dish stores them.
enum class DishText : std::uint8_t {
  Units,    // unit name, first language
  Name2,    // English name
  Name1,    // dish name
  Name3,    // memo / description
  PID,      // dish identifier (up to 12 bytes; the code when the file has none)
  GdsCode,  // 5-byte dish code
  QCode,    // quick code
  PriceFlag,
  ZuofID,     // taste ids offered with the dish, joined by ","
  Category4,  // a set meal's set flag letter
  Category,   // "09" + the category code
  ZuofPrice,  // taste surcharges, as the dish file carries them
};
inline constexpr std::size_t kDishTextCount = std::size_t(DishText::ZuofPrice) + 1;

// The texts of one dish, by field; unset ones are empty.
struct DishTexts {
  std::string_view& operator[](DishText field) { return values[std::size_t(field)]; }
  std::string_view operator[](DishText field) const { return values[std::size_t(field)]; }

  std::array<std::string_view, kDishTextCount> values;
};

// A dish keeps its texts back to back in one block: either its own, or a share of its list's
// text store when the list loaded it (see TProductList::Add(const DishTexts&)). Writing a text
// gives the dish a block of its own, so a view a getter returned lasts until the next write to
// that dish.
class TProduct {
 public:
  TProduct() = default;
  virtual ~TProduct() { FreeTexts(); }
  TProduct(const TProduct& other) { Assign(other); }
  TProduct& operator=(const TProduct& other) {
    if (this != &other) Assign(other);
    return *this;
  }

  // Copies every dish field of `source` (a deep copy).
  void Assign(const TProduct& source);
  void AssignTo(TProduct& dest) const { dest.Assign(*this); }

  text::Currency Price() const { return price_; }
  virtual void SetPrice(text::Currency value) { price_ = value; }

  std::string_view Text(DishText field) const {
    const auto at = static_cast<std::size_t>(field);
    const std::uint32_t begin = at == 0 ? 0 : ends_[at - 1];
    return {texts_ + begin, ends_[at] - begin};
  }
  DishTexts Texts() const;
  void SetText(DishText field, std::string_view value);
  void SetTexts(const DishTexts& texts);

  std::string_view Units() const { return Text(DishText::Units); }
  std::string_view Name2() const { return Text(DishText::Name2); }
  std::string_view Name1() const { return Text(DishText::Name1); }
  std::string_view Name3() const { return Text(DishText::Name3); }
  std::string_view PID() const { return Text(DishText::PID); }
  std::string_view GdsCode() const { return Text(DishText::GdsCode); }
  std::string_view QCode() const { return Text(DishText::QCode); }
  std::string_view PriceFlag() const { return Text(DishText::PriceFlag); }
  std::string_view ZuofID() const { return Text(DishText::ZuofID); }
  std::string_view Category4() const { return Text(DishText::Category4); }
  std::string_view Category() const { return Text(DishText::Category); }
  std::string_view ZuofPrice() const { return Text(DishText::ZuofPrice); }
  void SetUnits(std::string_view value) { SetText(DishText::Units, value); }
  void SetName1(std::string_view value) { SetText(DishText::Name1, value); }
  void SetPID(std::string_view value) { SetText(DishText::PID, value); }
  void SetGdsCode(std::string_view value) { SetText(DishText::GdsCode, value); }
  void SetCategory4(std::string_view value) { SetText(DishText::Category4, value); }

  // The fields no loader fills: Details() reads them (all empty when never written),
  // EditDetails() makes them writable.
  const TProductDetails& Details() const;
  TProductDetails& EditDetails();

  text::Currency Cost;
  bool VariantPrice = false;
  bool Custom = false;     // free-name dish: the name is typed when ordering
  bool MultiZuof = false;  // several tastes may be chosen
  bool LocalPrint = false;
  bool IsSet = false;     // a set meal
  bool IsVarQty = false;  // quantity may be fractional (weighed dishes)
  bool InStock = false;
  bool IsTime = false;  // kept by shoplink as the dish's online flag
  int MaxRebate = 0;

 private:
  friend class TProductList;

  void AssignAllButTexts(const TProduct& source);
  // Writes the texts into `block` (their total size) and uses it; `owned` blocks are freed with
  // the dish.
  void PlaceTexts(const DishTexts& texts, char* block, bool owned);
  // Gives a dish that shares its list's text store a block of its own.
  void OwnTexts();
  void FreeTexts();

  text::Currency price_;
  std::unique_ptr<TProductDetails> details_;
  char* texts_ = nullptr;
  std::array<std::uint32_t, kDishTextCount> ends_{};
  bool ownsTexts_ = false;
};

// How a menu reads a dish text it is asked for: shorter than 6 bytes, a dish code (GdsCode);
// otherwise an identifier (PID).
inline bool IsDishCode(std::string_view menuId) { return menuId.size() < 6; }

class TProductList : public TObjectList<TProduct> {
 public:
  using TObjectList<TProduct>::Add;
  using TObjectList<TProduct>::IndexOf;

  // Appends a new empty dish and returns it.
  TProduct& Add();
  // Appends a new dish with these texts, kept in the list's own text store: how loaders add
  // tens of thousands of dishes without an allocation per dish text.
  TProduct& Add(const DishTexts& texts);

  void Clear() override;

  // Replaces this list's dishes with copies of the source's.
  void Assign(const TProductList& source);
  void AssignTo(TProductList& dest) const { dest.Assign(*this); }

  // First dish whose PID equals the text, else -1.
  int IndexOf(std::string_view productId) const override;
  // First dish whose GdsCode equals the text, else -1.
  int IndexofCode(std::string_view productCode) const;
  // Name prefix search: -1 for an empty name; the first dish whose Name1 is exactly the name;
  // else the last dish whose Name1 begins with it; else -1.
  int IndexofName(std::string_view name) const;

 protected:
  // A dish that leaves the list takes its texts with it: the store stays with the list.
  void Releasing(TProduct& dish) override { dish.OwnTexts(); }

 private:
  int FirstWithText(DishText field, std::string_view value) const;

  TextArena texts_;
};

}  // namespace orvanta::catalogue

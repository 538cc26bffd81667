#pragma once
// One dish and the plain dish list.
#include <memory>
#include <string>
#include <string_view>

#include "catalogue/object_list.h"
#include "text/currency.h"

namespace orvanta::catalogue {

// Dish fields that no loader fills. They are kept apart, and only allocated once something is
// written to them, because a menu holds tens of thousands of dishes.
struct TProductDetails {
  std::string Size;            // size or portion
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

class TProduct {
 public:
  TProduct() = default;
  virtual ~TProduct() = default;
  TProduct(const TProduct& other) { Assign(other); }
  TProduct& operator=(const TProduct& other) {
    Assign(other);
    return *this;
  }

  // Copies every dish field of `source` (a deep copy).
  void Assign(const TProduct& source);
  void AssignTo(TProduct& dest) const { dest.Assign(*this); }

  text::Currency Price() const { return price_; }
  virtual void SetPrice(text::Currency value) { price_ = value; }

  // The fields no loader fills: Details() reads them (all empty when never written),
  // EditDetails() makes them writable.
  const TProductDetails& Details() const;
  TProductDetails& EditDetails();

  text::Currency Cost;
  std::string Units;     // unit name, first language
  std::string Name2;     // English name
  std::string Name1;     // dish name
  std::string Name3;     // memo / description
  std::string PID;       // dish identifier (up to 12 bytes; the code when the file has none)
  std::string GdsCode;   // 5-byte dish code
  std::string QCode;     // quick code
  bool VariantPrice = false;
  std::string PriceFlag;
  int MaxRebate = 0;
  bool Custom = false;      // free-name dish: the name is typed when ordering
  bool MultiZuof = false;   // several tastes may be chosen
  std::string ZuofID;       // taste ids offered with the dish, joined by ","
  bool LocalPrint = false;
  bool IsSet = false;       // a set meal
  std::string Category4;    // a set meal's set flag letter
  std::string Category;     // "09" + the category code
  bool IsVarQty = false;    // quantity may be fractional (weighed dishes)
  bool InStock = false;
  bool IsTime = false;      // kept by shoplink as the dish's online flag
  std::string ZuofPrice;    // taste surcharges, as the dish file carries them

 private:
  text::Currency price_;
  std::unique_ptr<TProductDetails> details_;
};

class TProductList : public TObjectList<TProduct> {
 public:
  using TObjectList<TProduct>::Add;
  using TObjectList<TProduct>::IndexOf;

  // Appends a new empty dish and returns it.
  TProduct& Add();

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
};

}  // namespace orvanta::catalogue

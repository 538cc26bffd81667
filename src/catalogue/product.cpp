#include "catalogue/product.h"

namespace orvanta::catalogue {

void TProduct::Assign(const TProduct& source) {
  if (&source == this) return;
  price_ = source.price_;
  details_ = source.details_ ? std::make_unique<TProductDetails>(*source.details_) : nullptr;
  Cost = source.Cost;
  Units = source.Units;
  Name2 = source.Name2;
  Name1 = source.Name1;
  Name3 = source.Name3;
  PID = source.PID;
  GdsCode = source.GdsCode;
  QCode = source.QCode;
  VariantPrice = source.VariantPrice;
  PriceFlag = source.PriceFlag;
  MaxRebate = source.MaxRebate;
  Custom = source.Custom;
  MultiZuof = source.MultiZuof;
  ZuofID = source.ZuofID;
  LocalPrint = source.LocalPrint;
  IsSet = source.IsSet;
  Category4 = source.Category4;
  Category = source.Category;
  IsVarQty = source.IsVarQty;
  InStock = source.InStock;
  IsTime = source.IsTime;
  ZuofPrice = source.ZuofPrice;
}

const TProductDetails& TProduct::Details() const {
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

void TProductList::Assign(const TProductList& source) {
  if (&source == this) return;
  Clear();
  Reserve(source.Count());
  for (const auto& product : source) Add().Assign(*product);
}

int TProductList::IndexOf(std::string_view productId) const {
  return FirstWith(&TProduct::PID, productId);
}

int TProductList::IndexofCode(std::string_view productCode) const {
  return FirstWith(&TProduct::GdsCode, productCode);
}

int TProductList::IndexofName(std::string_view name) const {
  if (name.empty()) return -1;
  int lastMatch = -1;
  for (int i = 0; i < Count(); ++i) {
    const std::string& name1 = Items(i).Name1;
    if (!name1.starts_with(name)) continue;
    if (name1.size() == name.size()) return i;
    lastMatch = i;
  }
  return lastMatch;
}

}  // namespace orvanta::catalogue

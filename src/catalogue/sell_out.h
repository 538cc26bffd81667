#pragma once
// Sold-out dishes (shoplink). Nothing fills the list: every dish counts as available unless a
// caller adds records.
#include <string>
#include <string_view>

#include "catalogue/catalogue_source.h"
#include "catalogue/object_list.h"

namespace orvanta::catalogue {

struct TSellOutItem {
  int UID = 0;
  std::string Reason;
  std::string ProductID;
  std::string BeginDate;
  std::string EndDate;
  std::string Operator;
  catalogue::DateTime DateTime = 0;
  bool UseUnit2 = false;  // the count is held in the second unit
  float Qty = 0;          // remaining count
  std::string Name;
  std::string gdsCode;
  std::string UnitName;
};

class TSellOutList : public TObjectList<TSellOutItem> {
 public:
  using TObjectList<TSellOutItem>::IndexOf;
  // First record whose ProductID equals the text, else -1: a dish found here is sold out.
  int IndexOf(std::string_view productId) const override {
    return FirstWith(&TSellOutItem::ProductID, productId);
  }

  bool Enabled = false;
};

}  // namespace orvanta::catalogue

#pragma once
// Extra unit prices of dishes (waiterhub): a dish sold by another unit at another price.
#include <string>
#include <string_view>

#include "catalogue/catalogue_source.h"
#include "catalogue/object_list.h"

namespace orvanta::catalogue {

struct TUnit {
  std::string ProductID;
  std::string UnitName;
  std::string Price;
};

class TUnitList : public TObjectList<TUnit> {
 public:
  // Empty until refresh().
  explicit TUnitList(CatalogueSource source);
  void refresh();

  // The price of the dish in that unit, or "-1" when the file does not list it.
  std::string PriceOf(std::string_view productId, std::string_view unitName) const;

 private:
  CatalogueSource source_;
};

// Fills `units` (cleared first) from the extra unit file's bytes.
void ParseExtraUnitFile(std::string_view fileBytes, TUnitList& units);

}  // namespace orvanta::catalogue

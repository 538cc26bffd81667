#pragma once
// Floors and areas of the restaurant.
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/catalogue_source.h"
#include "catalogue/object_list.h"

namespace orvanta::catalogue {

struct TDept {
  std::string ID;  // 2 bytes
  std::string Name;
  bool IsStore = false;
  bool IsSale = false;
  bool IsProduce = false;
  bool IsManage = false;
  int dptType = 0;
  int StoreID = 0;
};

class TDeptList : public TObjectList<TDept> {
 public:
  // Loads at once.
  explicit TDeptList(CatalogueSource source);
  void refresh();

  using TObjectList<TDept>::IndexOf;
  int IndexOf(std::string_view deptId) const override;

 private:
  CatalogueSource source_;
};

// Fills `areas` (cleared first) from the area file's bytes (nullopt: missing). The list is never
// left empty: without areas it holds area "01", the dining room.
void ParseAreaFile(std::optional<std::string_view> fileBytes, TDeptList& areas);

}  // namespace orvanta::catalogue

#pragma once
// The whole catalogue of one program folder: the menu and the lookup lists, each created on first
// use as the programs expect. Each program creates one and hands it to the code that reads it.
#include <filesystem>
#include <memory>
#include <string>

#include "catalogue/canb.h"
#include "catalogue/catalogue_source.h"
#include "catalogue/category.h"
#include "catalogue/dept.h"
#include "catalogue/kouw.h"
#include "catalogue/menu_list.h"
#include "catalogue/sell_out.h"
#include "catalogue/store.h"
#include "catalogue/unit.h"
#include "catalogue/zuot.h"
#include "platform/loaded.h"

namespace orvanta::catalogue {

class Catalogue {
 public:
  // Loads the menu (the dish file) at once; waiterhub also loads the set meals right after it.
  // A menu that cannot be loaded leaves the catalogue without dishes, and MenuLoaded() tells why:
  // the program runs on.
  Catalogue(std::filesystem::path folder, Variant variant, DateTime date);
  Catalogue(const Catalogue&) = delete;
  Catalogue& operator=(const Catalogue&) = delete;

  const CatalogueSource& Source() const { return source_; }
  Variant GetVariant() const { return source_.variant; }
  const platform::Loaded<>& MenuLoaded() const { return menuLoaded_; }

  TMenuList& MenuList() { return *menu_; }
  // Replaces the menu with a freshly loaded one (named by menuId, empty for the dish file), then
  // reloads the set meals, which add their dishes to it. References into the old menu become
  // invalid. When the new menu cannot be loaded the old one stays and the error is thrown.
  void RecreateMenu(const std::string& menuId = {});

  // Each list is created, and loaded, on first use.
  TKouwMgr& GetKouwMgr();
  TDeptList& GetDeptList();
  TCategoryList& GetCategoryList();
  TZuotList& GetZuotList();
  TStoreList& GetStoreList();
  // shoplink only; std::logic_error in waiterhub.
  TSellOutList& GetSellOutList();
  // waiterhub only; std::logic_error in shoplink.
  TUnitList& GetUnitList();
  TCanbList& GetCanbList();

 private:
  void RequireVariant(Variant variant, const char* what) const;

  CatalogueSource source_;
  DateTime date_;
  platform::Loaded<> menuLoaded_ = platform::Loaded<>::Ok();
  std::unique_ptr<TMenuList> menu_;
  std::unique_ptr<TKouwMgr> kouw_;
  std::unique_ptr<TSellOutList> sellOut_;
  std::unique_ptr<TDeptList> depts_;
  std::unique_ptr<TCategoryList> categories_;
  std::unique_ptr<TZuotList> tables_;
  std::unique_ptr<TStoreList> sets_;
  std::unique_ptr<TUnitList> units_;
  std::unique_ptr<TCanbList> reasons_;
};

}  // namespace orvanta::catalogue

/*
 * Owns the menu and builds each lookup list lazily from one CatalogueSource. The set-meal list
 * reaches the menu and categories through lambdas that capture this, so the catalogue must stay
 * where it is, which is why copying is deleted. RecreateMenu swaps the menu and then reloads the
 * set meals, which read the new one through those lambdas.
 */
#include "catalogue/catalogue.h"

#include <stdexcept>

namespace orvanta::catalogue {

Catalogue::Catalogue(std::filesystem::path folder, Variant variant, DateTime date)
    : source_{std::move(folder), variant}, date_(date) {
  try {
    menu_ = std::make_unique<TMenuList>(source_, std::string(), std::string(), date_);
  } catch (const std::exception& error) {
    menuLoaded_ = platform::Loaded<>::Failed(error.what());
    // The fallback menu is built from the variant only, so the catalogue always has a menu object
    // even when loading failed.
    menu_ = std::make_unique<TMenuList>(variant);
  }
  if (variant == Variant::Waiterhub) GetStoreList();
}

void Catalogue::RecreateMenu(const std::string& menuId) {
  // The new menu is built before the assignment, so a throwing load leaves menu_ and menuLoaded_
  // untouched.
  auto fresh = std::make_unique<TMenuList>(source_, menuId, std::string(), date_);
  menu_ = std::move(fresh);
  menuLoaded_ = platform::Loaded<>::Ok();
  // Creates the set-meal list if needed, in either variant, and reloads it against the new menu.
  GetStoreList().refresh();
}

TKouwMgr& Catalogue::GetKouwMgr() {
  if (!kouw_) kouw_ = std::make_unique<TKouwMgr>(source_);
  return *kouw_;
}

TDeptList& Catalogue::GetDeptList() {
  if (!depts_) depts_ = std::make_unique<TDeptList>(source_);
  return *depts_;
}

TCategoryList& Catalogue::GetCategoryList() {
  if (!categories_) {
    categories_ = std::make_unique<TCategoryList>(source_);
    // Construction leaves the list empty, so the first use loads it here; the department list
    // instead loads itself in its constructor.
    categories_->refresh();
  }
  return *categories_;
}

TZuotList& Catalogue::GetZuotList() {
  if (!tables_) {
    tables_ = std::make_unique<TZuotList>(source_);
    tables_->refresh();
  }
  return *tables_;
}

TStoreList& Catalogue::GetStoreList() {
  if (!sets_) {
    SetMealTargets targets{[this]() -> TMenuList& { return MenuList(); },
                           [this]() -> const TCategoryList& { return GetCategoryList(); }};
    sets_ = std::make_unique<TStoreList>(source_, std::move(targets));
  }
  return *sets_;
}

TSellOutList& Catalogue::GetSellOutList() {
  RequireVariant(Variant::Shoplink, "the sold-out list");
  if (!sellOut_) sellOut_ = std::make_unique<TSellOutList>();
  return *sellOut_;
}

TUnitList& Catalogue::GetUnitList() {
  RequireVariant(Variant::Waiterhub, "the extra unit list");
  if (!units_) {
    units_ = std::make_unique<TUnitList>(source_);
    units_->refresh();
  }
  return *units_;
}

TCanbList& Catalogue::GetCanbList() {
  RequireVariant(Variant::Waiterhub, "the return reason list");
  if (!reasons_) {
    reasons_ = std::make_unique<TCanbList>(source_);
    reasons_->refresh();
  }
  return *reasons_;
}

void Catalogue::RequireVariant(Variant variant, const char* what) const {
  if (source_.variant != variant) {
    // For example, asking shoplink for the return reasons throws "the return reason list belongs
    // to waiterhub".
    throw std::logic_error(std::string(what) + " belongs to " +
                           (variant == Variant::Waiterhub ? "waiterhub" : "shoplink"));
  }
}

}  // namespace orvanta::catalogue

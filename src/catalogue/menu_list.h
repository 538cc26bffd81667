#pragma once
// The menu: the dishes of the dish file (or of a named menu file) plus the free-name dish.
#include <string>
#include <string_view>

#include "catalogue/catalogue_source.h"
#include "catalogue/product.h"
#include "platform/ini_file.h"

namespace orvanta::catalogue {

class TMenuList : public TProductList {
 public:
  // Loads at once: txt\<menuId>.TXT when menuId is set, else the dish file (created empty when
  // missing). Throws std::runtime_error when a named menu cannot be read or menuId is not a
  // plain file name, or when an existing dish file cannot be read; std::logic_error for a source
  // without folder.
  TMenuList(CatalogueSource source, std::string menuId, std::string canb, DateTime date);
  // An empty menu tied to no folder, for parsing bytes (ParseDishFile); Refresh() is not
  // available on it.
  explicit TMenuList(Variant variant);

  // Frees every dish and loads again.
  void Refresh();

  // A dish code (IsDishCode) is looked up by GdsCode, anything else by PID.
  using TProductList::IndexOf;
  int IndexOf(std::string_view productId) const override;

  Variant GetVariant() const { return source_.variant; }
  const CatalogueSource& Source() const { return source_; }

  std::string MenuID;      // empty: the dish file
  DateTime Date = 0;       // business date given at creation
  std::string Canb;        // meal period given at creation
  std::string CustCaipID;  // identifier of the free-name dish

 private:
  CatalogueSource source_;
};

// The free-name dish's identifier and code: 5 bytes in waiterhub, so that IndexOf finds it as a
// code; 6 in shoplink.
std::string_view FreeNameDishId(Variant variant);

// Appends the dishes of a dish file's bytes, then the free-name dish, and sets CustCaipID.
// `extensions` gives the English names and memos (none when null).
void ParseDishFile(std::string_view fileBytes, const platform::IniFile* extensions,
                   TMenuList& menu);

}  // namespace orvanta::catalogue

#pragma once
// Set meals. Each set dish of the menu has at least one record: one per choice group of its
// contents, or a marker when it has no contents. Loading also marks, prices or adds the set
// dishes in the menu.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/catalogue_source.h"
#include "catalogue/category.h"
#include "catalogue/menu_list.h"
#include "catalogue/object_list.h"
#include "text/currency.h"

namespace orvanta::catalogue {

// One choice group of a set's contents, or a set marker (Qty "-1").
struct TStore {
  int ID = 0;             // not set by loading
  std::string Name;       // not set by loading
  text::Currency Area;    // not set by loading
  std::string Account;    // set identifier, 2 bytes as the file holds them
  std::string Code;       // code of the group's first dish
  std::string Qty;        // its quantity; the count to choose when the group has alternatives
  std::string Fax;        // price column of the first content line
  std::string Telephone;  // unit of the first dish
  std::string Memo;       // group code, or the content line's position when the file has none
  std::string SQty;       // count to choose in the group
  std::string MailBox;    // the alternatives "code,qty,unit;" for each line, empty for one line
  std::string Address;    // PID of the set dish in the menu
};

// What loading the sets reads and changes besides its own list: the menu, and in waiterhub the
// category list, whose last category created set dishes join.
struct SetMealTargets {
  std::function<TMenuList&()> menu;
  std::function<const TCategoryList&()> categories;
};

class TStoreList : public TObjectList<TStore> {
 public:
  // Loads at once.
  TStoreList(CatalogueSource source, SetMealTargets targets);
  // Clears and loads again (after the menu was reloaded, so set dishes are added back).
  void refresh();

  int IndexOfAddress(std::string_view address) const;
  // The set identifier of a set dish; empty when the dish is no set.
  std::string findAccountByPid(std::string_view pid) const;

 private:
  CatalogueSource source_;
  SetMealTargets targets_;
};

// Fills `sets` (cleared first) from the set header and set content files' bytes (nullopt:
// missing) and updates `menu`. `categories` gives created set dishes their category in
// waiterhub; null leaves it empty.
void ParseSetFiles(std::optional<std::string_view> headerBytes,
                   std::optional<std::string_view> contentBytes, Variant variant, TMenuList& menu,
                   const TCategoryList* categories, TStoreList& sets);

}  // namespace orvanta::catalogue

#pragma once
// Dish categories in two levels: groups ("99" + code) and the categories dishes belong to
// ("09" + code). A category's ParentID is its group's ID, or its own ID at the top.
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/catalogue_source.h"
#include "catalogue/object_list.h"
#include "catalogue/product.h"

namespace orvanta::catalogue {

struct TCategory {
  std::string ID;
  std::string Name;
  int CateType = 0;  // 3 when loaded
  bool IsStoped = false;
  std::string ParentID;

  // True when some dish of the menu belongs to this category.
  bool hasCaip(const TProductList& menu) const;
};

class TCategoryList : public TObjectList<TCategory> {
 public:
  // Empty until refresh().
  explicit TCategoryList(CatalogueSource source);
  // Clears and loads the category files; errors end loading silently.
  void refresh();
  // Replaces the list with the categories of a pad menu category file (a Windows-style name
  // under the program folder); nothing changes when the file does not exist.
  void LoadCaipuCate(std::string_view fileName);

  using TObjectList<TCategory>::IndexOf;
  int IndexOf(std::string_view categoryId) const override;

 private:
  CatalogueSource source_;
};

// Fills `categories` (cleared first) from the big category file and the category file (nullopt:
// missing). With big categories, each group is followed by its categories (a group without any
// becomes a plain category) and categories of no group come last; without them, a category hangs
// under the category its group column names only when that one came earlier in the file.
void ParseCategoryFiles(std::optional<std::string_view> bigCategoryBytes,
                        std::optional<std::string_view> categoryBytes, TCategoryList& categories);

// Fills `categories` (cleared first) from a pad menu category file's bytes.
void ParsePadMenuCategories(std::string_view fileBytes, TCategoryList& categories);

}  // namespace orvanta::catalogue

/*
 * Writes a three-dish menu and three categories as text rows into a temporary program folder, then
 * loads them into a TMenuList and a TCategoryList for presenter tests. Dish 01001 is in category
 * 01, while 02001 and 02002 are in 02. Category 03 has no dishes.
 */
#pragma once
// A program folder with a small menu and its categories, for the pad menu designer's presenters.
#include <memory>
#include <vector>

#include "catalogue/category.h"
#include "catalogue/file_rows.h"
#include "catalogue/menu_list.h"
#include "support/gbk.h"
#include "support/temp_folder.h"

namespace orvanta::waiterhub::testing {

using orvanta::testing::G;

class PadToolsFixture {
 protected:
  PadToolsFixture() {
    using catalogue::DishRow;
    const std::vector<DishRow> dishes{
        DishRow{"01001", "01", G("拍黄瓜"), "18", G("例  例  "), "0", "", "PHG", "", ""},
        DishRow{"02001", "02", G("宫保鸡丁"), "38.5", G("份  份  "), "0", "", "GBJD", "", ""},
        DishRow{"02002", "02", G("水煮鱼"), "68", G("份  份  "), "0", "", "SZY", "", ""},
    };
    // Both files must exist before menu_ is built and categories_ is refreshed, because both read
    // from home_.
    home_.Write("txt/菜品表.TXT", catalogue::WriteRows<DishRow>(dishes));
    home_.Write("txt/菜品类别表.TXT",
                catalogue::WriteRows<catalogue::CategoryRow>(std::vector<catalogue::CategoryRow>{
                    {"01", G("凉菜"), ""}, {"02", G("热菜"), ""}, {"03", G("汤"), ""}}));
    menu_ = std::make_unique<catalogue::TMenuList>(
        catalogue::CatalogueSource{home_.Path(), catalogue::Variant::Waiterhub}, "", "", 0);
    categories_.refresh();
  }

  orvanta::testing::TempFolder home_;
  std::unique_ptr<catalogue::TMenuList> menu_;
  // home_ is declared first, so it exists here. This list is built before the constructor body
  // writes the files, which is why the body calls refresh().
  catalogue::TCategoryList categories_{catalogue::CatalogueSource{home_.Path()}};
};

}  // namespace orvanta::waiterhub::testing

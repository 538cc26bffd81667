/*
 * Tests Catalogue against a temp catalogue folder for each variant. They check which lists load
 * when the catalogue is built, which load on first use, which throw std::logic_error for a
 * variant, and how recreating the menu and an unreadable dish file behave. Before each test, the
 * fixture writes one dish and one set header.
 */
#include "catalogue/catalogue.h"

#include <gtest/gtest.h>

#include "catalogue/file_names.h"
#include "catalogue_files.h"

namespace orvanta::catalogue {
namespace {
using testing::CatalogueFolder;
using testing::G;
using testing::Lines;
using testing::RowsOf;

class CatalogueTest : public ::testing::Test {
 protected:
  // Every test starts from dish 00001 and set 01. A test can add or overwrite files after that,
  // before or after building the catalogue.
  void SetUp() override {
    folder.Put(files::kDishes, RowsOf<DishRow>({{.code = "00001", .name = G("鱼")}}));
    folder.Put(files::kSetHeaders, RowsOf<SetHeaderRow>({{"01", G("套餐"), "S"}}));
  }

  // Pids are taken in menu order, so the tests check where the set entries land.
  static std::vector<std::string> Pids(Catalogue& catalogue) {
    std::vector<std::string> pids;
    for (const auto& dish : catalogue.MenuList()) pids.emplace_back(dish->PID());
    return pids;
  }

  CatalogueFolder folder;
};

TEST_F(CatalogueTest, WaiterhubLoadsTheSetsRightAfterTheMenu) {
  using namespace std::chrono;
  // The constructor's third argument is a date, and it turns up as the menu's day number.
  Catalogue catalogue(folder.Path(), Variant::Waiterhub, ToDateTime(2024y / January / 1));
  // With Waiterhub, the sets are appended during construction: the dish, then 99999, then set 01.
  EXPECT_EQ(Pids(catalogue), (std::vector<std::string>{"00001", "99999", "01"}));
  EXPECT_EQ(catalogue.MenuList().Date, 45292);  // days since 30 December 1899
  EXPECT_EQ(catalogue.GetStoreList().findAccountByPid("01"), "01");
  // Waiterhub has no sold-out list, so asking for one throws. An unknown unit price reads as "-1"
  // and the other list is simply empty.
  EXPECT_THROW(catalogue.GetSellOutList(), std::logic_error);
  EXPECT_EQ(catalogue.GetUnitList().PriceOf("00001", G("份")), "-1");
  EXPECT_EQ(catalogue.GetCanbList().Count(), 0);
}

TEST_F(CatalogueTest, ShoplinkLoadsTheSetsWhenFirstAsked) {
  Catalogue catalogue(folder.Path(), Variant::Shoplink, 0);
  // With Shoplink, the menu holds only the dish and 199999 until the sets are first asked for.
  EXPECT_EQ(Pids(catalogue), (std::vector<std::string>{"00001", "199999"}));
  // Asking for the store list loads the sets, which also appends set 01 to the menu.
  EXPECT_EQ(catalogue.GetStoreList().Count(), 1);
  EXPECT_EQ(Pids(catalogue), (std::vector<std::string>{"00001", "199999", "01"}));
  EXPECT_THROW(catalogue.GetUnitList(), std::logic_error);
  EXPECT_THROW(catalogue.GetCanbList(), std::logic_error);

  // The sold-out list exists for Shoplink but is disabled and empty. The same object comes back on
  // each call.
  TSellOutList& soldOut = catalogue.GetSellOutList();
  EXPECT_FALSE(soldOut.Enabled);
  EXPECT_EQ(soldOut.IndexOf("00001"), -1) << "nothing fills the sold-out list";
  EXPECT_EQ(&catalogue.GetSellOutList(), &soldOut);
}

TEST_F(CatalogueTest, ListsAreReadOnFirstUse) {
  Catalogue catalogue(folder.Path(), Variant::Waiterhub, 0);
  // These files are written after the catalogue is built. They are still seen, because each of
  // these lists is read on its first Get.
  folder.Put(files::kTables, RowsOf<TableRow>({{"A01", G("一号"), "", ""}}));
  folder.Put(files::kAreas, RowsOf<AreaRow>({{"02", G("二楼")}}));
  folder.Put(files::kTastes, RowsOf<TasteRow>({{"001", G("微辣"), "", "", "", ""}}));
  folder.Put(files::kCategories, RowsOf<CategoryRow>({{"01", G("热菜"), ""}}));
  EXPECT_EQ(catalogue.GetZuotList().IndexOf("A01"), 0);
  EXPECT_EQ(catalogue.GetDeptList()[0].ID, "02");
  TKouwMgr& tastes = catalogue.GetKouwMgr();
  EXPECT_EQ(tastes.GetKouwStr("001"), G("微辣"));
  // The taste manager is built once and then returned again.
  EXPECT_EQ(&catalogue.GetKouwMgr(), &tastes);
  // The category list was loaded with the sets, before the category file existed.
  EXPECT_EQ(catalogue.GetCategoryList().Count(), 0);
  // refresh() rereads the file that was written after the category list was loaded.
  catalogue.GetCategoryList().refresh();
  EXPECT_EQ(catalogue.GetCategoryList().Count(), 1);
}

TEST_F(CatalogueTest, RecreatingTheMenuBringsTheSetDishesBack) {
  Catalogue catalogue(folder.Path(), Variant::Waiterhub, 0);
  folder.Put(files::kDishes, RowsOf<DishRow>({{.code = "00002"}}));
  // Recreating rereads the dish file and appends 99999 and set 01 again after the new dish.
  catalogue.RecreateMenu();
  EXPECT_EQ(Pids(catalogue), (std::vector<std::string>{"00002", "99999", "01"}));

  // No menu file by this name exists in the folder, so recreating with the name throws.
  EXPECT_THROW(catalogue.RecreateMenu("dinner"), std::runtime_error);
  EXPECT_EQ(Pids(catalogue), (std::vector<std::string>{"00002", "99999", "01"}))
      << "the old menu stays";
}

TEST_F(CatalogueTest, AnUnreadableDishFileLeavesAnEmptyMenu) {
  // A folder put where the dish file should be makes the file unreadable without removing the
  // path.
  std::filesystem::remove(folder.Path() / "txt" / "菜品表.TXT");
  std::filesystem::create_directory(folder.Path() / "txt" / "菜品表.TXT");
  // Building the catalogue does not throw. The failure is reported through MenuLoaded with a
  // non-empty reason, and the menu is left empty.
  Catalogue catalogue(folder.Path(), Variant::Shoplink, 0);
  EXPECT_FALSE(catalogue.MenuLoaded());
  EXPECT_NE(catalogue.MenuLoaded().Reason(), "");
  EXPECT_EQ(catalogue.MenuList().Count(), 0);
}

}  // namespace
}  // namespace orvanta::catalogue

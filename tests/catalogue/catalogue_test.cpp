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

class ProgramCatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.Put(files::kDishes, RowsOf<DishRow>({{.code = "00001", .name = G("鱼")}}));
    folder.Put(files::kSetHeaders, RowsOf<SetHeaderRow>({{"01", G("套餐"), "S"}}));
  }
  void TearDown() override { FreeProgramCatalogue(); }

  static std::vector<std::string> Pids() {
    std::vector<std::string> pids;
    for (const auto& dish : MenuList()) pids.emplace_back(dish->PID());
    return pids;
  }

  CatalogueFolder folder;
};

TEST_F(ProgramCatalogueTest, WaiterhubLoadsTheSetsRightAfterTheMenu) {
  using namespace std::chrono;
  CreateProgramCatalogue(folder.Path(), Variant::Waiterhub, ToDateTime(2024y / January / 1));
  EXPECT_EQ(Pids(), (std::vector<std::string>{"00001", "99999", "01"}));
  EXPECT_EQ(MenuList().Date, 45292);  // days since 30 December 1899
  EXPECT_EQ(GetStoreList().findAccountByPid("01"), "01");
  EXPECT_THROW(GetSellOutList(), std::logic_error);
  EXPECT_EQ(GetUnitList().PriceOf("00001", G("份")), "-1");
  EXPECT_EQ(GetCanbList().Count(), 0);
}

TEST_F(ProgramCatalogueTest, ShoplinkLoadsTheSetsWhenFirstAsked) {
  CreateProgramCatalogue(folder.Path(), Variant::Shoplink, 0);
  EXPECT_EQ(Pids(), (std::vector<std::string>{"00001", "199999"}));
  EXPECT_EQ(GetStoreList().Count(), 1);
  EXPECT_EQ(Pids(), (std::vector<std::string>{"00001", "199999", "01"}));
  EXPECT_THROW(GetUnitList(), std::logic_error);
  EXPECT_THROW(GetCanbList(), std::logic_error);

  TSellOutList& soldOut = GetSellOutList();
  EXPECT_FALSE(soldOut.Enabled);
  EXPECT_EQ(soldOut.IndexOf("00001"), -1) << "nothing fills the sold-out list";
  EXPECT_EQ(&GetSellOutList(), &soldOut);
}

TEST_F(ProgramCatalogueTest, ListsAreReadOnFirstUse) {
  Catalogue& catalogue = CreateProgramCatalogue(folder.Path(), Variant::Waiterhub, 0);
  folder.Put(files::kTables, RowsOf<TableRow>({{"A01", G("一号"), "", ""}}));
  folder.Put(files::kAreas, RowsOf<AreaRow>({{"02", G("二楼")}}));
  folder.Put(files::kTastes, RowsOf<TasteRow>({{"001", G("微辣"), "", "", "", ""}}));
  folder.Put(files::kCategories, RowsOf<CategoryRow>({{"01", G("热菜"), ""}}));
  EXPECT_EQ(GetZuotList().IndexOf("A01"), 0);
  EXPECT_EQ(GetDeptList()[0].ID, "02");
  EXPECT_EQ(GetKouwMgr().GetKouwStr("001"), G("微辣"));
  EXPECT_EQ(&GetKouwMgr(), &catalogue.GetKouwMgr());
  // The category list was loaded with the sets, before the category file existed.
  EXPECT_EQ(GetCategoryList().Count(), 0);
  GetCategoryList().refresh();
  EXPECT_EQ(GetCategoryList().Count(), 1);
}

TEST_F(ProgramCatalogueTest, RecreatingTheMenuBringsTheSetDishesBack) {
  CreateProgramCatalogue(folder.Path(), Variant::Waiterhub, 0);
  folder.Put(files::kDishes, RowsOf<DishRow>({{.code = "00002"}}));
  ProgramCatalogue().RecreateMenu();
  EXPECT_EQ(Pids(), (std::vector<std::string>{"00002", "99999", "01"}));

  EXPECT_THROW(ProgramCatalogue().RecreateMenu("dinner"), std::runtime_error);
  EXPECT_EQ(Pids(), (std::vector<std::string>{"00002", "99999", "01"})) << "the old menu stays";
}

TEST_F(ProgramCatalogueTest, AnUnreadableDishFileLeavesAnEmptyMenu) {
  std::filesystem::remove(folder.Path() / "txt" / "菜品表.TXT");
  std::filesystem::create_directory(folder.Path() / "txt" / "菜品表.TXT");
  Catalogue& catalogue = CreateProgramCatalogue(folder.Path(), Variant::Shoplink, 0);
  EXPECT_FALSE(catalogue.MenuLoaded());
  EXPECT_NE(catalogue.MenuLoaded().Reason(), "");
  EXPECT_EQ(MenuList().Count(), 0);
}

TEST(ProgramCatalogue, AccessorsNeedACatalogue) {
  FreeProgramCatalogue();
  EXPECT_FALSE(HasProgramCatalogue());
  EXPECT_THROW(MenuList(), std::logic_error);
  EXPECT_THROW(GetZuotList(), std::logic_error);
}

}  // namespace
}  // namespace orvanta::catalogue

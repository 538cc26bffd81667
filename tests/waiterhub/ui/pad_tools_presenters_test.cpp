/*
 * These tests cover three pad-tool presenters over the PadToolsFixture folder. SuggestionPresenter
 * edits suggestions that are saved on every change and totals their default dishes.
 * PadMenuPresenter keeps numbered menus, their ticked dishes and a category tree in txt files.
 * DishChooserPresenter lists dishes with pictures and finds rows by quick code or code prefix.
 */
#include <gtest/gtest.h>

#include "platform/files.h"
#include "text/codec.h"
#include "waiterhub/ui/dish_chooser_presenter.h"
#include "waiterhub/ui/pad_menu_presenter.h"
#include "waiterhub/ui/pad_tools_fixture.h"
#include "waiterhub/ui/suggestion_presenter.h"

namespace orvanta::waiterhub::ui {
namespace {

using orvanta::testing::G;

class SuggestionPresenterTest : public ::testing::Test, protected testing::PadToolsFixture {
 protected:
  SuggestionPresenter Presenter(int cateLevel = 0) {
    // Pictures are looked up in CaipPic. cateLevel is passed straight through.
    return SuggestionPresenter(home_ / "CaipPic", *menu_, categories_, cateLevel);
  }
};

TEST_F(SuggestionPresenterTest, TheTotalCountsDefaultDishesTheMenuKnowsWithWholeQuantities) {
  auto p = Presenter();
  EXPECT_EQ(p.Add("  "), "套餐名称不能为空！");
  EXPECT_EQ(p.Add("双人餐"), std::nullopt);
  // The new suggestion becomes the current one, at index 0.
  ASSERT_EQ(p.Current(), 0);
  p.AddDish("01001");
  p.AddDish("02001");
  p.AddDish("02002");
  EXPECT_EQ(p.AddDish("99"), "菜品不存在：99");  // a dish the menu does not know is not added
  p.SetByDefault(0, true);
  p.SetQuantity(0, "2");
  p.SetByDefault(1, true);
  // A non-integer quantity counts as 0, so the total is 2 × 18 + 0 = 36.
  p.SetQuantity(1, "1.5");  // no integer: counts 0
  EXPECT_EQ(p.Total(), "36");
  p.SetByDefault(2, true);
  EXPECT_EQ(p.Total(), "104");  // 2 × 18 + 68

  // A dish removed from the catalogue since: "[已删除]", nothing in the total.
  home_.Write("txt/菜品表.TXT",
              catalogue::WriteRows<catalogue::DishRow>(std::vector<catalogue::DishRow>{
                  catalogue::DishRow{"02002", "02", G("水煮鱼"), "68", G("份  份  ")}}));
  // After the refresh the menu only knows 02002. Rows of dishes it lost keep their quantity but
  // lose name and price, and leave the total at 68.
  menu_->Refresh();
  const auto rows = p.Content();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].category, "凉菜");
  EXPECT_EQ(rows[0].dishName, "[已删除]");
  EXPECT_EQ(rows[0].price, "");
  EXPECT_EQ(rows[0].quantity, "2");
  EXPECT_EQ(rows[2].dishName, "水煮鱼");
  EXPECT_EQ(rows[2].price, "68");
  EXPECT_EQ(p.Total(), "68");
}

TEST_F(SuggestionPresenterTest, EveryChangeIsSavedAndTheQuestionsNameTheirSubject) {
  auto p = Presenter(1);  // one level: the category key stays empty
  p.Add("A");
  p.AddDish("02001");
  EXPECT_EQ(p.RemoveDishQuestion(0), "是否要移去这个菜品？[宫保鸡丁]");
  EXPECT_EQ(p.DeleteQuestion(), "是否要删除这个套餐？[A]");
  // A second presenter over the same folder reads what Add and AddDish saved.
  auto reopened = Presenter();
  ASSERT_EQ(reopened.Content().size(), 1u);
  EXPECT_EQ(reopened.Content()[0].category, "");  // the key itself when the list lacks it
  // Deleting the only suggestion leaves no current one.
  EXPECT_EQ(reopened.Delete(), std::nullopt);
  EXPECT_EQ(reopened.Current(), -1);
  EXPECT_TRUE(reopened.Suggestions().empty());
  EXPECT_EQ(reopened.AddDish("01001"), std::nullopt);  // no current suggestion: nothing
  // The deletion is saved too.
  EXPECT_EQ(Presenter().Suggestions().size(), 0u);
  reopened.Add("B");
  // B is given id 1 once A is gone.
  EXPECT_EQ(Presenter().Suggestions()[0].id, "1");
}

class PadMenuPresenterTest : public ::testing::Test, protected testing::PadToolsFixture {};

TEST_F(PadMenuPresenterTest, MenusTicksAndTheTree) {
  PadMenuPresenter p(home_.Path(), *menu_);
  EXPECT_EQ(p.Add("", "x"), std::nullopt);  // nothing happens
  EXPECT_EQ(p.Add("1", "午市"), std::nullopt);
  // A menu number that already exists is rejected, and the message names it.
  EXPECT_EQ(p.Add("1", "again"), "菜谱已存在！1");
  ASSERT_EQ(p.Menus().size(), 1u);
  p.Select("1");
  EXPECT_EQ(p.SetChosen("02002", true), std::nullopt);
  p.SetChosen("01001", true);
  p.SetChosen("02002", false);
  // Each tick rewrites the file with the ticked dish ids, each ending in CRLF.
  EXPECT_EQ(platform::ReadFile(home_ / "txt/菜谱1.TXT").value(), "01001\r\n");
  // The dishes column counts the ticked dishes.
  EXPECT_EQ(p.Menus()[0].dishes, "1");
  p.ChooseAll(true);
  // Every dish of the menu, the free-name dish too.
  EXPECT_EQ(platform::ReadFile(home_ / "txt/菜谱1.TXT").value(),
            "01001\r\n02001\r\n02002\r\n99999\r\n");
  for (const auto& row : p.Dishes()) EXPECT_TRUE(row.chosen) << row.pid;
  p.ChooseAll(false);
  EXPECT_EQ(platform::ReadFile(home_ / "txt/菜谱1.TXT").value(), "");

  // The root has one child per category, three in all.
  ASSERT_EQ(p.Tree().Root().children.size(), 3u);
  // Moving the first node down returns its new path.
  EXPECT_EQ(p.MoveDown({0}), (padmenu::NodePath{1}));
  EXPECT_EQ(p.SaveTree(), std::nullopt);
  // Lines follow the tree after the move. Labels are padded to ten bytes: the four GBK bytes of 热菜
  // plus six spaces, and the two bytes of 汤 plus eight spaces.
  EXPECT_EQ(platform::ReadFile(home_ / "txt/类别菜谱1.TXT").value(),
            "0902" + G("热菜") + "      0902\r\n" + "0901" + G("凉菜") + "      0901\r\n" + "0903" +
                G("汤") + "        0903\r\n");
  // Selecting again reloads the tree from the menu's file, so the moved order comes back.
  p.Select("1");  // read back from the menu's own file
  EXPECT_EQ(text::GbkToUtf8(p.Tree().Root().children[0].label), "热菜");

  EXPECT_EQ(p.Remove("1"), std::nullopt);
  EXPECT_TRUE(p.Menus().empty());
  // Removing the selected menu clears the selection.
  EXPECT_EQ(p.Selected(), "");
}

class DishChooserTest : public ::testing::Test, protected testing::PadToolsFixture {};

TEST_F(DishChooserTest, RowsAndSearch) {
  home_.Write("CaipPic/02001.bmp", std::string(11, 'x'));
  home_.Write("CaipPic/02002.bmp", std::string(10, 'x'));  // ten bytes: no picture
  DishChooserPresenter p(home_.Path(), *menu_);
  ASSERT_GE(p.Rows().size(), 3u);
  // The unit column joins the price with the first unit, 38.5 and 份.
  EXPECT_EQ(p.Rows()[1].unit, "38.5份");
  EXPECT_NE(p.Rows()[1].picture, "");
  EXPECT_EQ(p.Rows()[2].picture, "");
  // Lower-case gb finds GBJD, so case is ignored. A code nothing matches gives -1.
  EXPECT_EQ(p.FindByQuickCode("gb"), 1);
  EXPECT_EQ(p.FindByQuickCode("zz"), -1);
  EXPECT_EQ(p.NextByCode(0, "02"), 1);
  EXPECT_EQ(p.NextByCode(1, "02"), 2);
  // With no later match the start index comes back; PreviousByCode at 0 does the same.
  EXPECT_EQ(p.NextByCode(2, "02"), 2);
  EXPECT_EQ(p.PreviousByCode(2, "0"), 1);
  EXPECT_EQ(p.PreviousByCode(0, "0"), 0);
}

}  // namespace
}  // namespace orvanta::waiterhub::ui

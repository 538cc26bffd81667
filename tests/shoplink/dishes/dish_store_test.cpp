// The dish tables as the dish dialog writes them, on a real store file: every value bound (a name
// with a quote reads back as typed), the three save steps each in a transaction of its own, extra
// units and surcharges following a changed code, new tastes numbered, and the checks of typed
// values.
#include <gtest/gtest.h>

#include "shoplink/menu/dish_save.h"
#include "shoplink/menu/dishes.h"
#include "shoplink/menu/input_checks.h"
#include "shoplink/menu/tastes.h"
#include "shoplink/support/store_fixture.h"

namespace orvanta::shoplink::menu {
namespace {

using catalogue::DishText;
using text::Currency;

// Builds a save of a dish carrying the fields the tests read back (unit 份, category 03, price
// 28.5) with no extra units or tastes; callers add those before calling Save.
class DishStoreTest : public testing::StoreFixture {
 protected:
  DishSave NewDish(const std::string& code, const std::string& name) {
    DishSave save;
    save.dish.SetPID(code);
    save.dish.SetName1(name);
    save.dish.SetUnits("份");
    save.dish.SetText(DishText::Category, "03");
    save.dish.SetPrice(Currency::Parse("28.5").value());
    return save;
  }
  // Every save is stamped with one fixed time, so the lastmodify column can later be compared with
  // that exact string.
  void Save(DishSave& save) { SaveDishSteps(Db(), save, "2026-12-13 09:30:00"); }
};

TEST_F(DishStoreTest, ANewDishWithQuotesUnitsAndTastesReadsBackAsTyped) {
  // The name holds a quote, a closing bracket and SQL text; it must come back byte for byte, and
  // CAIP must still exist to be read from.
  DishSave save = NewDish("00101", "Chef's special'); DROP TABLE CAIP; --");
  save.dish.SetText(DishText::Name3, "It's \"hot\"");
  save.dish.IsTime = true;
  // Extra units come back in the order given here: 大份 first with price 38, then O'Brien with an
  // empty price.
  save.units = {{"大份", Currency::Parse("38").value()}, {"O'Brien", Currency()}};
  save.tastes = {{"", "不辣", Currency(), 0}, {"", "加'辣", Currency::Parse("2").value(), 0}};
  Save(save);

  auto dish = LoadDish(Db(), "00101");
  ASSERT_TRUE(dish);
  EXPECT_EQ(dish->Name1(), "Chef's special'); DROP TABLE CAIP; --");
  EXPECT_EQ(dish->Name3(), "It's \"hot\"");
  EXPECT_EQ(dish->Units(), "份");
  EXPECT_EQ(dish->Category(), "03");
  EXPECT_EQ(dish->Price().ToString(), "28.5");
  EXPECT_TRUE(dish->IsTime);
  EXPECT_FALSE(dish->Custom);
  // Both tastes were new: they got the next free numbers, kind 1, and the dish lists them.
  EXPECT_EQ(dish->ZuofID(), "001,002");
  // The doubled quote is SQL's own escape for the single quote in 加'辣.
  EXPECT_EQ(Scalar("SELECT REQ_TYPE FROM KOUW WHERE REQ_NAME='加''辣'"), "1");
  EXPECT_EQ(FindTasteByName(Db(), "加'辣").value_or(""), "002");
  EXPECT_EQ(Scalar("SELECT lastmodify FROM CAIP"), "2026-12-13 09:30:00");

  const auto units = ExtraUnitsOf(Db(), "00101");
  ASSERT_EQ(units.size(), 2u);
  EXPECT_EQ(units[1].name, "O'Brien");
  EXPECT_EQ(units[0].price.ToString(), "38");
  const auto tastes = SurchargesOf(Db(), "00101");
  ASSERT_EQ(tastes.size(), 2u);
  EXPECT_EQ(tastes[1].tasteId, "002");
  EXPECT_EQ(tastes[1].tasteName, "加'辣");
  EXPECT_EQ(tastes[1].addon.ToString(), "2");
}

TEST_F(DishStoreTest, AKnownTasteKeepsItsIdentifier) {
  Db().Execute("INSERT INTO KOUW(REQ_ID,REQ_NAME,REQ_TYPE) VALUES('017','少盐',0)");
  DishSave save = NewDish("00102", "清炒时蔬");
  save.tastes = {{"", "少盐", Currency(), 0}, {"", "多葱", Currency(), 0}};
  Save(save);
  // 少盐 is found under its stored number 017, while 多葱 is new and gets 018, one past the highest,
  // so the dish lists 017,018.
  EXPECT_EQ(LoadDish(Db(), "00102")->ZuofID(), "017,018");
  // Two rows, not three: the known taste was not inserted a second time.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KOUW"), "2");
}

TEST_F(DishStoreTest, AChangedCodeTakesUnitsAndSurchargesAlongAndReplacesLeftoverRows) {
  DishSave first = NewDish("00103", "宫保鸡丁");
  first.units = {{"大份", Currency::FromWhole(40)}};
  first.tastes = {{"", "微辣", Currency(), 0}};
  Save(first);
  // Rows a dish deleted earlier left under the new code.
  Db().Execute("INSERT INTO UNITS(UNIT_NAME,PRODUCT_ID,UNIT_PRICE) VALUES('旧的','00199',1)");
  Db().Execute("INSERT INTO CAIPZUOF(PRODUCT_ID,REQ_ID,REQ_NAME) VALUES('00199',9,'旧的')");

  DishSave rename;
  // The rename starts from what is stored under 00103, with oldId set to that code and the dish's
  // code changed to 00199.
  rename.dish = *LoadDish(Db(), "00103");
  rename.oldId = "00103";
  rename.dish.SetPID("00199");
  rename.units = ExtraUnitsOf(Db(), "00103");
  rename.tastes = SurchargesOf(Db(), "00103");
  Save(rename);

  EXPECT_FALSE(DishExists(Db(), "00103"));
  ASSERT_TRUE(DishExists(Db(), "00199"));
  EXPECT_EQ(LoadDish(Db(), "00199")->Name1(), "宫保鸡丁");
  // One unit, not two: the leftover 旧的 row under 00199 was replaced rather than kept beside 大份.
  ASSERT_EQ(ExtraUnitsOf(Db(), "00199").size(), 1u);
  EXPECT_EQ(ExtraUnitsOf(Db(), "00199")[0].name, "大份");
  ASSERT_EQ(SurchargesOf(Db(), "00199").size(), 1u);
  EXPECT_EQ(SurchargesOf(Db(), "00199")[0].tasteName, "微辣");
  EXPECT_TRUE(ExtraUnitsOf(Db(), "00103").empty());
  EXPECT_TRUE(SurchargesOf(Db(), "00103").empty());
}

TEST_F(DishStoreTest, ALockedStoreStopsAtTheFirstStepAndChangesNothing) {
  DishSave first = NewDish("00104", "鱼香肉丝");
  first.units = {{"大份", Currency::FromWhole(30)}};
  Save(first);

  // A second connection to the same file takes the write lock with BEGIN IMMEDIATE and holds it
  // while the save runs.
  store::Database bridge(Store().DatabaseFile());
  bridge.Execute("BEGIN IMMEDIATE");
  DishSave change;
  change.dish = *LoadDish(Db(), "00104");
  change.oldId = "00104";
  change.dish.SetName1("改过的名字");
  change.units = {};
  try {
    Save(change);
    FAIL() << "saved while another program held the write lock";
  } catch (const DishSaveError& e) {
    // The save stops at kUnits, and the checks after ROLLBACK show the old name and the single
    // unit unchanged, so no later step ran either.
    EXPECT_EQ(e.Step(), SaveStep::kUnits);
    EXPECT_NE(e.Text().find("数据库正被其他程序使用"), std::string::npos) << e.Text();
  }
  // This ends the other connection's transaction, which wrote nothing, so the reads that follow
  // show only what the failed save left.
  bridge.Execute("ROLLBACK");
  EXPECT_EQ(LoadDish(Db(), "00104")->Name1(), "鱼香肉丝");
  EXPECT_EQ(ExtraUnitsOf(Db(), "00104").size(), 1u);
}

TEST_F(DishStoreTest, AFailingDishStepKeepsTheStepsBeforeIt) {
  DishSave first = NewDish("00105", "甲");
  Save(first);
  DishSave clash = NewDish("00105", "乙");  // inserted again: the dish step fails
  clash.units = {{"大份", Currency::FromWhole(9)}};
  try {
    Save(clash);
    FAIL();
  } catch (const DishSaveError& e) {
    EXPECT_EQ(e.Step(), SaveStep::kDish);
  }
  EXPECT_EQ(LoadDish(Db(), "00105")->Name1(), "甲");
  // The clash's one unit was written by the units step, which ran in its own transaction before
  // the dish step failed.
  EXPECT_EQ(ExtraUnitsOf(Db(), "00105").size(), 1u);
}

TEST_F(DishStoreTest, GridRowsAndDelete) {
  DishSave one = NewDish("00106", "一");
  Save(one);
  DishSave other = NewDish("00107", "二");
  other.dish.SetText(DishText::Category, "04");
  Save(other);
  // bTakeout is set as the text '1' and still reads as true, while bVarPrice is 2, which is not 1.
  Db().Execute(
      "UPDATE CAIP SET bRecommend=1, bTakeout='1', bVarPrice=2, wxID='W9' WHERE ID='00106'");
  const auto rows = DishRowsInCategory(Db(), "03");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].id, "00106");
  EXPECT_TRUE(rows[0].recommended);
  EXPECT_TRUE(rows[0].takeout);
  EXPECT_FALSE(rows[0].variablePrice) << "only 1 counts as true";
  EXPECT_EQ(rows[0].platformId, "W9");
  EXPECT_EQ(AllDishRows(Db()).size(), 2u);
  // DeleteDish returns the number of rows removed: 1 the first time, 0 once the dish is gone.
  EXPECT_EQ(DeleteDish(Db(), "00106"), 1);
  EXPECT_EQ(DeleteDish(Db(), "00106"), 0);
  EXPECT_TRUE(DishRowsInCategory(Db(), "03").empty());
}

TEST(DishInputTest, PricesAreNumbersWithinRange) {
  // Each typed text is paired with the price it parses to, or with - where ParsePrice refuses it.
  // Surrounding spaces are trimmed, a minus sign is allowed and 999999.99 is the top, so 1000000
  // is refused. Letters, a unit, an exponent, empty text and a number too long all fail.
  const std::pair<std::string, std::string> cases[] = {
      {"28.5", "28.5"},
      {" 12 ", "12"},
      {"0", "0"},
      {"999999.99", "999999.99"},
      {"-5", "-5"},
      {"1000000", "-"},
      {"abc", "-"},
      {"12元", "-"},
      {"", "-"},
      {"1e3", "-"},
      {"99999999999999999999", "-"},
  };
  for (const auto& [typed, expected] : cases) {
    const auto price = ParsePrice(typed);
    EXPECT_EQ(price ? price->ToString() : "-", expected) << typed;
  }
}

}  // namespace
}  // namespace orvanta::shoplink::menu

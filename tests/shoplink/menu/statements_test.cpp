/*
 * Checks that the menu statements store text containing quotes and statement marks as plain data,
 * that a category counts as top level when its ParentID is NULL or empty, and that updates may
 * rewrite a row's key. Each test writes through the insert and update helpers and reads back
 * through the listing and counting helpers on the same Db().
 */
#include <gtest/gtest.h>

#include "shoplink/menu/areas.h"
#include "shoplink/menu/categories.h"
#include "shoplink/menu/table_types.h"
#include "shoplink/menu/tables.h"
#include "shoplink/support/schema_store.h"

namespace orvanta::shoplink::menu {
namespace {

using Statements = testing::SchemaStore;

// Quotes, semicolons and comment marks are values like any other.
constexpr const char* kHostile = "Chef's special'; DROP TABLE ZHUOT; --";

// Every text field gets kHostile. Reading back exactly one table row, with seats 4, shows the
// insert ran as a single statement and left the other tables in place.
TEST_F(Statements, ValuesWithQuotesSaveAndReadBackAsTyped) {
  InsertCategory(Db(), {"01", kHostile, "O'Brien", ""});
  InsertArea(Db(), {"1", kHostile, ""});
  InsertTableType(Db(), {"2", kHostile, "", ""});
  InsertTable(Db(), {"0101", kHostile, "2", "1", 4});
  EXPECT_EQ(CategoriesUnder(Db(), "").at(0).name, kHostile);
  EXPECT_EQ(CategoriesUnder(Db(), "").at(0).englishName, "O'Brien");
  EXPECT_EQ(AllAreas(Db()).at(0).name, kHostile);
  EXPECT_EQ(AllTableTypes(Db()).at(0).name, kHostile);
  ASSERT_EQ(AllTables(Db()).size(), 1u);
  EXPECT_EQ(AllTables(Db()).at(0).name, kHostile);
  EXPECT_EQ(AllTables(Db()).at(0).seats, 4);
}

TEST_F(Statements, ATopLevelCategoryIsOneWithAnEmptyOrNullParent) {
  // Raw SQL stores one parent as a real NULL and the other as '', so both top-level forms are
  // present.
  Db().Execute("INSERT INTO LEIB1(ID,Name,ParentID) VALUES('01','热菜',NULL),('02','凉菜','')");
  InsertCategory(Db(), {"11", "川菜", "", "01"});
  EXPECT_EQ(CategoriesUnder(Db(), "").size(), 2u);
  ASSERT_EQ(CategoriesUnder(Db(), "01").size(), 1u);
  EXPECT_EQ(SubCategoriesOf(Db(), "01"), 1);
  // the tree order puts each top-level category directly before its children
  std::string order;
  for (const Category& c : AllCategories(Db())) order += c.id + " ";
  EXPECT_EQ(order, "01 11 02 ");
}

TEST_F(Statements, UpdatesMayChangeTheKeyItself) {
  InsertTable(Db(), {"0101", "A01", "", "", std::nullopt});
  UpdateTable(Db(), "0101", {"0102", "A02", "2", "1", 6});
  ASSERT_EQ(AllTables(Db()).size(), 1u);
  EXPECT_EQ(AllTables(Db()).at(0).id, "0102");
  EXPECT_EQ(AllTables(Db()).at(0).seats, 6);
  InsertTableType(Db(), {"2", "大厅", "Hall", ""});
  Db().Execute("UPDATE ZHUOTLX SET ParentID='9'");
  UpdateTableType(Db(), "2", {"3", "包房", "Room", ""});
  EXPECT_EQ(AllTableTypes(Db()).at(0).id, "3");
  EXPECT_EQ(AllTableTypes(Db()).at(0).parentId, "9");  // never written by the windows
  // The counts still find the old type key "2" and area "1". Changing a type's key does not carry
  // over to the tables that use it.
  EXPECT_EQ(TablesOfTypeCount(Db(), "2"), 1);
  EXPECT_EQ(TablesInArea(Db(), "1"), 1);
}

}  // namespace
}  // namespace orvanta::shoplink::menu

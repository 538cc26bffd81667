// The table window and the taste window over a real database file: the type tree and the name
// maps, the edge cases of stale types and areas, a changed table number, the dependency checks,
// new tastes' identifiers, and a database held by another connection.
#include "shoplink/ui/table_window_presenter.h"

#include <gtest/gtest.h>

#include "shoplink/menu/tastes.h"
#include "shoplink/support/schema_store.h"
#include "shoplink/ui/area_rows.h"
#include "shoplink/ui/row_screen.h"
#include "shoplink/ui/taste_rows.h"

namespace orvanta::shoplink::ui {
namespace {

using Lines = std::vector<std::string>;

// Runs the table window over the schema store's database file; the screen records what the
// presenter asks of it.
class TableWindow : public testing::SchemaStore {
 protected:
  void Seed() {
    // Types and areas are inserted out of ID order to show they are sorted on load; table 0301
    // points at type 9 and area Z, which do not exist, and has no seats.
    Db().Execute(
        "INSERT INTO ZHUOTLX(ID,Name) VALUES('2','包房'),('1','大厅');"
        "INSERT INTO KONGJ(ID,Name) VALUES('B','二楼'),('A','一楼');"
        "INSERT INTO ZHUOT(DESK_ID,DESKNAME,DESKCATE,DESK_AREAID,SEATS) VALUES"
        "('0101','A01','1','A',4),('0201','包房1','2','B',10),('0301','旧台','9','Z',NULL);");
  }

  // Six columns: key, number, name, type, area and seats.
  Lines Grid() { return testing::GridText(window_.Grid(), 6); }

  testing::RowScreen screen_;
  // screen_ is declared first, so it is already built when the presenter is given it.
  TableWindowPresenter window_{screen_, Db()};
};

TEST_F(TableWindow, AnEmptyStoreShowsOneEmptyRowThatNewWaitsFor) {
  window_.Open();
  EXPECT_EQ(Grid(), Lines{"|||||"});
  window_.Grid().Add();
  EXPECT_EQ(Grid(), Lines{"|||||"});
  // Add only moves to the number column (1) of the waiting empty row, instead of adding a second
  // one.
  EXPECT_EQ(screen_.editing, "0:1");
  EXPECT_TRUE(window_.TypeNodes().empty());
}

TEST_F(TableWindow, TheTreeAndTheListsFollowTheTypesAndAreas) {
  Seed();
  window_.Open();
  // Type nodes follow ID order, "1" before "2", not insertion order.
  ASSERT_EQ(window_.TypeNodes().size(), 2u);
  EXPECT_EQ(window_.TypeNodes()[0].label, "大厅(1)");
  EXPECT_EQ(window_.TypeNodes()[1].label, "包房(2)");
  // Each choice list begins with an empty entry, which clears the column.
  EXPECT_EQ(window_.Tables().Choices(TableRows::kType), (Lines{"", "大厅", "包房"}));
  EXPECT_EQ(window_.Tables().Choices(TableRows::kArea), (Lines{"", "一楼", "二楼"}));
  // a type that is gone shows nothing, an area that is gone its stored identifier
  EXPECT_EQ(Grid(), (Lines{"0101|0101|A01|大厅|一楼|4", "0201|0201|包房1|包房|二楼|10",
                           "0301|0301|旧台||Z|", "|||||"}));
  window_.SelectType("2");
  // Selecting a type filters the grid to that type's tables and keeps the empty row.
  EXPECT_EQ(Grid(), (Lines{"0201|0201|包房1|包房|二楼|10", "|||||"}));
}

TEST_F(TableWindow, SavingAStaleRowWritesAnEmptyTypeAndKeepsTheStoredArea) {
  Seed();
  window_.Open();
  window_.Grid().CellChanged(2, TableRows::kSeats, "6");
  window_.Grid().Save();
  // The missing type is saved as empty, the missing area Z is kept, and the new seats are saved:
  // "/Z/6".
  EXPECT_EQ(Scalar("SELECT DESKCATE||'/'||DESK_AREAID||'/'||SEATS FROM ZHUOT WHERE DESK_ID='0301'"),
            "/Z/6");
}

TEST_F(TableWindow, AChangedNumberUpdatesTheTableAndBecomesTheKey) {
  Seed();
  window_.Open();
  window_.Grid().CellChanged(0, TableRows::kNumber, "0102");
  window_.Grid().CellChanged(0, TableRows::kType, "包房");
  window_.Grid().CellChanged(0, TableRows::kArea, "");
  window_.Grid().MoveTo(1);
  // Leaving the row stores it under the new number: no row remains under 0101, and 0102 holds type
  // 2 with an empty area.
  EXPECT_EQ(Grid()[0], "0102|0102|A01|包房||4");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ZHUOT WHERE DESK_ID='0101'"), "0");
  EXPECT_EQ(Scalar("SELECT DESKCATE||'/'||DESK_AREAID FROM ZHUOT WHERE DESK_ID='0102'"), "2/");
}

TEST_F(TableWindow, ANewTableIsInsertedWithItsNamesMappedToIdentifiers) {
  Seed();
  window_.Open();
  window_.Grid().Add();  // the empty row waits
  window_.Grid().CellChanged(3, TableRows::kNumber, "0401");
  window_.Grid().CellChanged(3, TableRows::kName, "Chef's table");
  window_.Grid().CellChanged(3, TableRows::kType, "大厅");
  window_.Grid().CellChanged(3, TableRows::kArea, "二楼");
  window_.Grid().CellChanged(3, TableRows::kSeats, "8");
  window_.Grid().Save();
  // Type and area names are stored as their IDs (大厅 becomes 1, 二楼 becomes B); the apostrophe is
  // stored as typed.
  EXPECT_EQ(Scalar("SELECT DESKNAME||'/'||DESKCATE||'/'||DESK_AREAID||'/'||SEATS||'/'||DESKNAME1 "
                   "FROM ZHUOT WHERE DESK_ID='0401'"),
            "Chef's table/1/B/8/");
  EXPECT_EQ(Grid().back(), "|||||");
}

TEST_F(TableWindow, BadSeatsAndLongNumbersAreRefusedBeforeAnythingIsStored) {
  Seed();
  window_.Open();
  window_.Grid().CellChanged(0, TableRows::kSeats, "four");
  window_.Grid().Save();
  window_.Grid().CellChanged(0, TableRows::kSeats, "4");
  window_.Grid().CellChanged(0, TableRows::kNumber, "01010");
  window_.Grid().Save();
  // Each Save stops at its first refusal, so seats are refused first, and the number is refused
  // once seats are fixed.
  EXPECT_EQ(screen_.messages, (Lines{"人数“four”不是0到999之间的整数",
                                     "桌号“01010”太长：导出文件中只有4个字节（一个汉字占两个）"}));
  EXPECT_EQ(Grid()[0], "0101|01010|A01|大厅|一楼|4");  // as typed
  // rowid 1 is the first inserted table, 0101, so the store is unchanged.
  EXPECT_EQ(Scalar("SELECT DESK_ID||'/'||SEATS FROM ZHUOT WHERE rowid=1"), "0101/4");
}

TEST_F(TableWindow, ModifyEditsTheNumberOfADataRowOnly) {
  Seed();
  window_.Open();
  // Row 3 is the empty row after the three seeded tables.
  window_.Grid().MoveTo(3);  // the empty row
  window_.Grid().Modify();
  window_.Grid().DeleteCurrent();
  EXPECT_EQ(screen_.editing, "");
  EXPECT_TRUE(screen_.questions.empty()) << "nothing to delete on a row without a number";
  window_.Grid().MoveTo(1);
  window_.Grid().Modify();
  EXPECT_EQ(screen_.editing, "1:1");
}

TEST_F(TableWindow, DeletingATableAsksByNameAndTellsTheOnlineSync) {
  Seed();
  window_.Open();
  std::string told;
  // onDeleted receives the table's ID (0201), while the question names it by its name (包房1).
  window_.Tables().onDeleted = [&](const std::string& id) { told = id; };
  window_.Grid().MoveTo(1);
  window_.Grid().DeleteCurrent();
  EXPECT_EQ(screen_.questions, Lines{"确定要删除台号 [包房1] 么？"});
  EXPECT_EQ(told, "0201");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ZHUOT"), "2");
}

TEST_F(TableWindow, TypesAndAreasInUseStayAndTheirWindowsReloadTheMaps) {
  Seed();
  window_.Open();
  // Runs inside each opened window: deleting its first row (area A or type 1, both used by 0101)
  // is refused, while adding C 露台 succeeds, so each window shows one message.
  screen_.whileWindowOpen = [](RowTable& table) {
    testing::RowScreen inner;
    RowEditor editor(table, inner);
    editor.Open();
    editor.DeleteCurrent();  // the first row: in use
    editor.Add();
    editor.CellChanged(editor.CurrentRow(), 1, "C");
    editor.CellChanged(editor.CurrentRow(), 2, "露台");
    editor.Save();
    EXPECT_EQ(inner.messages.size(), 1u);
    EXPECT_TRUE(inner.messages[0] == kAreaHasTables || inner.messages[0] == kTableTypeHasTables)
        << inner.messages[0];
  };
  window_.OpenAreas();
  window_.OpenTypes();
  EXPECT_EQ(screen_.windows, (Lines{"餐桌区域设置", "餐桌类别设置"}));
  EXPECT_EQ(window_.Tables().Choices(TableRows::kArea).back(), "露台");
  EXPECT_EQ(window_.TypeNodes().back().label, "露台(C)");
  // The two counts are joined as text: 3 areas and 3 types give "33".
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KONGJ") + Scalar("SELECT COUNT(*) FROM ZHUOTLX"), "33");
}

TEST_F(TableWindow, ADatabaseHeldByTheBridgeKeepsTheRowAsTyped) {
  Seed();
  window_.Open();
  // A second connection on the same file; BEGIN IMMEDIATE holds the write lock until the ROLLBACK,
  // so the window's Save fails.
  store::Database bridge(folder_.Path() / store::kDatabaseFileName);
  bridge.Execute("BEGIN IMMEDIATE");
  window_.Grid().CellChanged(0, TableRows::kName, "A01改");
  window_.Grid().Save();
  bridge.Execute("ROLLBACK");
  ASSERT_EQ(screen_.messages.size(), 1u);
  EXPECT_TRUE(screen_.messages[0].starts_with("数据库正被另一程序使用")) << screen_.messages[0];
  EXPECT_EQ(Grid()[0], "0101|0101|A01改|大厅|一楼|4");
  EXPECT_EQ(Scalar("SELECT DESKNAME FROM ZHUOT WHERE DESK_ID='0101'"), "A01");
}

using TasteWindow = testing::SchemaStore;

TEST_F(TasteWindow, NewTastesGetTheNextIdentifierAndDishTastesStayHidden) {
  // This taste is added as a dish taste, so it takes 001 but never appears in the grid, which
  // holds only the empty row.
  menu::InsertTaste(Db(), "去冰", "", menu::kTasteFromDish);  // 001, kind 1
  testing::RowScreen screen;
  TasteRows tastes(Db());
  RowEditor editor(tastes, screen);
  editor.Open();
  EXPECT_EQ(testing::GridText(editor, 4), Lines{"|||"});
  editor.CellChanged(0, 2, "少辣");
  editor.Save();
  EXPECT_EQ(testing::GridText(editor, 4), (Lines{"002|002|少辣|SL", "|||"}));
  EXPECT_EQ(menu::FindTasteByName(Db(), "少辣"), "002");
  // With this row inserted directly, deleting row 0 (002) is refused, and KOUW keeps all three
  // rows.
  Db().Execute("INSERT INTO KOUW(REQ_ID,REQ_NAME,REQ_TYPE,PARENTID) VALUES('003','微辣',0,2)");
  editor.MoveTo(0);
  editor.DeleteCurrent();
  EXPECT_EQ(screen.messages, Lines{"此口味类别拥有子项目，不能删除"});
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KOUW"), "3");
}

}  // namespace
}  // namespace orvanta::shoplink::ui

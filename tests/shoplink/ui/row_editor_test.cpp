// The row editor as a table of cases: each case starts from a store holding the categories 01 热菜
// and 02 凉菜 (and a dish in 01), runs the window's steps and compares the grid, the messages and
// the stored categories. Both kinds of window are covered: the category window refuses blank
// rows, the area window stores whatever is typed.
#include "shoplink/ui/row_editor.h"

#include <gtest/gtest.h>

#include <sstream>

#include "shoplink/support/schema_store.h"
#include "shoplink/ui/area_rows.h"
#include "shoplink/ui/category_rows.h"
#include "shoplink/ui/row_screen.h"

namespace orvanta::shoplink::ui {
namespace {

using Lines = std::vector<std::string>;

// One row of the parameter table; steps is split on newlines and each line goes through Step in
// order.
struct EditorCase {
  const char* name;
  // Steps, one per line: "edit ROW COL TEXT", "move ROW", "save", "add", "delete", "close",
  // "answer no" (the next questions are cancelled).
  const char* steps;
  Lines grid;          // columns 0 to 2 of every row
  Lines messages;      // messages and questions, in order ("? " before a question)
  Lines stored;        // "ID|Name|ParentID" of LEIB1 ordered by ID
  bool areas = false;  // the area window instead of the category window
};

// Each case gets a fresh store from SchemaStore, so cases cannot see each other's rows.
class RowEditorCases : public testing::SchemaStore,
                       public ::testing::WithParamInterface<EditorCase> {
 protected:
  RowEditorCases() {
    // The dish in 01 is what makes deleting 热菜 refused; the KONGJ row is the only area, used by
    // the area-window case.
    Db().Execute(
        "INSERT INTO LEIB1(ID,Name,EName,ParentID) VALUES('01','热菜','Hot',''),"
        "('02','凉菜','Cold','');"
        "INSERT INTO CAIP(ID,Name,CateID) VALUES('01001','宫保鸡丁','01');"
        "INSERT INTO KONGJ(ID,Name) VALUES('1','大厅');");
  }

  // Joins every column of each result row with "|", so an empty value still leaves its separator:
  // '01','热菜','' becomes "01|热菜|".
  Lines Stored(const char* sql) {
    Lines lines;
    store::Query query = Db().Prepare(sql);
    while (query.Step()) {
      std::string line;
      for (int c = 0; c < query.ColumnCount(); ++c) line += (c ? "|" : "") + query.Text(c);
      lines.push_back(line);
    }
    return lines;
  }
};

// Runs one step; the questions it asked ("? " first) and the messages it showed go to `log`.
void Step(RowEditor& editor, testing::RowScreen& screen, const std::string& line, Lines& log) {
  // The counts are taken before the step, so only what this step added is copied into the log.
  const std::size_t questions = screen.questions.size();
  const std::size_t messages = screen.messages.size();
  std::istringstream words(line);
  std::string verb;
  words >> verb;
  if (verb == "edit") {
    std::size_t row = 0;
    int column = 0;
    words >> row >> column;
    std::string text;
    // Skips the blank after the column, then takes the rest of the line, so text with spaces such
    // as "O'Neil's 汤" stays whole.
    std::getline(words >> std::ws, text);
    editor.CellChanged(row, column, text);
  } else if (verb == "move") {
    std::size_t row = 0;
    words >> row;
    editor.MoveTo(row);
  } else if (verb == "save") {
    editor.Save();
  } else if (verb == "add") {
    editor.Add();
  } else if (verb == "delete") {
    editor.DeleteCurrent();
  } else if (verb == "close") {
    editor.Close();
  } else if (verb == "answer") {
    // The answer stays false for the rest of the case; no step sets it back.
    screen.answer = false;
  } else {
    // FAIL returns from Step only, so the remaining steps still run and the case also fails on its
    // comparisons.
    FAIL() << "unknown step " << line;
  }
  // A step's questions are logged before its messages, which is why a refused delete logs "?
  // 确定要删除类别 [热菜] 么？" before "此类别关联有菜品，不能删除".
  for (std::size_t i = questions; i < screen.questions.size(); ++i) {
    log.push_back("? " + screen.questions[i]);
  }
  for (std::size_t i = messages; i < screen.messages.size(); ++i) log.push_back(screen.messages[i]);
}

TEST_P(RowEditorCases, GridMessagesAndStore) {
  const EditorCase& c = GetParam();
  testing::RowScreen screen;
  // Both tables are built so the editor can hold a reference to either; only the one chosen below
  // is opened.
  CategoryRows categories(Db(), "");
  AreaRows areas(Db());
  RowTable& table = c.areas ? static_cast<RowTable&>(areas) : categories;
  RowEditor editor(table, screen);
  // Open fills the grid from the store; the steps assume its rows, the stored ones ordered by code
  // plus one empty row at the end.
  editor.Open();
  Lines log;
  std::istringstream lines(c.steps);
  std::string line;
  while (std::getline(lines, line)) Step(editor, screen, line, log);
  // Column 0 of the expected grids is the row's key: the stored code, "+" for a typed row not yet
  // stored, or empty for the trailing empty row.
  EXPECT_EQ(testing::GridText(editor, 3), c.grid);
  EXPECT_EQ(log, c.messages);
  // KONGJ has no ParentID, so area lines have two columns; the blank row stored by the area case
  // sorts first as "|".
  EXPECT_EQ(Stored(c.areas ? "SELECT ID,Name FROM KONGJ ORDER BY ID"
                           : "SELECT ID,Name,ParentID FROM LEIB1 ORDER BY ID"),
            c.stored);
}

// The two seeded categories with their empty ParentID, which gives the trailing "|".
const Lines kUnchanged = {"01|热菜|", "02|凉菜|"};

// Each case's name becomes the test's name, so names must stay unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Steps, RowEditorCases,
    ::testing::Values(
        EditorCase{
            "OpeningEndsWithOneEmptyRow", "", {"01|01|热菜", "02|02|凉菜", "||"}, {}, kUnchanged},
        EditorCase{"TypingMarksTheRowNewAndLeavingItStoresIt",
                   "edit 2 1 03\nedit 2 2 汤类\nmove 0",
                   {"01|01|热菜", "02|02|凉菜", "03|03|汤类", "||"},
                   {},
                   {"01|热菜|", "02|凉菜|", "03|汤类|"}},
        EditorCase{"NothingIsStoredBeforeTheRowIsLeft",
                   "edit 2 1 03\nedit 2 2 汤类",
                   {"01|01|热菜", "02|02|凉菜", "+|03|汤类"},
                   {},
                   kUnchanged},
        EditorCase{"SaveStoresTheCurrentRow",
                   "edit 2 1 03\nedit 2 2 O'Neil's 汤\nsave",
                   {"01|01|热菜", "02|02|凉菜", "03|03|O'Neil's 汤", "||"},
                   {},
                   {"01|热菜|", "02|凉菜|", "03|O'Neil's 汤|"}},
        EditorCase{"ChangingTheCodeUpdatesTheStoredRowAndMakesItTheKey",
                   "edit 0 1 09\nmove 1",
                   {"09|09|热菜", "02|02|凉菜", "||"},
                   {},
                   {"02|凉菜|", "09|热菜|"}},
        EditorCase{"ABlankRowIsRefusedAndKeptAsTyped",
                   "edit 2 3 English\nsave",
                   {"01|01|热菜", "02|02|凉菜", "+||"},
                   {"空数据不能保存！"},
                   kUnchanged},
        EditorCase{"AddWaitsForTheEmptyRow",
                   "add\nadd",
                   {"01|01|热菜", "02|02|凉菜", "||"},
                   {},
                   kUnchanged},
        EditorCase{"AddAfterATypedRowStoresItAndOpensAnother",
                   "edit 2 1 03\nedit 2 2 汤类\nadd",
                   {"01|01|热菜", "02|02|凉菜", "03|03|汤类", "||"},
                   {},
                   {"01|热菜|", "02|凉菜|", "03|汤类|"}},
        EditorCase{"ATakenCodeIsRefusedAndTheRowKept",
                   "edit 2 1 01\nedit 2 2 重复\nsave",
                   {"01|01|热菜", "02|02|凉菜", "+|01|重复"},
                   {"这个编号已存在！"},
                   kUnchanged},
        EditorCase{"ACodeTooLongForTheFilesIsRefused",
                   "edit 2 1 123\nedit 2 2 汤类\nsave",
                   {"01|01|热菜", "02|02|凉菜", "+|123|汤类"},
                   {"编号“123”太长：导出文件中只有2个字节（一个汉字占两个）"},
                   kUnchanged},
        EditorCase{"ACharacterGbkCannotHoldIsNamedBeforeAnythingIsStored",
                   "edit 1 2 凉菜😀\nmove 0",
                   {"01|01|热菜", "02|02|凉菜😀", "||"},
                   {"名称“凉菜😀”中的字符“😀”无法用GBK保存（前台系统读不到），请换用其他字符"},
                   kUnchanged},
        EditorCase{"DeleteAsksAndRemovesTheStoredRow",
                   "move 1\ndelete",
                   {"01|01|热菜", "||"},
                   {"? 确定要删除类别 [凉菜] 么？"},
                   {"01|热菜|"}},
        EditorCase{"ACancelledDeleteChangesNothing",
                   "move 1\nanswer no\ndelete",
                   {"01|01|热菜", "02|02|凉菜", "||"},
                   {"? 确定要删除类别 [凉菜] 么？"},
                   kUnchanged},
        EditorCase{"ACategoryWithDishesStays",
                   "delete",
                   {"01|01|热菜", "02|02|凉菜", "||"},
                   {"? 确定要删除类别 [热菜] 么？", "此类别关联有菜品，不能删除"},
                   kUnchanged},
        EditorCase{"ARowNeverStoredIsOnlyRemoved",
                   "edit 2 1 03\nedit 2 2 汤类\ndelete",
                   {"01|01|热菜", "02|02|凉菜", "||"},
                   {"? 确定要删除类别 [汤类] 么？"},
                   kUnchanged},
        EditorCase{"ClosingSavesTheModifiedRow",
                   "edit 1 2 冷盘\nclose",
                   {"01|01|热菜", "02|02|冷盘", "||"},
                   {},
                   {"01|热菜|", "02|冷盘|"}},
        EditorCase{"TheAreaWindowStoresABlankRow",
                   "edit 1 3 Hall\nsave",
                   {"1|1|大厅", "||", "||"},
                   {},
                   {"|", "1|大厅"},
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvanta::shoplink::ui

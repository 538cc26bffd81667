// shoplink-admin's commands over the category, taste, area, table type and table windows: a
// scripted set-up end to end, and the windows' refusals on the error stream with status 1.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "e2e/child_process.h"
#include "shoplink/cli/admin_commands.h"
#include "shoplink/store/local_store.h"
#include "support/temp_folder.h"

namespace orvanta::shoplink::cli {
namespace {

struct Outcome {
  int code;
  std::string out;
  std::string err;
};

class MenuCommands : public ::testing::Test {
 protected:
  // Every test starts from a freshly initialised store; a constructor can only EXPECT, so a failed
  // init is recorded but the test still runs.
  MenuCommands() { EXPECT_EQ(Admin({"init"}).code, 0); }

  Outcome Admin(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int code = RunAdminCommand(args, AdminContext{folder_.Path()}, out, err);
    return {code, out.str(), err.str()};
  }

  // The command must succeed; its output.
  std::string Ok(std::vector<std::string> args) {
    const Outcome outcome = Admin(args);
    EXPECT_EQ(outcome.code, 0) << args[0] << ": " << outcome.err;
    return outcome.out;
  }

  // A separate connection is opened per call, so it sees what the commands committed.
  std::string Scalar(std::string_view sql) const {
    store::Database db(folder_.Path() / store::kDatabaseFileName);
    store::Query query = db.Prepare(sql);
    return query.Step() ? query.Text(0) : std::string("<no row>");
  }

  orvanta::testing::TempFolder folder_;
};

TEST_F(MenuCommands, AScriptedSetUpListsWhatItStored) {
  // quickcode gives the initial letter of each character's reading, one per character.
  EXPECT_EQ(Ok({"quickcode", "宫保鸡丁"}), "GBJD\n");
  Ok({"category", "add", "01", "热菜"});
  Ok({"category", "add", "11", "Chef's 川菜", "--parent", "01"});
  Ok({"category", "add", "02", "凉菜"});
  // A subcategory is listed indented under its parent, with the parent's id in parentheses.
  EXPECT_EQ(Ok({"categories"}), "01\t热菜\n  11\tChef's 川菜\t(01)\n02\t凉菜\n");
  // Taste ids are given out in sequence as three digits: 001, then 002.
  EXPECT_EQ(Ok({"taste", "add", "少辣"}), "001\n");
  EXPECT_EQ(Ok({"taste", "add", "去冰"}), "002\n");
  EXPECT_EQ(Ok({"tastes"}), "001\t少辣\tSL\t0\n002\t去冰\tQB\t0\n");
  Ok({"area", "add", "A", "一楼"});
  Ok({"tabletype", "add", "1", "大厅"});
  Ok({"table", "add", "0101", "A01", "--type", "1", "--area", "A", "--seats", "4"});
  Ok({"table", "add", "0102", "A02"});
  // A table added without options shows empty type, area and seats fields.
  EXPECT_EQ(Ok({"tables"}), "0101\tA01\t1\tA\t4\n0102\tA02\t\t\t\n");
  Ok({"table", "remove", "0102"});
  Ok({"taste", "remove", "002"});
  Ok({"category", "remove", "02"});
  // After the removals the counts are 1 table, 1 taste and 2 categories; as text, "1" + "1" + "2"
  // gives "112".
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ZHUOT") + Scalar("SELECT COUNT(*) FROM KOUW") +
                Scalar("SELECT COUNT(*) FROM LEIB1"),
            "112");
}

TEST_F(MenuCommands, RefusalsPrintTheWindowsTextsAndChangeNothing) {
  Ok({"category", "add", "01", "热菜"});
  Ok({"category", "add", "11", "川菜", "--parent", "01"});
  Ok({"area", "add", "A", "一楼"});
  Ok({"tabletype", "add", "1", "大厅"});
  Ok({"table", "add", "0101", "A01", "--type", "1", "--area", "A"});
  struct Refusal {
    std::vector<std::string> args;
    std::string err;
  };
  // Each refusal prints only the window's message on the error stream, except the lookups of a
  // missing id, which start with the program name.
  const Refusal refusals[] = {
      {{"category", "remove", "01"}, "此类别拥有小类，不能删除\n"},
      {{"category", "add", "01", "重复"}, "这个编号已存在！\n"},
      {{"category", "add", " ", "  "}, "空数据不能保存！\n"},
      {{"category", "add", "03", "凉菜😀"},
       "名称“凉菜😀”中的字符“😀”无法用GBK保存（前台系统读不到），请换用其他字符\n"},
      {{"tabletype", "remove", "1"}, "此桌台类别关联有餐台，不能删除\n"},
      {{"area", "remove", "A"}, "此区域还有餐台，不能删除（请先把这些餐台移到别的区域）\n"},
      {{"table", "add", "01010", "X"},
       "桌号“01010”太长：导出文件中只有4个字节（一个汉字占两个）\n"},
      {{"table", "add", "0102", "X", "--seats", "-1"}, "人数“-1”不是0到999之间的整数\n"},
      {{"table", "add", "0102", "X", "--type", "9"}, "shoplink-admin: no table type 9\n"},
      {{"table", "remove", "0999"}, "shoplink-admin: no table 0999\n"},
  };
  for (const Refusal& refusal : refusals) {
    const Outcome outcome = Admin(refusal.args);
    EXPECT_EQ(outcome.code, 1) << refusal.args[0];
    EXPECT_EQ(outcome.err, refusal.err);
  }
  // After every refusal the categories are still 01 and 11, and the only table is 0101.
  EXPECT_EQ(Scalar("SELECT group_concat(ID) FROM LEIB1") + "/" +
                Scalar("SELECT group_concat(DESK_ID) FROM ZHUOT"),
            "01,11/0101");
  // A wrong argument count or unknown option is a usage mistake: status 2, not 1.
  EXPECT_EQ(Admin({"table", "add", "0102"}).code, 2);
  EXPECT_EQ(Admin({"category", "add", "03", "X", "--nope", "1"}).code, 2);
}

// The program itself: options come before the command, refusals end with status 1.
TEST_F(MenuCommands, TheProgramRunsTheCommands) {
  e2e::ChildOptions options;
  // Options such as --home come before the command.
  const std::string program = std::string(ORVANTA_BIN) + "/shoplink-admin";
  options.argv = {program, "--home", folder_.Path().string(), "area", "add", "A", "一楼"};
  options.output = folder_ / "add.out";
  EXPECT_EQ(e2e::RunProgram(options, std::chrono::seconds(20)).exitCode, 0);
  options.argv = {program,  "--home", folder_.Path().string(), "table", "add", "0101", "A01",
                  "--area", "A"};
  EXPECT_EQ(e2e::RunProgram(options, std::chrono::seconds(20)).exitCode, 0);
  options.argv = {program, "--home", folder_.Path().string(), "area", "remove", "A"};
  options.output = folder_ / "remove.out";
  const e2e::RunResult refused = e2e::RunProgram(options, std::chrono::seconds(20));
  EXPECT_EQ(refused.exitCode, 1);
  // The child's captured output holds the refusal text from the error stream.
  EXPECT_EQ(refused.output, "此区域还有餐台，不能删除（请先把这些餐台移到别的区域）\n");
  // The full-width letter comes out as the plain letter A ahead of the initials.
  options.argv = {program, "--home", folder_.Path().string(), "quickcode", "Ａ宫保鸡丁"};
  options.output = folder_ / "code.out";
  EXPECT_EQ(e2e::RunProgram(options, std::chrono::seconds(20)).output, "AGBJD\n");
}

}  // namespace
}  // namespace orvanta::shoplink::cli

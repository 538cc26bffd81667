// shoplink-admin's dish commands end to end: the real program on a real program folder, and the
// same commands in process for the details of what they store.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "e2e/child_process.h"
#include "platform/files.h"
#include "shoplink/cli/admin_commands.h"
#include "shoplink/support/store_fixture.h"
#include "support/temp_folder.h"

namespace orvanta::shoplink::cli {
namespace {

// Exit code and both streams of one in-process command run, kept apart.
struct Outcome {
  int code;
  std::string out;
  std::string err;
};

class DishCommandsTest : public ::testing::Test {
 protected:
  DishCommandsTest() {
    // init prepares the program folder's store. The categories are tops 01 and 02, with 03 under
    // 01, so 03 and 02 can take dishes and 01 cannot.
    EXPECT_EQ(Admin({"init"}).code, 0);
    store::Database db(folder_.Path() / "vuveri.db");
    db.Execute(
        "INSERT INTO LEIB1(ID,Name,ParentID) VALUES('01','热菜',''),('03','川菜','01'),"
        "('02','凉菜','')");
  }

  Outcome Admin(std::vector<std::string> args) {
    std::ostringstream out, err;
    // Commands run with a fixed clock, so anything they date is repeatable.
    AdminContext context{folder_.Path(), [] { return testing::At(2026, 12, 13, 12, 30); }};
    const int code = RunAdminCommand(args, context, out, err);
    return {code, out.str(), err.str()};
  }

  // The real program with --home before the command; its exit code and what it wrote.
  e2e::RunResult Program(std::vector<std::string> args) {
    e2e::ChildOptions options;
    // --home points the real program at the fixture's folder. Each run writes to a numbered output
    // file so runs do not overwrite each other, and each run has 20 s to finish.
    options.argv = {std::string(ORVANTA_BIN) + "/shoplink-admin", "--home",
                    folder_.Path().string()};
    options.argv.insert(options.argv.end(), args.begin(), args.end());
    options.output = folder_ / ("run" + std::to_string(++runs_) + ".out");
    return e2e::RunProgram(options, std::chrono::seconds(20));
  }

  std::string Scalar(std::string_view sql) const {
    store::Database db(folder_.Path() / "vuveri.db");
    store::Query query = db.Prepare(sql);
    // Gives "<no row>" so an empty result stays distinct from an empty text value.
    return query.Step() ? query.Text(0) : std::string("<no row>");
  }
  std::string Pic(const std::string& name) const {
    // Gives "<missing>" so an absent file stays distinct from an empty one.
    return platform::ReadFile(folder_ / "CaipPic" / name).value_or("<missing>");
  }

  orvanta::testing::TempFolder folder_;
  int runs_ = 0;
};

TEST_F(DishCommandsTest, AddRenameRemoveAndListThroughTheProgram) {
  const auto added =
      Program({"dish", "add", "00101", "Chef's 宫保鸡丁", "份", "28.5", "--category", "03",
               "--taste", "不要辣", "--taste", "加花生:2", "--unit", "大份:38"});
  EXPECT_EQ(added.exitCode, 0) << added.output;
  // The quick code keeps ASCII text and turns Chinese into initials: "Chef's 宫保鸡丁" gives "Chef's
  // GBJD". The two tastes get ids 001 and 002 in the order given.
  EXPECT_EQ(added.output,
            "added dish 00101 Chef's 宫保鸡丁 (quick code Chef's GBJD, tastes 001,002)\n");
  EXPECT_EQ(Scalar("SELECT Name||'|'||QCode||'|'||Price||'|'||CateID FROM CAIP"),
            "Chef's 宫保鸡丁|Chef's GBJD|28.5|03");
  EXPECT_EQ(Scalar("SELECT group_concat(REQ_ID||REQ_NAME||REQ_TYPE) FROM KOUW"),
            "001不要辣1,002加花生1");
  EXPECT_EQ(Scalar("SELECT UNIT_NAME||UNIT_PRICE FROM UNITS WHERE PRODUCT_ID='00101'"), "大份38");

  platform::WriteFileAtomically(folder_ / "CaipPic" / "00101.bmp", "picture of 00101");
  platform::WriteFileAtomically(folder_ / "CaipPic" / "00101m.txt", "description");
  platform::WriteFileAtomically(folder_ / "CaipPic" / "00101.wav", "sound");
  // rename moves the picture (.bmp) and description (m.txt) to the new code; the .wav medium stays
  // under the old code.
  const auto renamed = Program({"dish", "rename", "00101", "00109"});
  EXPECT_EQ(renamed.exitCode, 0) << renamed.output;
  // Each of the dish's two taste rows follows the new code.
  EXPECT_EQ(Scalar("SELECT group_concat(PRODUCT_ID) FROM CAIPZUOF"), "00109,00109");
  EXPECT_EQ(Scalar("SELECT PRODUCT_ID FROM UNITS"), "00109");
  EXPECT_EQ(Scalar("SELECT Taste FROM CAIP WHERE ID='00109'"), "001,002");
  EXPECT_EQ(Pic("00109.bmp"), "picture of 00101");
  EXPECT_EQ(Pic("00109m.txt"), "description");
  EXPECT_EQ(Pic("00101.wav"), "sound") << "the medium keeps its name";

  const auto listed = Program({"dishes"});
  EXPECT_EQ(listed.exitCode, 0);
  EXPECT_EQ(listed.output,
            "code\tname\tunit\tprice\tquick code\tcategory\tflags\n"
            "00109\tChef's 宫保鸡丁\t份\t28.5\tChef's GBJD\t03\t\n"
            "1 dishes\n");

  const auto removed = Program({"dish", "remove", "00109"});
  EXPECT_EQ(removed.exitCode, 0) << removed.output;
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM CAIP"), "0");
  // remove deletes the dish row but leaves its picture file.
  EXPECT_EQ(Pic("00109.bmp"), "picture of 00101");
}

TEST_F(DishCommandsTest, RefusalsPrintTheWindowsTextsAndChangeNothing) {
  ASSERT_EQ(Admin({"dish", "add", "00101", "宫保鸡丁", "份", "28", "--category", "03"}).code, 0);
  ASSERT_EQ(Admin({"dish", "add", "00102", "水煮鱼", "份", "48", "--category", "03"}).code, 0);
  struct Case {
    std::vector<std::string> args;
    std::string text;
  };
  // Each refusal exits 1 with "shoplink-admin: " and the message, and the loop checks after every
  // case that CAIP still holds exactly the two dishes added above.
  const Case cases[] = {
      {{"dish", "add", "00101", "重复", "份", "1", "--category", "03"}, "这个编号已存在！"},
      {{"dish", "add", "00103", "空单位", "", "1", "--category", "03"}, "数据项不能为空！"},
      {{"dish", "add", "00103", "大类", "份", "1", "--category", "01"}, "请选择小类新增菜品！"},
      {{"dish", "add", "00103", "无类", "份", "1", "--category", "77"}, "no category 77"},
      {{"dish", "add", "00103", "价", "份", "12块", "--category", "03"},
       "单价“12块”不是有效的价格"},
      {{"dish", "add", "001034", "长", "份", "1", "--category", "03"}, "只有5个字节"},
      {{"dish", "add", "00103", "鸡😀", "份", "1", "--category", "03"}, "字符“😀”"},
      {{"dish", "rename", "00101", "00102"}, "这个编号已存在！"},
      {{"dish", "rename", "00199", "00198"}, "no dish 00199"},
      {{"dish", "remove", "00199"}, "no dish 00199"},
  };
  for (const Case& c : cases) {
    const Outcome run = Admin(c.args);
    EXPECT_EQ(run.code, 1) << c.text;
    EXPECT_TRUE(run.err.starts_with("shoplink-admin: ")) << run.err;
    EXPECT_NE(run.err.find(c.text), std::string::npos) << run.err;
    EXPECT_EQ(Scalar("SELECT group_concat(ID||Name) FROM CAIP"), "00101宫保鸡丁,00102水煮鱼");
  }
  const auto program = Program({"dish", "rename", "00101", "00102"});
  EXPECT_EQ(program.exitCode, 1);
  // The real program's output file holds what the in-process run writes to err, prefix included.
  EXPECT_EQ(program.output, "shoplink-admin: 这个编号已存在！\n");

  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"dish"},
           {"dish", "add", "1", "a", "b"},
           {"dish", "add", "1", "a", "份", "1"},
           {"dish", "add", "1", "a", "份", "1", "--category"},
           {"dish", "rename", "1"},
           {"dishes", "extra"},
           {"dish", "add", "1", "a", "份", "1", "--category", "03", "--x", "1"}}) {
    const Outcome run = Admin(args);
    // Argument-shape errors exit 2, not 1, and never reach the dish checks: a missing --category
    // value, a short add, or an unknown option.
    EXPECT_EQ(run.code, 2) << args.size();
    EXPECT_TRUE(run.err.starts_with("shoplink-admin: wrong arguments for dish")) << run.err;
  }
}

}  // namespace
}  // namespace orvanta::shoplink::cli

/*
 * Drives the front desk simulator's answer logic with T-files laid out the gateway's way, against
 * a temporary folder holding table and user row files. Each test feeds one FrontDesk a sequence of
 * requests, so tables opened, moved, merged or cleared by one request shape the status lines of
 * the next. Answers are checked line by line: the first repeats the request's header and the
 * second carries the status, mostly GBK text built with G.
 */
#include "answer_logic.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "catalogue/file_rows.h"
#include "support/gbk.h"
#include "support/temp_folder.h"
#include "text/gbk_width.h"
#include "text/lines.h"

namespace orvanta::frontdesk {
namespace {

using orvanta::testing::G;
using orvanta::testing::TempFolder;
using text::FitWidth;
using Lines = std::vector<std::string>;

// T-files as the gateway lays them out: header (code in 5 bytes, then padid), then the fields.
constexpr const char* kPad = "0001";
constexpr const char* kUid = "PAD-0000042";

// The header pads the code to 5 bytes before the pad id: "DL" becomes "DL   0001".
std::string TFile(const char* code, const Lines& lines) {
  Lines all = {FitWidth(code, 5) + kPad};
  all.insert(all.end(), lines.begin(), lines.end());
  return text::JoinLines(all);
}
// One line holds a fixed prefix, the waiter in 5 bytes and the password in 8; a 5-byte blank line
// follows.
std::string Login(const std::string& waiter, const std::string& password) {
  return TFile("DL",
               {"ZQE0101010 " + FitWidth(waiter, 5) + FitWidth(password, 8), FitWidth("", 5)});
}
// Table in 5 bytes, guests in 3, waiter in 6, UID in 8, two blanks and two 3-byte fields holding
// 2; a blank second line follows.
std::string Open(const std::string& table, int guests, const std::string& waiter = "001") {
  return TFile("KT",
               {FitWidth(table, 5) + FitWidth(std::to_string(guests), 3) + FitWidth(waiter, 6) +
                    FitWidth(kUid, 8) + "  " + FitWidth("2", 3) + FitWidth("2", 3),
                FitWidth("", 5) + FitWidth("", 20)});
}
std::string Move(const std::string& from, const std::string& to) {
  return TFile("HT", {FitWidth(from, 8) + FitWidth(to, 8) + FitWidth(kUid, 8)});
}
std::string Clear(const std::string& table) { return TFile("TKT", {FitWidth(table, 8)}); }
std::string SetGuests(const std::string& table, const std::string& guests) {
  return TFile(
      "XGTT", {FitWidth(table, 8) + FitWidth(guests, 3) + FitWidth("", 6) + FitWidth(kUid, 8), ""});
}
std::string Merge(const std::string& main, const std::string& other) {
  return TFile("BT", {FitWidth(main, 8) + FitWidth(other, 8) + FitWidth(kUid, 8)});
}
std::string Call(const std::string& table, const std::string& what) {
  Lines lines = {FitWidth(table, 8) + FitWidth(kUid, 8)};
  if (!what.empty()) lines.push_back(what);
  return TFile("HJ", lines);
}
std::string PhoneSignIn(const std::string& table, const std::string& phone) {
  return TFile("ZTSJ", {FitWidth(table, 8) + FitWidth(phone, 12) + FitWidth(kUid, 8)});
}
// Uses the UID's last seven characters: "PAD-0000042" gives "ZQE0000042".
std::string TableStates() {
  const std::string uid = kUid;
  return TFile("ZZSX", {"ZQE" + uid.substr(uid.size() - 7)});
}

class AnswerLogicTest : public ::testing::Test {
 protected:
  // Sets up four tables, 0201 with a GBK name, and two users; the second user's nine-digit
  // password is one byte longer than the login field. The files are written before
  // InstallAnswerLogic is called.
  AnswerLogicTest() {
    const std::array tables = {
        catalogue::TableRow{"0101", "A01", "01", "0001"},
        catalogue::TableRow{"0102", "A02", "01", "0001"},
        catalogue::TableRow{"0103", "A03", "01", "0001"},
        catalogue::TableRow{"0201", G("包房1"), "02", "0004"},
    };
    const std::array users = {
        catalogue::UserRow{"001", G("张伟"), G("服务员"), "", "1111"},
        catalogue::UserRow{"002", G("王芳"), G("服务员"), "", "123456789"},
    };
    catalogue::WriteRowFile<catalogue::TableRow>(home.Path(), tables);
    catalogue::WriteRowFile<catalogue::UserRow>(home.Path(), users);
    InstallAnswerLogic(desk);
  }

  Lines Answer(const std::string& tFile) {
    std::string what;
    return text::SplitLinesCopy(desk.Answer(tFile, &what));
  }
  // The status line (second line) of the answer.
  std::string Status(const std::string& tFile) {
    Lines lines = Answer(tFile);
    EXPECT_GE(lines.size(), 2u);
    // A short answer yields "", failing the comparison instead of indexing past the end.
    return lines.size() >= 2 ? lines[1] : "";
  }

  TempFolder home;
  // Declared after home, which is constructed first, so its folder exists when the desk is built.
  FrontDesk desk{home.Path(), {}};
};

TEST_F(AnswerLogicTest, LoginChecksUserAndPassword) {
  struct Case {
    const char* name;
    std::string tFile;
    std::string status;
  };
  const Case cases[] = {
      {"right password", Login("001", "1111"), G("1登录成功，欢迎张伟")},
      {"wrong password", Login("001", "1112"), G("0密码错误")},
      {"empty password", Login("001", ""), G("0密码错误")},
      {"unknown user", Login("009", "1111"), G("0工号不存在：009")},
      // The field holds 8 bytes: a longer password is compared as the device could send it.
      {"long password", Login("002", "123456789"), G("1登录成功，欢迎王芳")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Lines lines = Answer(c.tFile);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "DL   0001");  // the answer starts with the code it answers
    EXPECT_EQ(lines[1], c.status);
  }
}

TEST_F(AnswerLogicTest, OpenTableOnceByIdShortIdOrName) {
  EXPECT_EQ(Answer(Open("0101", 4)), (Lines{"KT   0001", G("开台成功"), G("桌台[A01] 人数:4")}));
  EXPECT_EQ(Status(Open("0101", 2)), G("桌台[A01]已开台"));
  EXPECT_EQ(Status(Open("102", 3)), G("开台成功"));  // padded with "0" to the 4-byte id
  EXPECT_EQ(Status(Open("A03", 5)), G("开台成功"));  // by name
  EXPECT_EQ(Status(Open("9999", 2)), G("桌台不存在：9999"));
}

TEST_F(AnswerLogicTest, MoveNeedsAnOpenSourceAndAFreeTarget) {
  // The source is checked first: an unopened source is reported even though the target is free.
  EXPECT_EQ(Status(Move("0101", "0102")), G("原桌台未开台"));
  Answer(Open("0101", 4));
  Answer(Open("0103", 2));
  EXPECT_EQ(Status(Move("0101", "0103")), G("目标桌台不是空闲状态"));
  // A target missing from the table file is reported once the source is found open.
  EXPECT_EQ(Status(Move("0101", "0199")), G("桌台不存在"));
  EXPECT_EQ(Status(Move("0101", "0102")), G("换台成功"));
  // The guests went along: the phone sign-in reports them at the new table.
  EXPECT_EQ(Status(PhoneSignIn("0102", "13800000000")), "1 0102     4");
  // After the move 0101 is free, so moving it again fails on the source.
  EXPECT_EQ(Status(Move("0101", "0201")), G("原桌台未开台"));
}

TEST_F(AnswerLogicTest, ClearFreesTheTableAndWhatWasMergedIntoIt) {
  // Clearing is refused both for a free table and for an unknown one.
  EXPECT_EQ(Status(Clear("0101")), G("桌台未开台，无需清台"));
  EXPECT_EQ(Status(Clear("0199")), G("桌台不存在"));
  Answer(Open("0101", 4));
  EXPECT_EQ(Status(Merge("0101", "0201")), G("并桌成功"));
  EXPECT_EQ(Status(Clear("0101")), G("清台成功"));
  // Both are free again: each can be opened.
  EXPECT_EQ(Status(Open("0101", 2)), G("开台成功"));
  EXPECT_EQ(Status(Open("0201", 2)), G("开台成功"));
}

TEST_F(AnswerLogicTest, MergedTablesFollowTheirMainTableToItsNewPlace) {
  Answer(Open("0101", 4));
  ASSERT_EQ(Status(Merge("0101", "0201")), G("并桌成功"));
  ASSERT_EQ(Status(Move("0101", "0102")), G("换台成功"));
  // Clearing the main table where it is now also frees what was merged into it.
  EXPECT_EQ(Status(Clear("0102")), G("清台成功"));
  EXPECT_EQ(Status(Open("0201", 2)), G("开台成功"));
}

TEST_F(AnswerLogicTest, MovedMergedTableStaysWithItsMainTable) {
  Answer(Open("0101", 4));
  ASSERT_EQ(Status(Merge("0101", "0201")), G("并桌成功"));
  // Moving the merged table 0201 to 0103 keeps it tied to 0101, so clearing 0101 frees 0103.
  ASSERT_EQ(Status(Move("0201", "0103")), G("换台成功"));
  EXPECT_EQ(Status(Clear("0101")), G("清台成功"));
  EXPECT_EQ(Status(Open("0103", 2)), G("开台成功"));
}

TEST_F(AnswerLogicTest, MergeNeedsAnOpenMainTable) {
  EXPECT_EQ(Status(Merge("0101", "0102")), G("主桌台未开台"));
  Answer(Open("0101", 4));
  // Merging a table into itself is answered as an unknown table.
  EXPECT_EQ(Status(Merge("0101", "0101")), G("桌台不存在"));
  EXPECT_EQ(Status(Merge("0101", "0199")), G("桌台不存在"));
  EXPECT_EQ(Status(Merge("0101", "0102")), G("并桌成功"));
  // A merged table counts as opened, so it cannot be opened on its own.
  EXPECT_EQ(Status(Open("0102", 2)), G("桌台[A02]已开台"));
}

TEST_F(AnswerLogicTest, SetGuestsOnAnOpenTable) {
  EXPECT_EQ(Status(SetGuests("0101", "6")), G("桌台未开台"));
  Answer(Open("0101", 4));
  // Zero, a negative count, a non-number and an empty field are all wrong guest counts.
  for (const char* bad : {"0", "-2", "x", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(Status(SetGuests("0101", bad)), G("人数不正确"));
  }
  EXPECT_EQ(Status(SetGuests("0101", "6")), G("修改人数成功"));
  EXPECT_EQ(Status(PhoneSignIn("0101", "13800000000")), "1 0101     6");
}

TEST_F(AnswerLogicTest, CallServiceNamesTheTableAndTheRequest) {
  EXPECT_EQ(Status(Call("0101", G("加水"))), G("已通知服务员：A01 加水"));
  EXPECT_EQ(Status(Call("0201", "")), G("已通知服务员：包房1"));
  EXPECT_EQ(Status(Call("0199", "")), G("桌台不存在"));
}

TEST_F(AnswerLogicTest, PhoneSignInNeedsAPhoneAndATable) {
  EXPECT_EQ(Status(PhoneSignIn("0101", "")), G("0请输入手机号码"));
  EXPECT_EQ(Status(PhoneSignIn("0199", "13800000000")), G("0桌台不存在"));
  // "1", a blank, the table in 8 bytes, the guests in 2.
  EXPECT_EQ(Status(PhoneSignIn("A01", "13800000000")), "1 0101     0");
}

TEST_F(AnswerLogicTest, TableStatesShowWhatWasOpenedMovedMergedAndCleared) {
  // A state row is the table id in 4 bytes followed by its state in 10.
  const auto state = [](const char* id, const char* s) {
    return FitWidth(id, 4) + FitWidth(G(s), 10);
  };

  Lines before = Answer(TableStates());
  // Header, summary line and one row per table in the file: 2 + 4.
  ASSERT_EQ(before.size(), 6u);
  EXPECT_EQ(before[0], "ZZSX 0001");
  EXPECT_EQ(before[1], G("总桌数:4  空闲:4  开台:0  预定:0"));

  Answer(Open("0101", 4));
  Answer(Move("0101", "0102"));  // 0101 free again, 0102 in use
  Answer(Open("0103", 2));
  Answer(Merge("0103", "0201"));  // 0201 joins 0103
  Lines after = Answer(TableStates());
  // 0102, 0103 and the merged 0201 are open and only 0101 is free: 1 free, 3 open.
  EXPECT_EQ(after, (Lines{"ZZSX 0001", G("总桌数:4  空闲:1  开台:3  预定:0"), state("0101", "空闲"),
                          state("0102", "开台"), state("0103", "开台"), state("0201", "开台")}));
  // Devices show the summary line whole: it is longer than their 30-byte rows.
  EXPECT_GT(after[1].size(), 30u);
  EXPECT_NE(after[1].find(G("总")), std::string::npos);

  Answer(Clear("0103"));
  // Clearing 0103 also frees 0201, which was merged into it: 3 free, 1 open.
  Lines cleared = Answer(TableStates());
  EXPECT_EQ(cleared,
            (Lines{"ZZSX 0001", G("总桌数:4  空闲:3  开台:1  预定:0"), state("0101", "空闲"),
                   state("0102", "开台"), state("0103", "空闲"), state("0201", "空闲")}));
}

// With no row files in the folder, every user and table is unknown and the summary counts zero
// tables.
TEST(AnswerLogicWithoutFiles, RefusesEveryTableAndUser) {
  TempFolder empty;
  FrontDesk desk(empty.Path(), {});
  InstallAnswerLogic(desk);
  std::string what;
  EXPECT_EQ(text::SplitLinesCopy(desk.Answer(Login("001", "1111"), &what))[1],
            G("0工号不存在：001"));
  EXPECT_EQ(text::SplitLinesCopy(desk.Answer(Open("0101", 2), &what))[1], G("桌台不存在：0101"));
  EXPECT_EQ(text::SplitLinesCopy(desk.Answer(TableStates(), &what))[1],
            G("总桌数:0  空闲:0  开台:0  预定:0"));
}

}  // namespace
}  // namespace orvanta::frontdesk

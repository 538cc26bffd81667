// Table states: the lines of the table-state file or of the front desk's ZZSX answer, the table
// list they are kept in, and what devices are sent.
#include <gtest/gtest.h>

#include "waiterhub/commands/command_fixture.h"
#include "waiterhub/commands/desk_state.h"

namespace orvanta::waiterhub::testing {
namespace {

using commands::ClassifyTableState;
using commands::ParseTableStateLine;
using commands::TableStateEntry;
using commands::TableStateLine;

struct LineCase {
  std::string line;  // GBK
  std::string table, stateText, stateCode;
};

TEST(TableStateLineTest, ShortAndFixedForms) {
  const LineCase cases[] = {
      {G("A1 开台"), "A1", G("开台"), ""},   // blank at position 3
      {G("12  开台"), "12", G("开台"), ""},  // blank at position 3, more blanks after it
      {G("7 预定"), "7", G("预定"), ""},     // blank at position 2
      // the state text of the short form spans the blank's position plus ten bytes
      {G("A1 开台 1234567890"), "A1", G("开台 12345678"), ""},
      {G("7 开台 1234567890"), "7", G("开台 1234567"), ""},
      {G("0012开台      06"), "0012", G("开台"), "06"},
      {G("0008已结账    09"), "0008", G("已结账"), "09"},
      {G("0101预订"), "0101", G("预订"), ""},
      {G("A001开台    "), "A001", G("开台"), ""},
      {"", "", "", ""},
  };
  for (const LineCase& c : cases) {
    const TableStateLine parsed = ParseTableStateLine(c.line);
    EXPECT_EQ(parsed.table, c.table) << c.line;
    EXPECT_EQ(parsed.stateText, c.stateText) << c.line;
    EXPECT_EQ(parsed.stateCode, c.stateCode) << c.line;
  }
}

struct StateCase {
  std::string stateText, stateCode;  // GBK
  std::string stat;
  bool sent;
  std::string f2;
  std::optional<std::string> f8;
};

TEST(TableStateLineTest, StatesAndWhatDevicesAreSent) {
  const StateCase cases[] = {
      {G("开台"), "", "6", true, "6", std::nullopt},
      {G("开台"), "07", "6", true, "07", std::nullopt},
      {G("已预定"), "", "4", true, "4", std::nullopt},
      {G("预订"), "05", "4", true, "05", std::nullopt},
      {G("已结账"), "", "6", true, "6", G("已结账")},
      {G("已结账"), "09", "6", true, "09", G("已结账")},
      {G("空闲"), "", "3", false, "", std::nullopt},
      {G("空台"), "07", "3", false, "", std::nullopt},
      {G("空闲开台"), "", "6", true, "6", std::nullopt},  // opened wins over free
  };
  for (const StateCase& c : cases) {
    const TableStateEntry entry = ClassifyTableState({"0012", c.stateText, c.stateCode});
    EXPECT_EQ(entry.stat, c.stat) << c.stateText;
    EXPECT_EQ(entry.sent, c.sent) << c.stateText;
    EXPECT_EQ(entry.f2, c.f2) << c.stateText;
    EXPECT_EQ(entry.f8, c.f8) << c.stateText;
  }
}

const std::string kSummary = "总台数:5 开台:2 预订:1 空闲:2 其它:0";

// A summary, tables by short number, in the short form, free with a state code, another state
// with a code, an unknown table, a reservation and an empty line.
std::vector<std::string> StateLines() {
  return {G(kSummary),           G("12  开台"), G("A1 开台"),  G("0003空闲      07"),
          G("0008已结账    09"), G("9999开台"), G("0101预订"), ""};
}

const std::string kStatesOutline =
    "desk[f1=0012 f2=6 f3=0012 f6=]; desk[f1=A1 f2=6 f3=A1 f6=]; "
    "desk[f1=0008 f2=09 f3=0008 f6= f8=已结账]; desk[f1=0101 f2=4 f3=0101 f6=]; "
    "spaceid=01; deskid=A1; ScaleMid=1; ScaleLarge=1; msg=" +
    kSummary;

const std::string kDeskState = "<a>01</a><b>A1</b>";

class DeskStateTest : public CommandTest, public ::testing::WithParamInterface<bool> {
 protected:
  std::string StatOf(std::string_view table) {
    catalogue::TZuotList& tables = catalogue_->GetZuotList();
    return tables[tables.IndexOf(table)].Stat;
  }

  // Answers deskstate from the state file (true) or through the front desk (false).
  void Refresh(const std::vector<std::string>& lines) {
    if (GetParam()) {
      home_.Write("txt/餐台状态表.TXT", text::JoinLines(lines));
      ASSERT_TRUE(Send(Request(kPda, "deskstate", kDeskState)));
      EXPECT_TRUE(client_->TFileLines().empty());  // nothing goes to the front desk
    } else {
      ASSERT_FALSE(Send(Request(kPda, "deskstate", kDeskState)));
      std::vector<std::string> rpad{"ZZSX"};
      rpad.insert(rpad.end(), lines.begin(), lines.end());
      Reply(rpad);
    }
    EXPECT_EQ(client_->LogText(), G("刷新"));
  }
};

TEST_P(DeskStateTest, SendsEveryTableThatIsNotFreeAndKeepsTheStates) {
  catalogue_->GetZuotList()[catalogue_->GetZuotList().IndexOf("0003")].SetStat("6");
  Refresh(StateLines());
  EXPECT_EQ(Outline(), kStatesOutline);
  EXPECT_STREQ(Answer().attribute("cmd").value(), "deskstate");
  const std::pair<const char*, const char*> stats[] = {
      {"0012", "6"}, {"A1", "6"}, {"0003", "3"}, {"0008", "6"}, {"0101", "4"}};
  for (const auto& [table, stat] : stats) EXPECT_EQ(StatOf(table), stat) << table;
}

TEST_P(DeskStateTest, SummaryIsOnlyALongTotalLineAmongTheFirstTwo) {
  const std::string opened = G("0012开台");
  const std::string tail = "; spaceid=01; deskid=A1; ScaleMid=1; ScaleLarge=1";
  const std::string desk = "desk[f1=0012 f2=6 f3=0012 f6=]";
  struct Case {
    std::vector<std::string> lines;
    std::string outline;
  } const cases[] = {
      {{opened, G(kSummary)}, desk + tail + "; msg=" + kSummary},
      {{opened, G("A1 空闲"), G(kSummary)}, desk + tail},
      {{G("总计3台开台"), opened}, desk + tail},  // not longer than 30 bytes
  };
  for (const Case& c : cases) {
    Refresh(c.lines);
    EXPECT_EQ(Outline(), c.outline);
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, DeskStateTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "StateFile" : "FrontDesk"; });

TEST_F(CommandTest, UnreadableStateFileGivesTheRequestFieldsOnly) {
  std::filesystem::create_directories(home_ / "txt" / "餐台状态表.TXT");
  ASSERT_TRUE(Send(Request(kPda, "deskstate", kDeskState)));
  EXPECT_TRUE(client_->TFileLines().empty());
  EXPECT_EQ(Outline(), "spaceid=01; deskid=A1; ScaleMid=1; ScaleLarge=1");
  EXPECT_EQ(client_->LogText().rfind(G("刷新"), 0), 0u);
}

}  // namespace
}  // namespace orvanta::waiterhub::testing

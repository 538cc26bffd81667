// The reservation commands: the T-file each hands to the front desk, byte for byte, and how the
// front desk's answer becomes the device's answer.
#include <gtest/gtest.h>

#include "waiterhub/commands/catalogue_fixture.h"
#include "waiterhub/commands/reservation_commands.h"
#include "waiterhub/protocol/answer_format.h"

namespace orvanta::waiterhub::testing {
namespace {

using Lines = std::vector<std::string>;
using text::FitWidth;

struct TFileCase {
  const char* name;
  std::string cmd;
  std::string data;  // request fields, UTF-8 XML
  Lines tfile;       // GBK
  std::string log;   // GBK
};

class ReservationTFileTest : public CatalogueCommandTest,
                             public ::testing::WithParamInterface<TFileCase> {};

TEST_P(ReservationTFileTest, WritesTheCommandFile) {
  // Send returns false because the command is written for the front desk; no reply is given, so
  // only the T-file and the log are checked.
  const TFileCase& c = GetParam();
  ASSERT_FALSE(Send(Request(kPda, c.cmd, c.data)));
  EXPECT_EQ(client_->TFileLines(), c.tfile);
  EXPECT_EQ(client_->LogText(), c.log);
}

// A complete addyud request: number R0001, table 0101, guest, phone, kind, booking date, arrival
// time, 6 guests and a remark.
const std::string kNewReservation =
    "<w>w01</w><b/><c/><n>R0001</n><t>0101</t><grmc>孙建国</grmc><lxdh>13800138001</lxdh>"
    "<ydlx>散客</ydlx><ydsj>2024-01-01</ydsj><jcsj>2024-01-02 18:00</jcsj><rens>6</rens>"
    "<beiz>靠窗</beiz>";

// In the search, the date loses its dashes and param1 is split at commas, with the empty middle
// part dropped. 138 fills the ten-byte third line and 孙 the twelve-byte fourth. A single part,
// K0001, goes to the fourth line, leaving the third blank. An arrival without a table puts the
// reservation number in the table's place.
INSTANTIATE_TEST_SUITE_P(
    Commands, ReservationTFileTest,
    ::testing::Values(
        TFileCase{"SearchByDateAndText",
                  "yudquery",
                  "<w>w01</w><b/><c/><d/><param1>孙,,138</param1><param2>2024-01-02</param2>",
                  {"YDHZ 0012", "20240102  HH-PDA-0", "138       ", G("孙") + std::string(10, ' ')},
                  G("预定信息[2024-01-02")},
        TFileCase{
            "SearchWithOnePart",
            "yudquery",
            "<param1>K0001</param1><param2/>",
            {"YDHZ 0012", std::string(10, ' ') + "HH-PDA-0", std::string(10, ' '), "K0001       "},
            G("预定信息[")},
        TFileCase{"ShowOne",
                  "yudinfo",
                  "<w>w01</w><b/><c/><n>R0001</n><t>0101</t>",
                  {"THYD 0012", "0101 HH-PDA-0"},
                  G("预定信息[0101")},
        TFileCase{"ArrivalAtATable",
                  "yudopen",
                  "<w>w01</w><b/><c/><n>R0001</n><t>0101</t><param3>P3</param3>"
                  "<param4>到店</param4>",
                  {"YDDD 0012", "1 0101    HH-PDA-0", "P3   " + G("到店") + std::string(16, ' ')},
                  G("预定抵达0101")},
        TFileCase{"ArrivalByReservationNumber",
                  "yudopen",
                  "<w>w01</w><b/><c/><n>R0001</n><t/>",
                  {"YDDD 0012", "1 R0001   HH-PDA-0", std::string(25, ' ')},
                  G("预定抵达")},
        TFileCase{"NewReservation",
                  "addyud",
                  kNewReservation,
                  {"YD   0012", "0101 HH-PDA-0",
                   "R0001     " + FitWidth(G("孙建国"), 16) + "13800138001 " +
                       FitWidth(G("散客"), 8) + "6  2024-01-02 18:00 " + FitWidth(G("靠窗"), 40)},
                  G("客户预订[孙建国")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CatalogueCommandTest, ANewReservationWithoutNumberGetsOneFromTheClock) {
  // 2024-01-02 03:04:05 packed: 1478629506.
  EXPECT_EQ(commands::NewReservationNumber(kNow), "78629506");
  std::string data = kNewReservation;
  // Removing R0001 leaves <n></n>, so the gateway numbers the reservation from the clock. The
  // T-file field then starts with that number padded to ten.
  data.replace(data.find("R0001"), 5, "");
  ASSERT_FALSE(Send(Request(kPda, "addyud", data)));
  EXPECT_TRUE(client_->TFileLines().at(2).starts_with("78629506  " + G("孙建国")));
}

struct AnswerCase {
  const char* name;
  std::string cmd;
  std::string data;
  Lines rpad;            // GBK
  // An empty outline makes the test compare the error description instead of the answer.
  std::string outline;   // UTF-8; empty for a refusal
  std::string describe;  // GBK
  std::string log;       // GBK
};

class ReservationAnswerTest : public CatalogueCommandTest,
                              public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ReservationAnswerTest, AnswersTheDevice) {
  const AnswerCase& c = GetParam();
  ASSERT_FALSE(Send(Request(kPda, c.cmd, c.data)));
  // The reply lines stand in for the front desk's answer file to the request just sent.
  Reply(c.rpad);
  if (c.outline.empty()) {
    EXPECT_EQ(ErrorDescribe(), c.describe);
  } else {
    EXPECT_EQ(Outline(), c.outline);
  }
  EXPECT_EQ(client_->LogText(), c.log);
}

// A reservation line of the search: number, guest, phone, kind, guests, arrival, table, seated
// mark, remark.
std::string SearchLine(const std::string& number, const std::string& guest,
                       const std::string& remark) {
  // The fixed widths add up to 10+16+12+8+3+17+5+2 = 73 bytes, and the remark follows unpadded.
  return FitWidth(number, 10) + FitWidth(guest, 16) + FitWidth("13800138001", 12) +
         FitWidth(G("散客"), 8) + FitWidth("6", 3) + FitWidth("2024-01-02 18:00", 17) +
         FitWidth("0101", 5) + FitWidth("0", 2) + remark;
}

const std::string kSearch = "<param1>孙</param1><param2>2024-01-02</param2>";
const std::string kOne = "<w>w01</w><b/><c/><n>R0001</n><t>0101</t>";

// With a summary line, its text becomes msg and the log. The line "  12345 " is not in the search
// layout and yields no row. Without a summary, no msg is given and the first line itself is
// logged. Each refusal logs its message followed by the command name, and ArrivalRefused joins its
// second and third lines. An arrival answers the table 0101 as both xiaofid and deskid.
INSTANTIATE_TEST_SUITE_P(
    Commands, ReservationAnswerTest,
    ::testing::Values(
        AnswerCase{"SearchWithSummary",
                   "yudquery",
                   kSearch,
                   {"YDHZ", G("共2条预订 总人数12"), SearchLine("R0001", G("孙建国"), G("靠窗")),
                    "  12345 ", SearchLine("R0002", G("孙丽"), "")},
                   "yud[grmc=孙建国 lxdh=13800138001 ydlx=散客 rens=6 jcsj=2024-01-02 18:00 "
                   "desk=0101 isrx=0 beiz=靠窗]=R0001; "
                   "yud[grmc=孙丽 lxdh=13800138001 ydlx=散客 rens=6 jcsj=2024-01-02 18:00 "
                   "desk=0101 isrx=0 beiz=]=R0002; msg=共2条预订 总人数12",
                   "",
                   G("共2条预订 总人数12")},
        AnswerCase{"SearchWithoutSummary",
                   "yudquery",
                   kSearch,
                   {"YDHZ", SearchLine("R0001", G("孙建国"), "")},
                   "yud[grmc=孙建国 lxdh=13800138001 ydlx=散客 rens=6 jcsj=2024-01-02 18:00 "
                   "desk=0101 isrx=0 beiz=]=R0001",
                   "",
                   SearchLine("R0001", G("孙建国"), "")},
        AnswerCase{
            "OneReservationWithItsDishes",
            "yudinfo",
            kOne,
            {"THYD", G("孙建国"), "13800138001", "2024-01-01 10:00", "2024-01-02 18:00", " 6 ",
             "02001"
             "2   "
             "    "
             " %!!" +
                 G("少辣"),
             "05001"
             "4   "},
            "yud[deskid=0101 dwmc=孙建国 lxdh=13800138001 ydsj=2024-01-01 10:00 "
            "grmc=孙建国 jcsj=2024-01-02 18:00 rens=6]=R0001; bz; desk; caip",
            "",
            G("孙建国")},
        AnswerCase{"NoReservation",
                   "yudinfo",
                   kOne,
                   {"THYD", G("该桌台没有预订")},
                   "",
                   G("该桌台没有预订"),
                   G("该桌台没有预订yudinfo")},
        AnswerCase{"Arrived",
                   "yudopen",
                   kOne,
                   {"YDDD", G("预定抵达，已开台")},
                   "xiaofid=0101; deskid=0101",
                   "",
                   G("预定抵达，已开台")},
        AnswerCase{"ArrivalRefused",
                   "yudopen",
                   kOne,
                   {"YDDD", G("没有找到预订"), "R0001"},
                   "",
                   G("没有找到预订R0001"),
                   G("没有找到预订R0001yudopen")},
        AnswerCase{"Booked",
                   "addyud",
                   kNewReservation,
                   {"YD", G("预订完成")},
                   "desk[waiter=w01 bill=]=0101; msg=预订完成",
                   "",
                   G("预订完成")},
        AnswerCase{"BookingRefused",
                   "addyud",
                   kNewReservation,
                   {"YD", G("桌台已开台")},
                   "",
                   G("桌台已开台"),
                   G("桌台已开台addyud")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CatalogueCommandTest, TheDishesOfAReservation) {
  ASSERT_FALSE(Send(Request(kPda, "yudinfo", kOne)));
  Reply({"THYD", G("孙建国"), "138", "t1", "t2", "6",
         "02001"
         "2   "
         "    "
         " %!!" +
             G("少辣"),
         "05001"
         "4   "});
  // The desk row holds the requested table 0101, and rens comes from the reply's "6".
  pugi::xml_node data = Answer().child("data");
  EXPECT_STREQ(data.child("desk").child("row").child_value(), "0101");
  EXPECT_STREQ(data.child("desk").child("row").attribute("rens").value(), "6");
  std::vector<std::string> dishes;
  for (pugi::xml_node row : data.child("caip").children("row")) {
    dishes.push_back(std::string(row.child_value()) + " qty=" + row.attribute("qty").value() +
                     " kw=" + row.attribute("kw").value() + " Exp=" + row.attribute("Exp").value() +
                     " fs=" + row.attribute("fs").value());
  }
  // The row with taste text comes out with kw, Exp=1 and fs=4. The row with only code and quantity
  // leaves all three empty.
  EXPECT_EQ(dishes, (Lines{"02001 qty=2 kw=少辣 Exp=1 fs=4", "05001 qty=4 kw= Exp= fs="}));
}

}  // namespace
}  // namespace orvanta::waiterhub::testing

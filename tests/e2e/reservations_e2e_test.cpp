// Reservations on the real gateway with frontdesk-sim keeping them: a new reservation reserves
// its table and shows in the search, the guests' arrival opens the table.
#include "gateway_fixture.h"
#include "support/gbk.h"

namespace orvanta::e2e {
namespace {

using ReservationsTest = GatewayTest;

const std::string kWaiterDevice = "DEVCLIENT01";  // the demo's waiter device 0001

// The state a deskstate answer sends for `table`; empty when the table is free.
std::string StateOf(const DeviceAnswer& answer, const std::string& table) {
  for (pugi::xml_node desk : answer.Data().children("desk")) {
    if (desk.attribute("f1").value() == table) return desk.attribute("f2").value();
  }
  return "";
}

TEST_F(ReservationsTest, ANewReservationShowsInTheSearchAndTheGuestsArrivalOpensTheTable) {
  StartGateway();
  auto connection = Connect();
  auto ask = [&](const std::string& cmd, const std::vector<std::string>& words) {
    return Ask(*connection, RequestFromWords(cmd, words, kWaiterDevice));
  };

  const DeviceAnswer booked =
      ask("addyud", {"001", "", "", "", "0105", "grmc=孙建国", "lxdh=13800138001", "ydlx=散客",
                     "ydsj=2024-01-01 10:00", "jcsj=2024-01-02 18:00", "rens=6", "beiz=靠窗"});
  ASSERT_FALSE(booked.IsError()) << booked.text;
  EXPECT_EQ(booked.Field("desk"), "0105");
  EXPECT_TRUE(booked.Field("msg").starts_with("预订成功")) << booked.text;
  EXPECT_EQ(StateOf(ask("deskstate", {"01", ""}), "0105"), "4");  // reserved

  const DeviceAnswer found = ask("yudquery", {"001", "", "", "", "param1=孙", "param2=2024-01-02"});
  ASSERT_FALSE(found.IsError()) << found.text;
  EXPECT_EQ(found.Field("msg"), "共1条预订 总人数6");
  pugi::xml_node reservation = found.Data().child("yud");
  EXPECT_STREQ(reservation.attribute("grmc").value(), "孙建国");
  EXPECT_STREQ(reservation.attribute("desk").value(), "0105");
  EXPECT_STREQ(reservation.attribute("jcsj").value(), "2024-01-02 18:00");
  const std::string number = reservation.child_value();
  EXPECT_EQ(number.size(), 8u) << found.text;  // made by the gateway from its clock
  EXPECT_TRUE(ask("yudquery", {"001", "", "", "", "param1=周", "param2=2024-01-02"})
                  .Data()
                  .child("yud")
                  .empty());

  const DeviceAnswer shown = ask("yudinfo", {"001", "", "", number, "0105"});
  ASSERT_FALSE(shown.IsError()) << shown.text;
  EXPECT_STREQ(shown.Data().child("yud").attribute("grmc").value(), "孙建国");
  EXPECT_STREQ(shown.Data().child("yud").attribute("rens").value(), "6");

  const DeviceAnswer arrived = ask("yudopen", {"001", "", "", number, "0105"});
  ASSERT_FALSE(arrived.IsError()) << arrived.text;
  EXPECT_EQ(arrived.Field("deskid"), "0105");
  EXPECT_EQ(StateOf(ask("deskstate", {"01", ""}), "0105"), "6");  // in use

  const DeviceAnswer gone = ask("yudinfo", {"001", "", "", number, "0105"});
  EXPECT_TRUE(gone.IsError());
  EXPECT_EQ(gone.Field("describe"), "该桌台没有预订");
  EXPECT_TRUE(ask("addyud", {"001", "", "", "", "0105", "grmc=周丽", "rens=2"}).IsError());
}

}  // namespace
}  // namespace orvanta::e2e

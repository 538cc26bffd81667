// The platform's new orders that wait for the restaurant's decision: listed by do_get_new,
// fetched with do_get_order, announced once by msg_notify, decided once by do_confirm_new.
#include <gtest/gtest.h>

#include "platform_book.h"

namespace platform_sim {
namespace {

// A new order as delivered; NewOrderList leaves out cfmcode and list, while Order returns them.
nlohmann::json NewOrder(const std::string& id) {
  return {{"id", id},         {"cust", "王"},
          {"phone", "138"},   {"type", 0},
          {"addr", ""},       {"time", "12:05"},
          {"pscount", 2},     {"memo", "少辣"},
          {"cfmcode", "005"}, {"list", nlohmann::json::array()}};
}

TEST(NewOrders, ListedFetchedAnnouncedAndDecidedOnce) {
  PlatformBook book;
  book.AddNewOrders(nlohmann::json::array({NewOrder("N1"), NewOrder("N2")}));
  const nlohmann::json list = book.NewOrderList();
  EXPECT_EQ(list["status"], 1);
  ASSERT_EQ(list["list"].size(), 2u);
  EXPECT_EQ(list["list"][0], (nlohmann::json{{"id", "N1"},
                                             {"cust", "王"},
                                             {"phone", "138"},
                                             {"type", 0},
                                             {"addr", ""},
                                             {"time", "12:05"},
                                             {"pscount", 2},
                                             {"memo", "少辣"}}));
  EXPECT_EQ(book.Order("N2")["cfmcode"], "005");
  EXPECT_TRUE(book.OrderList()["list"].empty()) << "not among the orders to hand over";

  // Notices hands out pending announcements and clears them, so the second call is empty.
  EXPECT_EQ(book.Notices()["list"].size(), 2u);
  EXPECT_TRUE(book.Notices()["list"].empty()) << "each new order is announced once";

  // A state of 2 is refused with status 0 and leaves N1 pending; its first accepted decision then
  // settles it, so a later one gets 订单已处理.
  EXPECT_EQ(book.DecideNewOrder("N1", "2", "", "")["status"], 0);
  EXPECT_EQ(book.DecideNewOrder("N1", "1", "0101", "005")["status"], 1);
  EXPECT_EQ(book.DecideNewOrder("N1", "-1", "", "005")["info"], "订单已处理");
  EXPECT_EQ(book.DecideNewOrder("N9", "1", "", "")["info"], "订单不存在");
  // A -1 decision is accepted with an empty table, and its fourth argument, 007, is recorded as
  // op.
  EXPECT_EQ(book.DecideNewOrder("N2", "-1", "", "007")["status"], 1);
  EXPECT_TRUE(book.NewOrderList()["list"].empty());

  // Decisions are recorded in the order they were made, and only accepted ones appear.
  const nlohmann::json records = book.Records();
  EXPECT_EQ(
      records["decisions"],
      (nlohmann::json::array({{{"id", "N1"}, {"state", "1"}, {"table", "0101"}, {"op", "005"}},
                              {{"id", "N2"}, {"state", "-1"}, {"table", ""}, {"op", "007"}}})));
  EXPECT_TRUE(records["pendingNewOrders"].empty());

  // Decided ids no longer count as pending, so the same id delivered again is listed again;
  // AddNewOrders takes a single object as well as an array, and throws on one without an id.
  book.AddNewOrders(NewOrder("N1"));
  EXPECT_EQ(book.NewOrderList()["list"].size(), 1u) << "delivered again, listed again";
  EXPECT_THROW(book.AddNewOrders(nlohmann::json{{"cust", "no id"}}), std::invalid_argument);
}

}  // namespace
}  // namespace platform_sim

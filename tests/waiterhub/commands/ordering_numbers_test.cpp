// The device's order numbers through orders and cancellations: booked once the front desk
// accepted, skipped numbers remembered, a late line taken once, and a number booked before written
// to the log while its line goes to the front desk all the same.
#include <gtest/gtest.h>

#include "waiterhub/commands/ordering_fixture.h"

namespace orvanta::waiterhub::testing {
namespace {

std::string Line(int number, const char* dish = "05001") {
  return "<i uid=\"" + std::to_string(number) + "\" gds=\"" + dish + "\" qty=\"1\"/>";
}

class OrderNumbersTest : public OrderingTest {
 protected:
  // Sends an order of the PDA and returns the dish lines the front desk gets (none when it was
  // refused at once).
  std::vector<std::string> Place(const std::string& items) {
    if (Send(Request(kPda, "adddish", Order(items)))) return {};
    const std::vector<std::string>& lines = client_->TFileLines();
    return std::vector<std::string>(lines.begin() + 2, lines.end());
  }
  // The dish codes of the dish lines sent.
  static std::vector<std::string> Codes(const std::vector<std::string>& lines) {
    std::vector<std::string> codes;
    for (const std::string& line : lines) codes.push_back(line.substr(8, 5));
    return codes;
  }
};

TEST_F(OrderNumbersTest, AcceptedOrderBooksItsNumbersAndWritesThem) {
  ASSERT_EQ(Place(Line(3) + Line(4)).size(), 2u);
  EXPECT_EQ(Pda().DishCount, 3) << "nothing is booked before the front desk accepted";
  Accept();
  EXPECT_EQ(Pda().DishCount, 5);
  Restart();
  EXPECT_EQ(Pda().DishCount, 5) << "the counters were written to the registry file";
}

TEST_F(OrderNumbersTest, RefusedOrderCanBeSentAgainWithTheSameNumbers) {
  ASSERT_EQ(Place(Line(3) + Line(4)).size(), 2u);
  Reply({"DC", G("桌台[A1]未开台")});
  EXPECT_EQ(Pda().DishCount, 3);
  EXPECT_EQ(Place(Line(3) + Line(4)).size(), 2u);
}

TEST_F(OrderNumbersTest, SkippedNumbersAreRememberedAndALateLineIsTakenOnce) {
  ASSERT_EQ(Place(Line(6)).size(), 1u);
  Accept();
  EXPECT_EQ(Pda().DishCount, 7);
  EXPECT_EQ(Pda().LostDishID, "3,4,5,");

  ASSERT_EQ(Place(Line(4)).size(), 1u) << "a late line";
  Accept();
  EXPECT_EQ(Pda().LostDishID, "3,5,");
  Restart();
  EXPECT_EQ(Pda().LostDishID, "3,5,");
  EXPECT_EQ(Place(Line(4)).size(), 1u) << "the late line again still goes to the front desk";
  EXPECT_EQ(client_->LogText(), G("点单05001,重复单号:4"));
  Accept();
  EXPECT_EQ(Pda().LostDishID, "3,5,");
}

// A device whose numbering started again (reinstalled, swapped, reset) sends real orders under
// numbers booked before: they reach the kitchen, and the numbers reach the log.
TEST_F(OrderNumbersTest, AnOrderUnderNumbersBookedBeforeGoesToTheFrontDesk) {
  ASSERT_EQ(Place(Line(3) + Line(4, "02001")).size(), 2u);
  Accept();
  EXPECT_EQ(Codes(Place(Line(3) + Line(4, "02001"))), (std::vector<std::string>{"05001", "02001"}));
  EXPECT_EQ(client_->LogText(), G("点单05001,02001,重复单号:3,4"));
  Accept();
  EXPECT_EQ(Outline(), "desk[waiter=w01 bill=]=A1; msg=点菜成功");
  EXPECT_EQ(Pda().DishCount, 5);
}

TEST_F(OrderNumbersTest, EveryLineOfAPartlyRepeatedOrderIsSent) {
  ASSERT_EQ(Place(Line(3) + Line(4)).size(), 2u);
  Accept();
  const std::vector<std::string> sent = Place(Line(3) + Line(4) + Line(5, "02001"));
  EXPECT_EQ(Codes(sent), (std::vector<std::string>{"05001", "05001", "02001"}));
  EXPECT_EQ(client_->LogText(), G("点单05001,05001,02001,重复单号:3,4"));
  Accept();
  EXPECT_EQ(Pda().DishCount, 6);
}

TEST_F(OrderNumbersTest, ANumberTwiceInOneOrderIsSentTwiceAndLogged) {
  EXPECT_EQ(Codes(Place(Line(3) + Line(3, "02001"))), (std::vector<std::string>{"05001", "02001"}));
  EXPECT_EQ(client_->LogText(), G("点单05001,02001,重复单号:3"));
}

TEST_F(OrderNumbersTest, LinesWithoutNumbersAreAlwaysSent) {
  const std::string unnumbered = R"(<i gds="05001" qty="1"/>)";
  ASSERT_EQ(Place(unnumbered).size(), 1u);
  Accept();
  EXPECT_EQ(Place(unnumbered).size(), 1u);
  EXPECT_EQ(Pda().DishCount, 3);
}

TEST_F(OrderNumbersTest, SetHeadLineLeftOutStillBooksItsNumber) {
  Settings("套餐头=NO");
  ASSERT_EQ(Place(R"(<i uid="3" gds="09001" qty="1" Set="1" Exp="1"/>)"
                  R"(<i uid="4" gds="02001" qty="1" Exp="1"/>)")
                .size(),
            1u);
  Accept();
  EXPECT_EQ(Pda().DishCount, 5);
  EXPECT_EQ(Pda().LostDishID, "");
}

TEST_F(OrderNumbersTest, ACancellationUnderNumbersBookedBeforeGoesToTheFrontDesk) {
  const std::string cancel =
      "<t>A1</t><x/><w>w01</w><y/><list><i><a>L1</a><n>3</n><d>x</d><q>1</q></i>"
      "<i><a>L2</a><n>4</n><d>y</d><q>1</q></i></list>";
  ASSERT_FALSE(Send(Request(kPda, "deldish", cancel)));
  Reply({"TC", G("退菜成功")});
  EXPECT_EQ(Pda().DishCount, 5);
  ASSERT_FALSE(Send(Request(kPda, "deldish", cancel)));
  EXPECT_EQ(client_->TFileLines().size(), 3u);
  EXPECT_EQ(client_->LogText(), G("退单x-1,y-1,重复单号:3,4"));
}

TEST_F(OrderNumbersTest, OrderNumbersArePerDevice) {
  ASSERT_FALSE(Send(Request(kIpad, "adddish", Order(Line(5)))));
  Accept();
  EXPECT_EQ(registry_->At(registry_->IndexOfUID(kIpad)).DishCount, 6);
  EXPECT_EQ(Pda().DishCount, 3);
  EXPECT_EQ(Place(Line(3)).size(), 1u);
}

}  // namespace
}  // namespace orvanta::waiterhub::testing

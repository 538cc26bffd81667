/*
 * Checks how a device's next order number (DishCount) and its list of skipped numbers (LostDishID,
 * each entry ending in a comma) decide whether an order number is accepted. BookOrderNumber
 * updates the Mobile as it judges each number. PlanOrderNumbers judges a whole order and leaves
 * the Mobile as it was. OrderNumberOf turns text into a number, giving 0 for text that is not one.
 */
#include "waiterhub/registry/order_numbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orvanta::waiterhub::registry {
namespace {

// Each case starts a Mobile from startCount and startLost, books the numbers in turn, and expects
// one verdict per number plus the end state. In GapIsRemembered, count 1 takes 1 and 2 (count 3).
// Then 5 jumps past 3 and 4, which are remembered as "3,4," while the count becomes 6.
struct Booking {
  const char* name;
  std::int64_t startCount;
  std::string startLost;
  std::vector<long long> numbers;
  std::vector<bool> accepted;
  std::int64_t endCount;
  std::string endLost;
};

class BookOrderNumberTest : public ::testing::TestWithParam<Booking> {};

TEST_P(BookOrderNumberTest, KeepsCountAndLostList) {
  const Booking& b = GetParam();
  Mobile m;
  m.DishCount = b.startCount;
  m.LostDishID = b.startLost;
  std::vector<bool> accepted;
  // Verdicts are collected in booking order, because each call changes the Mobile that the next
  // call sees.
  for (long long n : b.numbers) accepted.push_back(BookOrderNumber(m, n));
  EXPECT_EQ(accepted, b.accepted);
  EXPECT_EQ(m.DishCount, b.endCount);
  EXPECT_EQ(m.LostDishID, b.endLost);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BookOrderNumberTest,
    ::testing::Values(
        Booking{"InOrder", 1, "", {1, 2, 3}, {true, true, true}, 4, ""},
        Booking{"GapIsRemembered", 1, "", {1, 2, 5}, {true, true, true}, 6, "3,4,"},
        Booking{"LateLineAcceptedOnce",
                1,
                "",
                {1, 2, 5, 3, 3},
                {true, true, true, true, false},
                6,
                "4,"},
        Booking{"RepeatIsRefused", 1, "", {1, 2, 5, 2}, {true, true, true, false}, 6, "3,4,"},
        // "3," is part of the entry "13,", not an entry of its own.
        Booking{"WholeEntriesOnly", 20, "13,4,", {3, 13}, {false, true}, 20, "4,"},
        Booking{"NonNumericIsZero", 1, "", {0}, {false}, 1, ""},
        Booking{"FirstNumberLaterThanOne", 1, "", {3}, {true}, 4, "1,2,"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BookOrderNumber, AFarJumpRemembersAtMostTheCap) {
  Mobile m;
  EXPECT_TRUE(BookOrderNumber(m, 2'000'000'000));
  EXPECT_EQ(m.DishCount, 2'000'000'001);
  // Each remembered number ends in a comma, so the comma count is the number of entries; a jump of
  // almost two billion stops at kMaxLostOrderNumbers.
  EXPECT_EQ(std::count(m.LostDishID.begin(), m.LostDishID.end(), ','), kMaxLostOrderNumbers);
  EXPECT_TRUE(BookOrderNumber(m, 2'000'000'005));  // the list is full: nothing more is added
  EXPECT_EQ(std::count(m.LostDishID.begin(), m.LostDishID.end(), ','), kMaxLostOrderNumbers);
}

TEST(PlanOrderNumbers, JudgesAnOrderWithoutTouchingTheDevice) {
  Mobile m;
  m.DishCount = 3;
  m.LostDishID = "1,";
  // 0 carries no number; 3 is new; a second 3 in the same order is a repeat; 1 is late; 2 was
  // booked before.
  EXPECT_EQ(PlanOrderNumbers(m, std::vector<long long>{0, 3, 3, 1, 2}),
            (std::vector<bool>{true, true, false, true, false}));
  // The plan only reads DishCount and LostDishID, so both are left as they were set above.
  EXPECT_EQ(m.DishCount, 3);
  EXPECT_EQ(m.LostDishID, "1,");
}

TEST(OrderNumberOf, TextToNumber) {
  EXPECT_EQ(OrderNumberOf("12"), 12);
  EXPECT_EQ(OrderNumberOf(" 7 "), 7);
  EXPECT_EQ(OrderNumberOf("x1"), 0);
  EXPECT_EQ(OrderNumberOf(""), 0);
}

}  // namespace
}  // namespace orvanta::waiterhub::registry

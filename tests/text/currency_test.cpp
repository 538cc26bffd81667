/*
 * Checks Currency, which holds amounts as whole ten-thousandths: parsing plain decimals, refusing
 * other text, printing the shortest form, arithmetic, and conversions to and from doubles.
 */
#include "text/currency.h"

#include <gtest/gtest.h>

namespace orvanta::text {
namespace {

TEST(Currency, ParsesPlainDecimals) {
  struct Case {
    const char* text;
    std::int64_t units;
  } cases[] = {
      {"0", 0},           {"12", 120000},     {"12.5", 125000},
      {" -0.05 ", -500},  {"+3.1415", 31415}, {"1.00005", 10001},
      {"1.00004", 10000}, {".5", 5000},       {"7.", 70000},
  };
  // 12.5 gives 125000 units. A fifth decimal is rounded, so 1.00005 gives 10001 and 1.00004 gives
  // 10000.
  for (const Case& c : cases) {
    auto value = Currency::Parse(c.text);
    ASSERT_TRUE(value.has_value()) << c.text;
    EXPECT_EQ(value->Units(), c.units) << c.text;
  }
}

TEST(Currency, RejectsWhatIsNoNumber) {
  // The last text is refused because scaling it by 10000 would not fit in 64 bits.
  for (const char* text : {"", " ", "-", ".", "1,5", "1.2.3", "abc", "1e3", "99999999999999999"}) {
    EXPECT_FALSE(Currency::Parse(text).has_value()) << text;
  }
  EXPECT_EQ(Currency::ParseOr("x", Currency::FromWhole(3)).Units(), 30000);
}

TEST(Currency, WritesTheShortestText) {
  struct Case {
    std::int64_t units;
    const char* text;
  } cases[] = {
      {0, "0"},
      {120000, "12"},
      {125000, "12.5"},
      {-500, "-0.05"},
      {1, "0.0001"},
      {-120000, "-12"},
      {INT64_MIN, "-922337203685477.5808"},
  };
  for (const Case& c : cases) EXPECT_EQ(Currency::FromUnits(c.units).ToString(), c.text);
}

TEST(Currency, ArithmeticAndDoubles) {
  // Each double becomes whole units, 1000 and 2000, so the sum prints exactly 0.3.
  Currency a = Currency::FromDouble(0.1) + Currency::FromDouble(0.2);
  EXPECT_EQ(a.ToString(), "0.3");
  EXPECT_EQ((-a).ToString(), "-0.3");
  EXPECT_LT(Currency::FromWhole(1), Currency::FromWhole(2));
  EXPECT_DOUBLE_EQ(Currency::FromUnits(25000).ToDouble(), 2.5);
}

}  // namespace
}  // namespace orvanta::text

/*
 * Checks that LF and CRLF both end a line, that empty middle lines are kept and no empty last line
 * is added, and that JoinLines closes every line with CRLF.
 */
#include "text/lines.h"

#include <gtest/gtest.h>

namespace orvanta::text {
namespace {

TEST(Lines, SplitsCrLfLfAndAnUnendedLastLine) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SplitLinesCopy("a\r\nb\r\n"), (V{"a", "b"}));
  EXPECT_EQ(SplitLinesCopy("a\nb"), (V{"a", "b"}));
  EXPECT_EQ(SplitLinesCopy("a\r\n\r\nb"), (V{"a", "", "b"}));
  EXPECT_EQ(SplitLinesCopy(""), V{});
  EXPECT_EQ(JoinLines({"KT   01", "ok"}), "KT   01\r\nok\r\n");
}

}  // namespace
}  // namespace orvanta::text

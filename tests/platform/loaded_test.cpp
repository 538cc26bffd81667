/*
 * Checks Loaded, which holds either a value or a failure reason. A value converts to true and has
 * an empty reason. A failure converts to false, throws std::logic_error from Value and falls back
 * in ValueOr. Value on an rvalue moves a move-only payload out.
 */
#include "platform/loaded.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace orvanta::platform {
namespace {

TEST(Loaded, HoldsTheValueOrTheReason) {
  const Loaded<std::string> value = std::string("menu");
  ASSERT_TRUE(value);
  EXPECT_EQ(value.Value(), "menu");
  EXPECT_EQ(value.Reason(), "");
  EXPECT_EQ(value.ValueOr("none"), "menu");

  const Loaded<std::string> failed = Loaded<std::string>::Failed("cannot read menu file");
  EXPECT_FALSE(failed);
  EXPECT_EQ(failed.Reason(), "cannot read menu file");
  EXPECT_EQ(failed.ValueOr("none"), "none");
  EXPECT_THROW((void)failed.Value(), std::logic_error);
}

TEST(Loaded, AFailureAlwaysHasAReason) {
  EXPECT_FALSE(Loaded<>::Failed(""));
  // Failed with an empty reason still reports a non-empty one, so a failure is never mistaken for
  // success by its text.
  EXPECT_NE(Loaded<>::Failed("").Reason(), "");
  EXPECT_TRUE(Loaded<>::Ok());
}

TEST(Loaded, MoveOnlyValuesCanBeTakenOut) {
  Loaded<std::unique_ptr<int>> loaded = std::make_unique<int>(7);
  std::unique_ptr<int> taken = std::move(loaded).Value();
  ASSERT_TRUE(taken);
  EXPECT_EQ(*taken, 7);
}

}  // namespace
}  // namespace orvanta::platform

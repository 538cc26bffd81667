/*
 * Runs ApplyWaitTime over a table of box texts, each against a value in use of 60 and in a fresh
 * temporary folder. For each it checks the result kind, interval and message, whether radiohub.dat
 * was created, and, when it was, that the interval reads back from it.
 */
#include "radiohub/ui/wait_time.h"

#include <gtest/gtest.h>

#include "radiohub/settings/radiohub_dat.h"
#include "support/temp_folder.h"

namespace orvanta::radiohub::ui {
namespace {

using Kind = WaitTimeResult::Kind;

TEST(WaitTimeTest, TheBoxIsCheckedAndAnAcceptedValueStored) {
  struct Case {
    const char* box;
    Kind kind;
    // For the "65566" case, keeping the low 16 bits gives 65566 − 65536 = 30.
    std::uint16_t interval;
    const char* message;
    bool written;
  } cases[] = {
      {"  ", Kind::kRefocus, 0, "", false},
      {"60", Kind::kUnchanged, 0, "", false},  // the value in use: nothing written
      {"29", Kind::kRefused, 0, "等待时间必须大于30毫秒", false},
      {"30", Kind::kApplied, 30, "", true},
      {"65566", Kind::kApplied, 30, "", true},  // only the low 16 bits
      {"6O", Kind::kRefused, 0, "非法的类型转换!", false},
      {"-40", Kind::kRefused, 0, "非法的类型转换!", false},
  };
  for (const Case& c : cases) {
    // A new folder per case, so a radiohub.dat written by one case cannot count as written for the
    // next.
    orvanta::testing::TempFolder home;
    const WaitTimeResult r = ApplyWaitTime(home.Path(), c.box, 60);
    EXPECT_EQ(r.kind, c.kind) << c.box;
    EXPECT_EQ(r.interval, c.interval) << c.box;
    EXPECT_EQ(r.message, c.message) << c.box;
    EXPECT_EQ(std::filesystem::exists(home / "radiohub.dat"), c.written) << c.box;
    if (c.written) {
      // Reads the value back through the settings reader, so it checks what the file holds and not
      // only the returned interval.
      EXPECT_EQ(settings::NoAnswerIntervalMs(home.Path()), c.interval);
    }
  }
}

}  // namespace
}  // namespace orvanta::radiohub::ui

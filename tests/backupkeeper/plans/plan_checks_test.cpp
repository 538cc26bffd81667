// The plan dialog's checks, in its order and with its texts, as a table.
#include "backupkeeper/plans/plan_checks.h"

#include <gtest/gtest.h>

namespace orvanta::backupkeeper::plans {
namespace {

// Passes every check. Each case changes one thing in a fresh copy of it.
PlanInput Good() {
  PlanInput input;
  input.name = "nightly";
  input.folder = "/srv/backup/";
  input.databases = {"vemarv7_demo"};
  input.hours = "23";
  input.minutes = "59";
  input.seconds = "59";
  return input;
}

struct Case {
  const char* what;
  void (*change)(PlanInput&);
  // std::nullopt means the input is accepted; otherwise this is the exact refusal text.
  std::optional<std::string> message;
};

TEST(PlanChecksTest, EachRefusalWithItsText) {
  // The order of the checks is part of the contract: with both the name and the folder missing,
  // only the missing name is reported.
  const Case cases[] = {
      {"a good plan", [](PlanInput&) {}, std::nullopt},
      {"no name", [](PlanInput& i) { i.name.clear(); }, kNoPlanName},
      {"no name wins over no folder",
       [](PlanInput& i) {
         i.name.clear();
         i.folder.clear();
       },
       kNoPlanName},
      {"no folder", [](PlanInput& i) { i.folder.clear(); }, kNoFolder},
      {"no database", [](PlanInput& i) { i.databases.clear(); }, kNoDatabase},
      {"two databases", [](PlanInput& i) { i.databases.push_back("wanlov5_x"); },
       kOneDatabaseAtATime},
      {"hours 99", [](PlanInput& i) { i.hours = "99"; }, kBadTime},
      {"hours 24", [](PlanInput& i) { i.hours = "24"; }, kBadTime},
      {"minutes 60", [](PlanInput& i) { i.minutes = "60"; }, kBadTime},
      {"seconds empty", [](PlanInput& i) { i.seconds.clear(); }, kBadTime},
      {"seconds not digits", [](PlanInput& i) { i.seconds = "5x"; }, kBadTime},
      {"midnight", [](PlanInput& i) { i.hours = i.minutes = i.seconds = "0"; }, std::nullopt},
      {"folder of 50 bytes", [](PlanInput& i) { i.folder = "/" + std::string(48, 'a') + "/"; },
       std::nullopt},
      {"folder of 51 bytes", [](PlanInput& i) { i.folder = "/" + std::string(49, 'a') + "/"; },
       kFolderTooLong},
      {"folder of 26 Chinese characters (52 bytes on the server)",
       [](PlanInput& i) {
         i.folder.clear();
         // 26 characters are 78 bytes in UTF-8 here but 52 on the server, as the case says, and
         // are still refused as too long.
         for (int n = 0; n < 26; ++n) i.folder += "备";
       },
       kFolderTooLong},
      {"name of 30", [](PlanInput& i) { i.name = std::string(30, 'n'); }, std::nullopt},
      {"name of 31", [](PlanInput& i) { i.name = std::string(31, 'n'); },
       std::string(kCreateFailed) + "备份名超过30个字节"},
      {"database that is no name", [](PlanInput& i) { i.databases = {"x]; drop table t--"}; },
       std::string(kCreateFailed) + "数据库名无效"},
      {"database longer than the column",
       [](PlanInput& i) { i.databases = {std::string(21, 'd')}; },
       std::string(kCreateFailed) + "数据库名无效"},
      {"delete older without days",
       [](PlanInput& i) {
         i.deleteOlder = true;
         i.days.clear();
       },
       kBadDays},
      {"delete older 30 days", [](PlanInput& i) { i.deleteOlder = true; }, std::nullopt},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh Good(), so no change carries over to the next case.
    PlanInput input = Good();
    c.change(input);
    EXPECT_EQ(CheckPlanInput(input), c.message) << c.what;
  }
}

TEST(PlanChecksTest, TheRowWritten) {
  PlanInput input = Good();
  input.deleteOlder = true;
  input.days = "7";
  const BackupPlan plan = PlanFromInput(input, {2026, 12, 13, 10, 11, 12, 0});
  EXPECT_EQ(plan.time, (PlanTime{23, 59, 59}));
  EXPECT_EQ(plan.database, "vemarv7_demo");
  // The written row always has "bat" as its extension, and created is formatted from the time
  // passed in.
  EXPECT_EQ(plan.extension, "bat");
  EXPECT_EQ(plan.deleteDays, "7");
  EXPECT_EQ(plan.created, "2026-12-13 10:11:12");
  input.deleteOlder = false;
  // The days are written only when delete-older is on; otherwise the field is left empty.
  EXPECT_EQ(PlanFromInput(input, {}).deleteDays, "");
}

TEST(TimeFieldTest, DigitsBackspaceAndEnterOnly) {
  // Only digits, backspace and enter are accepted; separators, spaces, signs and other characters
  // are not.
  for (char32_t key : {U'0', U'9', U'\b', U'\r'}) EXPECT_TRUE(TimeFieldAccepts(key));
  for (char32_t key : {U'a', U':', U' ', U'-', U'中'}) EXPECT_FALSE(TimeFieldAccepts(key));
}

TEST(TimeFieldTest, LeavingAFieldOutOfRange) {
  // Each field has its own range and its own message: hours must be below 24, minutes and seconds
  // below 60.
  EXPECT_EQ(TimeFieldLeft(TimeField::kHours, "24"), "输入的时间(时)超出范围！");
  EXPECT_EQ(TimeFieldLeft(TimeField::kHours, "99"), "输入的时间(时)超出范围！");
  EXPECT_EQ(TimeFieldLeft(TimeField::kHours, "23"), std::nullopt);
  EXPECT_EQ(TimeFieldLeft(TimeField::kMinutes, "60"), "输入的时间(分)超出范围！");
  EXPECT_EQ(TimeFieldLeft(TimeField::kSeconds, "60"), "输入的时间(秒)超出范围！");
  // Leaving a field empty gives no message here; the empty time is refused later, when the plan is
  // confirmed.
  EXPECT_EQ(TimeFieldLeft(TimeField::kSeconds, ""), std::nullopt);
}

}  // namespace
}  // namespace orvanta::backupkeeper::plans

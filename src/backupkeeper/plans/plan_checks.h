#pragma once
// What the plan dialog checks before a plan is written, in the dialog's order and with its texts,
// and the plan row it then writes. The command line runs the same checks.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backupkeeper/plans/backup_plan.h"
#include "platform/clock.h"

namespace orvanta::backupkeeper::plans {

inline constexpr char kNoPlanName[] = "请输入备份计划名？";
inline constexpr char kNoFolder[] = "请填写备份路径？";
inline constexpr char kNoDatabase[] = "请选择数据库!";
inline constexpr char kOneDatabaseAtATime[] = "一次只可备份一个数据库！";
inline constexpr char kBadTime[] = "输入的备份时间错误,请检查备份时间！";
inline constexpr char kCreateFailed[] = "创建计划错误:";
inline constexpr char kFolderTooLong[] =
    "备份路径不能超过50个字节(一个汉字两个字节),请选择较短的路径！";
inline constexpr char kBadDays[] = "删除天数错误,请输入1到99999的天数！";

// The widths of the plan table's columns, in the server's bytes (GBK).
inline constexpr std::size_t kMaxPlanNameBytes = 30;
inline constexpr std::size_t kMaxFolderBytes = 50;

struct PlanInput {
  std::string name;
  std::string folder;
  std::vector<std::string> databases;  // the ticked ones
  std::string hours;
  std::string minutes;
  std::string seconds;
  bool deleteOlder = false;
  std::string days = "30";
};

// The first message the dialog shows for `input`, or nullopt when the plan may be written.
std::optional<std::string> CheckPlanInput(const PlanInput& input);

// The time fields as a time of day; nullopt when one is empty, not a number or out of range.
std::optional<PlanTime> TimeOf(std::string_view hours, std::string_view minutes,
                               std::string_view seconds);

// The row written for a checked input, created at `now`.
BackupPlan PlanFromInput(const PlanInput& input, const platform::LocalTime& now);

// A time field's key: true for a digit, Backspace and Enter; anything else is refused with
// kDigitsOnly.
inline constexpr char kDigitsOnly[] = "只能输入数字!";
bool TimeFieldAccepts(char32_t key);

// What leaving a time field with `text` shows: nullopt when it is in range (or empty), else the
// field's out-of-range message (the field is then cleared).
enum class TimeField { kHours, kMinutes, kSeconds };
std::optional<std::string> TimeFieldLeft(TimeField field, std::string_view text);

}  // namespace orvanta::backupkeeper::plans

/*
 * Checks the plan dialog's input and turns a checked input into a BackupPlan row. CheckPlanInput
 * returns the first rule that fails, so the order of its tests decides which message is shown.
 * PlanFromInput expects those checks to have passed. The time-field helpers judge single keys and
 * the moment a field is left.
 */
#include "backupkeeper/plans/plan_checks.h"

#include "backupkeeper/database/sql_server_dialect.h"
#include "platform/local_time.h"
#include "text/codec.h"

namespace orvanta::backupkeeper::plans {
namespace {

std::optional<int> FieldNumber(std::string_view text) {
  // A limit of five digits keeps the value at most 99999, well within int; kBadDays names this
  // same upper bound.
  if (text.empty() || text.size() > 5) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Column widths count GBK bytes, where a Chinese character takes two. A folder of 26 Chinese
// characters is 52 bytes and fails the 50-byte limit.
std::size_t ServerBytes(std::string_view utf8) { return text::Utf8ToGbk(utf8).size(); }

}  // namespace

std::optional<PlanTime> TimeOf(std::string_view hours, std::string_view minutes,
                               std::string_view seconds) {
  const auto h = FieldNumber(hours);
  const auto m = FieldNumber(minutes);
  const auto s = FieldNumber(seconds);
  if (!h || !m || !s || *h > 23 || *m > 59 || *s > 59) return std::nullopt;
  return PlanTime{*h, *m, *s};
}

std::optional<std::string> CheckPlanInput(const PlanInput& input) {
  if (input.name.empty()) return kNoPlanName;
  if (input.folder.empty()) return kNoFolder;
  if (input.databases.empty()) return kNoDatabase;
  if (input.databases.size() > 1) return kOneDatabaseAtATime;
  if (!TimeOf(input.hours, input.minutes, input.seconds)) return kBadTime;
  if (ServerBytes(input.folder) > kMaxFolderBytes) return kFolderTooLong;
  if (ServerBytes(input.name) > kMaxPlanNameBytes) {
    return std::string(kCreateFailed) + "备份名超过30个字节";
  }
  const std::string& database = input.databases.front();
  // The name must also fit bbackname varchar(20), which is tighter than the 128 bytes
  // IsDatabaseName allows.
  if (!database::SqlServerDialect::IsDatabaseName(database) ||
      database.size() > database::SqlServerDialect::kMaxDatabaseName) {
    return std::string(kCreateFailed) + "数据库名无效";
  }
  if (input.deleteOlder) {
    const auto days = FieldNumber(input.days);
    if (!days || *days < 1) return kBadDays;
  }
  return std::nullopt;
}

BackupPlan PlanFromInput(const PlanInput& input, const platform::LocalTime& now) {
  BackupPlan plan;
  plan.name = input.name;
  plan.folder = input.folder;
  plan.deleteOlder = input.deleteOlder;
  // The days are stored only when deleting older backups is on; otherwise bddate stays empty.
  plan.deleteDays = input.deleteOlder ? input.days : "";
  plan.extension = "bat";
  // These fallbacks matter only for unchecked input: a bad time becomes 00:00:00, and no database
  // becomes an empty name.
  plan.time = TimeOf(input.hours, input.minutes, input.seconds).value_or(PlanTime{});
  plan.database = input.databases.empty() ? "" : input.databases.front();
  plan.created = platform::DateTimeText(now);
  return plan;
}

bool TimeFieldAccepts(char32_t key) {
  return (key >= U'0' && key <= U'9') || key == U'\b' || key == U'\r' || key == U'\n';
}

std::optional<std::string> TimeFieldLeft(TimeField field, std::string_view text) {
  if (text.empty()) return std::nullopt;
  // A value longer than five digits, or one holding a non-digit, also gets the field's
  // out-of-range message.
  const auto value = FieldNumber(text);
  switch (field) {
    case TimeField::kHours:
      if (!value || *value >= 24) return "输入的时间(时)超出范围！";
      break;
    case TimeField::kMinutes:
      if (!value || *value >= 60) return "输入的时间(分)超出范围！";
      break;
    case TimeField::kSeconds:
      if (!value || *value >= 60) return "输入的时间(秒)超出范围！";
      break;
  }
  return std::nullopt;
}

}  // namespace orvanta::backupkeeper::plans

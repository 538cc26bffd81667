/*
 * Formats and parses a plan's time of day and the names of its backup files, with every field two
 * digits through TwoDigits. BackupFilePath expects the plan folder to end with the separator
 * already. CloudCopyPath adds the separator itself through WithTrailingSeparator.
 */
#include "backupkeeper/plans/backup_plan.h"

#include <cstdio>

#include "platform/local_time.h"

namespace orvanta::backupkeeper::plans {
namespace {

// Takes one or two decimal digits only, so "7" and "07" pass while "007", "" and "-1" fail.
std::optional<int> Number(std::string_view text) {
  if (text.empty() || text.size() > 2) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::string TwoDigits(int value) {
  char text[8];
  // Keeps the last two digits, so a year becomes yy in BackupFilePath and 7 becomes "07".
  std::snprintf(text, sizeof text, "%02d", value % 100);
  return text;
}

std::optional<PlanTime> ParsePlanTime(std::string_view text) {
  const auto first = text.find(':');
  if (first == std::string_view::npos) return std::nullopt;
  const auto second = text.find(':', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const auto h = Number(text.substr(0, first));
  const auto m = Number(text.substr(first + 1, second - first - 1));
  // The seconds run to the end of the text, so "1:2:3:4" fails because "3:4" is no number; "7:5:0"
  // gives 07:05:00.
  const auto s = Number(text.substr(second + 1));
  if (!h || !m || !s || *h > 23 || *m > 59 || *s > 59) return std::nullopt;
  return PlanTime{*h, *m, *s};
}

std::string PlanTimeText(const PlanTime& t) {
  return TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second);
}

std::string WithTrailingSeparator(std::string_view folder) {
  std::string text(folder);
  // Collapses a run of separators at the end to one, then adds one if none is left: "a//" gives
  // "a/" and "" gives "/".
  while (text.size() > 1 && text.back() == kFolderSeparator &&
         text[text.size() - 2] == kFolderSeparator) {
    text.pop_back();
  }
  if (text.empty() || text.back() != kFolderSeparator) text += kFolderSeparator;
  return text;
}

std::string BackupFilePath(std::string_view folder, std::string_view database,
                           const platform::LocalTime& at) {
  // Adds neither a separator nor an extension: folder "/b/" and database "x" give "/b/x", then
  // yymmdd, a space and hhmmss.
  return std::string(folder) + std::string(database) + TwoDigits(at.year) + TwoDigits(at.month) +
         TwoDigits(at.day) + " " + TwoDigits(at.hour) + TwoDigits(at.minute) + TwoDigits(at.second);
}

std::string CloudCopyPath(std::string_view cloudFolder, std::string_view database,
                          const platform::LocalTime& at) {
  return WithTrailingSeparator(cloudFolder) + std::string(database) + platform::DateText(at) + " " +
         TwoDigits(at.hour) + TwoDigits(at.minute) + TwoDigits(at.second);
}

std::string ProposedPlanName(std::string_view database, const platform::LocalTime& today,
                             int number) {
  return std::string(database) + "_" + platform::DateText(today) + "_" + std::to_string(number);
}

}  // namespace orvanta::backupkeeper::plans

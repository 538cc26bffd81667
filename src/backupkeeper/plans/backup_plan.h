#pragma once
// A backup plan as the plan table keeps it, its time of day, and the names of its backup files.
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace orvanta::backupkeeper::plans {

// A time of day, to the second.
struct PlanTime {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int Seconds() const { return hour * 3600 + minute * 60 + second; }
  bool operator==(const PlanTime&) const = default;
};

// "hh:mm:ss" (one or two digits each); nullopt when it is no time of day.
std::optional<PlanTime> ParsePlanTime(std::string_view text);
std::string PlanTimeText(const PlanTime& t);  // "hh:mm:ss"
std::string TwoDigits(int value);             // "07"

struct BackupPlan {
  int id = 0;                // bId: the list order
  std::string name;          // bname
  std::string folder;        // bpath, ending with the separator
  bool deleteOlder = false;  // bdtype "1"
  std::string deleteDays;    // bddate
  std::string extension;     // bkname
  PlanTime time;             // the time of day of bbacktime
  std::string database;      // bbackname
  std::string created;       // bctime, "yyyy-mm-dd hh:mm:ss"
};

// The separator the folder chooser ends a folder with.
inline constexpr char kFolderSeparator = '/';

// The folder with exactly one separator at its end ("/" stays "/").
std::string WithTrailingSeparator(std::string_view folder);

// The backup file of `database` made at `at`: folder + database + "yymmdd hhmmss".
std::string BackupFilePath(std::string_view folder, std::string_view database,
                           const platform::LocalTime& at);

// The cloud folder's copy: cloud folder + separator + database + "yyyy-mm-dd hhmmss".
std::string CloudCopyPath(std::string_view cloudFolder, std::string_view database,
                          const platform::LocalTime& at);

// The name the plan dialog proposes: database + "_" + "yyyy-mm-dd" + "_" + `number`.
std::string ProposedPlanName(std::string_view database, const platform::LocalTime& today,
                             int number);

}  // namespace orvanta::backupkeeper::plans

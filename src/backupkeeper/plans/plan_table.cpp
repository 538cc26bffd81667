/*
 * Maps rows of the backup_plan table to BackupPlan values and back. The read functions run a
 * dialect query and turn each row into a plan through PlanOfRow. PlanOfRow parses the id, reads
 * the delete flag as "1", keeps only the time of day of the stored backup time, and cuts the
 * fractional seconds off the creation stamp. The write functions pass their values as statement
 * parameters. Date-times go out as "yyyymmdd hh:mm:ss" through ServerDateTime.
 */
#include "backupkeeper/plans/plan_table.h"

#include <charconv>
#include <cstdio>

#include "backupkeeper/database/sql_server_dialect.h"
#include "platform/local_time.h"

namespace orvanta::backupkeeper::plans {
namespace {

using database::SqlServerDialect;

// Passed with the list query as its row limit, so plans beyond this count are not returned.
constexpr std::size_t kMaxPlans = 10000;

// "yyyymmdd hh:mm:ss": a date and time SQL Server reads alike under every date format.
std::string ServerDateTime(const platform::LocalTime& day, const PlanTime& time) {
  // The modulo keeps the year to four digits and the month and day to two, so a year of 12345
  // prints as 2345 and the date part always fits the buffer.
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d %02d:%02d:%02d", day.year % 10000, day.month % 100,
                day.day % 100, time.hour, time.minute, time.second);
  return text;
}

// The time of day of "yyyy-mm-dd hh:mm:ss[.fff]" (or a lone "hh:mm:ss").
PlanTime TimeOfDayOf(std::string_view text) {
  // Takes the text after the first blank and cuts it at the dot, so "d 07:30:00.000" gives
  // "07:30:00". Text without a blank is used whole.
  const auto blank = text.find(' ');
  std::string_view time = blank == std::string_view::npos ? text : text.substr(blank + 1);
  if (const auto dot = time.find('.'); dot != std::string_view::npos) time = time.substr(0, dot);
  return ParsePlanTime(time).value_or(PlanTime{});
}

// Removes only the fractional seconds. The date and time text is kept as the server returned it,
// and text without a dot passes through unchanged.
std::string DateTimeOf(std::string_view text) {
  if (const auto dot = text.find('.'); dot != std::string_view::npos) text = text.substr(0, dot);
  return std::string(text);
}

BackupPlan PlanOfRow(const database::Rows& rows, std::size_t row) {
  BackupPlan plan;
  const std::string id = rows.Text(row, "bid");
  // When the text is not a number, from_chars leaves plan.id at its default and no error is
  // raised.
  std::from_chars(id.data(), id.data() + id.size(), plan.id);
  plan.name = rows.Text(row, "bname");
  plan.folder = rows.Text(row, "bpath");
  // Only the exact text "1" enables deleting; empty text or any other value reads as false.
  plan.deleteOlder = rows.Text(row, "bdtype") == "1";
  plan.deleteDays = rows.Text(row, "bddate");
  plan.extension = rows.Text(row, "bkname");
  // The column holds a full date-time written by InsertPlan, but only its time of day is kept, so
  // the stored date part never affects scheduling.
  plan.time = TimeOfDayOf(rows.Text(row, "bbacktime"));
  plan.database = rows.Text(row, "bbackname");
  plan.created = DateTimeOf(rows.Text(row, "bctime"));
  return plan;
}

}  // namespace

bool EnsurePlanTable(database::OdbcConnection& connection) {
  // Any row returned by the existence query means the table is already there, and it is left
  // untouched.
  if (connection.Query(SqlServerDialect::kPlanTableExists).Size() > 0) return false;
  connection.Execute(SqlServerDialect::kCreatePlanTable);
  return true;
}

std::vector<BackupPlan> ListPlans(database::OdbcConnection& connection) {
  const database::Rows rows = connection.Query(SqlServerDialect::kListPlans, {}, kMaxPlans);
  std::vector<BackupPlan> plans;
  plans.reserve(rows.Size());
  for (std::size_t row = 0; row < rows.Size(); ++row) plans.push_back(PlanOfRow(rows, row));
  return plans;
}

std::optional<BackupPlan> FindPlan(database::OdbcConnection& connection, std::string_view name) {
  // At most one row is fetched, so a name matching several rows still yields a single plan.
  const database::Rows rows = connection.Query(SqlServerDialect::kFindPlan, {std::string(name)}, 1);
  if (rows.Size() == 0) return std::nullopt;
  return PlanOfRow(rows, 0);
}

void InsertPlan(database::OdbcConnection& connection, const BackupPlan& plan,
                const platform::LocalTime& now) {
  // The plan's time is stored on the creation day (now's date with the plan's hour, minute and
  // second). The creation stamp uses now's own time of day.
  const PlanTime nowTime{now.hour, now.minute, now.second};
  connection.Execute(
      SqlServerDialect::kInsertPlan,
      {plan.name, plan.folder, plan.deleteOlder ? "1" : "0", plan.deleteDays, plan.extension,
       ServerDateTime(now, plan.time), plan.database, ServerDateTime(now, nowTime)});
}

bool DeletePlan(database::OdbcConnection& connection, std::string_view name) {
  // The lookup lets a missing name return false instead of running a DELETE that affects nothing.
  // It costs one extra round trip.
  if (!FindPlan(connection, name)) return false;
  connection.Execute(SqlServerDialect::kDeletePlan, {std::string(name)});
  return true;
}

std::vector<std::string> ListFrontDeskDatabases(database::OdbcConnection& connection) {
  // At most 1000 database names are fetched.
  const database::Rows rows = connection.Query(SqlServerDialect::kListDatabases, {}, 1000);
  std::vector<std::string> names;
  for (std::size_t row = 0; row < rows.Size(); ++row) names.push_back(rows.Text(row, "name"));
  return names;
}

}  // namespace orvanta::backupkeeper::plans

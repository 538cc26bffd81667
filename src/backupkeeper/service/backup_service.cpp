/*
 * RunBackup makes one backup: it derives the file path, builds the backup statement and runs it
 * with the backup time-out. It then logs success or failure and, on success, copies the file to
 * the cloud folder. Each failure lands in the outcome or goes to the status callback.
 * BackupService::Tick ties ServerLink, the plan table, Scheduler and RunBackup together: it
 * connects, creates the table once, reads the plans and reports the list when it changed, then
 * runs each due plan in list order. Report suppresses a repeated state so a once-a-second tick
 * does not repeat the same message.
 */
#include "backupkeeper/service/backup_service.h"

#include <system_error>
#include <utility>

#include "backupkeeper/database/sql_server_dialect.h"
#include "backupkeeper/plans/plan_table.h"
#include "backupkeeper/service/settings.h"

namespace orvanta::backupkeeper::service {
namespace {

// Compares by position and skips deleteOlder, deleteDays and extension. A reordered list counts as
// changed, but a change to only those three fields is not reported.
bool SamePlans(const std::vector<plans::BackupPlan>& a, const std::vector<plans::BackupPlan>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].id != b[i].id || a[i].name != b[i].name || a[i].folder != b[i].folder ||
        a[i].time != b[i].time || a[i].database != b[i].database || a[i].created != b[i].created) {
      return false;
    }
  }
  return true;
}

void CopyToCloud(const std::filesystem::path& programFolder, const std::string& backupPath,
                 std::string_view database, const platform::LocalTime& now,
                 const std::function<void(const std::string&)>& status) {
  const Settings settings = LoadSettings(programFolder);
  // A folder of a single blank is treated like an empty one, and no copy is made.
  if (!settings.cloudCopy || settings.cloudFolder.empty() || settings.cloudFolder == " ") return;
  const std::string target = plans::CloudCopyPath(settings.cloudFolder, database, now);
  std::error_code ec;
  std::filesystem::copy_file(backupPath, target, std::filesystem::copy_options::overwrite_existing,
                             ec);
  // A failed copy is only reported through status; the outcome keeps succeeded true and the
  // backup's log entry is unchanged.
  if (ec && status) status("云盘复制失败：" + target + "：" + ec.message());
}

}  // namespace

BackupOutcome RunBackup(ServerLink& link, const plans::BackupLog& log,
                        const std::filesystem::path& programFolder, std::string_view database,
                        std::string_view folder, const platform::LocalTime& now,
                        const std::function<void(const std::string&)>& status) {
  BackupOutcome outcome;
  outcome.path = plans::BackupFilePath(folder, database, now);
  // The statement is empty when the dialect rejects the database name. That case is thrown inside
  // the try so it is logged as a failed backup.
  const auto statement = database::SqlServerDialect::BackupStatement(database, outcome.path);
  try {
    if (!statement) throw database::EDatabaseError("数据库名无效");
    database::OdbcConnection& connection = link.Connection();
    try {
      connection.Execute(*statement, {}, link.CurrentSettings().backupTimeout);
    } catch (const database::EDatabaseError&) {
      // Only a dead connection is dropped. An error from a live connection keeps it for the next
      // call, and the rethrow lands in the outer catch as the failure reason.
      if (!connection.Alive()) link.Drop();
      throw;
    }
    outcome.succeeded = true;
  } catch (const std::exception& e) {
    outcome.reason = e.what();
  }
  try {
    // A failed log write leaves logEntry empty and succeeded unchanged, so Tick forwards no entry.
    outcome.logEntry = outcome.succeeded
                           ? log.Append(now, plans::kBackedUp, database)
                           : log.Append(now, plans::kBackupFailed, database, outcome.reason);
  } catch (const std::exception& e) {
    if (status) status(std::string("无法写日志：") + e.what());
  }
  if (outcome.succeeded) CopyToCloud(programFolder, outcome.path, database, now, status);
  return outcome;
}

BackupService::BackupService(std::filesystem::path folder, ServerLink link, platform::Clock clock,
                             ServiceEvents events)
    : folder_(std::move(folder)),
      link_(std::move(link)),
      clock_(std::move(clock)),
      events_(std::move(events)),
      log_(folder_),
      scheduler_(clock_()) {
  try {
    log_.Ensure();
  } catch (const std::exception& e) {
    // A log file that cannot be created is only reported, so the constructor never throws for it.
    Report(std::string("无法创建日志文件：") + e.what());
  }
}

void BackupService::Report(const std::string& state) {
  // The same text twice in a row is reported once; lastState_ starts empty, so the first state
  // always goes out.
  if (state == lastState_) return;
  lastState_ = state;
  if (events_.status) events_.status(state);
}

void BackupService::Tick() {
  const platform::LocalTime now = clock_();
  std::vector<plans::BackupPlan> plans;
  try {
    database::OdbcConnection& connection = link_.Connection();
    if (!tableReady_) {
      if (plans::EnsurePlanTable(connection)) {
        // Sent straight to the callback, not through Report, so it leaves lastState_ alone and the
        // next "connected" state still deduplicates normally.
        if (events_.status) events_.status("已创建备份计划表 backup_plan");
      }
      // Set even when the table already existed, so the check runs once per service, not once per
      // reconnection.
      tableReady_ = true;
    }
    plans = plans::ListPlans(connection);
    Report("已连接数据库服务器");
  } catch (const ELinkDown& e) {
    Report(std::string("连接数据库失败：") + e.what());
    // ELinkDown means no connection was made, so there is nothing to drop. Any other failure drops
    // the link so the next tick reconnects.
    return;
  } catch (const std::exception& e) {
    link_.Drop();
    Report(std::string("连接数据库失败：") + e.what());
    return;
  }
  // plansReported_ makes the first successful read report even an empty list, which SamePlans
  // would otherwise find equal to the empty lastPlans_.
  if (!plansReported_ || !SamePlans(plans, lastPlans_)) {
    plansReported_ = true;
    lastPlans_ = plans;
    if (events_.plans) events_.plans(plans);
  }
  for (const plans::BackupPlan& plan : scheduler_.Due(plans, now)) {
    // Each backup reads the clock again instead of using the tick's now, because earlier backups
    // in the same tick can take long. The file name and log entry use this start time.
    const platform::LocalTime started = clock_();
    if (events_.status) {
      events_.status("开始备份数据库：" + plan.database + "（计划 " + plan.name + "，" +
                     plans::PlanTimeText(plan.time) + "）");
    }
    const BackupOutcome outcome =
        RunBackup(link_, log_, folder_, plan.database, plan.folder, started, events_.status);
    if (events_.logEntry && !outcome.logEntry.empty()) events_.logEntry(outcome.logEntry);
  }
}

}  // namespace orvanta::backupkeeper::service

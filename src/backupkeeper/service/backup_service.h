#pragma once
// The scheduler's tick: keep the connection, read the plans, run the plans that are due, write
// the log. One BackupService runs in a process (the window's worker thread or the headless
// loop); it is not thread-safe.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "backupkeeper/database/odbc_connection.h"
#include "backupkeeper/plans/backup_log.h"
#include "backupkeeper/plans/backup_plan.h"
#include "backupkeeper/service/scheduler.h"
#include "backupkeeper/service/server_link.h"
#include "platform/clock.h"

namespace orvanta::backupkeeper::service {

// What the service reports, called on the thread that runs the tick.
struct ServiceEvents {
  std::function<void(const std::string&)> status;                    // a state or a failure
  std::function<void(const std::string&)> logEntry;                  // an entry of the log file
  std::function<void(const std::vector<plans::BackupPlan>&)> plans;  // the list, when it changed
};

struct BackupOutcome {
  bool succeeded = false;
  std::string path;      // the backup file
  std::string logEntry;  // as written to the log file
  std::string reason;    // why it failed
};

// One full backup of `database` into `folder` (ending with its separator) at `now`, logged; then
// the copy into the cloud folder when the settings ask for one. Failures are logged, never thrown.
BackupOutcome RunBackup(ServerLink& link, const plans::BackupLog& log,
                        const std::filesystem::path& programFolder, std::string_view database,
                        std::string_view folder, const platform::LocalTime& now,
                        const std::function<void(const std::string&)>& status);

class BackupService {
 public:
  BackupService(std::filesystem::path folder, ServerLink link, platform::Clock clock,
                ServiceEvents events);

  // One check: connect when needed (creating the plan table on the first connection), read the
  // plans, back up every plan that is due. Never throws.
  void Tick();

  bool Connected() const { return link_.Connected(); }

 private:
  void Report(const std::string& state);

  std::filesystem::path folder_;
  ServerLink link_;
  platform::Clock clock_;
  ServiceEvents events_;
  plans::BackupLog log_;
  Scheduler scheduler_;
  bool tableReady_ = false;
  std::string lastState_;
  std::vector<plans::BackupPlan> lastPlans_;
  bool plansReported_ = false;
};

}  // namespace orvanta::backupkeeper::service

#pragma once
// What the windows and the command line do with the plans, over a connection of their own: list,
// add (with the dialog's checks), view, remove, list the front desk's databases, back up now.
// Every change is written to the log file.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "backupkeeper/plans/backup_log.h"
#include "backupkeeper/plans/backup_plan.h"
#include "backupkeeper/plans/plan_checks.h"
#include "backupkeeper/service/backup_service.h"
#include "backupkeeper/service/server_link.h"
#include "platform/clock.h"

namespace orvanta::backupkeeper::service {

// A plan the checks or the server refused; the text is the message to show.
class EPlanRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr char kPlanCreated[] = "创建计划成功";

class PlanDesk {
 public:
  PlanDesk(std::filesystem::path folder, ServerLink link, platform::Clock clock);

  // Throws ELinkDown, or database::EDatabaseError for a statement the server refused.
  std::vector<plans::BackupPlan> Plans();
  std::vector<std::string> Databases();
  std::optional<plans::BackupPlan> Find(const std::string& name);
  // Checks and writes the plan and logs it; returns the log entry. Throws EPlanRefused with the
  // dialog's message (a server's refusal as "创建计划错误:" + its text), or ELinkDown.
  std::string Add(const plans::PlanInput& input);
  // Deletes and logs; returns the log entry, or nullopt when there was no such plan.
  std::optional<std::string> Remove(const std::string& name);
  // A backup now, logged as a planned one is.
  BackupOutcome BackupNow(const std::string& database, const std::string& folder,
                          const std::function<void(const std::string&)>& status = {});

  const plans::BackupLog& Log() const { return log_; }

 private:
  database::OdbcConnection& Ready();
  // Runs `work` on the connection; a broken connection is dropped before the error goes on.
  template <class Work>
  auto OnConnection(Work work);

  std::filesystem::path folder_;
  ServerLink link_;
  platform::Clock clock_;
  plans::BackupLog log_;
  bool tableReady_ = false;
};

}  // namespace orvanta::backupkeeper::service

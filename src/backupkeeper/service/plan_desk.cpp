/*
 * Gives the windows and the command line plan operations over a ServerLink of their own. Each read
 * and write goes through OnConnection. OnConnection first calls Ready, which connects and ensures
 * the table once, then drops the link when a database error leaves the connection dead before
 * rethrowing. Add and Remove append a log entry after the server change and return it. BackupNow
 * hands the desk's link and log to RunBackup.
 */
#include "backupkeeper/service/plan_desk.h"

#include <utility>

#include "backupkeeper/plans/plan_table.h"

namespace orvanta::backupkeeper::service {

PlanDesk::PlanDesk(std::filesystem::path folder, ServerLink link, platform::Clock clock)
    : folder_(std::move(folder)), link_(std::move(link)), clock_(std::move(clock)), log_(folder_) {}

database::OdbcConnection& PlanDesk::Ready() {
  database::OdbcConnection& connection = link_.Connection();
  if (!tableReady_) {
    // Whether the table was created is not reported here. Ready runs before OnConnection's try, so
    // an error from it propagates without dropping the link, and tableReady_ stays false so the
    // check is retried.
    plans::EnsurePlanTable(connection);
    tableReady_ = true;
  }
  return connection;
}

template <class Work>
auto PlanDesk::OnConnection(Work work) {
  database::OdbcConnection& connection = Ready();
  try {
    return work(connection);
  } catch (const database::EDatabaseError&) {
    if (!connection.Alive()) link_.Drop();
    throw;
  }
}

std::vector<plans::BackupPlan> PlanDesk::Plans() {
  return OnConnection([](database::OdbcConnection& c) { return plans::ListPlans(c); });
}

std::vector<std::string> PlanDesk::Databases() {
  return OnConnection([](database::OdbcConnection& c) { return plans::ListFrontDeskDatabases(c); });
}

std::optional<plans::BackupPlan> PlanDesk::Find(const std::string& name) {
  return OnConnection([&](database::OdbcConnection& c) { return plans::FindPlan(c, name); });
}

std::string PlanDesk::Add(const plans::PlanInput& input) {
  // The same check the dialog runs, repeated so command-line callers get the same refusals.
  if (auto refusal = plans::CheckPlanInput(input)) throw EPlanRefused(*refusal);
  const platform::LocalTime now = clock_();
  const plans::BackupPlan plan = plans::PlanFromInput(input, now);
  try {
    OnConnection([&](database::OdbcConnection& c) {
      plans::InsertPlan(c, plan, now);
      return 0;
    });
  } catch (const database::EDatabaseError& e) {
    // Only the server's refusal becomes EPlanRefused; ELinkDown passes through unchanged.
    throw EPlanRefused(std::string(plans::kCreateFailed) + e.what());
  }
  // The entry is appended after the insert succeeded, so if the append throws, the plan is already
  // in the table when Add throws.
  return log_.Append(now, plans::kPlanCreated, plan.name);
}

std::optional<std::string> PlanDesk::Remove(const std::string& name) {
  const bool removed =
      OnConnection([&](database::OdbcConnection& c) { return plans::DeletePlan(c, name); });
  // Nothing is logged when no plan had that name.
  if (!removed) return std::nullopt;
  return log_.Append(clock_(), plans::kPlanDeleted, name);
}

BackupOutcome PlanDesk::BackupNow(const std::string& database, const std::string& folder,
                                  const std::function<void(const std::string&)>& status) {
  return RunBackup(link_, log_, folder_, database, folder, clock_(), status);
}

}  // namespace orvanta::backupkeeper::service

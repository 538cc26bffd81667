#pragma once
// The plan table backup_plan in the server's master database, and the server's list of the front
// desk's databases, through one connection and the SQL Server dialect.
#include <string>
#include <string_view>
#include <vector>

#include "backupkeeper/database/odbc_connection.h"
#include "backupkeeper/plans/backup_plan.h"
#include "platform/clock.h"

namespace orvanta::backupkeeper::plans {

// Creates the table when it is missing. Returns true when it created it.
bool EnsurePlanTable(database::OdbcConnection& connection);

// Every plan in list order (bId). A row whose time cannot be read gets 00:00:00.
std::vector<BackupPlan> ListPlans(database::OdbcConnection& connection);

std::optional<BackupPlan> FindPlan(database::OdbcConnection& connection, std::string_view name);

// Writes a checked plan, created at `now`; throws EDatabaseError when the server refuses it
// (a name already used, a value too long).
void InsertPlan(database::OdbcConnection& connection, const BackupPlan& plan,
                const platform::LocalTime& now);

// Deletes the plan; returns false when there was none of that name.
bool DeletePlan(database::OdbcConnection& connection, std::string_view name);

// The front desk's databases on the server.
std::vector<std::string> ListFrontDeskDatabases(database::OdbcConnection& connection);

}  // namespace orvanta::backupkeeper::plans

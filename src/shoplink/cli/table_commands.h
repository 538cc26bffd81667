#pragma once
// shoplink-admin's commands over the table, area and table type windows: area add/remove,
// tabletype add/remove, table add/remove and the tables listing.
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "shoplink/cli/admin_commands.h"

namespace orvanta::shoplink::cli {

// Runs the command when it is one of these (the exit status), else nullopt.
std::optional<int> RunTableCommand(const std::vector<std::string>& args,
                                   const AdminContext& context, std::ostream& out,
                                   std::ostream& err);
// Whether the command is one of these.
bool IsTableCommand(const std::string& command);
std::string TableUsage();

}  // namespace orvanta::shoplink::cli

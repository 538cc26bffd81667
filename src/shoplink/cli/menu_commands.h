#pragma once
// shoplink-admin's commands over the category and taste windows: quickcode, category add/remove,
// taste add/remove, and the categories and tastes listings.
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "shoplink/cli/admin_commands.h"

namespace orvanta::shoplink::cli {

// Runs the command when it is one of these (the exit status), else nullopt.
std::optional<int> RunMenuCommand(const std::vector<std::string>& args, const AdminContext& context,
                                  std::ostream& out, std::ostream& err);
// Whether the command is one of these.
bool IsMenuCommand(const std::string& command);
std::string MenuUsage();

}  // namespace orvanta::shoplink::cli

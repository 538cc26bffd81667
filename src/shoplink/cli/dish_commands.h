#pragma once
// shoplink-admin's dish commands, over the dish dialog's presenter: what "品项设置" saves can be
// scripted (a new dish with its tastes and extra units, a changed code taking its extra units,
// surcharges and picture set along, a dish removed) and the dishes listed.
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "shoplink/cli/admin_commands.h"

namespace orvanta::shoplink::cli {

// "dish" and "dishes".
bool IsDishCommand(std::string_view command);

// The usage lines of the dish commands.
std::string DishUsage();

// Runs one dish command (`args` as RunAdminCommand takes them). Returns 0 done, 1 refused (the
// window's text on `err` and in the log), 2 bad usage (nothing written to `err`).
int RunDishCommand(const std::vector<std::string>& args, const AdminContext& context,
                   std::ostream& out, std::ostream& err);

}  // namespace orvanta::shoplink::cli

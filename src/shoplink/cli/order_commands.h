#pragma once
// shoplink-admin's order commands, over the order manager's service and its detail dialog's
// rules: the platform's new orders (pending), a decision on one (review), and the stored orders
// searched, shown and reprinted.
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "shoplink/cli/admin_commands.h"

namespace orvanta::shoplink::cli {

// pending, review, search, show, print.
bool IsOrderCommand(std::string_view command);

// Runs one of them; the exit code as RunAdminCommand gives it (0 done, 1 failed with the reason
// on `err` and in the log, 2 bad usage).
int RunOrderCommand(const std::vector<std::string>& args, const AdminContext& context,
                    std::ostream& out, std::ostream& err);

// Their lines of the usage text.
std::string OrderUsage();

}  // namespace orvanta::shoplink::cli

#pragma once
// The administrator's command line for shoplink's store: create or check the database, back it
// up, import the catalogue, list stored orders, show or print an order's kitchen ticket and its
// front-desk commands, and store platform answers from files.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace orvanta::shoplink::cli {

struct AdminContext {
  std::filesystem::path folder;  // the program folder
  platform::Clock clock = platform::LocalNow;
};

// Runs one command (`args` without the program name and the common options). Output is UTF-8.
// Returns the exit code: 0 done, 1 failed (the reason on `err` and in the log), 2 bad usage.
int RunAdminCommand(const std::vector<std::string>& args, const AdminContext& context,
                    std::ostream& out, std::ostream& err);

// The usage text.
std::string AdminUsage();

}  // namespace orvanta::shoplink::cli

#pragma once
// The scripted set-up: `backupkeeper [--home DIR] plans | plan add ... | plan remove NAME |
// backup-now DATABASE FOLDER`, over the same plan desk and checks as the windows.
#include <iosfwd>
#include <string>
#include <vector>

#include "backupkeeper/service/plan_desk.h"

namespace orvanta::backupkeeper::cli {

inline constexpr char kCommandUsage[] =
    "  backupkeeper [--home DIR] plans\n"
    "  backupkeeper [--home DIR] plan add NAME DATABASE FOLDER HH:MM:SS [--delete-older DAYS]\n"
    "  backupkeeper [--home DIR] plan remove NAME\n"
    "  backupkeeper [--home DIR] backup-now DATABASE FOLDER\n";

// True when `word` starts one of the commands.
bool IsCommand(const std::string& word);

// Splits argv into the program's own options (up to the first word that is no option and no
// option's value) and the command with its words.
struct SplitArguments {
  std::vector<std::string> options;  // argv[0] and the options before the command
  std::vector<std::string> command;  // empty when there is no command
};
SplitArguments SplitAtCommand(int argc, const char* const* argv);

// Runs one command; returns the exit status (0 done, 1 refused or failed, 2 bad usage).
int RunCommand(const std::vector<std::string>& command, service::PlanDesk& desk, std::ostream& out,
               std::ostream& err);

}  // namespace orvanta::backupkeeper::cli

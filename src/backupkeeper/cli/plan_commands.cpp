/*
 * Parses and runs the command-line plan commands over a PlanDesk, turning the words into the same
 * PlanInput the dialog builds so the shared checks apply. SplitAtCommand separates the program's
 * options from the command, and RunCommand dispatches on the command's first words. Results go to
 * out and errors to err; refusals and database errors give exit status 1, bad usage gives 2.
 */
#include "backupkeeper/cli/plan_commands.h"

#include <filesystem>
#include <ostream>
#include <system_error>

#include "backupkeeper/plans/backup_plan.h"
#include "backupkeeper/plans/plan_checks.h"

namespace orvanta::backupkeeper::cli {
namespace {

// Splits "HH:MM:SS" into the dialog's three fields; anything else leaves them empty, so the
// checks refuse it as the dialog refuses a bad time.
void SetTimeFields(const std::string& text, plans::PlanInput& input) {
  const auto first = text.find(':');
  // Example: "08:30:00" gives first 2 and second 5, hence "08", "30" and "00"; "0830" or "08:30"
  // stops here. A fourth part stays in the seconds, so "1:2:3:4" gives seconds "3:4".
  const auto second = first == std::string::npos ? first : text.find(':', first + 1);
  if (second == std::string::npos) return;
  input.hours = text.substr(0, first);
  input.minutes = text.substr(first + 1, second - first - 1);
  input.seconds = text.substr(second + 1);
}

// A folder as the folder chooser gives it: absolute (the server resolves a relative one against
// its own working folder), ending with one separator.
std::string ChosenFolder(const std::string& folder) {
  if (folder.empty()) return folder;
  std::error_code ec;
  const std::filesystem::path path(folder);
  const std::filesystem::path absolute =
      path.is_absolute() ? path : std::filesystem::absolute(path, ec);
  return plans::WithTrailingSeparator(ec ? folder : absolute.lexically_normal().string());
}

int Usage(std::ostream& err) {
  err << "usage:\n" << kCommandUsage;
  return 2;
}

int ListPlans(service::PlanDesk& desk, std::ostream& out) {
  const auto plans = desk.Plans();
  int number = 0;
  for (const plans::BackupPlan& plan : plans) {
    // Plans are numbered from 1 in the order the desk returns them, one tab-separated line each;
    // the deletion column appears only for plans that delete old files.
    out << ++number << '\t' << plan.name << '\t' << plan.folder << '\t'
        << plans::PlanTimeText(plan.time) << '\t' << plan.database << '\t' << plan.created
        << (plan.deleteOlder ? "\t删除" + plan.deleteDays + "天以前" : std::string()) << '\n';
  }
  return 0;
}

int AddPlan(const std::vector<std::string>& words, service::PlanDesk& desk, std::ostream& out,
            std::ostream& err) {
  // plan add NAME DATABASE FOLDER HH:MM:SS [--delete-older DAYS]
  if (words.size() != 6 && words.size() != 8) return Usage(err);
  plans::PlanInput input;
  input.name = words[2];
  input.databases = {words[3]};
  input.folder = ChosenFolder(words[4]);
  SetTimeFields(words[5], input);
  if (words.size() == 8) {
    if (words[6] != "--delete-older") return Usage(err);
    input.deleteOlder = true;
    input.days = words[7];
  }
  // Prints the log entry the desk returns; a refused plan leaves Add through an exception, which
  // RunCommand reports.
  out << desk.Add(input) << '\n';
  return 0;
}

}  // namespace

bool IsCommand(const std::string& word) {
  return word == "plans" || word == "plan" || word == "backup-now";
}

SplitArguments SplitAtCommand(int argc, const char* const* argv) {
  SplitArguments split;
  int i = 0;
  for (; i < argc; ++i) {
    const std::string word = argv[i];
    // argv[0] is never taken as a command, so it always stays in options.
    if (i > 0 && IsCommand(word)) break;
    split.options.push_back(word);
    // The word after --home is consumed as its value even when it spells a command, so "--home
    // plans plans" keeps "plans" as the folder and runs the second "plans".
    if (word == "--home" && i + 1 < argc) split.options.emplace_back(argv[++i]);
  }
  for (; i < argc; ++i) split.command.emplace_back(argv[i]);
  return split;
}

int RunCommand(const std::vector<std::string>& command, service::PlanDesk& desk, std::ostream& out,
               std::ostream& err) {
  if (command.empty()) return Usage(err);
  try {
    if (command[0] == "plans" && command.size() == 1) return ListPlans(desk, out);
    if (command[0] == "plan" && command.size() >= 2 && command[1] == "add") {
      return AddPlan(command, desk, out, err);
    }
    if (command[0] == "plan" && command.size() == 3 && command[1] == "remove") {
      if (auto entry = desk.Remove(command[2])) {
        out << *entry << '\n';
        return 0;
      }
      err << "没有备份计划：" << command[2] << '\n';
      return 1;
    }
    if (command[0] == "backup-now" && command.size() == 3) {
      // An empty folder is refused before the desk is used.
      if (command[2].empty()) {
        err << plans::kNoFolder << '\n';
        return 1;
      }
      const auto outcome = desk.BackupNow(command[1], ChosenFolder(command[2]),
                                          [&](const std::string& line) { err << line << '\n'; });
      if (!outcome.logEntry.empty()) (outcome.succeeded ? out : err) << outcome.logEntry << '\n';
      return outcome.succeeded ? 0 : 1;
    }
    return Usage(err);
  } catch (const service::EPlanRefused& e) {
    err << e.what() << '\n';
  } catch (const std::exception& e) {
    err << "连接数据库失败：" << e.what() << '\n';
  }
  return 1;
}

}  // namespace orvanta::backupkeeper::cli

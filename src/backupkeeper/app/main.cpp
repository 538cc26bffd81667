// backupkeeper: full backups of the front desk's databases at planned times of day. With a display
// it shows "自动备份计划列表" and runs the scheduler beside it; with --headless, or without a
// display, it runs the scheduler alone and writes its status lines to standard output. A command
// after the options (plans, plan add, plan remove, backup-now) is run and the program ends.
#include <pthread.h>

#include <csignal>
#include <filesystem>
#include <iostream>

#include "backupkeeper/cli/plan_commands.h"
#include "backupkeeper/database/odbc_connection.h"
#include "backupkeeper/service/backup_service.h"
#include "backupkeeper/service/plan_desk.h"
#include "backupkeeper/service/service_runner.h"
#include "backupkeeper/service/settings.h"
#include "platform/clock.h"
#include "platform/local_time.h"
#include "platform/program_folder.h"
#include "platform/system_registry.h"
#if BACKUPKEEPER_WINDOWS
#include "qtshell/chinese_qt_texts.h"
#include "qtshell/display.h"
#include "windows_shell.h"
#endif

namespace {

constexpr char kUsage[] =
    "backupkeeper [--home DIR] [--headless] [--help] [--version] [COMMAND]\n"
    "Backs up the front desk's databases at the times of its plans (the table backup_plan on the\n"
    "server named by ServerName in the front desk's registry keys). With --headless, or without a\n"
    "display, it opens no window and writes its status lines to standard output. Commands:\n";

// The program's one clock.
const orvanta::platform::Clock kClock = orvanta::platform::LocalNow;

void Status(const std::string& line) {
  const auto now = kClock();
  std::cout << orvanta::platform::DateText(now) << " " << orvanta::platform::TimeWithMillis(now)
            << " " << line << std::endl;
}

// Runs the scheduler until SIGINT or SIGTERM.
int RunHeadless(const std::filesystem::path& folder) {
  using namespace orvanta::backupkeeper;
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGINT);
  sigaddset(&ending, SIGTERM);
  // Blocked before any thread starts, so that only sigwait below receives them.
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);
  service::ServiceEvents events;
  events.status = Status;
  events.logEntry = Status;
  events.plans = [](const std::vector<plans::BackupPlan>& plans) {
    Status("备份计划：" + std::to_string(plans.size()) + " 个");
  };
  service::BackupService backups(folder,
                                 service::ServerLink(service::LoadSettings(folder),
                                                     orvanta::platform::SystemRegistryPath(folder)),
                                 kClock, std::move(events));
  service::ServiceRunner runner(backups, kClock);
  Status("backupkeeper 开始运行");
  runner.Start();
  int signal = 0;
  sigwait(&ending, &signal);
  runner.Stop();
  Status("backupkeeper 结束");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace orvanta;
  const backupkeeper::cli::SplitArguments split = backupkeeper::cli::SplitAtCommand(argc, argv);
  std::vector<const char*> optionWords;
  for (const std::string& word : split.options) optionWords.push_back(word.c_str());
  const platform::CommandLine commandLine =
      platform::ParseCommandLine(static_cast<int>(optionWords.size()), optionWords.data());
  if (commandLine.help) {
    std::cout << kUsage << backupkeeper::cli::kCommandUsage;
    return 0;
  }
  if (commandLine.version) {
    std::cout << "backupkeeper " << ORVANTA_VERSION << "\n";
    return 0;
  }
  if (!commandLine.unknownOptions.empty() || !commandLine.positional.empty()) {
    std::cerr << "backupkeeper: unknown argument "
              << (commandLine.unknownOptions.empty() ? commandLine.positional.front()
                                                     : commandLine.unknownOptions.front())
              << "\n"
              << kUsage << backupkeeper::cli::kCommandUsage;
    return 2;
  }
  const auto folder = platform::ResolveProgramFolder(commandLine);
  if (std::error_code ec; !std::filesystem::is_directory(folder, ec)) {
    std::cerr << "backupkeeper: the program folder " << folder.string() << " does not exist\n";
    return 1;
  }
  platform::SetProgramFolder(folder);
  backupkeeper::database::IsolateFromFreeTdsConfiguration();

  if (!split.command.empty()) {
    backupkeeper::service::PlanDesk desk(
        folder,
        backupkeeper::service::ServerLink(backupkeeper::service::LoadSettings(folder),
                                          platform::SystemRegistryPath(folder)),
        kClock);
    return backupkeeper::cli::RunCommand(split.command, desk, std::cout, std::cerr);
  }
#if BACKUPKEEPER_WINDOWS
  if (!commandLine.headless && qtshell::DisplayAvailable()) {
    qtshell::UseChineseQtTexts();
    return backupkeeper::app::RunWithWindows(argc, argv, folder);
  }
#endif
  return RunHeadless(folder);
}

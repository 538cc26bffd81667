// waiterhub: the gateway between waiters' PDAs and tablets and the front-desk system.
#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "gateway_app.h"
#include "platform/program_folder.h"
#include "qtshell/chinese_qt_texts.h"
#include "qtshell/display.h"
#include "waiterhub/service/startup_check.h"

namespace {

// Printed to standard output for --help, and to standard error after the first unknown option.
constexpr const char* kUsage = R"(usage: waiterhub [FRONTDESK-HANDLE [WATCHDOG-HANDLE]] [options]

The gateway for waiters' PDAs and tablets: devices connect on TCP (PORT in radaru.ini, 7990 by
default), every request becomes a front-desk command handed over as txt\T1.TXT and window
message 1280, and the answer comes back from txt\R1.TXT.

arguments:
  FRONTDESK-HANDLE  window handle of the front-desk system (it receives message 1280)
  WATCHDOG-HANDLE   window handle of a watchdog (it receives message 3037 every second)
options:
  --home DIR        program folder (else $ORVANTA_HOME, else the program's own folder)
  --headless        no window or tray icon; the status log goes to standard output
  --help, --version
)";

}  // namespace

int main(int argc, char** argv) {
  using namespace orvanta;
  const platform::CommandLine commandLine = platform::ParseCommandLine(argc, argv);
  if (commandLine.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (commandLine.version) {
    std::printf("waiterhub %s\n", ORVANTA_VERSION);
    return 0;
  }
  // Only the first unknown option is named; exit status 2 marks a usage error, apart from the
  // status 1 of a failed start.
  if (!commandLine.unknownOptions.empty()) {
    std::fprintf(stderr, "waiterhub: unknown option %s\n%s", commandLine.unknownOptions[0].c_str(),
                 kUsage);
    return 2;
  }
  const auto folder = platform::ResolveProgramFolder(commandLine);
  // A start-up problem is printed and also logged in the resolved folder, before the folder is set
  // as the program's or any Qt object exists, and the program exits with 1.
  if (const auto problem = waiterhub::service::StartupProblem(folder, commandLine.positional)) {
    std::fprintf(stderr, "waiterhub: %s\n", problem->c_str());
    waiterhub::service::LogStartupProblem(folder, *problem);
    return 1;
  }
  platform::SetProgramFolder(folder);

  // Without a display the gateway runs headless even when not asked, so a QApplication is never
  // created where it could not open a window.
  const bool headless = commandLine.headless || !qtshell::DisplayAvailable();
  // Qt's own Unix event dispatcher does less work per socket event than the GLib one, which
  // counts with dozens of devices sending at once.
  if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
  qtshell::UseChineseQtTexts();
  // Held as the base class so the same exec call runs either kind of application.
  std::unique_ptr<QCoreApplication> app;
  if (headless) {
    app = std::make_unique<QCoreApplication>(argc, argv);
  } else {
    auto gui = std::make_unique<QApplication>(argc, argv);
    gui->setQuitOnLastWindowClosed(false);  // closing the window only hides it
    app = std::move(gui);
  }
  QCoreApplication::setApplicationName("waiterhub");
  QCoreApplication::setApplicationVersion(ORVANTA_VERSION);

  // Created after the application object, which its sockets, notifiers and timer need; a failed
  // Start ends the program with 1 before the event loop runs.
  waiterhub::app::GatewayApp gateway(folder, commandLine.positional, headless);
  if (!gateway.Start()) return 1;
  // The event loop runs until the application quits, and its return value becomes the exit status.
  return app->exec();
}

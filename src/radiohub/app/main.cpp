// radiohub: serves the radio ordering handsets behind base stations on serial ports; their
// requests become front-desk commands handed over as txt\T<n>.Txt and window message 1280.
#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "error_reporter.h"
#include "platform/program_folder.h"
#include "qtshell/chinese_qt_texts.h"
#include "qtshell/display.h"
#include "radiohub/service/command_line.h"
#include "radiohub_app.h"

int main(int argc, char** argv) {
  using namespace orvanta;
  platform::Loaded<radiohub::service::RadioHubArguments> parsed =
      radiohub::service::ParseArguments(argc, argv);
  if (!parsed) {
    std::fputs(parsed.Reason().c_str(), stderr);
    return 2;
  }
  radiohub::service::RadioHubArguments arguments = std::move(parsed).Value();
  if (arguments.help) {
    std::fputs(radiohub::service::kUsage, stdout);
    return 0;
  }
  if (arguments.version) {
    std::printf("radiohub %s\n", ORVANTA_VERSION);
    return 0;
  }
  const std::filesystem::path folder = arguments.service.programFolder;
  const std::int64_t frontDesk = arguments.service.frontDesk;
  platform::SetProgramFolder(folder);

  // A second start hands the front-desk handle to the running radiohub and ends.
  if (const auto running = radiohub::service::HandOverToRunning(frontDesk)) {
    std::printf("radiohub: already running (handle %lld); front-desk handle %lld handed over\n",
                static_cast<long long>(*running), static_cast<long long>(frontDesk));
    return 0;
  }

  // Qt's own Unix event dispatcher does less work per wake-up than the GLib one: the front desk's
  // answer message passes through this thread on its way to the worker.
  if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
  const bool windows = !arguments.headless && qtshell::DisplayAvailable();
  // Whatever escapes an event handler is logged to radiohub.txt (with a screenshot when there
  // are windows) instead of ending the program.
  radiohub::app::ErrorReporter reporter(
      folder,
      windows ? radiohub::app::ErrorReporter::ShowBox(&radiohub::app::ErrorReporter::ShowMessageBox)
              : radiohub::app::ErrorReporter::ShowBox());
  qtshell::UseChineseQtTexts();
  std::unique_ptr<QCoreApplication> application;
  if (windows) {
    auto guarded = std::make_unique<radiohub::app::GuardedApplication<QApplication>>(argc, argv);
    guarded->SetReporter(&reporter);
    application = std::move(guarded);
  } else {
    auto guarded =
        std::make_unique<radiohub::app::GuardedApplication<QCoreApplication>>(argc, argv);
    guarded->SetReporter(&reporter);
    application = std::move(guarded);
  }
  QCoreApplication& app = *application;
  QCoreApplication::setApplicationName("radiohub");
  QCoreApplication::setApplicationVersion(ORVANTA_VERSION);
  radiohub::app::AppOptions options;
  options.service = std::move(arguments.service);
  options.service.programPath = QCoreApplication::applicationFilePath().toStdString();
  options.windows = windows;
  options.exitAfterTest = arguments.exitAfterTest;
  options.exitAfterDownload = arguments.exitAfterDownload;
  radiohub::app::RadioHubApp hub(std::move(options));
  if (!hub.Start()) return 1;
  return app.exec();
}

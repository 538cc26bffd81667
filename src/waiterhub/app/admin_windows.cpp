/*
 * Connects the main window's pad-tools and settings requests to dialogs built from the gateway
 * core's program folder and registry. Pad tools runs a set-up program from that folder, detached,
 * when it exists, and otherwise opens the modal designer. Once the settings window is accepted the
 * registry is loaded again, and a load failure is shown as a status line.
 */
#include "admin_windows.h"

#include <unistd.h>
#include <QCoreApplication>
#include <QPrinterInfo>
#include <QProcess>
#include <cerrno>

#include "pad_tools_window.h"
#include "platform/autostart.h"
#include "platform/file_names.h"
#include "qtshell/qt_picture_codec.h"
#include "settings_window.h"
#include "text/codec.h"

namespace orvanta::waiterhub::app {
namespace {

const qtshell::QtPictureCodec kCodec;

// The CUPS destinations as Qt sees them, the default one first.
std::vector<std::string> InstalledPrinters() {
  std::vector<std::string> names;
  const QString standard = QPrinterInfo::defaultPrinterName();
  // An empty default name is skipped, and the loop below then lists every printer.
  if (!standard.isEmpty()) names.push_back(standard.toStdString());
  for (const QString& name : QPrinterInfo::availablePrinterNames()) {
    if (name != standard) names.push_back(name.toStdString());
  }
  return names;
}

void OpenPadTools(QWidget* parent, const std::filesystem::path& folder) {
  const std::filesystem::path setup = platform::ResolveName(folder, "tavoSETUP.bin");
  std::error_code ec;
  if (std::filesystem::exists(setup, ec)) {
    errno = 0;
    // && stops at access, so a file without execute permission is reported without any attempt to
    // start it.
    const bool started =
        ::access(setup.c_str(), X_OK) == 0 &&
        QProcess::startDetached(QString::fromStdString(setup.string()), {QStringLiteral("Setup")},
                                QString::fromStdString(folder.string()));
    if (!started) {
      WindowDialogs::Standard(parent).tell(QStringLiteral("打开网上餐厅失败！") +
                                           QString::number(errno));
    }
    // Once the set-up program exists the designer is never opened, even when starting it failed.
    return;
  }
  PadToolsWindow window(folder, kCodec, parent);
  window.exec();
}

}  // namespace

void ConnectAdminWindows(MainWindow& window, service::GatewayCore& core) {
  QObject::connect(&window, &MainWindow::padToolsRequested, &window,
                   [&window, &core] { OpenPadTools(&window, core.ProgramFolder()); });
  QObject::connect(&window, &MainWindow::settingsRequested, &window, [&window, &core] {
    const std::filesystem::path folder = core.ProgramFolder();
    ui::SettingsPresenter presenter(
        folder, core.Registry(),
        platform::AutostartEntry(platform::UserAutostartFolder().value_or(folder / "autostart"),
                                 ui::kGatewayAutostartName),
        QCoreApplication::applicationFilePath().toStdString(), InstalledPrinters());
    SettingsWindow settings(
        presenter, [&window, folder] { OpenPadTools(&window, folder); }, &window);
    if (settings.exec() != QDialog::Accepted) return;
    if (auto loaded = core.Registry().Load(); !loaded) {
      window.AppendStatus(loaded.Reason());
    }
  });
}

}  // namespace orvanta::waiterhub::app

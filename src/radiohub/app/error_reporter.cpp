#include "error_reporter.h"

#include <cxxabi.h>

#include <QGuiApplication>
#include <QImageWriter>
#include <QMessageBox>
#include <QPixmap>
#include <QSaveFile>
#include <QScreen>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/clock.h"

namespace orvanta::radiohub::app {
namespace {

QString FromPath(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

}  // namespace

ErrorReporter::ErrorReporter(std::filesystem::path programFolder, ShowBox showBox)
    : folder_(std::move(programFolder)), showBox_(std::move(showBox)) {}

std::string ErrorReporter::ClassName(const std::exception& e) {
  const char* mangled = typeid(e).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

ErrorReporter::Reported ErrorReporter::Report(const std::exception& e) {
  return Report(ClassName(e), e.what());
}

ErrorReporter::Reported ErrorReporter::Report(std::string_view className,
                                              std::string_view message) {
  Reported reported;
  try {
    bool hasWindow = false;
    std::string caption;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
      if (const QWidget* active = QApplication::activeWindow()) {
        hasWindow = true;
        caption = active->windowTitle().toStdString();
      }
    }
    const service::ErrorLineResult line = service::AppendErrorLine(
        folder_, service::ErrorEntryText(hasWindow, caption, className, message),
        platform::LocalNow());
    reported.n = line.n;
    reported.lineWritten = line.written;
    reported.screenshotSaved = SaveScreenshot(service::ScreenshotPath(folder_, line.n));
    // An error while the box is open (its own event loop runs) is logged without a second box,
    // so a handler that keeps failing cannot stack boxes.
    if (showBox_ && !boxOpen_) {
      boxOpen_ = true;
      showBox_(service::ErrorBoxFor(className, message));
      boxOpen_ = false;
    }
  } catch (...) {
    boxOpen_ = false;
    // The handler of last resort must not throw into Qt's event loop.
  }
  return reported;
}

bool ErrorReporter::SaveScreenshot(const std::filesystem::path& file) {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  QPixmap shot;
  if (QScreen* screen = QGuiApplication::primaryScreen()) shot = screen->grabWindow(0);
  if (shot.isNull() && qobject_cast<QApplication*>(QCoreApplication::instance())) {
    QWidget* window = QApplication::activeWindow();
    if (!window) {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible()) {
          window = w;
          break;
        }
      }
    }
    if (window) shot = window->grab();
  }
  if (shot.isNull()) return false;
  // Straight to JPEG through a temporary file: no full-screen bitmap is left on the disk, and a
  // process that dies meanwhile leaves no half picture under the final name.
  QSaveFile out(FromPath(file));
  if (!out.open(QIODevice::WriteOnly)) return false;
  QImageWriter writer(&out, "jpeg");
  writer.setQuality(20);
  if (!writer.write(shot.toImage())) {
    out.cancelWriting();
    return false;
  }
  return out.commit();
}

void ErrorReporter::ShowMessageBox(const service::ErrorBox& box) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  const QString text = QString::fromStdString(box.text);
  if (box.error) {
    QMessageBox::critical(nullptr, QStringLiteral("错误"), text);
  } else {
    QMessageBox::information(nullptr, QString(), text);
  }
}

}  // namespace orvanta::radiohub::app

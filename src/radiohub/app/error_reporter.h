#pragma once
// The error handler of radiohub's user-interface thread: every exception that escapes an event
// handler is written to radiohub.txt (radiohub/service/error_log.h) with a screenshot of the
// primary screen as radiohub<n>.JPG (JPEG quality 20) and shown in a message box. The line is
// written first; a screenshot that fails is only reported, never stops it.
#include <QApplication>
#include <QCoreApplication>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "radiohub/service/error_log.h"

namespace orvanta::radiohub::app {

class ErrorReporter {
 public:
  // `showBox` receives what the message box says (nothing shows one when it is empty).
  using ShowBox = std::function<void(const service::ErrorBox&)>;
  ErrorReporter(std::filesystem::path programFolder, ShowBox showBox);

  struct Reported {
    int n = 0;
    bool lineWritten = false;
    bool screenshotSaved = false;
  };
  // Logs an error of class `className` (UTF-8 message) with the active window's caption and a
  // screenshot. Never throws.
  Reported Report(std::string_view className, std::string_view message);
  Reported Report(const std::exception& e);

  // The class name of an exception as C++ spells it ("std::out_of_range").
  static std::string ClassName(const std::exception& e);
  // Saves the primary screen (or, where that gives nothing, the active or any top-level window)
  // as a JPEG of quality 20; false when there is no screen or it cannot be written.
  static bool SaveScreenshot(const std::filesystem::path& file);
  // The message box of the user-interface thread ("错误" with the error icon, else an
  // information box).
  static void ShowMessageBox(const service::ErrorBox& box);

 private:
  std::filesystem::path folder_;
  ShowBox showBox_;
  bool boxOpen_ = false;
};

// An application whose event handlers' exceptions go to the error reporter instead of ending the
// program. `Base` is QApplication (with windows) or QCoreApplication.
template <typename Base>
class GuardedApplication : public Base {
 public:
  GuardedApplication(int& argc, char** argv) : Base(argc, argv) {}
  void SetReporter(ErrorReporter* reporter) { reporter_ = reporter; }
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return Base::notify(receiver, event);
    } catch (const std::exception& e) {
      if (reporter_) reporter_->Report(e);
    } catch (...) {
      if (reporter_) reporter_->Report("unknown", "");
    }
    return false;
  }

 private:
  ErrorReporter* reporter_ = nullptr;
};

}  // namespace orvanta::radiohub::app

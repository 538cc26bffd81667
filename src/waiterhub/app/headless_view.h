#pragma once
// The gateway without a display: no window and no tray icon; the status log goes to standard
// output (the daily log files are written as always).
#include "waiterhub/ui/main_window_presenter.h"

namespace orvanta::waiterhub::app {

class HeadlessView : public ui::GatewayView, public ui::Prompter {
 public:
  void SetCaption(const std::string& caption) override;
  void ShowClock(const std::string&) override {}
  void AppendStatus(const std::string& line) override;
  void AppendRequestLog(const std::string&) override {}
  void SetDeviceRow(int, const std::string&, const std::string&) override {}
  void OpenFile(const std::filesystem::path&) override {}
  void HideToTray() override {}
  void RequestShutdown() override {}
  // Nobody is there to answer.
  bool Confirm(const std::string&) override { return false; }
};

}  // namespace orvanta::waiterhub::app

/*
 * Turns gateway events into calls on the abstract GatewayView and converts the gateway's GBK text
 * to UTF-8 before it reaches the view. Only references to the view, prompter and daily log are
 * held, so those objects must outlive the presenter; its own state is the clock and the
 * request-log switch.
 */
#include "waiterhub/ui/main_window_presenter.h"

#include "text/codec.h"
#include "waiterhub/gateway/status_texts.h"

namespace orvanta::waiterhub::ui {

MainWindowPresenter::MainWindowPresenter(GatewayView& view, Prompter& prompter,
                                         const gateway::DailyLog& log, platform::Clock clock)
    : view_(view), prompter_(prompter), log_(log), clock_(std::move(clock)) {}

void MainWindowPresenter::SetCaption(const std::string& captionGbk) {
  view_.SetCaption(text::GbkToUtf8(captionGbk));
}

void MainWindowPresenter::OnTimer() { view_.ShowClock(gateway::ClockText(clock_())); }

void MainWindowPresenter::Status(const std::string& lineGbk) {
  view_.AppendStatus(text::GbkToUtf8(lineGbk));
}

void MainWindowPresenter::OnRequestLogged(const std::string& lineGbk) {
  // Lines that arrive while the box is unchecked are dropped, not buffered, so checking it later
  // shows only new lines.
  if (showRequestLog_) view_.AppendRequestLog(text::GbkToUtf8(lineGbk));
}

void MainWindowPresenter::OnConnected(int row, const std::string& address) {
  view_.SetDeviceRow(row, "设备：" + address, "活动");
}

void MainWindowPresenter::OnDisconnected(int row, const std::string& address) {
  view_.SetDeviceRow(row, "设备：" + address, "");
}

void MainWindowPresenter::OnOpenLog(LogDay day) {
  view_.OpenFile(day == LogDay::Today ? log_.TodayPath() : log_.YesterdayPath());
}

void MainWindowPresenter::OnExitClicked() {
  if (prompter_.Confirm(text::GbkToUtf8(gateway::ExitQuestionText()))) view_.RequestShutdown();
}

void MainWindowPresenter::OnCloseBox() { view_.HideToTray(); }

}  // namespace orvanta::waiterhub::ui

/*
 * Drives the status window and its screen-placement helpers. A one-shot timer starts a polling
 * tick on the bridge's thread. The tick's label, detail and attention flag come back to the window
 * thread in TickDone, which restarts the timer. tickRunning_ and dialogOpen_ keep the timer off
 * while a tick is out or settings are open, and admin_.Ending() stops restarts once the program is
 * closing.
 */
#include "shoplink/ui/status_window_presenter.h"

#include <cmath>

#include "shoplink/client/polling_tick.h"

namespace orvanta::shoplink::ui {

Point StartPosition(int screenWidth, Size window) {
  // The window goes at 0.518 of the free width. For example, screen 1920 and window 400 give
  // lround(1520 × 0.518) = lround(787.36) = 787, with y 0.
  return {static_cast<int>(std::lround((screenWidth - window.width) * 0.518)), 0};
}

Point Snapped(Point at, Size window, Size screen) {
  Point p = at;
  // Within kSnapDistance of an edge, the window is pushed kSnapOverlap past that edge. The left
  // and top edges are tested before the right and bottom.
  if (p.x < kSnapDistance) {
    p.x = -kSnapOverlap;
  } else if (screen.width - (p.x + window.width) < kSnapDistance) {
    p.x = screen.width - window.width + kSnapOverlap;
  }
  if (p.y < kSnapDistance) {
    p.y = -kSnapOverlap;
  } else if (screen.height - (p.y + window.height) < kSnapDistance) {
    p.y = screen.height - window.height + kSnapOverlap;
  }
  return p;
}

StatusWindowPresenter::StatusWindowPresenter(StatusView& view, AdminWindowPresenter& admin,
                                             Dispatch dispatch)
    : view_(view), admin_(admin), dispatch_(std::move(dispatch)) {
  // A notice comes during a tick, on the bridge's thread.
  admin_.Service().Polling().OnNotice = [this] {
    // The notice fires on the bridge's thread, so it is posted to the window thread before admin_
    // handles it.
    dispatch_.toWindow([this] { admin_.OnNewOrderNotice(); });
  };
}

void StatusWindowPresenter::OnShown() {
  label_ = client::kLabelStarting;
  view_.SetLabel(label_);
  view_.StartTimer(kFirstTick);
}

void StatusWindowPresenter::OnTimer() {
  // Timer events are ignored while a tick is out or the program is ending.
  if (tickRunning_ || admin_.Ending()) return;
  view_.StopTimer();
  tickRunning_ = true;
  service::BridgeService& bridge = admin_.Service();
  dispatch_.toBridge([this, &bridge] {
    // The label, detail and attention flag are read on the bridge's thread and passed by value
    // into the window job.
    const std::string label = bridge.Tick();
    const std::string detail = bridge.Polling().Detail();
    const bool attention = bridge.Polling().Attention();
    dispatch_.toWindow([this, label, detail, attention] { TickDone(label, detail, attention); });
  });
}

void StatusWindowPresenter::TickDone(const std::string& label, const std::string& detail,
                                     bool attention) {
  tickRunning_ = false;
  label_ = label;
  detail_ = detail;
  view_.SetLabel(label_);
  view_.SetDetail(detail_);
  view_.Flash(attention);
  RestartTimer();
}

void StatusWindowPresenter::RestartTimer() {
  // TickDone and OnSettings both end here, so whichever finishes last restarts the timer.
  if (tickRunning_ || dialogOpen_ || admin_.Ending()) return;
  view_.StartTimer(kTickInterval);
}

void StatusWindowPresenter::OnSettings() {
  if (dialogOpen_) return;
  dialogOpen_ = true;
  // dialogOpen_ keeps TickDone from restarting the timer while settings are open; the timer
  // restarts once OpenSettings returns.
  view_.StopTimer();
  admin_.OpenSettings();
  dialogOpen_ = false;
  RestartTimer();
}

void StatusWindowPresenter::OnOrderHistory() { admin_.OpenOrderHistory(); }

void StatusWindowPresenter::OnLabelDoubleClicked() { OnOrderHistory(); }

bool StatusWindowPresenter::OnCloseRequested() {
  // Declining keeps the window open. Otherwise the timer stops before EndProgram, so no new tick
  // starts.
  if (!view_.Confirm(kCloseCaption, kCloseQuestion)) return false;
  view_.StopTimer();
  admin_.EndProgram();
  return true;
}

}  // namespace orvanta::shoplink::ui

#pragma once
// The floating status window of the online bridge, without a screen: its label, the timer that
// drives the polling (first after one second, then every ten; stopped for the whole of a tick and
// while the settings dialog is open), its popup menu, the question before it closes, and where it
// sits on the screen.
#include <chrono>
#include <string>

#include "shoplink/ui/admin_window_presenter.h"
#include "shoplink/ui/dispatch.h"

namespace orvanta::shoplink::ui {

inline constexpr char kStatusHint[] = "订单处理热键 CTRL + ALT + X";
inline constexpr char kCloseQuestion[] = "你确定要关闭网上餐厅么？";
inline constexpr char kCloseCaption[] = "提示";
inline constexpr char kMenuButton[] = "菜单";
inline constexpr char kMenuOrders[] = "处理订单";
inline constexpr char kMenuSettings[] = "设置";
inline constexpr char kMenuExit[] = "退出";

inline constexpr std::chrono::milliseconds kFirstTick{1000};
inline constexpr std::chrono::milliseconds kTickInterval{10000};

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};
struct Size {
  int width = 0;
  int height = 0;
};

inline constexpr Size kStatusWindowSize{203, 28};
inline constexpr int kStatusWindowAlpha = 235;  // of 255
inline constexpr int kSnapDistance = 10;
inline constexpr int kSnapOverlap = 2;

// Where the window opens: at the top, its left edge at (screen width - window width) x 0.518.
Point StartPosition(int screenWidth, Size window = kStatusWindowSize);
// Where a window moved to `at` comes to rest: within 10 pixels of a screen edge it snaps to that
// edge, reaching 2 pixels past it.
Point Snapped(Point at, Size window, Size screen);

class StatusView {
 public:
  virtual ~StatusView() = default;
  virtual void SetLabel(const std::string& text) = 0;
  // Why the label reads as it does (empty: nothing to add); the window shows it with the hot key
  // hint when the pointer rests on it.
  virtual void SetDetail(const std::string& text) = 0;
  virtual void StartTimer(std::chrono::milliseconds interval) = 0;
  virtual void StopTimer() = 0;
  // The received-counts text is shown: draw the eye (three flashes); false stops it.
  virtual void Flash(bool on) = 0;
  // A yes/no question; true for yes.
  virtual bool Confirm(const std::string& caption, const std::string& question) = 0;
};

class StatusWindowPresenter {
 public:
  StatusWindowPresenter(StatusView& view, AdminWindowPresenter& admin, Dispatch dispatch = {});

  // Created and shown: "启动中 ..." and the first tick in one second.
  void OnShown();
  // The timer fired: a polling tick runs on the bridge's thread with the timer stopped; a tick
  // still running keeps the timer as it is.
  void OnTimer();
  // Double click on the window and "设置": the settings dialog with the timer stopped.
  void OnSettings();
  // The hot key and "处理订单": the order history window.
  void OnOrderHistory();
  // A double click on the label, which fills most of the window: the order history.
  void OnLabelDoubleClicked();
  // The close box and "退出": asks first; on yes the program ends in order. True when it ends.
  bool OnCloseRequested();

  bool TickRunning() const { return tickRunning_; }
  const std::string& Label() const { return label_; }
  const std::string& Detail() const { return detail_; }

 private:
  void TickDone(const std::string& label, const std::string& detail, bool attention);
  void RestartTimer();

  StatusView& view_;
  AdminWindowPresenter& admin_;
  Dispatch dispatch_;
  std::string label_;
  std::string detail_;
  bool tickRunning_ = false;
  bool dialogOpen_ = false;
};

}  // namespace orvanta::shoplink::ui

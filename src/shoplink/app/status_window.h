#pragma once
// The floating status window of the online bridge: a small frameless tool window at the top of
// the screen, always on top, a thin view over StatusWindowPresenter. Its timer drives the polling.
#include <QPoint>
#include <QWidget>

#include "shoplink/ui/status_window_presenter.h"

class QLabel;
class QMenu;
class QTimer;

namespace orvanta::shoplink::app {

class StatusWindow : public QWidget, public ui::StatusView {
  Q_OBJECT
 public:
  explicit StatusWindow(QWidget* parent = nullptr);
  ~StatusWindow() override;

  void Attach(ui::StatusWindowPresenter* presenter) { presenter_ = presenter; }
  // The program ends: the window closes without asking.
  void Release() { ending_ = true; }
  QTimer* Timer() const { return timer_; }
  QMenu* PopupMenu() const { return menu_; }

  // ui::StatusView
  void SetLabel(const std::string& text) override;
  void SetDetail(const std::string& text) override;
  void StartTimer(std::chrono::milliseconds interval) override;
  void StopTimer() override;
  void Flash(bool on) override;
  bool Confirm(const std::string& caption, const std::string& question) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ui::StatusWindowPresenter* presenter_ = nullptr;
  QLabel* label_ = nullptr;
  QMenu* menu_ = nullptr;
  QTimer* timer_ = nullptr;
  QPoint dragOffset_;
  bool dragging_ = false;
  bool ending_ = false;
};

}  // namespace orvanta::shoplink::app

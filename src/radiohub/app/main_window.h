#pragma once
// radiohub's main window "radiohub": a top panel with the button that hides it, and three picture
// tabs — the handset monitor (handset list of one station with its right-click menu of view modes
// and ports, or the frame log, swapped by the display button), the station test (result grid)
// and the download (port box, handset tree, table boxes, start/stop, status grid) — thin views
// over the presenters of radiohub/ui. Closing from the frame only hides it.
#include <QWidget>
#include <functional>

#include "radiohub/ui/download_page.h"
#include "radiohub/ui/monitor_page.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QTreeWidget;

namespace orvanta::radiohub::app {

class TestGridView;

class MainWindow : public QWidget {
  Q_OBJECT
 public:
  using ShowMessage = std::function<void(const QString& caption, const QString& text)>;
  // `startDownload` receives a started download; `stopDownload` the stop button's press.
  MainWindow(ui::MonitorPage& monitor, ui::DownloadPage& download, QWidget* testPage,
             std::function<bool()> stationTestRuns,
             std::function<void(const ui::DownloadPage::Start&)> startDownload,
             std::function<void()> stopDownload, QWidget* parent = nullptr, ShowMessage show = {});

  // What the monitor page asks of the worker.
  struct MonitorHooks {
    std::function<void(bool paused)> pauseWorker;
    // Frame lines are wanted (the frame log is shown) or not.
    std::function<void(bool on)> frameLog;
  };
  void SetMonitorHooks(MonitorHooks hooks) { monitorHooks_ = std::move(hooks); }
  // What hiding means (the hide button, closing from the frame, minimising); without a hook the
  // window only hides.
  void SetHideHook(std::function<void()> hide) { hideHook_ = std::move(hide); }

  // Writes the handset list's changed cells (after a request was dispatched).
  void RefreshHandsets(const std::vector<ui::HandsetList::Change>& changes);
  // Fills the handset list anew from the presenter (another station was chosen).
  void RebuildHandsets();
  // A frame log line (UTF-8); dropped unless the frame log is shown.
  void AddFrameLine(const std::string& line);
  // The download's status texts and its end.
  void RefreshDownload();

  QTabWidget* Pages() const { return pages_; }
  QPushButton* HideButton() const { return hide_; }
  QTreeWidget* HandsetTable() const { return list_; }
  QListWidget* HandsetIcons() const { return icons_; }
  QMenu* ListMenu() const { return menu_; }
  QMenu* PortMenu() const { return portMenu_; }
  QPushButton* DisplayButton() const { return display_; }
  QPlainTextEdit* FrameLog() const { return frameLog_; }
  // The widget the monitor page shows now: the icons, the details or the frame log.
  QWidget* MonitorShown() const;
  QComboBox* PortBox() const { return ports_; }
  QTreeWidget* DownloadTree() const { return tree_; }
  QCheckBox* SelectAllBox() const { return selectAll_; }
  QLabel* CountLabel() const { return count_; }
  QPushButton* StartButton() const { return start_; }
  QTableWidget* StatusGrid() const { return status_; }
  const std::vector<QCheckBox*>& TableBoxes() const { return boxes_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void RequestHide();
  QWidget* BuildMonitorPage();
  void BuildListMenu(QWidget* page);
  void ApplyViewMode();
  void ChooseStation(std::size_t index);
  void CheckChosenPort();
  void PressDisplay();
  void ShowMonitor();
  void WriteRow(std::size_t row);
  QWidget* BuildDownloadPage();
  void RebuildDownloadTree();
  void FitStatusColumns();
  void PressStart();

  ui::MonitorPage& monitor_;
  MonitorHooks monitorHooks_;
  std::function<void()> hideHook_;
  ui::DownloadPage& download_;
  std::function<bool()> stationTestRuns_;
  std::function<void(const ui::DownloadPage::Start&)> startDownload_;
  std::function<void()> stopDownload_;
  ShowMessage show_;
  QTabWidget* pages_;
  QPushButton* hide_;
  QTreeWidget* list_ = nullptr;
  QListWidget* icons_ = nullptr;
  QPlainTextEdit* frameLog_ = nullptr;
  QStackedWidget* monitorStack_ = nullptr;
  QPushButton* display_ = nullptr;
  QMenu* menu_ = nullptr;
  QMenu* portMenu_ = nullptr;
  std::vector<QAction*> viewActions_;
  std::vector<QAction*> portActions_;
  QComboBox* ports_ = nullptr;
  QTreeWidget* tree_ = nullptr;
  QCheckBox* selectAll_ = nullptr;
  QLabel* count_ = nullptr;
  QPushButton* start_ = nullptr;
  QTableWidget* status_ = nullptr;
  std::vector<QCheckBox*> boxes_;
};

}  // namespace orvanta::radiohub::app

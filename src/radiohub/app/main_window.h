#pragma once
// radiohub's main window "radiohub": a top panel with the button that hides it, and three pages
// — the handset monitor (handset list of one station), the station test (result grid) and the
// download (port box, handset tree, table boxes, start/stop, status grid) — thin views over the
// presenters of radiohub/ui. Closing from the frame only hides it.
#include <QWidget>
#include <functional>

#include "radiohub/ui/download_page.h"
#include "radiohub/ui/handset_list.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTreeWidget;

namespace orvanta::radiohub {

class TestGridView;

class MainWindow : public QWidget {
  Q_OBJECT
 public:
  using ShowMessage = std::function<void(const QString& caption, const QString& text)>;
  // `startDownload` receives a started download; `stopDownload` the stop button's press.
  MainWindow(ui::HandsetList& handsets, ui::DownloadPage& download, QWidget* testPage,
             std::function<bool()> stationTestRuns,
             std::function<void(const ui::DownloadPage::Start&)> startDownload,
             std::function<void()> stopDownload, QWidget* parent = nullptr, ShowMessage show = {});

  // Writes the handset list's changed cells (after a request was dispatched).
  void RefreshHandsets(const std::vector<ui::HandsetList::Change>& changes);
  // The download's status texts and its end.
  void RefreshDownload();

  QTabWidget* Pages() const { return pages_; }
  QPushButton* HideButton() const { return hide_; }
  QTreeWidget* HandsetTable() const { return list_; }
  QComboBox* PortBox() const { return ports_; }
  QTreeWidget* DownloadTree() const { return tree_; }
  QCheckBox* SelectAllBox() const { return selectAll_; }
  QLabel* CountLabel() const { return count_; }
  QPushButton* StartButton() const { return start_; }
  QTableWidget* StatusGrid() const { return status_; }
  const std::vector<QCheckBox*>& TableBoxes() const { return boxes_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* BuildMonitorPage();
  QWidget* BuildDownloadPage();
  void RebuildDownloadTree();
  void PressStart();

  ui::HandsetList& handsets_;
  ui::DownloadPage& download_;
  std::function<bool()> stationTestRuns_;
  std::function<void(const ui::DownloadPage::Start&)> startDownload_;
  std::function<void()> stopDownload_;
  ShowMessage show_;
  QTabWidget* pages_;
  QPushButton* hide_;
  QTreeWidget* list_ = nullptr;
  QComboBox* ports_ = nullptr;
  QTreeWidget* tree_ = nullptr;
  QCheckBox* selectAll_ = nullptr;
  QLabel* count_ = nullptr;
  QPushButton* start_ = nullptr;
  QTableWidget* status_ = nullptr;
  std::vector<QCheckBox*> boxes_;
};

}  // namespace orvanta::radiohub

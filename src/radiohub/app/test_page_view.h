#pragma once
// The station test page: the port box, the handset tree under "无线点菜机" with its marks, "全选",
// the count "共：n个" and the start/stop button above the result grid with its wait-time box
// (TestGridView); a thin view over ui::TestPage.
#include <QWidget>
#include <functional>

#include "radiohub/service/station_test.h"
#include "radiohub/ui/test_page.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace orvanta::radiohub::app {

class TestGridView;

class TestPageView : public QWidget {
  Q_OBJECT
 public:
  using ShowMessage = std::function<void(const QString& caption, const QString& text)>;
  struct Hooks {
    std::function<bool()> downloadRuns;                     // link mode 2
    std::function<void(const ui::TestPage::Press&)> start;  // a started test
    std::function<void()> stop;                             // the button stopped it
  };
  // `grid` is the one `gridView` shows; it is rebuilt for every port chosen.
  TestPageView(ui::TestPage& page, service::TestGrid& grid, TestGridView* gridView, Hooks hooks,
               QWidget* parent = nullptr, ShowMessage show = {});

  // The worker ended the test.
  void TestFinished();

  QComboBox* PortBox() const { return ports_; }
  QTreeWidget* Tree() const { return tree_; }
  QCheckBox* AllBox() const { return all_; }
  QLabel* Count() const { return count_; }
  QPushButton* StartButton() const { return start_; }

 private:
  void ChoosePort(int index);
  void BuildTree();
  void ShowMarks();
  void Press();
  void SetRunning(bool running);

  ui::TestPage& page_;
  service::TestGrid& grid_;
  TestGridView* gridView_;
  Hooks hooks_;
  ShowMessage show_;
  QComboBox* ports_;
  QTreeWidget* tree_;
  QCheckBox* all_;
  QLabel* count_;
  QPushButton* start_;
};

}  // namespace orvanta::radiohub::app

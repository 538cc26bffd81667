/*
 * Presents a ui::TestPage: the port box, the handset tree with marks, the select-all box, the
 * count label and the start/stop button, placed beside the TestGridView when one is given. Clicks
 * on the tree or the select-all box change the marks in the page, and ShowMarks then redraws every
 * mark from the page, so the page holds the check states. Choosing a port rebuilds the shared
 * TestGrid for that port's handsets, refreshes the grid view and rebuilds the tree. Press applies
 * the wait box and then asks the page what the press means; SetRunning keeps the controls in step.
 */
#include "test_page_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "test_grid_view.h"

namespace orvanta::radiohub::app {

TestPageView::TestPageView(ui::TestPage& page, service::TestGrid& grid, TestGridView* gridView,
                           Hooks hooks, QWidget* parent, ShowMessage show)
    : QWidget(parent),
      page_(page),
      grid_(grid),
      gridView_(gridView),
      hooks_(std::move(hooks)),
      show_(std::move(show)) {
  if (!show_) {
    show_ = [this](const QString& caption, const QString& text) {
      QMessageBox::information(this, caption, text);
    };
  }
  ports_ = new QComboBox(this);
  for (const std::string& p : page_.Ports()) ports_->addItem(QString::fromStdString(p));
  tree_ = new QTreeWidget(this);
  tree_->setHeaderHidden(true);
  all_ = new QCheckBox(QStringLiteral("全选"), this);
  count_ = new QLabel(this);
  start_ = new QPushButton(this);
  auto* side = new QVBoxLayout;
  side->addWidget(ports_);
  side->addWidget(tree_);
  side->addWidget(all_);
  side->addWidget(count_);
  side->addWidget(start_);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(side);
  // The grid view takes the stretch factor, so it gets the spare width.
  if (gridView_) layout->addWidget(gridView_, 1);

  // Connected after the box is filled, so adding the ports does not call ChoosePort.
  connect(ports_, &QComboBox::currentIndexChanged, this, &TestPageView::ChoosePort);
  connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
    // UserRole carries the handset index set in BuildTree; the root item has none.
    const QVariant index = item->data(0, Qt::UserRole);
    if (!index.isValid()) return;  // the root
    page_.ToggleMark(std::size_t(index.toInt()));
    ShowMarks();
  });
  connect(all_, &QCheckBox::clicked, this, [this](bool on) {
    page_.SelectAll(on);
    ShowMarks();
  });
  connect(start_, &QPushButton::clicked, this, &TestPageView::Press);
  BuildTree();
  SetRunning(false);
}

void TestPageView::ChoosePort(int index) {
  // -1 comes from an emptied box; choosing the port already chosen changes nothing.
  if (index < 0 || index == page_.ChosenPort()) return;
  page_.ChoosePort(index);
  // grid_ refers to the grid the view shows, so this assignment replaces that grid and its counts
  // for the new port's handsets.
  grid_ = service::TestGrid(page_.Handsets());
  if (gridView_) gridView_->Refresh();
  BuildTree();
}

void TestPageView::BuildTree() {
  tree_->clear();
  auto* root = new QTreeWidgetItem(tree_, QStringList{QStringLiteral("无线点菜机")});
  for (std::size_t i = 0; i < page_.Handsets().size(); ++i) {
    auto* child =
        new QTreeWidgetItem(root, QStringList{QString::fromStdString(page_.Handsets()[i])});
    // The index stored here is what the click handler hands to ToggleMark.
    child->setData(0, Qt::UserRole, int(i));
    // The mark is shown, not taken from the box: a click anywhere on the node toggles it.
    child->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  }
  tree_->expandAll();
  ShowMarks();
}

void TestPageView::ShowMarks() {
  QTreeWidgetItem* root = tree_->topLevelItem(0);
  // The root check covers a tree with no top-level item.
  for (int i = 0; root && i < root->childCount(); ++i) {
    root->child(i)->setCheckState(0, page_.Marked(std::size_t(i)) ? Qt::Checked : Qt::Unchecked);
  }
  all_->setChecked(page_.AllSelected());
  count_->setText(QStringLiteral("共：%1个").arg(page_.MarkedCount()));
}

void TestPageView::Press() {
  // A value typed but not yet committed in the wait box takes effect before the test starts.
  if (gridView_) gridView_->ApplyWaitBox();
  // An empty downloadRuns hook counts as no download running.
  const ui::TestPage::Press press = page_.PressStart(hooks_.downloadRuns && hooks_.downloadRuns());
  switch (press.kind) {
    case ui::TestPage::Press::Kind::kRefused:
      show_(QString::fromStdString(press.caption), QString::fromStdString(press.message));
      return;
    case ui::TestPage::Press::Kind::kStopped:
      if (hooks_.stop) hooks_.stop();
      SetRunning(false);
      return;
    case ui::TestPage::Press::Kind::kStarted:
      if (hooks_.start) hooks_.start(press);
      SetRunning(true);
      return;
  }
}

void TestPageView::TestFinished() {
  // The page learns of the end before the controls are switched back to the idle state.
  page_.Finished();
  SetRunning(false);
}

void TestPageView::SetRunning(bool running) {
  // Ports are locked while a test runs, because a port change would replace the grid mid-test.
  start_->setText(running ? QStringLiteral("停止测试") : QStringLiteral("开始测试"));
  ports_->setEnabled(!running);
  if (gridView_) gridView_->SetTestRunning(running);
}

}  // namespace orvanta::radiohub::app

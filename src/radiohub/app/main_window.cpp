#include "main_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "test_grid_view.h"

namespace orvanta::radiohub {
namespace {

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

// The check boxes' captions in the order of ui::DownloadPage::BoxTags.
const char* const kBoxCaptions[] = {"菜品",     "菜品类别", "包房名称", "菜品套餐",
                                    "推荐菜品", "客户要求", "退菜理由", "短信息编码"};

}  // namespace

MainWindow::MainWindow(ui::HandsetList& handsets, ui::DownloadPage& download, QWidget* testPage,
                       std::function<bool()> stationTestRuns,
                       std::function<void(const ui::DownloadPage::Start&)> startDownload,
                       std::function<void()> stopDownload, QWidget* parent, ShowMessage show)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      handsets_(handsets),
      download_(download),
      stationTestRuns_(std::move(stationTestRuns)),
      startDownload_(std::move(startDownload)),
      stopDownload_(std::move(stopDownload)),
      show_(std::move(show)) {
  setWindowTitle(QStringLiteral("radiohub"));
  if (!show_) {
    show_ = [this](const QString& caption, const QString& text) {
      QMessageBox::information(this, caption, text);
    };
  }
  hide_ = new QPushButton(QStringLiteral("隐藏"), this);
  connect(hide_, &QPushButton::clicked, this, &QWidget::hide);
  pages_ = new QTabWidget(this);
  pages_->addTab(BuildMonitorPage(), QStringLiteral("监控"));
  pages_->addTab(testPage ? testPage : new QWidget(this), QStringLiteral("测试"));
  pages_->addTab(BuildDownloadPage(), QStringLiteral("下传"));
  auto* top = new QHBoxLayout;
  top->addWidget(hide_);
  top->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(pages_);
}

QWidget* MainWindow::BuildMonitorPage() {
  auto* page = new QWidget(this);
  list_ = new QTreeWidget(page);
  list_->setRootIsDecorated(false);
  list_->setToolTip(QStringLiteral("单击右键选择——查看方式或串口"));
  QStringList headers;
  const auto& columns = ui::HandsetList::Columns();
  for (const auto& c : columns) headers << QString::fromUtf8(c.caption);
  list_->setHeaderLabels(headers);
  for (int i = 0; i < int(columns.size()); ++i)
    list_->setColumnWidth(i, columns[std::size_t(i)].width);
  for (const ui::HandsetList::Row& row : handsets_.Rows()) {
    auto* item = new QTreeWidgetItem(list_, {Q(row.number), Q(row.waiter), Q(row.state)});
    item->setData(0, Qt::UserRole, row.image);
  }
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(list_);
  return page;
}

void MainWindow::RefreshHandsets(const std::vector<ui::HandsetList::Change>& changes) {
  for (const ui::HandsetList::Change& change : changes) {
    QTreeWidgetItem* item = list_->topLevelItem(int(change.row));
    if (!item) continue;
    const ui::HandsetList::Row& row = handsets_.Rows()[change.row];
    if (change.column == 0) item->setData(0, Qt::UserRole, row.image);
    if (change.column == 1) item->setText(1, Q(row.waiter));
    if (change.column == 2) item->setText(2, Q(row.state));
  }
}

QWidget* MainWindow::BuildDownloadPage() {
  auto* page = new QWidget(this);
  ports_ = new QComboBox(page);
  for (const std::string& port : download_.Ports()) ports_->addItem(Q(port));
  tree_ = new QTreeWidget(page);
  tree_->setHeaderHidden(true);
  selectAll_ = new QCheckBox(QStringLiteral("全选"), page);
  count_ = new QLabel(QStringLiteral("0"), page);
  start_ = new QPushButton(Q(download_.ButtonCaption()), page);
  status_ = new QTableWidget(page);
  status_->setColumnCount(2);
  status_->verticalHeader()->hide();
  status_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  auto* boxes = new QGridLayout;
  const auto& tags = ui::DownloadPage::BoxTags();
  for (std::size_t i = 0; i < tags.size(); ++i) {
    auto* box = new QCheckBox(QString::fromUtf8(kBoxCaptions[i]), page);
    box->setChecked(download_.Box(tags[i]));
    connect(box, &QCheckBox::toggled, this,
            [this, tag = tags[i]](bool on) { download_.SetBox(tag, on); });
    boxes->addWidget(box, int(i / 4), int(i % 4));
    boxes_.push_back(box);
  }
  auto* count = new QHBoxLayout;
  count->addWidget(selectAll_);
  count->addWidget(new QLabel(QStringLiteral("共："), page));
  count->addWidget(count_);
  count->addStretch();
  auto* left = new QVBoxLayout;
  left->addWidget(ports_);
  left->addWidget(tree_);
  left->addLayout(count);
  auto* right = new QVBoxLayout;
  right->addLayout(boxes);
  right->addWidget(start_);
  right->addWidget(status_);
  auto* layout = new QHBoxLayout(page);
  layout->addLayout(left);
  layout->addLayout(right);

  connect(ports_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
    download_.ChoosePort(index);
    RebuildDownloadTree();
  });
  connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
    if (!item->parent()) return;
    download_.ToggleMark(std::size_t(item->parent()->indexOfChild(item)));
    RefreshDownload();
  });
  connect(selectAll_, &QCheckBox::clicked, this, [this](bool on) {
    download_.SelectAll(on);
    RefreshDownload();
  });
  connect(start_, &QPushButton::clicked, this, &MainWindow::PressStart);
  RebuildDownloadTree();
  return page;
}

void MainWindow::RebuildDownloadTree() {
  tree_->clear();
  auto* root = new QTreeWidgetItem(tree_, {QStringLiteral("无线点菜机")});
  for (const std::string& h : download_.Handsets()) new QTreeWidgetItem(root, {Q(h)});
  tree_->expandAll();
  status_->clearContents();
  status_->setRowCount(int(download_.Handsets().size()));
  for (int r = 0; r < status_->rowCount(); ++r) {
    status_->setItem(r, 0, new QTableWidgetItem(Q(download_.Handsets()[std::size_t(r)])));
    status_->setItem(r, 1, new QTableWidgetItem);
  }
  selectAll_->setChecked(false);
  RefreshDownload();
}

void MainWindow::RefreshDownload() {
  QTreeWidgetItem* root = tree_->topLevelItem(0);
  for (int i = 0; root && i < root->childCount(); ++i) {
    root->child(i)->setData(0, Qt::UserRole, download_.Marked(std::size_t(i)) ? 1 : 0);
    root->child(i)->setCheckState(0,
                                  download_.Marked(std::size_t(i)) ? Qt::Checked : Qt::Unchecked);
  }
  count_->setText(QString::number(download_.MarkedCount()));
  for (int r = 0; r < status_->rowCount(); ++r) {
    status_->item(r, 1)->setText(Q(download_.Statuses()[std::size_t(r)]));
  }
  start_->setText(Q(download_.ButtonCaption()));
  ports_->setEnabled(download_.PortBoxEnabled());
}

void MainWindow::PressStart() {
  const ui::DownloadPage::Start start =
      download_.PressStart(stationTestRuns_ && stationTestRuns_());
  switch (start.kind) {
    case ui::DownloadPage::Start::Kind::kRefused:
      show_(Q(start.caption), Q(start.message));
      break;
    case ui::DownloadPage::Start::Kind::kStopRequested:
      if (stopDownload_) stopDownload_();
      break;
    case ui::DownloadPage::Start::Kind::kStarted:
      if (startDownload_) startDownload_(start);
      break;
  }
  RefreshDownload();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  event->ignore();  // only hidden: radiohub ends when the front desk closes it
  hide();
}

}  // namespace orvanta::radiohub

/*
 * Builds radiohub's main window: a hide button over the tabs 监控, 测试 and 下传. The widgets only
 * mirror state held by ui::MonitorPage and ui::DownloadPage. Each user action calls into the page
 * object, and the widgets are then rewritten from it (ApplyViewMode, RebuildHandsets,
 * RefreshDownload). Starting and stopping a download and the station-test check go through
 * callbacks given to the constructor. Closing or minimising only hides the window, through
 * hideHook_ when it is set.
 */
#include "main_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "radiohub/download/download_engine.h"
#include "radiohub/download/download_tables.h"
#include "test_grid_view.h"

namespace orvanta::radiohub::app {
namespace {

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

// The handset list's two pictures: image 1 logged in, 0 not.
QIcon HandsetIcon(const QWidget* widget, int image) {
  // Image 1 gets the yes icon; any other value gets the no icon.
  return widget->style()->standardIcon(image == 1 ? QStyle::SP_DialogYesButton
                                                  : QStyle::SP_DialogNoButton);
}

// Room around a cell's text (the item's margins and focus frame).
constexpr int kCellPadding = 12;

// The check boxes' captions in the order of ui::DownloadPage::BoxTags.
const char* const kBoxCaptions[] = {"菜品",     "菜品类别", "包房名称", "菜品套餐",
                                    "推荐菜品", "客户要求", "退菜理由", "短信息编码"};

}  // namespace

MainWindow::MainWindow(ui::MonitorPage& monitor, ui::DownloadPage& download, QWidget* testPage,
                       std::function<bool()> stationTestRuns,
                       std::function<void(const ui::DownloadPage::Start&)> startDownload,
                       std::function<void()> stopDownload, QWidget* parent, ShowMessage show)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      monitor_(monitor),
      download_(download),
      stationTestRuns_(std::move(stationTestRuns)),
      startDownload_(std::move(startDownload)),
      stopDownload_(std::move(stopDownload)),
      show_(std::move(show)) {
  setWindowTitle(QStringLiteral("radiohub"));
  // With no ShowMessage given, messages go to an information box parented to this window.
  if (!show_) {
    show_ = [this](const QString& caption, const QString& text) {
      QMessageBox::information(this, caption, text);
    };
  }
  hide_ = new QPushButton(QStringLiteral("隐藏"), this);
  connect(hide_, &QPushButton::clicked, this, &MainWindow::RequestHide);
  pages_ = new QTabWidget(this);
  // Picture tabs: each page has its icon beside the caption.
  pages_->addTab(BuildMonitorPage(), style()->standardIcon(QStyle::SP_ComputerIcon),
                 QStringLiteral("监控"));
  // A null test page still gets an empty tab, so the three tabs always keep their order.
  pages_->addTab(testPage ? testPage : new QWidget(this),
                 style()->standardIcon(QStyle::SP_MediaPlay), QStringLiteral("测试"));
  pages_->addTab(BuildDownloadPage(), style()->standardIcon(QStyle::SP_ArrowDown),
                 QStringLiteral("下传"));
  auto* top = new QHBoxLayout;
  top->addWidget(hide_);
  top->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(pages_);
}

QWidget* MainWindow::BuildMonitorPage() {
  auto* page = new QWidget(this);
  const QString hint = QStringLiteral("单击右键选择——查看方式或串口");
  // The icon views (large, small, list) and the details share the rows; the frame log takes
  // their place while the display button shows it.
  icons_ = new QListWidget(page);
  // Static movement stops items from being dragged, and Adjust lays them out again whenever the
  // view is resized.
  icons_->setMovement(QListView::Static);
  icons_->setResizeMode(QListView::Adjust);
  icons_->setWrapping(true);
  icons_->setToolTip(hint);
  list_ = new QTreeWidget(page);
  list_->setRootIsDecorated(false);
  list_->setToolTip(hint);
  QStringList headers;
  const auto& columns = ui::HandsetList::Columns();
  for (const auto& c : columns) headers << QString::fromUtf8(c.caption);
  list_->setHeaderLabels(headers);
  // Each detail column takes its caption and width from the same HandsetList::Columns entry.
  for (int i = 0; i < int(columns.size()); ++i)
    list_->setColumnWidth(i, columns[std::size_t(i)].width);
  frameLog_ = new QPlainTextEdit(page);
  frameLog_->setReadOnly(true);
  frameLog_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // ShowMonitor picks the page by widget rather than by index, so the order in which they are
  // added does not matter.
  monitorStack_ = new QStackedWidget(page);
  monitorStack_->addWidget(icons_);
  monitorStack_->addWidget(list_);
  monitorStack_->addWidget(frameLog_);
  display_ = new QPushButton(QString::fromUtf8(monitor_.Display().Caption()), page);
  connect(display_, &QPushButton::clicked, this, &MainWindow::PressDisplay);
  // The menu is built before RebuildHandsets and ApplyViewMode because both use its actions:
  // CheckChosenPort reads portActions_, and ApplyViewMode reads viewActions_.
  BuildListMenu(page);
  RebuildHandsets();
  ApplyViewMode();

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(display_);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(monitorStack_);
  layout->addLayout(buttons);
  return page;
}

void MainWindow::BuildListMenu(QWidget* page) {
  menu_ = new QMenu(page);
  for (const ui::MonitorPage::ViewEntry& entry : ui::MonitorPage::ViewEntries()) {
    QAction* action = menu_->addAction(QString::fromUtf8(entry.caption));
    action->setCheckable(true);
    // The mode is captured by value, so each action sets its own entry's mode.
    connect(action, &QAction::triggered, this, [this, mode = entry.mode] {
      monitor_.SetMode(mode);
      ApplyViewMode();
    });
    viewActions_.push_back(action);
  }
  portMenu_ = menu_->addMenu(QStringLiteral("查看串口(&C)"));
  const std::vector<std::string>& ports = monitor_.PortCaptions();
  for (std::size_t i = 0; i < ports.size(); ++i) {
    QAction* action = portMenu_->addAction(Q(ports[i]));
    action->setCheckable(true);
    connect(action, &QAction::triggered, this, [this, i] { ChooseStation(i); });
    portActions_.push_back(action);
  }
  for (QAbstractItemView* view :
       {static_cast<QAbstractItemView*>(icons_), static_cast<QAbstractItemView*>(list_)}) {
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The requested position is in viewport coordinates, so it is mapped from the viewport to
    // place the one shared menu under the cursor in either view.
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint& at) { menu_->popup(view->viewport()->mapToGlobal(at)); });
  }
}

void MainWindow::ApplyViewMode() {
  const ui::ViewMode mode = monitor_.Mode();
  const auto& entries = ui::MonitorPage::ViewEntries();
  for (std::size_t i = 0; i < viewActions_.size(); ++i) {
    // viewActions_[i] belongs to ViewEntries()[i] because BuildListMenu added them in that order.
    // Checking only the current mode makes the checkable actions behave as one exclusive choice.
    viewActions_[i]->setChecked(entries[i].mode == mode);
  }
  const bool large = mode == ui::ViewMode::kLargeIcons;
  // Large icons use icon mode at 32×32 pixels. Small icons and list use list mode at 16×16, and
  // the details are shown in the tree instead.
  icons_->setViewMode(large ? QListView::IconMode : QListView::ListMode);
  icons_->setIconSize(large ? QSize(32, 32) : QSize(16, 16));
  // Small icons run in rows, the list in columns.
  icons_->setFlow(mode == ui::ViewMode::kList ? QListView::TopToBottom : QListView::LeftToRight);
  // Wrapping is set again after the mode and flow, so every one of these modes wraps.
  icons_->setWrapping(true);
  ShowMonitor();
}

void MainWindow::ShowMonitor() {
  // The frame log takes precedence over any view mode. Otherwise details show the tree, and every
  // other mode shows the icon list.
  if (monitor_.Display().ShowsFrameLog()) {
    monitorStack_->setCurrentWidget(frameLog_);
  } else if (monitor_.Mode() == ui::ViewMode::kDetails) {
    monitorStack_->setCurrentWidget(list_);
  } else {
    monitorStack_->setCurrentWidget(icons_);
  }
}

QWidget* MainWindow::MonitorShown() const { return monitorStack_->currentWidget(); }

void MainWindow::ChooseStation(std::size_t index) {
  // The handset rows are rebuilt only when the presenter reports a change of station. The check
  // marks are reset either way, since the click has already toggled the entry.
  if (monitor_.ChooseStation(index)) RebuildHandsets();
  // Qt flipped the entry's check on the click; the chosen station alone stays checked.
  CheckChosenPort();
}

void MainWindow::CheckChosenPort() {
  for (std::size_t i = 0; i < portActions_.size(); ++i) {
    portActions_[i]->setChecked(i == monitor_.Station());
  }
}

void MainWindow::RebuildHandsets() {
  // Both views are emptied and then get one item per row, so row i of the presenter is item i in
  // each view, which WriteRow and RefreshHandsets rely on.
  list_->clear();
  icons_->clear();
  for (std::size_t i = 0; i < monitor_.Rows().size(); ++i) {
    new QTreeWidgetItem(list_);
    new QListWidgetItem(icons_);
    WriteRow(i);
  }
  CheckChosenPort();
}

void MainWindow::WriteRow(std::size_t row) {
  const ui::HandsetList::Row& r = monitor_.Rows()[row];
  QTreeWidgetItem* item = list_->topLevelItem(int(row));
  item->setText(0, Q(r.number));
  item->setText(1, Q(r.waiter));
  item->setText(2, Q(r.state));
  // The image number is also stored under Qt::UserRole next to its icon in both views.
  item->setIcon(0, HandsetIcon(this, r.image));
  item->setData(0, Qt::UserRole, r.image);
  QListWidgetItem* icon = icons_->item(int(row));
  icon->setText(Q(r.number));
  icon->setIcon(HandsetIcon(this, r.image));
  icon->setData(Qt::UserRole, r.image);
}

void MainWindow::RefreshHandsets(const std::vector<ui::HandsetList::Change>& changes) {
  for (const ui::HandsetList::Change& change : changes) {
    QTreeWidgetItem* item = list_->topLevelItem(int(change.row));
    QListWidgetItem* icon = icons_->item(int(change.row));
    // A change for a row that has no item yet is skipped rather than dereferenced.
    if (!item || !icon) continue;
    const ui::HandsetList::Row& row = monitor_.Rows()[change.row];
    // Column 0 changes only the icon (the number text stays). The icon view shows only the number
    // and the icon, so changes in columns 1 and 2 touch only the tree.
    if (change.column == 0) {
      item->setIcon(0, HandsetIcon(this, row.image));
      item->setData(0, Qt::UserRole, row.image);
      icon->setIcon(HandsetIcon(this, row.image));
      icon->setData(Qt::UserRole, row.image);
    }
    if (change.column == 1) item->setText(1, Q(row.waiter));
    if (change.column == 2) item->setText(2, Q(row.state));
  }
}

void MainWindow::PressDisplay() {
  ui::DisplayButton& button = monitor_.Display();
  button.Press();
  display_->setText(QString::fromUtf8(button.Caption()));
  // Both hooks are optional. They receive the button's new frame-log and pause states after Press
  // has switched them.
  if (monitorHooks_.frameLog) monitorHooks_.frameLog(button.ShowsFrameLog());
  if (monitorHooks_.pauseWorker) monitorHooks_.pauseWorker(button.WorkerPaused());
  ShowMonitor();
}

void MainWindow::AddFrameLine(const std::string& line) {
  bool clear = false;
  // The presenter decides whether the line is kept and whether the log is emptied first. A false
  // return drops the line entirely.
  if (!monitor_.TakeFrameLine(&clear)) return;
  if (clear) frameLog_->clear();
  frameLog_->appendPlainText(Q(line));
}

QWidget* MainWindow::BuildDownloadPage() {
  auto* page = new QWidget(this);
  ports_ = new QComboBox(page);
  // The combo box is filled before currentIndexChanged is connected below, so the first item
  // becoming current does not call ChoosePort.
  for (const std::string& port : download_.Ports()) ports_->addItem(Q(port));
  tree_ = new QTreeWidget(page);
  tree_->setHeaderHidden(true);
  selectAll_ = new QCheckBox(QStringLiteral("全选"), page);
  count_ = new QLabel(QStringLiteral("0"), page);
  start_ = new QPushButton(Q(download_.ButtonCaption()), page);
  status_ = new QTableWidget(page);
  status_->setColumnCount(2);
  status_->setHorizontalHeaderLabels({QStringLiteral("机号"), QStringLiteral("状态")});
  status_->verticalHeader()->hide();
  status_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  auto* boxes = new QGridLayout;
  const auto& tags = ui::DownloadPage::BoxTags();
  for (std::size_t i = 0; i < tags.size(); ++i) {
    // Captions are picked by the tag's position, so kBoxCaptions must follow the order of BoxTags.
    auto* box = new QCheckBox(QString::fromUtf8(kBoxCaptions[i]), page);
    box->setChecked(download_.Box(tags[i]));
    connect(box, &QCheckBox::toggled, this,
            [this, tag = tags[i]](bool on) { download_.SetBox(tag, on); });
    // Four boxes per grid row: for example, i = 5 goes to row 1, column 1.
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
    // A click on the root item is ignored. A child's position under the root is its handset index,
    // and the check state is then rewritten from the presenter's marks.
    if (!item->parent()) return;
    download_.ToggleMark(std::size_t(item->parent()->indexOfChild(item)));
    RefreshDownload();
  });
  // clicked rather than toggled, so the setChecked(false) in RebuildDownloadTree does not clear
  // every mark through SelectAll.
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
  // A single root item holds one child per handset. RefreshDownload finds it as top-level item 0.
  auto* root = new QTreeWidgetItem(tree_, {QStringLiteral("无线点菜机")});
  for (const std::string& h : download_.Handsets()) new QTreeWidgetItem(root, {Q(h)});
  tree_->expandAll();
  status_->clearContents();
  status_->setRowCount(int(download_.Handsets().size()));
  for (int r = 0; r < status_->rowCount(); ++r) {
    status_->setItem(r, 0, new QTableWidgetItem(Q(download_.Handsets()[std::size_t(r)])));
    // Every row gets an empty status item here because RefreshDownload writes into item(r, 1)
    // without creating it.
    status_->setItem(r, 1, new QTableWidgetItem);
  }
  selectAll_->setChecked(false);
  RefreshDownload();
  FitStatusColumns();
}

void MainWindow::FitStatusColumns() {
  // The status column holds the longest text a transfer can show (the longest table name, the
  // greatest record count), so that it never cuts one while a download runs.
  int widest = 0;
  for (const download::DownloadTable& table : download::DownloadTables()) {
    const std::string text =
        download::TransferringText(table, download::kMaxRecords, download::kMaxRecords);
    // Each table's text is measured with kMaxRecords for both counts, which gives its widest
    // possible status.
    widest = std::max(widest, status_->fontMetrics().horizontalAdvance(Q(text)));
  }
  status_->resizeColumnToContents(0);
  // The column only ever widens: it keeps its current width when that is already larger.
  status_->setColumnWidth(1, std::max(status_->columnWidth(1), widest + kCellPadding));
  // The minimum width is both frames plus the vertical scroll bar plus every column, so the table
  // is never narrower than its columns.
  int width = 2 * status_->frameWidth() + status_->verticalScrollBar()->sizeHint().width();
  for (int c = 0; c < status_->columnCount(); ++c) width += status_->columnWidth(c);
  status_->setMinimumWidth(width);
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
    // Statuses is indexed like Handsets, one entry per status row.
    const QString text = Q(download_.Statuses()[std::size_t(r)]);
    status_->item(r, 1)->setText(text);
    // A text wider than foreseen widens its column rather than being cut.
    const int needed = status_->fontMetrics().horizontalAdvance(text) + kCellPadding;
    if (needed > status_->columnWidth(1)) status_->setColumnWidth(1, needed);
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
  // The page is refreshed after every outcome, because PressStart may have changed the marks,
  // statuses or button caption.
  RefreshDownload();
}

void MainWindow::RequestHide() {
  if (hideHook_) {
    hideHook_();
  } else {
    // The minimised flag is cleared before hiding, so the window does not come back minimised when
    // it is shown again.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    hide();
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  event->ignore();  // only hidden: radiohub ends when the front desk closes it
  RequestHide();
}

void MainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A minimise from the window manager hides to the notification area as the hide button does;
  // queued, since the window is still changing its state here. A window already hidden (or
  // minimised for want of a notification area) stays as it is.
  if (event->type() == QEvent::WindowStateChange && isMinimized() && isVisible()) {
    // Queued because the window is still changing state inside this handler; hiding it here would
    // interfere with that change.
    QMetaObject::invokeMethod(
        this,
        [this] {
          // Both conditions are checked again because the window may have been restored or hidden
          // before the queued call runs.
          if (isMinimized() && isVisible()) RequestHide();
        },
        Qt::QueuedConnection);
  }
}

}  // namespace orvanta::radiohub::app
